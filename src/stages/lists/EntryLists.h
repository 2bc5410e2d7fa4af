#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <RE/BSTArray.h>
#include <RE/Forms.h>

#include "foundation/Log.h"
#include "foundation/Split.h"
#include "stages/lists/Entries.h"
#include "stages/lists/ListElements.h"

// Lists of records: perk and faction ranks, inventory, quest-node entries and includes lie in the form
// (the list argument is the form's RE::BSTArray); properties, components and damage types are held
// through a pointer that is null while the form has none (the list argument is the form's pointer
// member). A value is cut at every "," into entries, each parsed by the kind's GetFromString (Entries.h)
// and handed to the action; "old,new" replaces. For example, on an NPC:
//
//   ArrayNonForm::ApplyToEntries(npc->perks, value, ArrayNonForm::Add, PerkRankData::GetFromString<false>);
//   ArrayNonForm::ReplaceEntries(npc->properties, value, ArrayNonForm::Replace, Properties::GetFromString<false, float>);
//   ArrayNonForm::ClearEntries(npc->inventory);
namespace Input::ElementOperators
{
	// Creates the missing list of a pointer-held family: an empty array in a game-heap block, stored in
	// the form's member and returned. It stays with the form.
	RE::BSTArray<RE::PropertyTuple>* CreatePointerBSTArrayIdNotExist(RE::BSTArray<RE::PropertyTuple>*& a_member);
	RE::BSTArray<RE::CurveTuple>*    CreatePointerBSTArrayIdNotExist(RE::BSTArray<RE::CurveTuple>*& a_member);
} // namespace Input::ElementOperators

namespace Input::ArrayNonForm
{
	// What a parsed entry holds: its data, the element it becomes.
	template <class Parsed>
	using DataOf = decltype(Parsed::data);

	// Cuts the value at every ",", parses each piece and applies the action to each valid entry, in
	// order. A refused piece is skipped (its parser has reported it).
	template <class List, class Parsed>
	void ApplyToEntries(List& a_list, std::string_view a_value, void (*a_action)(List&, DataOf<Parsed>&),
						std::optional<Parsed> (*a_parser)(std::string_view))
	{
		ForEachPiece(a_value, ',', [&](std::string_view a_piece) {
			std::optional<Parsed> entry = a_parser(a_piece);
			if (!entry) {
				return;
			}
			LOG_DEBUG("Decoded object found");
			a_action(a_list, entry->data);
		});
	}

	// "old,new": the first element equal to old takes new's fields in its place.
	template <class List, class Parsed>
	void ReplaceEntries(List& a_list, std::string_view a_value, void (*a_replacer)(List&, DataOf<Parsed>&, DataOf<Parsed>&),
						std::optional<Parsed> (*a_parser)(std::string_view))
	{
		const auto comma = a_value.find(',');
		if (comma == std::string_view::npos) {
			REPORT("No comma in>>{}", a_value);
			return;
		}
		std::optional<Parsed> old = a_parser(a_value.substr(0, comma));
		if (!old) {
			return;
		}
		std::optional<Parsed> replacement = a_parser(a_value.substr(comma + 1));
		if (!replacement) {
			return;
		}
		a_replacer(a_list, old->data, replacement->data);
	}

	namespace detail
	{
		template <class T, class Data>
		T* FindEntry(RE::BSTArray<T>& a_list, const Data& a_entry)
		{
			if (!Lists::HasUsableStorage(a_list)) {
				return nullptr;
			}
			const T&   entry = a_entry; // the element part of the parsed entry
			const auto found = std::ranges::find_if(a_list, [&](const T& a_element) { return Entries::IsSame(a_element, entry); });
			return found != a_list.end() ? found : nullptr;
		}
	} // namespace detail

	namespace detail
	{
		template <class T, class Data>
		void Append(RE::BSTArray<T>& a_list, const Data& a_entry)
		{
			static_assert(std::is_base_of_v<T, Data> || std::is_same_v<T, Data>, "a parsed entry begins with the list's element");
			if (Lists::PrepareForAppend(a_list)) {
				a_list.push_back(a_entry);
			}
		}
	} // namespace detail

	// Appends the entry; no duplicate check.
	template <class T, class Data>
	void Add(RE::BSTArray<T>& a_list, Data& a_entry)
	{
		LOG_DEBUG("test 1,size>>{}", a_list.size());
		detail::Append(a_list, a_entry);
		LOG_DEBUG("test 2");
	}

	// Appends the entry, creating the form's list first when it has none.
	template <class T, class Data>
	void Add(RE::BSTArray<T>*& a_list, Data& a_entry)
	{
		if (a_list) {
			LOG_DEBUG("pushing to existing arr");
			detail::Append(*a_list, a_entry);
			return;
		}
		RE::BSTArray<T>* const created = ElementOperators::CreatePointerBSTArrayIdNotExist(a_list);
		LOG_DEBUG("pushing to  new arr");
		detail::Append(*created, a_entry);
	}

	// Erases the first element equal to the entry; the later ones move down.
	template <class T, class Data>
	void Remove(RE::BSTArray<T>& a_list, Data& a_entry)
	{
		if (T* element = detail::FindEntry(a_list, a_entry)) {
			a_list.erase(element);
		}
	}

	// A form without the list holds nothing to remove.
	template <class T, class Data>
	void Remove(RE::BSTArray<T>*& a_list, Data& a_entry)
	{
		if (a_list) {
			Remove(*a_list, a_entry);
		}
	}

	template <class T, class Data>
	void Replace(RE::BSTArray<T>& a_list, Data& a_old, Data& a_new)
	{
		LOG_DEBUG("Replacing.");
		if (a_list.empty()) {
			return;
		}
		if (T* element = detail::FindEntry(a_list, a_old)) {
			Entries::CopyReplacedFields(*element, a_new);
			LOG_DEBUG("Replaced");
		}
	}

	template <class T, class Data>
	void Replace(RE::BSTArray<T>*& a_list, Data& a_old, Data& a_new)
	{
		if (a_list) {
			Replace(*a_list, a_old, a_new);
		} else {
			LOG_DEBUG("Replacing.");
		}
	}

	// Count 0; the storage and its capacity stay.
	template <class T>
	void ClearEntries(RE::BSTArray<T>& a_list)
	{
		LOG_DEBUG("Clearing");
		if (!a_list.empty()) {
			a_list.clear();
		}
	}

	template <class T>
	void ClearEntries(RE::BSTArray<T>*& a_list)
	{
		if (a_list) {
			ClearEntries(*a_list);
		} else {
			LOG_DEBUG("Clearing");
		}
	}

	// The insert of a quest-node entry: before the element at its position, which must be one of the
	// list's elements (a position equal to the count, or any on an empty list, is refused).
	void Insert(RE::BSTArray<BGSStoryManagerQuestNode::QuestEntry>& a_list, StoryManagerQuestNode::QuestEntryData& a_entry);
} // namespace Input::ArrayNonForm
