#pragma once

#include <cstddef>
#include <string_view>

// Checks on the texts a run leaves behind: output, log, console.
namespace vtest
{
	[[nodiscard]] inline bool Contains(std::string_view a_text, std::string_view a_part)
	{
		return a_text.find(a_part) != std::string_view::npos;
	}

	[[nodiscard]] inline std::size_t Count(std::string_view a_text, std::string_view a_part)
	{
		std::size_t count = 0;
		for (auto at = a_text.find(a_part); at != std::string_view::npos; at = a_text.find(a_part, at + 1)) {
			++count;
		}
		return count;
	}

	// Position of a_part; npos sorts after everything, so order checks fail when it is missing.
	[[nodiscard]] inline std::size_t At(std::string_view a_text, std::string_view a_part)
	{
		return a_text.find(a_part);
	}
} // namespace vtest
