#pragma once

#include <string_view>

namespace Input
{
	// Calls a_visit with every piece of a_text between separators, in order: no trimming, empty pieces
	// included, so "" is one empty piece and "a," is "a" and "".
	template <class Visitor>
	void ForEachPiece(std::string_view a_text, char a_separator, Visitor&& a_visit)
	{
		for (std::size_t start = 0;;) {
			const auto end = a_text.find(a_separator, start);
			if (end == std::string_view::npos) {
				a_visit(a_text.substr(start));
				return;
			}
			a_visit(a_text.substr(start, end - start));
			start = end + 1;
		}
	}
} // namespace Input
