#pragma once

#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "core/Log.h"
#include "core/Sections.h"
#include "input/lists/EntryLists.h"
#include "input/lists/FormLists.h"

// The list modifiers that several form types share under the same names. Each takes the modifier's
// hash and answers false for a name that is not one of its own, so a type's switch can hand its
// default case to it before reporting an unknown modifier.
namespace Input::ProcessModifiers
{
	// kwd_add, kwd_rmv, kwd_rpl and kwd_clr on a form's keyword list. A clear ignores its value and
	// keeps the list's storage for later additions.
	[[nodiscard]] inline bool ApplyKeywordModifier(std::uint32_t a_hash, KeywordsArray::List& a_keywords, std::string_view a_value)
	{
		using namespace Input::literals;
		switch (a_hash) {
		case "kwd_add"_h:
			KeywordsArray::AddRemoveKeywordInArray(a_keywords, a_value, KeywordsArray::AddKeywordToArray);
			return true;
		case "kwd_rmv"_h:
			KeywordsArray::AddRemoveKeywordInArray(a_keywords, a_value, KeywordsArray::RemoveKeywordFromArray);
			return true;
		case "kwd_rpl"_h:
			KeywordsArray::ReplaceKeywordInArray(a_keywords, a_value);
			return true;
		case "kwd_clr"_h:
			a_keywords.clear();
			return true;
		default:
			return false;
		}
	}

	// item_add, item_rmv, item_rpl and item_clr on the inventory of a container or an actor base.
	[[nodiscard]] inline bool ApplyInventoryModifier(std::uint32_t a_hash, RE::BSTArray<RE::ContainerObject>& a_inventory, std::string_view a_value)
	{
		using namespace Input::literals;
		constexpr auto parser = ContainerItem::GetFromString<false>;
		switch (a_hash) {
		case "item_add"_h:
			ArrayNonForm::_AddRemoveInsert(a_inventory, a_value, ArrayNonForm::Add, parser);
			return true;
		case "item_rmv"_h:
			ArrayNonForm::_AddRemoveInsert(a_inventory, a_value, ArrayNonForm::Remove, parser);
			return true;
		case "item_rpl"_h:
			ArrayNonForm::_ReplaceInArray(a_inventory, a_value, ArrayNonForm::Replace, parser);
			return true;
		case "item_clr"_h:
			ArrayNonForm::_Clear(a_inventory);
			return true;
		default:
			return false;
		}
	}

	// prop_add, prop_rmv, prop_rpl and prop_clr on a property list the form holds through a pointer;
	// only an add creates a missing list, and the others test the pointer before reading their value.
	[[nodiscard]] inline bool ApplyPropertyModifier(std::uint32_t a_hash, const RE::TESForm& a_form, RE::BSTArray<RE::PropertyTuple>*& a_properties, std::string_view a_value)
	{
		using namespace Input::literals;
		constexpr auto parser = Properties::GetFromString<false, float>;
		switch (a_hash) {
		case "prop_add"_h:
			ArrayNonForm::_AddRemoveInsert(a_properties, a_value, ArrayNonForm::Add, parser);
			return true;
		case "prop_rmv"_h:
			if (!a_properties) {
				LOG_DEBUG("Property array in {:08X} doesn't exist for item to be removed.", a_form.GetFormID());
				return true;
			}
			ArrayNonForm::_AddRemoveInsert(a_properties, a_value, ArrayNonForm::Remove, parser);
			return true;
		case "prop_rpl"_h:
			if (!a_properties) {
				return true; // nothing to replace in, and nothing worth a report
			}
			ArrayNonForm::_ReplaceInArray(a_properties, a_value, ArrayNonForm::Replace, parser);
			return true;
		case "prop_clr"_h:
			if (!a_properties) {
				LOG_DEBUG("Property array in {:08X} doesn't exist to be cleared.", a_form.GetFormID());
				return true;
			}
			ArrayNonForm::_Clear(a_properties);
			return true;
		default:
			return false;
		}
	}
} // namespace Input::ProcessModifiers
