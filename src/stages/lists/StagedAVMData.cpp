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
		static_assert(kCountWordSize % alignof(Entry) == 0);

		std::uint64_t* CountWordOf(Entry* a_entries) noexcept
		{
			return reinterpret_cast<std::uint64_t*>(reinterpret_cast<std::byte*>(a_entries) - kCountWordSize);
		}

		void TakeReference(RE::BSFixedString& a_target, const RE::BSFixedString& a_source)
		{
			a_target._data = nullptr;
			if (a_source.data()) {
				RE::GameFixedStringSet(a_target, a_source.data(), 0);
			}
		}

		void ReleaseEntries(std::vector<Entry>& a_entries) noexcept
		{
			for (Entry& entry : a_entries) {
				ReleaseEntry(entry);
			}
			a_entries.clear();
		}

		std::optional<StoredData> StageEntries(BGSAVMData* a_form)
		{
			const auto count = CountRangeEntries(a_form->GetFormID(), a_form->entries, RangeReport::ConsoleAndLog);
			if (!count) {
				return std::nullopt;
			}
			StoredData staged(a_form);
			staged.entries.reserve(*count + 1);
			for (const Entry& entry : a_form->entries) {
				LOG_DEBUG("entry address>>{:08X} ,name>>{}, path>>{}", reinterpret_cast<std::uintptr_t>(&entry), entry.name.view(), entry.texturePath.view());
				staged.entries.push_back(CopyEntry(entry));
			}
			LOG_DEBUG("Added {} entries from the form>>{:08X}", *count, a_form->GetFormID());
			return staged;
		}

		// A block in the game's array form holding a copy of every staged entry.
		Entry* WriteBlock(const std::vector<Entry>& a_entries)
		{
			auto* const         block = static_cast<std::byte*>(RE::GameHeapAllocateOrFail(kCountWordSize + a_entries.size() * sizeof(Entry)));
			const std::uint64_t count = a_entries.size();
			std::memcpy(block, &count, sizeof(count));
			auto* const first = reinterpret_cast<Entry*>(block + kCountWordSize);
			LOG_DEBUG("NewObjectAddres>>{:08X}, LastAddress>>{:08X}", reinterpret_cast<std::uintptr_t>(first), reinterpret_cast<std::uintptr_t>(first + a_entries.size()));
			for (std::size_t index = 0; index < a_entries.size(); ++index) {
				Entry* const placed = new (first + index) Entry{};
				LOG_DEBUG("placing {} at {:08X}", a_entries[index].name.view(), reinterpret_cast<std::uintptr_t>(placed));
				*placed = CopyEntry(a_entries[index]);
			}
			LOG_DEBUG("Addresses - First entry>>{:08X},Last entry>>{:08X}", reinterpret_cast<std::uintptr_t>(first), reinterpret_cast<std::uintptr_t>(first + a_entries.size()));
			return first;
		}
	} // namespace

	StoredData::~StoredData()
	{
		ReleaseEntries(entries);
	}

	StoredData::StoredData(StoredData&& a_other) noexcept :
		changed(a_other.changed),
		form(a_other.form),
		entries(std::exchange(a_other.entries, {}))
	{}

	StoredData& StoredData::operator=(StoredData&& a_other) noexcept
	{
		if (this != &a_other) {
			ReleaseEntries(entries);
			changed = a_other.changed;
			form = a_other.form;
			entries = std::exchange(a_other.entries, {});
		}
		return *this;
	}

	void StoredData::ApplyChanges()
	{
		LOG_DEBUG("---------------Applying AVDM Changes for {:08X}", form->GetFormID());
		if (entries.empty()) {
			LOG_DEBUG("---------------Entries are empty after all changes - cannot apply.");
			return;
		}
		Entry* const first = WriteBlock(entries);
		Entry* const last = first + entries.size();
		const auto   old = form->entries;
		vOldEntries.push_back(AVMDataRestore{ form, old, first });
		form->entries = { first, last, last };
		LOG_DEBUG("New  AVDM addresses - First entry>>{:08X},Last entry>>{:08X},Last entry 2>>{:08X}", reinterpret_cast<std::uintptr_t>(first),
				  reinterpret_cast<std::uintptr_t>(last), reinterpret_cast<std::uintptr_t>(last));
	}

	StoredData* GetOrCreateStoredAVMData(BGSAVMData* a_form)
	{
		return a_form ? FindOrStage(vStored, a_form, StageEntries) : nullptr;
	}

	bool IsSameEntryText(const Entry& a_left, const Entry& a_right) noexcept
	{
		return a_left.name.view() == a_right.name.view() && a_left.texturePath.view() == a_right.texturePath.view();
	}

	bool IsSameEntryTextAndColor(const Entry& a_left, const Entry& a_right) noexcept
	{
		const auto& l = a_left.color;
		const auto& r = a_right.color;
		return IsSameEntryText(a_left, a_right) && l.red == r.red && l.green == r.green && l.blue == r.blue && l.alpha == r.alpha;
	}

	Entry CopyEntry(const Entry& a_entry)
	{
		Entry copy{};
		TakeReference(copy.name, a_entry.name);
		TakeReference(copy.texturePath, a_entry.texturePath);
		copy.color = a_entry.color;
		copy.intensity = a_entry.intensity;
		return copy;
	}

	void ReleaseEntry(Entry& a_entry)
	{
		// The handles are nulled, so an entry released twice holds nothing the second time.
		for (RE::BSFixedString* const text : { &a_entry.name, &a_entry.texturePath }) {
			if (text->data()) {
				RE::GameFixedStringRelease(*text);
				text->_data = nullptr;
			}
		}
	}

} // namespace Input::AVMData

namespace Input
{
	void Restore(const AVMDataRestore& a_record)
	{
		using namespace AVMData;
		LOG_DEBUG("Restoring AVM Data");
		a_record.form->entries = a_record.old;
		LOG_DEBUG("Deleting  AVM VSMK entries.");
		if (Entry* const entries = a_record.ownBlock) {
			std::uint64_t* const countWord = CountWordOf(entries);
			for (std::uint64_t index = 0; index < *countWord; ++index) {
				ReleaseEntry(entries[index]);
			}
			RE::GameHeapFree(countWord);
		}
		LOG_DEBUG("Deleting AVM VSMK entries done.");
	}
} // namespace Input
