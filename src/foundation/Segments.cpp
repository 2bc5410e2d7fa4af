/*
 * Splits a modifier list at each "|" and each piece at its brackets, without copying text, so the
 * list's text must outlive the segments. A malformed piece is still handed out, with ok false, and
 * the walk goes on after it.
 */
#include "foundation/Segments.h"

#include "foundation/Log.h"

namespace Input
{
	ModifierSegment ParseModifierSegment(std::string_view a_segment) noexcept
	{
		ModifierSegment segment;
		segment.text = a_segment;
		const auto open = a_segment.find('(');
		const auto close = a_segment.rfind(')');
		if (open == std::string_view::npos || close == std::string_view::npos) {
			return segment;
		}
		segment.name = a_segment.substr(0, open);
		// "f(a(b))" gives the value "a(b)"; in "a)b(c" the ")" comes first, so the value is "c".
		segment.value = close > open ? a_segment.substr(open + 1, close - open - 1) : a_segment.substr(open + 1);
		segment.ok = true;
		return segment;
	}

	bool ModifierSegments::Next(ModifierSegment& a_segment) noexcept
	{
		if (_done) {
			return false;
		}
		_start = _next;
		_end = _text.find('|', _start);
		if (_end == std::string_view::npos) {
			_done = true;
			a_segment = ParseModifierSegment(_text.substr(_start));
		} else {
			// For "a(1)|" this is 5, the text's length, where substr still gives an empty view.
			_next = _end + 1;
			a_segment = ParseModifierSegment(_text.substr(_start, _end - _start));
		}
		return true;
	}

	void ReportMalformedSegment(const ModifierSegment& a_segment)
	{
		if (a_segment.text.find('(') == std::string_view::npos) {
			REPORT("No left bracket for {}", a_segment.text);
		} else {
			REPORT("No right bracket for {}", a_segment.text);
		}
	}
} // namespace Input
