/*
 * Builds condition items and parameter strings in place in game-heap blocks; linking an item into
 * a list is left to the caller.
 */
#include "stages/lists/ConditionItems.h"

#include <new>

#include <RE/GameServices.h>

namespace Input::Condition
{
	RE::TESConditionItem* NewConditionItem(const RE::TESConditionItem& a_image)
	{
		auto* const item = new (RE::GameHeapAllocateOrFail(sizeof(RE::TESConditionItem))) RE::TESConditionItem(a_image);
		// The image's own link would otherwise tie the copy into the image's list.
		item->next = nullptr;
		return item;
	}

	RE::BSFixedString* NewParameterString(const char* a_text)
	{
		auto* const string = new (RE::GameHeapAllocateOrFail(sizeof(RE::BSFixedString))) RE::BSFixedString{ nullptr };
		if (a_text) {
			RE::GameFixedStringSet(*string, a_text, 0);
		}
		return string;
	}
} // namespace Input::Condition
