#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include <RE/Forms.h>

#include "foundation/Log.h"
#include "foundation/NameHash.h"
#include "stages/lists/EntryLists.h"
#include "stages/lists/FormLists.h"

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

	// The logs of an operation that finds no list on a form holding its list through a pointer, each
	// naming the list ("<label> array in <form> doesn't exist ..."); an empty label writes none. Only an
	// add goes on (and creates the list): the others test the pointer before reading their value.
	struct MissingListLabels
	{
		std::string_view remove;
		std::string_view replace;
		std::string_view clear;
	};

	// One family of record lists: the names of its add, remove, replace and clear modifiers, how one of
	// its entries reads, and the logs of a pointer-held list that is missing.
	template <class Parsed>
	struct ListFamily
	{
		std::uint32_t add;
		std::uint32_t remove;
		std::uint32_t replace;
		std::uint32_t clear;
		Parsed (*parse)(std::string_view);
		MissingListLabels missing{};
	};

	// Spelled out for compilers that do not deduce an aggregate's arguments from its members (clang 14).
	template <class Parsed>
	ListFamily(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, Parsed (*)(std::string_view)) -> ListFamily<Parsed>;
	template <class Parsed>
	ListFamily(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, Parsed (*)(std::string_view), MissingListLabels) -> ListFamily<Parsed>;

	namespace detail
	{
		// True when a pointer-held list is missing: the operation is logged (where it has a label) and
		// goes no further.
		template <class List>
		[[nodiscard]] bool StopsForMissingList(const List& a_list, std::string_view a_label, std::string_view a_operation, const RE::TESForm& a_form)
		{
			if constexpr (std::is_pointer_v<List>) {
				if (!a_list) {
					if (!a_label.empty()) {
						LOG_DEBUG("{} array in {:08X} doesn't exist {}", a_label, a_form.GetFormID(), a_operation);
					}
					return true;
				}
			}
			return false;
		}
	} // namespace detail

	// Applies the family's modifier a_hash names to a_list, the form's list (or its pointer to one: only
	// an add creates a missing list); false for a name that is not one of the family's.
	template <class List, class Parsed>
	[[nodiscard]] bool ApplyListModifier(const ListFamily<Parsed>& a_family, std::uint32_t a_hash, List& a_list, std::string_view a_value, const RE::TESForm& a_form)
	{
		using detail::StopsForMissingList;
		if (a_hash == a_family.add) {
			ArrayNonForm::ApplyToEntries(a_list, a_value, ArrayNonForm::Add, a_family.parse);
		} else if (a_hash == a_family.remove) {
			if (!StopsForMissingList(a_list, a_family.missing.remove, "for item to be removed.", a_form)) {
				ArrayNonForm::ApplyToEntries(a_list, a_value, ArrayNonForm::Remove, a_family.parse);
			}
		} else if (a_hash == a_family.replace) {
			if (!StopsForMissingList(a_list, a_family.missing.replace, "for item to be replaced", a_form)) {
				ArrayNonForm::ReplaceEntries(a_list, a_value, ArrayNonForm::Replace, a_family.parse);
			}
		} else if (a_hash == a_family.clear) {
			if (!StopsForMissingList(a_list, a_family.missing.clear, "to be cleared.", a_form)) {
				ArrayNonForm::ClearEntries(a_list);
			}
		} else {
			return false;
		}
		return true;
	}

	namespace families
	{
		using namespace Input::literals;

		inline constexpr ListFamily kInventory{ "item_add"_h, "item_rmv"_h, "item_rpl"_h, "item_clr"_h, ContainerItem::GetFromString<false> };
		// Held through a pointer; a replace on a form without the list is not worth a log.
		inline constexpr ListFamily kProperties{ "prop_add"_h, "prop_rmv"_h, "prop_rpl"_h, "prop_clr"_h, Properties::GetFromString<false, float>, { "Property", "", "Property" } };
		inline constexpr ListFamily kComponents{ "add_comp"_h, "rmv_comp"_h, "rpl_comp"_h, "clr_comp"_h, TUPLE::GetFromString<false>, { "Components", "Components", "Components" } };
		inline constexpr ListFamily kDamageTypes{ "add_dmgt"_h, "rmv_dmgt"_h, "rpl_dmgt"_h, "clr_dmgt"_h, TUPLE::GetFromString<false>, { "DamageType", "Damage type", "Damage type" } };
		inline constexpr ListFamily kPerks{ "add_perk"_h, "rmv_perk"_h, "rpl_perk"_h, "clr_perk"_h, PerkRankData::GetFromString<false> };
		inline constexpr ListFamily kFactions{ "add_fact"_h, "rmv_fact"_h, "rpl_fact"_h, "clr_fact"_h, Factions::GetFromString<false> };
		inline constexpr ListFamily kIncludes{ "incl_add"_h, "incl_rmv"_h, "incl_rpl"_h, "incl_clr"_h, ObjectModification::GetFromString<false> };
		// The insert (ins_entr) is the quest node's own.
		inline constexpr ListFamily kQuestEntries{ "add_entr"_h, "rmv_entr"_h, "rpl_entr"_h, "clr_entr"_h, StoryManagerQuestNode::GetFromString<false> };
	} // namespace families

	// item_add, item_rmv, item_rpl and item_clr on the inventory of a container or an actor base.
	[[nodiscard]] inline bool ApplyInventoryModifier(std::uint32_t a_hash, const RE::TESForm& a_form, RE::BSTArray<RE::ContainerObject>& a_inventory, std::string_view a_value)
	{
		return ApplyListModifier(families::kInventory, a_hash, a_inventory, a_value, a_form);
	}

	// prop_add, prop_rmv, prop_rpl and prop_clr on a property list the form holds through a pointer.
	[[nodiscard]] inline bool ApplyPropertyModifier(std::uint32_t a_hash, const RE::TESForm& a_form, RE::BSTArray<RE::PropertyTuple>*& a_properties, std::string_view a_value)
	{
		return ApplyListModifier(families::kProperties, a_hash, a_properties, a_value, a_form);
	}
} // namespace Input::ProcessModifiers
