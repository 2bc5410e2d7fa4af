#pragma once

#include <string_view>

#include "foundation/CachedValues.h"

// The text of a modifier's value, whichever switch has it: texts, flag names and list entries are
// never cached, so both switches of a type hand the same text to them.
namespace Input::ProcessModifiers
{
	[[nodiscard]] inline std::string_view ModifierText(std::string_view a_value) noexcept
	{
		return a_value;
	}
	[[nodiscard]] inline std::string_view ModifierText(const CachedModifier::Value& a_value) noexcept
	{
		return a_value.text;
	}
} // namespace Input::ProcessModifiers
