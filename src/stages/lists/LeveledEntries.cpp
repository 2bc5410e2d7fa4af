/*
 * Turns the text of leveled-list modifiers into edits of a record's staged entries; the game's own
 * array is not written here. Text is decoded field by field into a complete entry first, so a
 * malformed piece is reported and leaves the staged entries as they were. Edits that succeed set
 * the record's changed mark. Condition lists created for entries live on the game heap and are
 * tracked in one file-wide vector, which decides whether a list may be freed. Decoded add and
 * remove values are kept for reuse until ForgetDecodedEntries is called.
 */
#include "stages/lists/LeveledEntries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <RE/GameServices.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/NameHash.h"
#include "foundation/Split.h"
#include "foundation/Values.h"
#include "stages/lists/ConditionItems.h"
#include "stages/lists/Conditions.h"
#include "stages/lists/EntryFields.h"
#include "stages/lists/RecentLookups.h"

namespace Input::LeveledLists
{
	using namespace Input::literals;

	namespace
	{
		// Condition lists made for staged entries, owned by the plugin until freed.
		std::vector<RE::TESCondition*> vCreatedConditions;

		// The report texts for the three ways one field can be refused. Each has a single {} that
		// takes the whole entry. As they are chosen at run time they go through fmt::runtime, and
		// the finished text is handed to REPORT as an argument, so braces in an entry are not read
		// as format fields.
		struct FieldMessages
		{
			const char* missing;
			const char* empty;
			const char* notANumber;
		};
		constexpr FieldMessages kLevelMessages{ "LVL Object:::No properties for level>>{}", "LVL Object::Property for level is empty>>{}",
												"LVL Object::Cannot convert Level to float>>{}" };
		constexpr FieldMessages kCountMessages{ "LVL Object:::No properties for count>>{}", "LVL Object::Property for count is empty>>{}",
												"LVL Object::Cannot convert count to float>>{}" };

		// The 16-bit field that starts a_rest and ends at its next ":"; a_rest moves past that ":".
		std::optional<std::uint16_t> TakeField(std::string_view& a_rest, std::string_view a_entry, const FieldMessages& a_messages)
		{
			// With a_rest "10:2:25" the first call yields 10 and leaves "2:25", the second yields
			// 2 and leaves "25". That last field has no ":" behind it, so
			// GetLeveledObjectFromModifier parses it itself.
			const auto colon = a_rest.find(':');
			if (colon == std::string_view::npos) {
				REPORT("{}", fmt::format(fmt::runtime(a_messages.missing), a_entry));
				return std::nullopt;
			}
			const auto text = a_rest.substr(0, colon);
			// Moved on before the text is checked, so an empty or unreadable field is consumed
			// too; only a missing ":" leaves a_rest unchanged.
			a_rest.remove_prefix(colon + 1);
			if (text.empty()) {
				REPORT("{}", fmt::format(fmt::runtime(a_messages.empty), a_entry));
				return std::nullopt;
			}
			const auto number = GetNumberFromString<std::uint16_t>(text);
			if (!number) {
				REPORT("{}", fmt::format(fmt::runtime(a_messages.notANumber), a_entry));
			}
			return number;
		}

		// Asked before each piece of an add or insert: false, with the report, once the list is full.
		bool HasRoomForOneMore(const StoredData& a_stored)
		{
			if (a_stored.CanAddNewItem()) {
				return true;
			}
			REPORT("Max entry count exceeded- cannot add.");
			return false;
		}

		// The first match in staged order, or null. The pointer goes into the vector's storage, so
		// it must be used before the next insert or erase.
		RE::LEVELED_OBJECT* FindSameEntry(StoredData& a_stored, const RE::LEVELED_OBJECT& a_entry)
		{
			const auto found = std::ranges::find_if(a_stored.entries, [&](const RE::LEVELED_OBJECT& a_staged) { return IsSameEntry(a_staged, a_entry); });
			return found != a_stored.entries.end() ? &*found : nullptr;
		}

