#include "input/filters/Filters.h"

namespace Input
{
	// Form collection is not part of the plugin yet: both targets select no forms, so the line
	// processor reports that no forms are left and applies nothing.

	std::vector<RE::TESForm*> GetAllLoadedTypeFormsFromLineAndProcessFilters([[maybe_unused]] int& a_section, [[maybe_unused]] std::string_view a_target)
	{
		return {};
	}

	std::vector<RE::TESForm*> GetListedFormsFromLine([[maybe_unused]] int& a_section, [[maybe_unused]] std::string_view a_target)
	{
		return {};
	}
} // namespace Input
