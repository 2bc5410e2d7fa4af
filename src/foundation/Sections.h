#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <FormTypeTable.h>

#include "foundation/NameHash.h"

namespace Input
{
	// The section a line belongs to: the game's form-type number of the forms it edits, or one of the
	// pseudo-sections below. 0 means no valid section.
	enum Sections : std::int32_t
	{
		kNoSection = 0,
		kReference = 74,
		kConditions = 254,
		kDebug = 255,
		kFilters = 299,
		kGameSettings = 300,
	};

	// Which filter stages a section's "*" lines get.
	using SectionFilterFlags = FormTypes::FilterFlags;
	using enum FormTypes::FilterFlags;

	struct SectionRow
	{
		std::uint32_t hash;
		std::int32_t  section;
		std::uint32_t filterFlags;
	};

	// The first row whose hash is the name's hash.
	[[nodiscard]] std::optional<SectionRow> FindSection(std::string_view a_name) noexcept;
	// The filter flags of the first row with that section, 0 when there is none.
	[[nodiscard]] std::uint32_t GetSectionFilterFlags(std::int32_t a_section) noexcept;
} // namespace Input