		// Compares pointers only and reads nothing through a_condition. A null array holds
		// nothing.
		bool HoldsCondition(const RE::LEVELED_OBJECT* a_entries, std::size_t a_count, const RE::TESCondition* a_condition)
		{
			return a_entries && std::any_of(a_entries, a_entries + a_count, [&](const RE::LEVELED_OBJECT& a_entry) { return a_entry.conditions == a_condition; });
		}

		// Frees a created condition list with its items and their pooled strings. A chain that does not
		// end is left alone, as nothing can tell which of its items are the plugin's.
		void FreeCreatedCondition(RE::TESCondition* a_condition)
		{
			// Taken off the record before the walk, so a chain that is then left alone no longer
			// counts as created and no later call tries to free it.
			std::erase(vCreatedConditions, a_condition);
			// Items are collected first and freed afterwards: the walk needs each item intact to
			// reach the next one, and nothing may be freed until the chain is known to end.
			std::vector<RE::TESConditionItem*> items;
			const auto                         end = Condition::WalkConditionItems(a_condition->head, [&](RE::TESConditionItem& a_item, std::size_t) {
                items.push_back(&a_item);
                return true;
            });
			if (end != Condition::WalkEnd::Ended) {
				return;
			}
			for (RE::TESConditionItem* const item : items) {
				for (std::size_t index = 0; index < 2; ++index) {
					RE::BSFixedString* const string = item->params[index].vString;
					// A parameter slot is treated as a string only when the item says it holds
					// one. This has to be asked while the item is still allocated. The pooled
					// string is released before the block that holds it is freed.
					if (string && Condition::HoldsStringParameter(*item, index)) {
						RE::GameFixedStringRelease(*string);
						RE::GameHeapFree(string);
					}
				}
				RE::GameHeapFree(item);
			}
			RE::GameHeapFree(a_condition);
		}

		// A staged entry about to be erased or overwritten: a condition list made in this pass (the
		// list's current array does not hold it) would be lost, so it is freed now.
		void ReleaseUnwrittenCondition(const StoredData& a_stored, const RE::LEVELED_OBJECT& a_entry)
		{
			RE::TESCondition* const condition = a_entry.conditions;
			if (!condition || !IsCreatedCondition(condition)) {
				return;
			}
			const RE::TESLeveledList& list = a_stored.form->leveledList;
			// A list that the game's current array still points at must outlive the staged entry;
			// FreeCreatedConditionsDropped can free it once that array is replaced.
			if (!HoldsCondition(list.entries, list.numEntries, condition)) {
				FreeCreatedCondition(condition);
			}
		}

		// An empty condition list on the game heap, matching the GameHeapFree in
		// FreeCreatedCondition. Zeroing gives it a null head, and entering it in
		// vCreatedConditions is what makes IsCreatedCondition recognise it.
		RE::TESCondition* NewEntryCondition()
		{
			auto* const condition = static_cast<RE::TESCondition*>(RE::GameHeapAllocateOrFail(sizeof(RE::TESCondition)));
			std::memset(condition, 0, sizeof(RE::TESCondition));
			vCreatedConditions.push_back(condition);
			return condition;
		}

		// The position text as the report shows it: the integer it is truncated to, or the text itself
		// when no integer is.
		std::string PositionText(float a_position, std::string_view a_text)
		{
			// Both bounds are strict because the largest 32-bit integer, 2147483647, becomes
			// 2147483648 as a float, which the cast could not hold. A position of -3.7 is shown as
			// "-3", while an infinite one is shown as its own text.
			if (std::isfinite(a_position) && a_position > static_cast<float>(std::numeric_limits<std::int32_t>::min()) &&
				a_position < static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
				return std::to_string(static_cast<std::int32_t>(a_position));
			}
			return std::string(a_text);
		}
	} // namespace

	bool IsSameEntry(const RE::LEVELED_OBJECT& a_left, const RE::LEVELED_OBJECT& a_right) noexcept
	{
		return a_left.level == a_right.level && a_left.form == a_right.form && a_left.count == a_right.count && a_left.chanceNone == a_right.chanceNone;
	}

