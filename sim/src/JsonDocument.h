#pragma once

#include <cstddef>
#include <string_view>

#include "JsonValues.h"

// The world file's text as a JSON document, read without recursion and without searching an object's
// keys at every insert, so that neither deep nesting nor many keys can exhaust the stack or the time.
namespace sim::detail
{
	// Arrays and objects nested deeper than this are refused: the world's deepest member is a handful
	// of levels down, and the document's values are read and written back recursively.
	inline constexpr std::size_t kMaxJsonDepth = 64;

	// The document; throws WorldFault with "line L, column C" as the place and a reason that quotes at
	// most a short excerpt of the text. An object's members keep the order of the file; of a key given
	// twice the last value counts, at the place of the first.
	[[nodiscard]] Json ReadJsonDocument(std::string_view a_text);
} // namespace sim::detail
