#include "foundation/INI.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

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

		constexpr std::string_view kUtf8Signature = SI_UTF8_SIGNATURE;

		// SimpleIni skips a line that opens a section without closing it, yet files the keys after it under
		// a section named by the rest of the text up to the next key: the settings would be misread, and
		// saving would write that name back. The first such line (counted from 1) and its text, if any.
		struct UnclosedSection
		{
			std::size_t      line;
			std::string_view text;
		};

		std::optional<UnclosedSection> FindUnclosedSection(std::string_view a_text)
		{
			// The reader skips a byte-order mark at the start.
			if (a_text.starts_with(kUtf8Signature)) {
				a_text.remove_prefix(kUtf8Signature.size());
			}
			for (std::size_t line = 1; !a_text.empty(); ++line) {
				const auto             end = a_text.find_first_of("\r\n");
				const std::string_view current = a_text.substr(0, end);
				const auto             start = current.find_first_not_of(" \t");
				if (start != std::string_view::npos && current[start] == '[' && current.find(']', start) == std::string_view::npos) {
					return UnclosedSection{ line, current };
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

		// Every section, key and value the object holds, in one order whatever the order of the file.
		std::vector<std::tuple<std::string, std::string, std::string>> EntriesOf(const IniFile& a_ini)
		{
			std::vector<std::tuple<std::string, std::string, std::string>> entries;
			IniFile::TNamesDepend                                          sections;
			a_ini.GetAllSections(sections);
			for (const auto& section : sections) {
				IniFile::TNamesDepend keys;
				a_ini.GetAllKeys(section.pItem, keys);
				entries.emplace_back(section.pItem, "", ""); // a section without keys is kept too
				for (const auto& key : keys) {
					entries.emplace_back(section.pItem, key.pItem, a_ini.GetValue(section.pItem, key.pItem, ""));
				}
			}
			std::ranges::sort(entries);
			return entries;
		}

		// Whether the text that saving writes reads back as what the object holds: SimpleIni writes some
		// names it read (such as a key that starts like a section or a comment) in a form it reads
		// differently, and such a file is kept rather than changed into another.
		bool ReadsBackTheSame(const IniFile& a_ini)
		{
			std::string text;
			IniFile     again(false, false, false);
			return a_ini.Save(text) >= 0 && again.LoadData(text) >= 0 && EntriesOf(again) == EntriesOf(a_ini);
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
		if (const auto unclosed = FindUnclosedSection(*text)) {
			constexpr std::size_t kShownLength = 200;
			LOG_INFO("CANNOT READ THE INI FILE, line {} opens a section without closing it with ']', the defaults are used>>{}", unclosed->line,
					 unclosed->text.substr(0, kShownLength));
			return;
		}

		bool changed = false;
		for (const auto& setting : settings) {
			setting.ReadValue(ini, changed);
		}
		if (!changed) {
			return;
		}
		if (!ReadsBackTheSame(ini)) {
			LOG_INFO("CANNOT SAVE THE INI FILE, written with the missing values it would not read back the same; the file is kept as it was");
			return;
		}
		SaveINIFile(ini, FilePath);
	}
} // namespace INI