	std::optional<DecodedLeveledObject> GetLeveledObjectFromModifier(std::string_view a_text)
	{
		DecodedLeveledObject decoded;
		LOG_DEBUG("INIT leveled object.");
		Lists::Fields fields(a_text);
		const auto    form = Lists::LeadingForm(fields, a_text, "LVL Object", NoForm::kRefused, kAnyFormType);
		if (!form) {
			return std::nullopt;
		}
		// Read only after LeadingForm has taken the form off the front; what remains is
		// "level:count:chanceNone".
		std::string_view rest = fields.Rest();
		const auto       level = TakeField(rest, a_text, kLevelMessages);
		if (!level) {
			return std::nullopt;
		}
		const auto count = TakeField(rest, a_text, kCountMessages);
		if (!count) {
			return std::nullopt;
		}
		// Parsed as an 8-bit number, unlike level and count, which are 16-bit.
		const auto chance = GetNumberFromString<std::uint8_t>(rest);
		if (!chance) {
			REPORT("LVL Object::Cannot convert chance to float>>{}, Modifier>>{}", rest, a_text);
			return std::nullopt;
		}
		decoded.data.form = form->form;
		decoded.data.level = *level;
		decoded.data.count = *count;
		decoded.data.chanceNone = *chance;
		LOG_DEBUG("Extracted LeveledObject, level>>{},count>>{},form>>{:08X},chanceNone>>{}", decoded.data.level, decoded.data.count,
				  form->form->GetFormID(), decoded.data.chanceNone);
		return decoded;
	}

	// Does not ask for room itself; AddRemoveForm does that before each call. The entry is taken
	// by non-const reference to fit EntryOperation and is not modified.
	void AddToArray(StoredData& a_stored, RE::LEVELED_OBJECT& a_entry)
	{
		a_stored.entries.push_back(a_entry);
		a_stored.changed = true;
	}

	void RemoveFromArray(StoredData& a_stored, RE::LEVELED_OBJECT& a_entry)
	{
		RE::LEVELED_OBJECT* const found = FindSameEntry(a_stored, a_entry);
		if (!found) {
			return;
		}
		// Must come before the erase, which destroys the only staged pointer to the condition
		// list.
		ReleaseUnwrittenCondition(a_stored, *found);
		a_stored.entries.erase(a_stored.entries.begin() + (found - a_stored.entries.data()));
		a_stored.changed = true;
	}

	// The new entry keeps the old one's position and the number of entries stays the same, so no
	// room is needed. When old is not found, new is not added either.
	void ReplaceInArray(StoredData& a_stored, RE::LEVELED_OBJECT& a_old, RE::LEVELED_OBJECT& a_new)
	{
		RE::LEVELED_OBJECT* const found = FindSameEntry(a_stored, a_old);
		if (!found) {
			return;
		}
		// The assignment below overwrites the old condition pointer, so its list is dealt with
		// first.
		ReleaseUnwrittenCondition(a_stored, *found);
		*found = a_new;
		a_stored.changed = true;
	}

	namespace
	{
		// Every piece of an add or remove value, decoded; the invalid ones too, as each asks for room.
		RecentLookups<std::vector<std::optional<DecodedLeveledObject>>> g_decodedValues;

		// The result refers to a cache slot that a later lookup may reuse, so it should be walked
		// at once and not kept. Invalid pieces are reported when the text is decoded, not again on
		// each reuse.
		const std::vector<std::optional<DecodedLeveledObject>>& DecodedPieces(std::string_view a_value)
		{
			return g_decodedValues.Get(a_value, [](std::string_view a_text) {
				std::vector<std::optional<DecodedLeveledObject>> pieces;
				ForEachPiece(a_text, ',', [&](std::string_view a_piece) { pieces.push_back(GetLeveledObjectFromModifier(a_piece)); });
				return pieces;
			});
		}
	} // namespace

