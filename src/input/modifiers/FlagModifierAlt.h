#pragma once

#include <cstdint>
#include <string_view>

#include "core/Log.h"
#include "core/Sections.h"
#include "core/Split.h"

// Flags set or cleared by name: the value is a ","-list of names (not trimmed, so a space after a comma
// belongs to the next name); each name's hash goes to the type's flag table, which changes its bit or
// reports an unknown name.
namespace Input
{
	template <bool Set, class Flags, class Table>
	void ProcessFlagModifierAlt(Flags& a_flags, std::string_view a_value, Table&& a_table)
	{
		LOG_DEBUG("ProcessFlagModifier starts");
		ForEachPiece(a_value, ',', [&](std::string_view a_name) {
			LOG_DEBUG("Flag>>{},Set>>{}", a_name, Set);
			a_table(a_flags, HashName(a_name));
		});
	}
} // namespace Input
