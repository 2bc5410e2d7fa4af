#pragma once

#include <cstddef>
#include <vector>

#include <RE/Forms/Leveled.h>

#include "stages/lists/StagedArrays.h"

// The staged entries of a leveled list for one pass. Every leveled-list line looks its record up; the
// entry edits work on the staged entries once they have been copied; the end of the pass writes them
// to the list in a block of the plugin's, and the restore gives the old array back.
namespace Input::LeveledLists
{
	// The entry count of a list is one byte.
	inline constexpr std::size_t kMaxEntries = 255;

	struct StoredData
	{
		// Copies the list's entries into the record on first need. False when the list has no entry
		// array (it then stays uneditable for the pass) or a_form is not the record's list.
		[[nodiscard]] bool EntriesCopiedOrValid(RE::TESLeveledListForm* a_form);
		// Whether one more entry fits the list's one-byte count.
		[[nodiscard]] bool CanAddNewItem() const noexcept { return entries.size() < kMaxEntries; }

		// Writes the staged entries to the list (only when they were copied, and never more than 255)
		// and remembers the old array for the restore.
		void ApplyChanges();
		void EmptyInPlace();

		bool                    changed{ false };
		bool                    dontSort{ false };
		bool                    entriesCopied{ false };
		bool                    invalid{ false };
		RE::TESLeveledListForm* form{ nullptr };
		// Bitwise copies of the game's entries: item extras and condition lists are shared with them.
		std::vector<RE::LEVELED_OBJECT> entries;
	};

	inline StagedStore<StoredData> vStored;

	// The list's record, made empty (nothing copied yet) on its first use in the pass; never null for a
	// list.
	[[nodiscard]] StoredData* GetOrCreateStoredItem(RE::TESLeveledListForm* a_form);
} // namespace Input::LeveledLists
