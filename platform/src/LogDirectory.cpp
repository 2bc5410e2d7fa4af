/*
 * Builds the log folder's path under the documents folder, without creating or checking it.
 */
#include "SFSE/Log.h"

#include "WinAPI/System.h"

namespace SFSE::log
{
	std::optional<std::filesystem::path> log_directory()
	{
		const auto documents = WinAPI::DocumentsFolder();
		if (documents.empty()) {
			return std::nullopt;
		}
		return documents / "My Games/Starfield/SFSE/Logs";
	}
} // namespace SFSE::log
