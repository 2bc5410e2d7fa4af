// The filters of a few sections' own links and flags (stage 3) and the weight and value comparisons
// (stages 4 and 5). None of their names is known yet: like any unknown filter name they change nothing.

#include "input/filters/Filters.h"

namespace Input::Filters
{
	void ProcessLinkAndFlagFiltersOfSection(std::int32_t, std::vector<RE::TESForm*>&, const std::vector<TempModifier>&)
	{}

	void ProcessWeightFiltersOfSection(std::int32_t, std::vector<RE::TESForm*>&, const std::vector<TempModifier>&)
	{}

	void ProcessValueFiltersOfSection(std::int32_t, std::vector<RE::TESForm*>&, const std::vector<TempModifier>&)
	{}
} // namespace Input::Filters
