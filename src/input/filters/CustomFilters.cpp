#include "input/filters/CustomFilters.h"

#include <algorithm>

#include "core/Log.h"

namespace Input::CustomFilters
{
	bool CreateFilterFromLine(std::string_view a_sectionName, std::string_view a_rest)
	{
		// Building filters needs the form collection, which the plugin does not have yet.
		LOG_DEBUG("Custom filters are not supported yet>>{}|{}", a_sectionName, a_rest);
		return false;
	}

	Filter* GetFilterByName(std::string_view a_name) noexcept
	{
		const auto found = std::ranges::find_if(vFilters, [&](const Filter& a_filter) { return a_filter.name == a_name; });
		return found != vFilters.end() ? &*found : nullptr;
	}
} // namespace Input::CustomFilters
