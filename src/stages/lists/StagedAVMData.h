#pragma once

#include <cstdint>
#include <vector>

#include <RE/Forms/Records.h>

#include "foundation/PooledString.h"
#include "stages/lists/StagedArrays.h"

// The staged copy of an AVM data form's entries for one pass. The entry edits work on it; the end of
// the pass writes it to the form in a block of the plugin's, and the restore gives the old block back.
namespace Input::AVMData
{
	// An entry the plugin holds, staged or parsed: its two texts through handles of their own, so each
	// reference is given back once when the entry is dropped.
	struct StagedEntry
	{
		PooledString              name;
		PooledString              texturePath;
		RE::AVMData::Entry::Color color{};
		std::int32_t              intensity{ 64 };

		// The entry laid out as the game's, sharing the handles' strings without a reference of its own.
		[[nodiscard]] RE::AVMData::Entry View() const noexcept { return { name.get(), texturePath.get(), color, intensity }; }
	};

	struct StoredData
	{
		StoredData() = default;
		explicit StoredData(BGSAVMData* a_form) noexcept :
			form(a_form) {}

		// Writes the staged entries to the form (an empty list is not written) and remembers the old
		// range for the restore.
		void ApplyChanges();

		bool                     changed{ false };
		BGSAVMData*              form{ nullptr };
		std::vector<StagedEntry> entries;
	};

	inline StagedStore<StoredData> vStored;

	// The form's staged copy, made from the form's entries on its first use in the pass; null when the
	// form's range is not valid (reported).
	[[nodiscard]] StoredData* GetOrCreateStoredAVMData(BGSAVMData* a_form);

	// Entry equality for AVM types other than 3: the same name text and the same texture-path text (an
	// unset string is the empty text). The colour and the intensity are not compared.
	[[nodiscard]] bool IsSameEntryText(const RE::AVMData::Entry& a_left, const RE::AVMData::Entry& a_right) noexcept;
	// Entry equality for colour entries (type 3): the texts as above and the four colour bytes.
	[[nodiscard]] bool IsSameEntryTextAndColor(const RE::AVMData::Entry& a_left, const RE::AVMData::Entry& a_right) noexcept;

	// The entry with new references on the texts of a_entry's pooled strings (an unset string stays unset).
	[[nodiscard]] StagedEntry CopyEntry(const RE::AVMData::Entry& a_entry);
	[[nodiscard]] StagedEntry CopyEntry(const StagedEntry& a_entry);

} // namespace Input::AVMData
