#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <RE/Forms/Leveled.h>
#include <RE/TESCondition.h>

#include "stages/lists/StagedLeveledLists.h"

// The entry edits of a leveled list, all on its staged entries: the text of one entry
// "form:level:count:chanceNone", add, remove, insert and replace, a named condition attached to one
// entry, and the list flags by name.
namespace Input::LeveledLists
{
	struct DecodedLeveledObject
	{
		// The entry as the game holds it: form, level, count and chance none from the text; no item
		// extra, no condition list, the remaining bytes zero.
		RE::LEVELED_OBJECT data{};
	};

	// Two entries are the same entry when level, form, count and chance none match (item extra and
	// condition list are not compared).
	[[nodiscard]] bool IsSameEntry(const RE::LEVELED_OBJECT& a_left, const RE::LEVELED_OBJECT& a_right) noexcept;

	// One entry "form:level:count:chanceNone"; every field is required and each refusal is reported.
	[[nodiscard]] std::optional<DecodedLeveledObject> GetLeveledObjectFromModifier(std::string_view a_text);

	// Appends the entry (no item extra, no condition list) and marks the record changed.
	void AddToArray(StoredData& a_stored, RE::LEVELED_OBJECT& a_entry);
	// Erases the first staged entry that is the same entry; none: nothing changes.
	void RemoveFromArray(StoredData& a_stored, RE::LEVELED_OBJECT& a_entry);
	// The first staged entry that is the same entry as old takes new's whole image in its place.
	void ReplaceInArray(StoredData& a_stored, RE::LEVELED_OBJECT& a_old, RE::LEVELED_OBJECT& a_new);

	using EntryOperation = void (*)(StoredData&, RE::LEVELED_OBJECT&);

	// A ","-list of entries, each decoded and handed to a_operation; invalid pieces are skipped. For
	// AddToArray a full list stops the rest of the value with its report. True when the value was
	// stopped by a full list.
	bool AddRemoveForm(StoredData& a_stored, std::string_view a_value, EntryOperation a_operation);
	// Ends the reuse of the entries decoded for add and rmv values: the end of a pass or a run and the
	// restore before a data reset call it, since the forms a text names are only known to stay the same
	// within one pass.
	void ForgetDecodedEntries() noexcept;

	// One piece "entry_position" of an insert: the entry goes before the staged entry at the position.
	// True when it was inserted.
	bool ProcessInsertReplaceMoficiator(StoredData& a_stored, std::string_view a_piece);

	// A ","-list of insert pieces; a full list stops the rest of the value with its report. True when
	// the value was stopped by a full list.
	bool InsertForms(StoredData& a_stored, std::string_view a_value);

	// "entry_conditionName": appends the named condition's items to the first staged entry that is the
	// same entry, giving it a condition list of its own when it has none.
	void AddConditionToEntry(StoredData& a_stored, std::string_view a_value);

	// Sets (true) or clears (false) the list flag whose name hash is a_hash; an unknown hash is reported.
	template <bool Set>
	void ProcessFlagsForLVLLists(std::uint8_t& a_flags, std::uint32_t a_hash);

	// Condition lists the plugin made for staged entries. Each belongs to the plugin until the restore
	// that gives back the last array without it frees it with its items; one dropped from the staged
	// entries before it was ever written is freed at once.
	[[nodiscard]] bool IsCreatedCondition(const RE::TESCondition* a_condition) noexcept;

	// The created condition lists the entries hold, each once, in entry order.
	[[nodiscard]] std::vector<WrittenCondition> CreatedConditionsOf(const std::vector<RE::LEVELED_OBJECT>& a_entries);

	// Frees those of a_created (created condition lists a written array held) that a_kept does not hold
	// (a_kept: the array given back to the list, a_keptCount its entries).
	void FreeCreatedConditionsDropped(const std::vector<WrittenCondition>& a_created, const RE::LEVELED_OBJECT* a_kept,
									  std::size_t a_keptCount);
} // namespace Input::LeveledLists
