/*
 * Turns one hashed modifier name into one edit of a leveled list. Cases that touch entries first
 * ask the staged record whether its entries are copied or valid, and do nothing when it says no;
 * the remaining cases write through the form's own list or set a mark on the record. A name that
 * matches no case is only reported.
 */
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/Flags.h"
#include "foundation/Log.h"
#include "foundation/NameHash.h"
#include "stages/lists/Conditions.h"
#include "stages/lists/EntryLists.h"
#include "stages/lists/LeveledEntries.h"
#include "stages/modifiers/ModifierSwitches.h"

// The modifiers of the four leveled-list types, through the leveled-list base they share. Entry edits
// go to the list's staged record; flags, global and the list's condition are written at once.
namespace Input
{
	using namespace Input::literals;

	void ProcessModifierForLeveledList(std::uint32_t a_hash, std::string_view a_value, RE::TESLeveledListForm* a_form, LeveledLists::StoredData& a_stored)
	{
		using namespace LeveledLists;
		RE::TESLeveledList& list = a_form->leveledList;
		switch (a_hash) {
		case "add"_h:
			// The order around && matters: the add runs only after the entries check has passed,
			// and a true result from it means the maximum count was exceeded, not success.
			if (a_stored.EntriesCopiedOrValid(a_form) && AddRemoveForm(a_stored, a_value, AddToArray)) {
				REPORT("Cannot add new item to LVLed List - max count exceeded.");
			}
			return;
		case "ins"_h:
			if (a_stored.EntriesCopiedOrValid(a_form) && InsertForms(a_stored, a_value)) {
				REPORT("Cannot insert new item to LVLed List - max count exceeded.");
			}
			return;
		case "rmv"_h:
			if (a_stored.EntriesCopiedOrValid(a_form)) {
				// Same helper as for add, with the removing callback; the result is dropped
				// because the count limit concerns additions.
				AddRemoveForm(a_stored, a_value, RemoveFromArray);
			}
			return;
		case "rpl"_h:
			if (a_stored.EntriesCopiedOrValid(a_form)) {
				ArrayNonForm::ReplaceEntries(a_stored, a_value, ReplaceInArray, GetLeveledObjectFromModifier);
			}
			return;
		case "set_flag"_h:
			return ProcessFlagModifierAlt<true>(list.flags, a_value, ProcessFlagsForLVLLists<true>);
		case "uns_flag"_h:
			return ProcessFlagModifierAlt<false>(list.flags, a_value, ProcessFlagsForLVLLists<false>);
		case "global"_h:
			return SetFormFromModifier(list.chanceGlobal, a_value);
		case "cnd_add"_h:
			Condition::AddConditionsToConditionArray(list.conditions, a_value);
			return;
		case "cnd_add_to_entr"_h:
			if (a_stored.EntriesCopiedOrValid(a_form)) {
				AddConditionToEntry(a_stored, a_value);
			}
			return;
		// Takes no value and touches no entry, so it skips the entries check.
		case "dontsort"_h:
			a_stored.dontSort = true;
			return;
		default:
			return ProcessModifiers::ReportUnknownModifier(*a_form);
		}
	}
} // namespace Input
