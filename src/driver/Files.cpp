#include "driver/Files.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include <WinAPI/System.h>

#include "driver/PluginInfo.h"
#include "driver/SharedState.h"
#include "foundation/Log.h"
#include "foundation/Split.h"
#include "foundation/Values.h"

namespace Input
{
	namespace fs = std::filesystem;

	namespace
	{
		constexpr std::string_view kPatchExtension = ".txt";

		// Patch files are read as Windows text mode reads them: a CR directly before a LF is dropped, on
		// every platform, so a file gives the same lines wherever it was written.
		void DropCarriageReturnsBeforeLineFeeds(std::string& a_text)
		{
			std::size_t kept = 0;
			for (std::size_t i = 0; i < a_text.size(); ++i) {
				if (a_text[i] == '\r' && i + 1 < a_text.size() && a_text[i + 1] == '\n') {
					continue;
				}
				a_text[kept++] = a_text[i];
			}
			a_text.resize(kept);
		}

		std::string ReadRest(std::ifstream& a_stream)
		{
			return { std::istreambuf_iterator<char>(a_stream), std::istreambuf_iterator<char>() };
		}

		std::string ReadPatchText(const fs::path& a_path)
		{
			std::ifstream stream(a_path, std::ios::binary);
			if (!stream) {
				return {};
			}
			CheckAndRemoveBOM(stream);
			std::string content = ReadRest(stream);
			DropCarriageReturnsBeforeLineFeeds(content);
			return content;
		}

		// Stores every entry of the folder listing that is a ".txt" file. A listing or status error is
		// reported and the files read so far stay stored.
		std::size_t StorePatchFilesOfFolder()
		{
			std::size_t     stored = 0;
			std::error_code error;
			for (fs::directory_iterator it(FolderPath, error), end; !error && it != end; it.increment(error)) {
				const fs::directory_entry& entry = *it;
				const std::string          fileName = WinAPI::NarrowFileName(entry.path().filename());

				std::error_code statusError;
				const bool      isDirectory = entry.is_directory(statusError);
				if (statusError) {
					LOG_INFO("Cannot read the status of>>{}, error>>{}", fileName, statusError.message());
					continue;
				}
				if (isDirectory) {
					continue;
				}
				if (entry.path().extension() != fs::path(kPatchExtension)) {
					LOG_INFO("File format is not txt>>{}", fileName);
					continue;
				}
				if (StoreFile(entry)) {
					++stored;
				}
			}
			if (error) {
				LOG_INFO("Cannot list VSMK folder - error>>{}", error.message());
			}
			return stored;
		}

		// The leading integer counts, trailing characters are ignored; a value without one, or out of
		// range, gives 0.
		int PriorityFromText(std::string_view a_value)
		{
			const auto whole = GetNumberFromString<int>(a_value); // logs a value that is not a whole number
			if (whole) {
				return *whole;
			}
			int        leading = 0;
			const auto result = std::from_chars(a_value.data(), a_value.data() + a_value.size(), leading);
			return result.ec == std::errc{} ? leading : 0;
		}

		// "Mod.esm(notify)": the plugin name before the first "(", the options up to the last ")".
		struct RequiredPluginSetting
		{
			std::string_view plugin;
			std::string_view options;
		};

		std::optional<RequiredPluginSetting> ParseRequiredPlugin(std::string_view a_value)
		{
			const auto open = a_value.find('(');
			const auto close = a_value.rfind(')');
			if (a_value.empty() || open == std::string_view::npos || close == std::string_view::npos) {
				return std::nullopt;
			}
			RequiredPluginSetting setting{ a_value.substr(0, open), {} };
			if (close > open) {
				setting.options = a_value.substr(open + 1, close - open - 1);
			}
			return setting;
		}

		bool ApplyMinimumVersion(std::string_view a_value, const File& a_file)
		{
			const auto minimum = GetNumberFromString<int>(a_value);
			if (!minimum) {
				LOG_DEBUG("-------------------------!!!Cannot convert specified minver to integer.");
				return true;
			}
			// Compared as unsigned, so a negative minimum refuses the file too.
			if (static_cast<std::uint32_t>(*minimum) <= Plugin::Version) {
				return true;
			}
			LOG_INFO("SKIPPING FILE {} - minimum version required is {}, plugin Version>{}", a_file.name, *minimum, Plugin::Version);
			AddWarning("File " + a_file.name + " requires VSMK - V." + fmt::format("{:.2f}", static_cast<float>(*minimum) / 100.0f));
			return false;
		}

