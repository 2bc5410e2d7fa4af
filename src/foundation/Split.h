#pragma once

#include <string_view>
#include <type_traits>

namespace Input
{
	// Calls a_visit with every piece of a_text between separators, in order: no trimming, empty pieces
	// included, so "" is one empty piece and "a," is "a" and "". A visitor that returns bool stops the
	// walk by returning false. True when every piece was visited.
	template <class Visitor>
	bool ForEachPiece(std::string_view a_text, char a_separator, Visitor&& a_visit)
	{
		for (std::size_t start = 0;;) {
			const auto end = a_text.find(a_separator, start);
			const auto piece = end == std::string_view::npos ? a_text.substr(start) : a_text.substr(start, end - start);
			if constexpr (std::is_same_v<std::invoke_result_t<Visitor&, std::string_view>, bool>) {
				if (!a_visit(piece)) {
					return false;
				}
			} else {
				a_visit(piece);
			}
			if (end == std::string_view::npos) {
				return true;
			}
			start = end + 1;
		}
	}
} // namespace Input
