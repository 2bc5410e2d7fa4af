#include "stages/lists/StagedLeveledLists.h"

#include <cstring>

#include <RE/GameServices.h>

#include "foundation/Log.h"
#include "stages/lists/LeveledEntries.h"

namespace Input::LeveledLists
{
	namespace
	{
		std::uint32_t FormIDOf(const RE::TESForm* a_form) noexcept
		{
			return a_form ? a_form->GetFormID() : 0;
		}

		// A block for the entries. An emptied list still gets room for one entry, so the list never
		// holds a null array and a refusal of the heap is no reason to end the game: then null.
		RE::LEVELED_OBJECT* AllocateEntries(std::size_t a_count)
		{
			if (a_count == 0) {
				return static_cast<RE::LEVELED_OBJECT*>(RE::GameHeapAllocate(sizeof(RE::LEVELED_OBJECT)));
			}
			return static_cast<RE::LEVELED_OBJECT*>(RE::GameHeapAllocateOrFail(a_count * sizeof(RE::LEVELED_OBJECT)));
		}
	} // namespace

	bool StoredData::EntriesCopiedOrValid(RE::TESLeveledListForm* a_form)
	{
		if (entriesCopied) {
			return true;
		}
		if (invalid) {
			LOG_DEBUG("Entries are not valid for >> {:08X}", FormIDOf(form));
			return false;
		}
		if (a_form != form) {
			LOG_DEBUG("Entries of {:08X} asked for the record of {:08X} - not copying.", FormIDOf(a_form), FormIDOf(form));
			return false;
		}
		const RE::TESLeveledList& list = form->leveledList;
		if (!list.entries) {
			LOG_DEBUG("No leveled list in form>>{:08X}", form->GetFormID());
			invalid = true;
			return false;
		}
		entries.reserve(list.numEntries);
		for (std::size_t index = 0; index < list.numEntries; ++index) {
			LOG_DEBUG("COPYING--Form in original array>>{:08X}", FormIDOf(list.entries[index].form));
			entries.push_back(list.entries[index]);
		}
		entriesCopied = true;
		return true;
	}

	void StoredData::ApplyChanges()
	{
		LOG_DEBUG("REPLACING -- Temp LVLList array has {} elements", entries.size());
		if (!entriesCopied) {
			LOG_DEBUG("REPLACING -- entries of {:08X} were never copied - nothing to write.", form->GetFormID());
			return;
		}
		if (entries.size() > kMaxEntries) {
			REPORT("Leveled list>>{:08X} has {} entries, more than the {} a list can hold - not written.", form->GetFormID(), entries.size(), kMaxEntries);
			return;
		}
		RE::LEVELED_OBJECT* const block = AllocateEntries(entries.size());
		if (!block) {
			EmptyInPlace();
			return;
		}
		for (std::size_t index = 0; index < entries.size(); ++index) {
			LOG_DEBUG("REPLACING--Form in vector array>>{:08X} at pos {}", FormIDOf(entries[index].form), index);
		}
		if (!entries.empty()) {
			std::memcpy(block, entries.data(), entries.size() * sizeof(RE::LEVELED_OBJECT));
		} else {
			std::memset(block, 0, sizeof(RE::LEVELED_OBJECT));
		}
		RE::TESLeveledList& list = form->leveledList;
		vOldEntries.push_back(LeveledListRestore{ form, list.entries, list.numEntries, block, CreatedConditionsOf(entries) });
		list.entries = block;
		list.numEntries = static_cast<std::uint8_t>(entries.size());
		LOG_DEBUG("done");
	}

	// The heap refused even the one-entry block of an emptied list: count 0 goes on the game's own array,
	// whose pointer stays, and the record puts the count back (the restore has nothing to free).
	void StoredData::EmptyInPlace()
	{
		LOG_DEBUG("No block for the emptied leveled list>>{:08X} - writing count 0 on its own array.", form->GetFormID());
		RE::TESLeveledList& list = form->leveledList;
		vOldEntries.push_back(LeveledListRestore{ form, list.entries, list.numEntries, nullptr, {} });
		list.numEntries = 0;
	}

	StoredData* GetOrCreateStoredItem(RE::TESLeveledListForm* a_form)
	{
		if (!a_form) {
			return nullptr;
		}
		return FindOrStage(vStored, a_form, [](RE::TESLeveledListForm* a_list) {
			std::optional<StoredData> created(std::in_place);
			created->form = a_list;
			return created;
		});
	}

} // namespace Input::LeveledLists

namespace Input
{
	void Restore(const LeveledListRestore& a_record)
	{
		LOG_DEBUG("Restoring LVLed lists");
		RE::TESLeveledList& list = a_record.form->leveledList;
		list.entries = a_record.oldEntries;
		list.numEntries = a_record.oldCount;
		LOG_DEBUG("Deleting LVLed list VSMK entries.");
		LeveledLists::FreeCreatedConditionsDropped(a_record.createdConditions, a_record.oldEntries, a_record.oldCount);
		RE::GameHeapFree(a_record.ownBlock);
		LOG_DEBUG("Deleting LVLed list VSMK entries done.");
	}
} // namespace Input
