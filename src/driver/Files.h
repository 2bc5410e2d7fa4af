#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Input
{
	// One stored patch file. Records are moved into vFiles and owned there for the life of the process.
	struct File
	{
		std::int32_t id{ 0 };
		std::string  name;
		std::string  content;
		std::int32_t priority{ 0 };
		std::int32_t timesProcessed{ 0 };
		std::string  requiredPlugin;
		bool         notify{ false };
		bool         firstLineRemoved{ false };
	};

	// Each file in a block of its own, so a file stays where it is however the store grows or is
	// sorted: a pass or a run on request may be walking it when another plugin stores a text.
	inline std::vector<std::unique_ptr<File>> vFiles;
	inline std::int32_t                       NextFileId = 0;

	inline const std::filesystem::path FolderPath{ "Data/SFSE/Plugins/Vessmark" };

	// Stores every ".txt" file of the patch folder, once, at start-up.
	void               Load();
	[[nodiscard]] bool IsPatchFolderPresent();
	[[nodiscard]] bool StoreFile(const std::filesystem::directory_entry& a_entry);
	void               CheckAndRemoveBOM(std::ifstream& a_stream);

	// Applies the file-settings line and, when the file is accepted, moves a_content into it, gives it
	// its id and appends it to vFiles. False when the file is refused.
	[[nodiscard]] bool ProcessMofidiersAndAddNewFileToVector(File& a_file, std::string& a_content);
	[[nodiscard]] bool ProcessFileModifiers(File& a_file, std::string& a_content);
	[[nodiscard]] bool ProcessFileModifier(std::string_view a_piece, File& a_file, int& a_count);
} // namespace Input
