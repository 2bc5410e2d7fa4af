#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

// Named lists of forms built by the [Filters] lines of the file being run and reused by its later
// lines as "^Name". They live from a file run's start to its end (or the end of the pass).
namespace Input::CustomFilters
{
	struct Filter
	{
		std::string               name;
		std::vector<RE::TESForm*> forms; // the game's forms; at least one
		std::int32_t              section{ 0 };
	};

	// The custom filters of the file being run, in the order of their lines; names are unique.
	inline std::vector<Filter> vFilters;

	// One line of a [Filters] section, "SectionName|forms|FilterName", split at its first "|".
	// True when a filter was added.
	bool CreateFilterFromLine(std::string_view a_sectionName, std::string_view a_rest);

	// The first filter whose name is exactly a_name, whatever its section; null when there is none.
	[[nodiscard]] Filter* GetFilterByName(std::string_view a_name) noexcept;
} // namespace Input::CustomFilters
