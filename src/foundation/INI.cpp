#include "foundation/INI.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

// 8-bit text only, and the library's code compiled here rather than linked, the same on every platform.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <WinAPI/System.h>

#include "foundation/Log.h"

namespace INI
{
	namespace
	{
		constexpr const char* kSection = "Settings";
		constexpr std::size_t kMaxValueLength = 63;

		// Case-insensitive names, 8-bit text, one value per key.
		using IniFile = CSimpleIniA;

		struct Setting
		{
			const char* key;
			bool&       target;
			long        defaultValue;

			void ReadValue(IniFile& a_ini, bool& a_changed) const;
			void WriteDefault(IniFile& a_ini) const;
		};

		// The value as a number: decimal, or hexadecimal after "0x"/"0X"; nothing when it is not one
		// (or is -1, which is refused).
		std::optional<long> ParseValue(const char* a_text)
		{
			const std::string_view text = a_text ? a_text : "";
			if (text.empty() || text.size() > kMaxValueLength) {
				return std::nullopt;
			}
			const bool  hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
			const char* digits = hex ? a_text + 2 : a_text;
			if (*digits == '\0') {
				return std::nullopt;
			}
			char*      end = nullptr;
			const long result = std::strtol(digits, &end, hex ? 16 : 10);
			if (*end != '\0' || result == -1) {
				return std::nullopt;
			}
			return result;
		}

		void Setting::ReadValue(IniFile& a_ini, bool& a_changed) const
		{
			if (const auto value = ParseValue(a_ini.GetValue(kSection, key, nullptr))) {
				target = *value != 0;
				return;
			}
			a_changed = true;
			WriteDefault(a_ini);
		}

		void Setting::WriteDefault(IniFile& a_ini) const
		{
			a_ini.SetLongValue(kSection, key, defaultValue);
		}

		void CreateINIFolder()
		{
			std::error_code error;
			std::filesystem::create_directories(FilePath.parent_path(), error);
		}

		void SaveINIFile(IniFile& a_ini, const std::filesystem::path& a_path)
		{
			SI_Error    result = SI_FILE;
			std::string openError; // taken at once: logging may change the thread's last error
			if (std::FILE* file = std::fopen(a_path.string().c_str(), "wb")) {
				result = a_ini.SaveFile(file);
				std::fclose(file);
			} else {
				openError = WinAPI::GetLastErrorText();
			}
			if (result >= 0) {
				return;
			}
			LOG_INFO("ERROR:File {} is not saved, Error is>>{}", a_path.string(), static_cast<int>(result));
			if (result == SI_FILE) {
				LOG_INFO("LAST WINDOWS ERROR>>{}", openError);
				LOG_INFO("Try right-clicking the <<Data//SFSE//Plugins>> folder, choosing Properties, going to Security and Advanced securing and setting yourself as the <<owner> of the file.");
			}
		}
	} // namespace

	void ProcessINIFile()
	{
		const Setting settings[] = {
			{ "bDebugMode", bDebugMode, 0 },
			{ "bShowLoadedMessage", bShowLoadedMessage, 1 },
			{ "bShowWarningsAsMessageBox", bShowWarningsAsMessageBox, 1 },
			{ "bShowWarningsIfFormNotBuilt", bShowWarningsIfFormNotBuilt, 0 },
		};
		IniFile ini(false, false, false);

		std::error_code error;
		if (!std::filesystem::exists(FilePath, error)) {
			CreateINIFolder();
			for (const auto& setting : settings) {
				setting.WriteDefault(ini);
			}
			SaveINIFile(ini, FilePath);
			return;
		}

		// Only a regular file is handed to the reader: it sizes its buffer from the file's length, which
		// a folder in the file's place does not have.
		const SI_Error result = std::filesystem::is_regular_file(FilePath, error) ? ini.LoadFile(FilePath.string().c_str()) : SI_FILE;
		if (result < 0) {
			LOG_INFO("CANNOT READ THE INI FILE, Error is>>>{}", static_cast<int>(result));
			return;
		}

		bool changed = false;
		for (const auto& setting : settings) {
			setting.ReadValue(ini, changed);
		}
		if (changed) {
			SaveINIFile(ini, FilePath);
		}
	}
} // namespace INI
