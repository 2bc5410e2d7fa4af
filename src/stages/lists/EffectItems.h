#pragma once

#include <optional>
#include <string_view>

#include <RE/BSTArray.h>
#include <RE/Forms.h>

// The effect lists of spells and ingestibles: pointers to 80-byte effect items on the game heap. An
// entry is "effect:magnitude:area:duration:magGlobal:areaGlobal:durationGlobal", for example
// "FireDamage:10:0:30:~:~:~" ("~" for no global). The value frame of the entry lists cuts a value at
// every "," and hands each entry here:
//
//   ArrayNonForm::ApplyToEntries(spell->effects, value, EffectItem::AddToArray, EffectItem::GetFromString);
//   ArrayNonForm::ReplaceEntries(spell->effects, value, EffectItem::ReplaceInArray, EffectItem::GetFromString);
//   EffectItem::ClearArray(spell->effects);
//
// Items are matched by their magic effect alone. A removed or cleared item is always taken out of the
// list, but only a block the plugin allocated itself is freed (once, and only when taken out of the
// list it was put in): the game's own items may still be pointed at by active effects, so they are
// left allocated.
namespace Input::EffectItem
{
	using List = RE::BSTArray<RE::EffectItem*, RE::BSTArrayHeapAllocator>;

	// A parsed entry: the image of the effect item it becomes, every byte zero but the entry's fields.
	struct EffectItemDataKest
	{
		RE::EffectItem data;

		// Writes the image's members to the log, in debug mode.
		void Output() const;
	};

	[[nodiscard]] std::optional<EffectItemDataKest> GetFromString(std::string_view a_entry);

	// Two items are the same when they name the same magic effect; numbers and globals do not count.
	[[nodiscard]] bool IsSameEffect(const RE::EffectItem& a_left, const RE::EffectItem& a_right) noexcept;

	// A new item with the entry's 80 bytes, appended; no duplicate check.
	void AddToArray(List& a_list, RE::EffectItem& a_entry);
	// Takes out the first item of the entry's effect.
	void RemoveFromArray(List& a_list, RE::EffectItem& a_entry);
	// The first item of the old entry's effect takes all 80 bytes of the new entry, in its own block and place.
	void ReplaceInArray(List& a_list, RE::EffectItem& a_old, RE::EffectItem& a_new);
	// Takes out every item; the array keeps its storage.
	void ClearArray(List& a_list);
} // namespace Input::EffectItem