	// The operation is recognised by its function address: only AddToArray asks for room, so a
	// remove never returns true.
	bool AddRemoveForm(StoredData& a_stored, std::string_view a_value, EntryOperation a_operation)
	{
		// Room is asked before each piece is decoded, so a full list stops the reports of the rest.
		const auto hasRoom = [&] { return a_operation != AddToArray || HasRoomForOneMore(a_stored); };
		const auto apply = [&](const std::optional<DecodedLeveledObject>& a_piece) {
			if (a_piece) {
				LOG_DEBUG("Decoded object found");
				// A copy, because the decoded piece may belong to the cache and serve other lists,
				// while the operation takes a mutable entry.
				RE::LEVELED_OBJECT entry = a_piece->data;
				a_operation(a_stored, entry);
			}
		};
		if (INI::bDebugMode) {
			bool full = false;
			ForEachPiece(a_value, ',', [&](std::string_view a_piece) {
				// The callback cannot end ForEachPiece, so the flag skips the rest. With room for
				// one entry and three valid pieces, the first is added, the second raises the
				// report and the third is passed over silently.
				full = full || !hasRoom();
				if (!full) {
					apply(GetLeveledObjectFromModifier(a_piece));
				}
			});
			return full;
		}
		for (const auto& piece : DecodedPieces(a_value)) {
			if (!hasRoom()) {
				return true;
			}
			apply(piece);
		}
		return false;
	}

	void ForgetDecodedEntries() noexcept
	{
		g_decodedValues.Forget();
	}

