#pragma once

#include <filesystem>
#include <optional>

namespace SFSE::log
{
	// SFSE's log folder: "My Games/Starfield/SFSE/Logs" under the user's documents folder.
	[[nodiscard]] std::optional<std::filesystem::path> log_directory();
} // namespace SFSE::log
