#include "input/filters/Filters.h"

#include "core/Log.h"

namespace Input
{
	// Form collection is not part of the plugin yet: both targets select no forms, so the line
	// processor reports that no forms are left and applies nothing.

	std::vector<RE::TESForm*> GetAllLoadedTypeFormsFromLineAndProcessFilters(int& a_section, std::string_view a_target)
	{
		LOG_DEBUG("Collecting forms with filters is not supported yet, section>>{}, target>>{}", a_section, a_target);
		return {};
	}

	std::vector<RE::TESForm*> GetListedFormsFromLine(int& a_section, std::string_view a_target)
	{
		LOG_DEBUG("Collecting listed forms is not supported yet, section>>{}, target>>{}", a_section, a_target);
		return {};
	}
} // namespace Input
