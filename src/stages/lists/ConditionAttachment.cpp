#include <vector>

#include <RE/GameServices.h>

#include "foundation/Log.h"
#include "foundation/Split.h"
#include "stages/lists/ConditionItems.h"
#include "stages/lists/ConditionOutput.h"
#include "stages/lists/Conditions.h"

namespace Input::Condition
{
	namespace
	{
		// The next-item slot that holds null at the end of the list (the list's own first-item slot when
		// it is empty); null when the chain does not end.
		RE::TESConditionItem** LastNextSlot(RE::TESCondition& a_list)
		{
			RE::TESConditionItem** slot = &a_list.head;
			const auto             end = WalkConditionItems(a_list.head, [&](RE::TESConditionItem& a_item, std::size_t) {
                slot = &a_item.next;
                return true;
            });
			return end == WalkEnd::Ended ? slot : nullptr;
		}

		// The game's item for a parsed one: the image, and a pooled string for each quoted parameter.
		RE::TESConditionItem* NewItemFromParsed(const TESConditionItemFromString& a_parsed)
		{
			RE::TESConditionItem* const item = NewConditionItem(a_parsed.item);
			for (std::size_t index = 0; index < a_parsed.strings.size(); ++index) {
				const auto& string = a_parsed.strings[index];
				if (string.isString) {
					LOG_DEBUG("Creating new string for param {} with text>>{}", index, string.text);
					item->params[index].vString = NewParameterString(string.text);
					LOG_DEBUG("Created");
				}
			}
			return item;
		}
	} // namespace

	bool AddConditionsToConditionArray(RE::TESCondition& a_list, std::string_view a_names)
	{
		bool added = false;
		ForEachPiece(a_names, ',', [&](std::string_view a_name) { added = AddConditionToConditionArray(a_list, a_name); });
		return added;
	}

	bool AddConditionToConditionArray(RE::TESCondition& a_list, std::string_view a_name)
	{
		const TESConditionFromString* const condition = GetStoredCondition(a_name);
		if (!condition) {
			LOG_DEBUG("Condition with specified name not found>>{}", a_name);
			return false;
		}
		// Found before anything is made, so a list that does not end gets nothing and costs nothing.
		RE::TESConditionItem** const last = LastNextSlot(a_list);
		if (!last) {
			return false;
		}
		std::vector<RE::TESConditionItem*> items;
		items.reserve(condition->items.size());
		for (const auto& parsed : condition->items) {
			items.push_back(NewItemFromParsed(parsed));
		}
		AddToTESConditionItemFromArray(*last, items.data(), items.size());
		OutputTESConditionItem(items.empty() ? nullptr : items.front());
		return true;
	}

	void AddToTESConditionItemFromArray(RE::TESConditionItem*& a_slot, RE::TESConditionItem* const* a_items, std::size_t a_count)
	{
		LOG_DEBUG("AddToTESConditionItemFromArray starts with size>>{}", a_count);
		if (a_count == 0) {
			return;
		}
		a_slot = a_items[0];
		for (std::size_t index = 1; index < a_count; ++index) {
			LOG_DEBUG("Adding cond>>{}", index);
			a_items[index - 1]->next = a_items[index];
		}
		a_items[a_count - 1]->next = nullptr;
		LOG_DEBUG("Conditions added, count >>{}.", a_count);
	}
} // namespace Input::Condition
