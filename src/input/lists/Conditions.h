#pragma once

#include <string>
#include <string_view>
#include <vector>

// Named conditions defined by the Condition section and attached to forms by later lines of the pass.
namespace Input::Condition
{
	struct TESConditionFromString
	{
		bool        valid{ false };
		std::string name;
	};

	// In order of definition; emptied by the end-of-pass apply.
	inline std::vector<TESConditionFromString> vStoredConditions;

	// One line of the Condition section: the name before the line's first "|", the items after it.
	void ProcessConditionLine(std::string_view a_name, std::string_view a_items);
} // namespace Input::Condition
