#include "stages/lists/ConditionForms.h"

#include <cstdint>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "foundation/Split.h"
#include "foundation/Values.h"
#include "stages/lists/ConditionItems.h"
#include "stages/lists/Conditions.h"
#include "stages/lists/EntryFields.h"

namespace Input::ConditionForm
{
	namespace
	{
		using Condition::WalkEnd;

		std::uintptr_t Address(const void* a_pointer) noexcept
		{
			return reinterpret_cast<std::uintptr_t>(a_pointer);
		}

		// The line each item of a walk writes: its position, its first eight bytes and its address.
		void LogItem(const RE::TESConditionItem& a_item, std::size_t a_position)
		{
			if (a_item.unk00 == 0) {
				LOG_DEBUG("New condition,iCount>>{},unk>>NULL,address>>{:08X}", a_position, Address(&a_item));
			} else {
				LOG_DEBUG("New condition,iCount>>{},unk>>{:08X},address>>{:08X}", a_position, a_item.unk00, Address(&a_item));
			}
		}

		// The source's item at a_number, null (reported) when the list is shorter.
		const RE::TESConditionItem* FindSourceItem(RE::BGSConditionForm& a_source, std::uint32_t a_number)
		{
			const RE::TESConditionItem* found = nullptr;
			const auto                  end = Condition::WalkConditionItems(a_source.conditions.head, [&](RE::TESConditionItem& a_item, std::size_t a_position) {
                LogItem(a_item, a_position);
                if (a_position != a_number) {
                    return true;
                }
                LOG_DEBUG("Found entry - breaking.");
                found = &a_item;
                return false;
            });
			if (end == WalkEnd::Ended) {
				if (a_source.conditions.head) {
					LOG_DEBUG("Last entry");
				}
				REPORT("Could not find the item in source COND form");
			}
			return found;
		}

		// The target's last item (null for an empty list) in a_last; false when the list does not end.
		bool FindLastItem(RE::BGSConditionForm& a_target, RE::TESConditionItem*& a_last, std::size_t& a_position)
		{
			const auto end = Condition::WalkConditionItems(a_target.conditions.head, [&](RE::TESConditionItem& a_item, std::size_t a_index) {
				LogItem(a_item, a_index);
				a_last = &a_item;
				a_position = a_index;
				return true;
			});
			return end == WalkEnd::Ended;
		}

		// A copy of a game item in a block of its own; a string parameter gets its own reference, so
		// the two items can be released one by one.
		RE::TESConditionItem* CopyItem(const RE::TESConditionItem& a_source)
		{
			RE::TESConditionItem* const copy = Condition::NewConditionItem(a_source);
			for (std::size_t index = 0; index < std::size(copy->params); ++index) {
				const RE::BSFixedString* const string = a_source.params[index].vString;
				if (string && Condition::HoldsStringParameter(a_source, index)) {
					copy->params[index].vString = Condition::NewParameterString(string->data());
				}
			}
			return copy;
		}
	} // namespace

	std::optional<EntryFromString> GetFromString(std::string_view a_entry)
	{
		EntryFromString entry;
		// A refused "~" and the type check leave only a condition form; a bad item number is not reported.
		const auto read = Lists::ReadFormAndNumber<unsigned int>(a_entry, Lists::EntryWords{ "COND form", "" }, NoForm::kRefused,
																 RE::BGSConditionForm::FORMTYPE);
		if (!read) {
			return std::nullopt;
		}
		entry.data = { static_cast<RE::BGSConditionForm*>(read->form), read->number };
		return entry;
	}

	void AddEntryFromCondForm(RE::BGSConditionForm* a_target, const EntryFromString::Data& a_entry)
	{
		if (!a_target || !a_entry.source) {
			return;
		}
		LOG_DEBUG("Adding conditioned form from {:08X}, entry>>{} to {:08X}", a_entry.source->GetFormID(), a_entry.item, a_target->GetFormID());
		const RE::TESConditionItem* const source = FindSourceItem(*a_entry.source, a_entry.item);
		if (!source) {
			return;
		}
		LOG_DEBUG("Adding entry to the other form");
		RE::TESConditionItem* last = nullptr;
		std::size_t           lastPosition = 0;
		if (!FindLastItem(*a_target, last, lastPosition)) {
			return;
		}
		LOG_DEBUG("Last entry! Adding.");
		RE::TESConditionItem* const copy = CopyItem(*source);
		LOG_DEBUG("New memory address>>{:08X}", Address(copy));
		(last ? last->next : a_target->conditions.head) = copy;
		LOG_DEBUG("Added at pos {}", lastPosition);
	}
} // namespace Input::ConditionForm

namespace Input::ArrayNonForm
{
	void ApplyToEntries(RE::BGSConditionForm* a_target, std::string_view a_value)
	{
		ForEachPiece(a_value, ',', [&](std::string_view a_piece) {
			const auto entry = ConditionForm::GetFromString(a_piece);
			if (entry) {
				LOG_DEBUG("Decoded object found");
				ConditionForm::AddEntryFromCondForm(a_target, entry->data);
			}
		});
	}
} // namespace Input::ArrayNonForm