		void ApplyRequiredPlugin(const RequiredPluginSetting& a_setting, File& a_file)
		{
			LOG_DEBUG("ProcessModifiersFor <onlyifpluginloaded>  Plugin>>{}, Modifier value>>{}", a_setting.plugin, a_setting.options);
			a_file.requiredPlugin = a_setting.plugin;
			if (a_setting.options.find("notify") != std::string_view::npos) {
				a_file.notify = true;
				LOG_DEBUG("Notify user if file is not loaded");
			}
			LOG_DEBUG("File requires <{}> plugin to be loaded.", a_file.requiredPlugin);
		}
	} // namespace

	bool IsPatchFolderPresent()
	{
		std::error_code error;
		return fs::is_directory(FolderPath, error);
	}

	void Load()
	{
		if (!IsPatchFolderPresent()) {
			LOG_INFO("Creating VSMK folder.");
			std::error_code error;
			fs::create_directories(FolderPath, error);
			if (!IsPatchFolderPresent()) {
				LOG_INFO("VSMK folder doesn't exist - cannot create.");
				return;
			}
		}
		LOG_INFO("Stored files>>{}", StorePatchFilesOfFolder());
	}

	bool StoreFile(const fs::directory_entry& a_entry)
	{
		LOG_DEBUG("Storing file {}", WinAPI::NarrowFileName(a_entry.path()));
		std::string content = ReadPatchText(a_entry.path());
		if (content.empty()) {
			LOG_DEBUG("File is empty!");
			return false;
		}
		File file;
		file.name = WinAPI::NarrowFileName(a_entry.path().filename());
		return ProcessMofidiersAndAddNewFileToVector(file, content);
	}

	void CheckAndRemoveBOM(std::ifstream& a_stream)
	{
		constexpr auto kFirst = static_cast<char>(0xEF);
		constexpr auto kSecond = static_cast<char>(0xBB);
		constexpr auto kThird = static_cast<char>(0xBF);

		const auto start = a_stream.tellg();
		char       bytes[3]{};
		if (!a_stream.read(bytes, 3) || bytes[0] != kFirst || bytes[1] != kSecond || bytes[2] != kThird) {
			a_stream.clear();
			a_stream.seekg(start);
			return;
		}
		LOG_DEBUG("file has UTF-8-BOM encoding - accounting.");
	}

	bool ProcessMofidiersAndAddNewFileToVector(File& a_file, std::string& a_content)
	{
		LOG_DEBUG("first char>>{}", std::string_view(a_content).substr(0, 1));
		if (!ProcessFileModifiers(a_file, a_content)) {
			return false;
		}
		a_file.content = std::move(a_content);
		a_file.id = NextFileId++;
		vFiles.push_back(std::make_unique<File>(std::move(a_file)));
		return true;
	}

	bool ProcessFileModifiers(File& a_file, std::string& a_content)
	{
		if (a_content.starts_with('#')) {
			LOG_DEBUG("# found - skipping first line.");
			return true;
		}
		const auto lineEnd = a_content.find('\n');
		if (lineEnd == std::string::npos) {
			LOG_DEBUG("No new line separator.");
			return true;
		}

		const std::string_view firstLine = std::string_view(a_content).substr(0, lineEnd);
		int                    counted = 0;
		if (!ForEachPiece(firstLine, '|', [&](std::string_view a_piece) { return ProcessFileModifier(a_piece, a_file, counted); })) {
			return false;
		}

		if (counted > 0) {
			a_content.erase(0, lineEnd + 1);
			a_file.firstLineRemoved = true;
		}
		return true;
	}

	bool ProcessFileModifier(std::string_view a_piece, File& a_file, int& a_count)
	{
		const auto equals = a_piece.find('=');
		if (equals == std::string_view::npos) {
			return true;
		}
		const std::string_view key = a_piece.substr(0, equals);
		const std::string_view value = a_piece.substr(equals + 1);
		LOG_DEBUG("Modifier>>>{},Value>>{}", key, value);

		if (key == "minver") {
			++a_count;
			return ApplyMinimumVersion(value, a_file);
		}
		if (key == "priority") {
			++a_count;
			a_file.priority = PriorityFromText(value);
			LOG_DEBUG("Setting priority to {}", a_file.priority);
			return true;
		}
		if (key == "onlyifpluginloaded") {
			if (const auto setting = ParseRequiredPlugin(value)) {
				++a_count;
				ApplyRequiredPlugin(*setting, a_file);
			}
			return true;
		}
		LOG_DEBUG("Modifier {} is not recognized", key);
		return true;
	}
} // namespace Input
