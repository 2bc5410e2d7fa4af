#pragma once

#include <RE/TESCondition.h>

namespace Input::Condition
{
	// Writes a chain of condition items to the log, from a_first along the next-item pointers; null
	// writes nothing. Debug mode only.
	void OutputTESConditionItem(const RE::TESConditionItem* a_first);
} // namespace Input::Condition
