#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sim::detail
{
	// Writes a_text to a_file whole or not at all: into a temporary file beside it, renamed over it only
	// once every byte is written, so a failed write leaves the file as it was. On failure a_error says
	// what went wrong, naming the file.
	bool ReplaceFile(const std::filesystem::path& a_file, std::string_view a_text, std::string& a_error);
} // namespace sim::detail
