#include "core/INI.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// 8-bit text only, and the library's code compiled here rather than linked, the same on every platform.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <WinAPI/System.h>

#include "core/Log.h"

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

		constexpr std::string_view kUtf8Signature = SI_UTF8_SIGNATURE;

		// A line SimpleIni would misread, so that saving the file would write something else back:
		//   - a line that opens a section without closing it is skipped, yet the keys after it are filed
		//     under a section named by the rest of the text up to the next key;
		//   - the reader drops one byte-order mark at the start of the file; another one that begins a key
		//     of the section without a name (before the first section, or after "[]") stays in the key's
		//     name, and that section is saved first, where the next read drops the mark again.
		struct MisreadLine
		{
			std::size_t      line; // counted from 1
			std::string_view text;
			const char*      problem;
		};

		std::optional<MisreadLine> FindMisreadLine(std::string_view a_text)
		{
			if (a_text.starts_with(kUtf8Signature)) {
				a_text.remove_prefix(kUtf8Signature.size());
			}
			bool inUnnamedSection = true;
			for (std::size_t line = 1; !a_text.empty(); ++line) {
				const auto             end = a_text.find_first_of("\r\n");
				const std::string_view current = a_text.substr(0, end);
				const auto             start = current.find_first_not_of(" \t");
				if (start != std::string_view::npos) {
					const std::string_view entry = current.substr(start);
					if (entry.starts_with('[') && entry.find(']') == std::string_view::npos) {
						return MisreadLine{ line, current, "opens a section without closing it with ']'" };
					}
					if (inUnnamedSection && entry.starts_with(kUtf8Signature)) {
						return MisreadLine{ line, current, "begins with a byte-order mark in the section without a name" };
					}
					if (entry.starts_with('[')) {
						const auto name = entry.substr(1, entry.find(']') - 1);
						inUnnamedSection = name.find_first_not_of(" \t") == std::string_view::npos;
					}
				}
				// A line ends at a line feed, a carriage return, or both in that order.
				const std::size_t next = end == std::string_view::npos ? a_text.size() : end + (a_text.substr(end, 2) == "\r\n" ? 2 : 1);
				a_text.remove_prefix(next);
			}
			return std::nullopt;
		}

		// The file's text; nothing when it cannot be read. Only a regular file is read: a folder in the
		// file's place has no text.
		std::optional<std::string> ReadINIText(const std::filesystem::path& a_path)
		{
			std::error_code error;
			if (!std::filesystem::is_regular_file(a_path, error)) {
				return std::nullopt;
			}
			std::ifstream in(a_path, std::ios::binary);
			if (!in) {
				return std::nullopt;
			}
			std::string text{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
			return in.bad() ? std::nullopt : std::optional(std::move(text));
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

		const auto     text = ReadINIText(FilePath);
		const SI_Error result = text ? ini.LoadData(text->data(), text->size()) : SI_FILE;
		if (result < 0) {
			LOG_INFO("CANNOT READ THE INI FILE, Error is>>>{}", static_cast<int>(result));
			return;
		}
		// A file the reader would misread is neither used nor written back: the user's text stays.
		if (const auto misread = FindMisreadLine(*text)) {
			constexpr std::size_t kShownLength = 200;
			LOG_INFO("CANNOT READ THE INI FILE, line {} {}, the defaults are used>>{}", misread->line, misread->problem, misread->text.substr(0, kShownLength));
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
