#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The grammar of a modifier list: "name(value)|name(value)|...". Names and values are views into the
// line; nothing is trimmed and quotes are not recognised.
namespace Input
{
	// One parsed name-and-value segment without a cache.
	struct TextModifier
	{
		std::uint32_t    hash{ 0 };
		std::string_view value;
	};

	// ok is false for a malformed segment, which still carries its text for the report.
	struct ModifierSegment
	{
		std::string_view text;  // the bytes between two "|"
		std::string_view name;  // before the first "("
		std::string_view value; // after it, up to the last ")"
		bool             ok{ false };
	};

	// The name is the text before the first "(", the value runs to the last ")" (to the end of the segment
	// when that ")" stands before the "("); bytes after the last ")" are ignored.
	[[nodiscard]] ModifierSegment ParseModifierSegment(std::string_view a_segment) noexcept;

	// Walks the segments of a modifier list: the text before the first "|", between two, and after the
	// last (so a "|" at the end yields one more, empty, segment).
	class ModifierSegments
	{
	public:
		explicit ModifierSegments(std::string_view a_modifiers) noexcept :
			_text(a_modifiers)
		{}

		// False once the segment that reached the end of the text has been handed out.
		[[nodiscard]] bool Next(ModifierSegment& a_segment) noexcept;

		// Where the segment just handed out starts, and the index of the "|" after it (npos at the end).
		[[nodiscard]] std::size_t SegmentStart() const noexcept { return _start; }
		[[nodiscard]] std::size_t SegmentEnd() const noexcept { return _end; }

	private:
		std::string_view _text;
		std::size_t      _next{ 0 };
		std::size_t      _start{ 0 };
		std::size_t      _end{ 0 };
		bool             _done{ false };
	};

	// "No left bracket for {}" / "No right bracket for {}" for a malformed segment.
	void ReportMalformedSegment(const ModifierSegment& a_segment);
} // namespace Input