	// Cut at the first "_": "form:10:2:25_3" puts the entry before the staged entry at index 3.
	bool ProcessInsertReplaceMoficiator(StoredData& a_stored, std::string_view a_piece)
	{
		const auto underscore = a_piece.find('_');
		if (underscore == std::string_view::npos) {
			REPORT("Insert LVL List::No parameters in>>{}", a_piece);
			return false;
		}
		const auto decoded = GetLeveledObjectFromModifier(a_piece.substr(0, underscore));
		if (!decoded) {
			return false;
		}
		const auto positionText = a_piece.substr(underscore + 1);
		const auto position = GetNumberFromString<float>(positionText);
		if (!position) {
			REPORT("Insert LVL List::Cannot convert Position to float>>{}, Modifier>>{}", positionText, a_piece);
			return false;
		}
		// Checked as a number first: the truncation of a position no integer can hold would be undefined.
		const auto size = a_stored.entries.size();
		// Fractions are cut towards zero, so -0.5 means index 0. With 4 entries, 3.9 means index 3
		// and 4 is refused: an insert needs an existing entry to go before, and an empty list
		// accepts no position.
		if (!std::isfinite(*position) || *position <= -1.0f || !(*position < static_cast<float>(size))) {
			REPORT("Insert LVL List::Cannot insert to pos>>{} because size of array is>> {}", PositionText(*position, positionText), size);
			return false;
		}
		const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(*position));
		a_stored.changed = true;
		a_stored.entries.insert(a_stored.entries.begin() + static_cast<std::ptrdiff_t>(index), decoded->data);
		return true;
	}

	// Pieces are applied in order and each sees the earlier ones: two entries both inserted at 0
	// end up with the second in front. A refused piece does not stop those after it.
	bool InsertForms(StoredData& a_stored, std::string_view a_value)
	{
		bool full = false;
		ForEachPiece(a_value, ',', [&](std::string_view a_piece) {
			if (full) {
				return;
			}
			if (!HasRoomForOneMore(a_stored)) {
				full = true;
				return;
			}
			ProcessInsertReplaceMoficiator(a_stored, a_piece);
		});
		return full;
	}

	void AddConditionToEntry(StoredData& a_stored, std::string_view a_value)
	{
		const auto underscore = a_value.find('_');
		if (underscore == std::string_view::npos) {
			return;
		}
		const auto decoded = GetLeveledObjectFromModifier(a_value.substr(0, underscore));
		if (!decoded) {
			return;
		}
		const auto                name = a_value.substr(underscore + 1);
		RE::LEVELED_OBJECT* const entry = FindSameEntry(a_stored, decoded->data);
		if (!entry) {
			REPORT("no specified LVL list object in the LVLed list.");
			return;
		}
		bool created = false;
		if (!entry->conditions) {
			LOG_DEBUG("No TESCondition - trying to create.");
			// The name is checked before anything is allocated, so an unknown condition leaves the
			// entry without a list.
			if (!Condition::GetStoredCondition(name)) {
				REPORT("Condition with specified name not found>>{}", name);
				return;
			}
			entry->conditions = NewEntryCondition();
			created = true;
			LOG_DEBUG("No condition - creating.");
		}
		if (Condition::AddConditionToConditionArray(*entry->conditions, name)) {
			a_stored.changed = true;
		} else if (created) {
			// Nothing was appended, so the record may never be written: the new list would be lost.
			FreeCreatedCondition(std::exchange(entry->conditions, nullptr));
		}
	}

	// Changes one bit and leaves the others: for a bit of 0x02, clearing turns 0x07 into 0x05. The
	// case labels are hashes computed at compile time, so a_hash has to come from the same hash
	// function.
	template <bool Set>
	void ProcessFlagsForLVLLists(std::uint8_t& a_flags, std::uint32_t a_hash)
	{
		std::uint8_t bit = 0;
		switch (a_hash) {
		case "calc_from_all_levels"_h:
			bit = RE::TESLeveledList::kCalculateFromAllLevels;
			break;
		case "calc_for_each_item"_h:
			bit = RE::TESLeveledList::kCalculateForEachItem;
			break;
		case "calc_all"_h:
			bit = RE::TESLeveledList::kCalculateAll;
			break;
		default:
			REPORT("Invalid flag for LVLed Lists.");
			// Leaves before a_flags is touched.
			return;
		}
		if constexpr (Set) {
			a_flags |= bit;
		} else {
			a_flags &= static_cast<std::uint8_t>(~bit);
		}
	}
	// The template body is visible only here, so these two instantiations are what other sources
	// link against.
	template void ProcessFlagsForLVLLists<true>(std::uint8_t&, std::uint32_t);
	template void ProcessFlagsForLVLLists<false>(std::uint8_t&, std::uint32_t);

	// Looks the address up without reading through it, so it can be asked about a list that has
	// already been freed.
	bool IsCreatedCondition(const RE::TESCondition* a_condition) noexcept
	{
		return std::ranges::find(vCreatedConditions, a_condition) != vCreatedConditions.end();
	}

	std::vector<WrittenCondition> CreatedConditionsOf(const std::vector<RE::LEVELED_OBJECT>& a_entries)
	{
		std::vector<WrittenCondition> created;
		for (std::size_t index = 0; index < a_entries.size(); ++index) {
			RE::TESCondition* const condition = a_entries[index].conditions;
			// The index kept is that of the first holder: if entries 0 and 2 share a list, one
			// record with index 0 results.
			if (condition && IsCreatedCondition(condition) && std::ranges::find(created, condition, &WrittenCondition::condition) == created.end()) {
				created.push_back({ index, condition });
			}
		}
		return created;
	}

	// Entries of the dropped array may still point at lists freed here, so its conditions must not
	// be read afterwards. With a null a_kept, every listed condition that is still registered is
	// freed.
	void FreeCreatedConditionsDropped(const std::vector<WrittenCondition>& a_created, const RE::LEVELED_OBJECT* a_kept, std::size_t a_keptCount)
	{
		for (const auto& [index, condition] : a_created) {
			// Still the plugin's: a list freed since the write is never freed twice.
			if (IsCreatedCondition(condition) && !HoldsCondition(a_kept, a_keptCount, condition)) {
				LOG_DEBUG("Freeing the condition list made for entry {} of a written leveled list.", index);
				FreeCreatedCondition(condition);
			}
		}
	}
} // namespace Input::LeveledLists
