#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

#include "foundation/NamedStore.h"
#include "foundation/Sections.h"

// Named lists of forms built by the [Filters] lines of the file being run and reused by its later
// lines as "^Name". They live from a file run's start to its end (or the end of the pass).
namespace Input::CustomFilters
{
	struct Filter
	{
		std::string               name;
		std::vector<RE::TESForm*> forms; // the game's forms, as collected when the line ran; at least one
		Section                   section{ Section::kNone };
	};

	// The custom filters of the file being run, in the order of their lines; names are unique.
	inline NamedStore<Filter> vFilters;

	// One line of a [Filters] section, "SectionName|forms|FilterName", split at its first "|".
	// True when a filter was added.
	bool CreateFilterFromLine(std::string_view a_sectionName, std::string_view a_rest);

	// The first filter whose name is exactly a_name, whatever its section; null when there is none.
	[[nodiscard]] Filter* GetFilterByName(std::string_view a_name) noexcept;

	// The first filter of that name when its section is a_section; a filter of that name with another
	// section is reported and gives null, as does no filter of that name (without a report).
	[[nodiscard]] Filter* GetFilterByNameAndCheckForSection(std::string_view a_name, Section a_section);

	// The first filter of that name whose section is either of the two; null, with a report, when none is.
	[[nodiscard]] Filter* GetFilterByNameAndCheckForSection(std::string_view a_name, Section a_first, Section a_second);
} // namespace Input::CustomFilters
