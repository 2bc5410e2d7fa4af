#include "input/filters/CustomFilters.h"

#include <algorithm>

namespace Input::CustomFilters
{
	bool CreateFilterFromLine([[maybe_unused]] std::string_view a_sectionName, [[maybe_unused]] std::string_view a_rest)
	{
		// Building filters needs the form collection, which the plugin does not have yet: no filter is added.
		return false;
	}

	Filter* GetFilterByName(std::string_view a_name) noexcept
	{
		const auto found = std::ranges::find_if(vFilters, [&](const Filter& a_filter) { return a_filter.name == a_name; });
		return found != vFilters.end() ? &*found : nullptr;
	}
} // namespace Input::CustomFilters
