/*
 * Accepts a condition item and does nothing; the pointer is never read.
 */
#include "input/debug/ConditionOutput.h"

namespace Input::Condition
{
	void OutputTESConditionItem(const RE::TESConditionItem*)
	{
	}
} // namespace Input::Condition
