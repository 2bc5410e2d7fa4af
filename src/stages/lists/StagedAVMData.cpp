/*
 * Stages the entries of an AVM data form, writes the edited set back as a new block and undoes
 * that write. StageEntries copies the game's entries, ApplyChanges builds a block from the copies,
 * points the form at it and records the previous pointers, and Restore puts those back and frees
 * the block. Staged entries and written blocks each hold their own references to the pooled
 * strings, so either can go without affecting the other.
 */
#include "stages/lists/StagedAVMData.h"

#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include <RE/GameServices.h>

#include "foundation/Log.h"

namespace Input::AVMData
{
	namespace
	{
		using Entry = RE::AVMData::Entry;

		// The game's array form of an entry allocation: a 64-bit count word, then the entries.
		constexpr std::size_t kCountWordSize = sizeof(std::uint64_t);
		// The entries start directly behind the count word, so its size must keep them aligned.
		static_assert(kCountWordSize % alignof(Entry) == 0);

		// Valid only for the first entry of a block laid out as WriteBlock does, with the count
		// directly in front.
		std::uint64_t* CountWordOf(Entry* a_entries) noexcept
		{
			return reinterpret_cast<std::uint64_t*>(reinterpret_cast<std::byte*>(a_entries) - kCountWordSize);
		}

		// Drops the references of an entry in one of the plugin's blocks.
		void ReleaseEntry(Entry& a_entry) noexcept
		{
			// A null string holds no reference. The pointer is cleared after the release, so a
			// second call on the same entry does nothing.
			for (RE::BSFixedString* const text : { &a_entry.name, &a_entry.texturePath }) {
				if (text->data()) {
					RE::GameFixedStringRelease(*text);
					text->_data = nullptr;
				}
			}
		}

		std::optional<StoredData> StageEntries(BGSAVMData* a_form)
		{
			const auto count = CountRangeEntries(a_form->GetFormID(), a_form->entries, RangeReport::ConsoleAndLog);
			// Without a usable count the entries are not read and nothing is staged.
			if (!count) {
				return std::nullopt;
			}
			StoredData staged(a_form);
			// One slot more than needed, so a first added entry does not move the others.
			staged.entries.reserve(*count + 1);
			for (const Entry& entry : a_form->entries) {
				LOG_DEBUG("entry address>>{:08X} ,name>>{}, path>>{}", reinterpret_cast<std::uintptr_t>(&entry), entry.name.view(), entry.texturePath.view());
				staged.entries.push_back(CopyEntry(entry));
			}
			LOG_DEBUG("Added {} entries from the form>>{:08X}", *count, a_form->GetFormID());
			return staged;
		}

		// A block in the game's array form holding a copy of every staged entry.
		Entry* WriteBlock(const std::vector<StagedEntry>& a_entries)
		{
			auto* const         block = static_cast<std::byte*>(RE::GameHeapAllocateOrFail(kCountWordSize + a_entries.size() * sizeof(Entry)));
			const std::uint64_t count = a_entries.size();
			std::memcpy(block, &count, sizeof(count));
			auto* const first = reinterpret_cast<Entry*>(block + kCountWordSize);
			LOG_DEBUG("NewObjectAddres>>{:08X}, LastAddress>>{:08X}", reinterpret_cast<std::uintptr_t>(first), reinterpret_cast<std::uintptr_t>(first + a_entries.size()));
			for (std::size_t index = 0; index < a_entries.size(); ++index) {
				// Share takes a reference for the block and Release passes it to the raw entry
				// below, while the staged entry keeps its own. ReleaseEntry later drops the
				// block's reference.
				Entry* const placed = new (first + index) Entry{};
				LOG_DEBUG("placing {} at {:08X}", a_entries[index].name.view(), reinterpret_cast<std::uintptr_t>(placed));
				const StagedEntry& staged = a_entries[index];
				*placed = { PooledString::Share(staged.name.get()).Release(), PooledString::Share(staged.texturePath.get()).Release(), staged.color,
							staged.intensity };
			}
			LOG_DEBUG("Addresses - First entry>>{:08X},Last entry>>{:08X}", reinterpret_cast<std::uintptr_t>(first), reinterpret_cast<std::uintptr_t>(first + a_entries.size()));
			return first;
		}
	} // namespace

	void StoredData::ApplyChanges()
	{
		LOG_DEBUG("---------------Applying AVDM Changes for {:08X}", form->GetFormID());
		// The form keeps its current entries and no restore record is made.
		if (entries.empty()) {
			LOG_DEBUG("---------------Entries are empty after all changes - cannot apply.");
			return;
		}
		Entry* const first = WriteBlock(entries);
		Entry* const last = first + entries.size();
		const auto   old = form->entries;
		// The old pointers are recorded before the form is changed, as Restore has no other source
		// for them.
		vOldEntries.push_back(AVMDataRestore{ form, old, first });
		// The last two pointers are equal because the block has no spare room behind its entries.
		form->entries = { first, last, last };
		LOG_DEBUG("New  AVDM addresses - First entry>>{:08X},Last entry>>{:08X},Last entry 2>>{:08X}", reinterpret_cast<std::uintptr_t>(first),
				  reinterpret_cast<std::uintptr_t>(last), reinterpret_cast<std::uintptr_t>(last));
	}

	StoredData* GetOrCreateStoredAVMData(BGSAVMData* a_form)
	{
		// Null is answered here because StageEntries reads through the form.
		return a_form ? FindOrStage(vStored, a_form, StageEntries) : nullptr;
	}

	bool IsSameEntryText(const Entry& a_left, const Entry& a_right) noexcept
	{
		return a_left.name.view() == a_right.name.view() && a_left.texturePath.view() == a_right.texturePath.view();
	}

	// Intensity is left out: entries that differ only in it count as the same.
	bool IsSameEntryTextAndColor(const Entry& a_left, const Entry& a_right) noexcept
	{
		const auto& l = a_left.color;
		const auto& r = a_right.color;
		return IsSameEntryText(a_left, a_right) && l.red == r.red && l.green == r.green && l.blue == r.blue && l.alpha == r.alpha;
	}

	StagedEntry CopyEntry(const Entry& a_entry)
	{
		return { PooledString::Share(a_entry.name), PooledString::Share(a_entry.texturePath), a_entry.color, a_entry.intensity };
	}

	StagedEntry CopyEntry(const StagedEntry& a_entry)
	{
		return CopyEntry(a_entry.View());
	}
} // namespace Input::AVMData

namespace Input
{
	void Restore(const AVMDataRestore& a_record)
	{
		using namespace AVMData;
		LOG_DEBUG("Restoring AVM Data");
		// The form gets its old pointers back first, so it never points at freed memory.
		a_record.form->entries = a_record.old;
		LOG_DEBUG("Deleting  AVM VSMK entries.");
		if (Entry* const entries = a_record.ownBlock) {
			std::uint64_t* const countWord = CountWordOf(entries);
			// The count comes from the block itself, since the form's pointers already describe
			// the old entries.
			for (std::uint64_t index = 0; index < *countWord; ++index) {
				ReleaseEntry(entries[index]);
			}
			// The allocation starts at the count word, so that address is freed, not the first
			// entry's.
			RE::GameHeapFree(countWord);
		}
		LOG_DEBUG("Deleting AVM VSMK entries done.");
	}
} // namespace Input
