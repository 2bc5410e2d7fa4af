#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/Forms/Records.h"
#include "RE/TESCondition.h"
#include "RE/TESForm.h"

// The four leveled lists. They share the leveled-list component at form byte 0xE0, so code that edits
// a leveled list works on the common base and never casts between the four.
namespace RE
{
	// One entry of a leveled list (32 bytes of an entry array on the game heap).
	struct LEVELED_OBJECT
	{
		TESForm*            form;       // 00
		ContainerItemExtra* itemExtra;  // 08
		TESCondition*       conditions; // 10: its own block on the game heap, or null
		std::uint16_t       count;      // 18
		std::uint16_t       level;      // 1A
		std::uint8_t        chanceNone; // 1C
		std::uint8_t        unk1D;      // 1D
		std::byte           pad1E[0x2]; // 1E
	};
	static_assert(offsetof(LEVELED_OBJECT, itemExtra) == 0x08);
	static_assert(offsetof(LEVELED_OBJECT, conditions) == 0x10);
	static_assert(offsetof(LEVELED_OBJECT, count) == 0x18);
	static_assert(offsetof(LEVELED_OBJECT, level) == 0x1A);
	static_assert(offsetof(LEVELED_OBJECT, chanceNone) == 0x1C);
	static_assert(offsetof(LEVELED_OBJECT, unk1D) == 0x1D);
	static_assert(sizeof(LEVELED_OBJECT) == 0x20);

	// The leveled-list component: the list's condition, its chance global, the entry array with its
	// one-byte count (so at most 255 entries) and the list flags.
	class TESLeveledList
	{
	public:
		enum Flag : std::uint8_t
		{
			kCalculateFromAllLevels = 0x01,
			kCalculateForEachItem = 0x02,
			kCalculateAll = 0x04,
		};

		std::byte       pad00[0x8];   // 00
		TESCondition    conditions;   // 08
		TESGlobal*      chanceGlobal; // 18
		std::byte       pad20[0x18];  // 20
		LEVELED_OBJECT* entries;      // 38
		std::byte       pad40[0x10];  // 40
		std::uint8_t    flags;        // 50
		std::byte       pad51[0x1];   // 51
		std::uint8_t    numEntries;   // 52
		std::byte       pad53[0x5];   // 53
	};
	static_assert(offsetof(TESLeveledList, conditions) + offsetof(TESCondition, head) == 0x10);
	static_assert(offsetof(TESLeveledList, chanceGlobal) == 0x18);
	static_assert(offsetof(TESLeveledList, entries) == 0x38);
	static_assert(offsetof(TESLeveledList, flags) == 0x50);
	static_assert(offsetof(TESLeveledList, numEntries) == 0x52);
	static_assert(sizeof(TESLeveledList) == 0x58);

	class TESLeveledListForm : public TESForm
	{
	public:
		std::byte      pad30[0xB0]; // 30
		TESLeveledList leveledList; // E0
	};
	static_assert(offsetof(TESLeveledListForm, leveledList) == 0xE0);
	static_assert(offsetof(TESLeveledListForm, leveledList) + offsetof(TESLeveledList, conditions) == 0xE8);
	static_assert(offsetof(TESLeveledListForm, leveledList) + offsetof(TESLeveledList, chanceGlobal) == 0xF8);
	static_assert(offsetof(TESLeveledListForm, leveledList) + offsetof(TESLeveledList, entries) == 0x118);
	static_assert(offsetof(TESLeveledListForm, leveledList) + offsetof(TESLeveledList, flags) == 0x130);
	static_assert(offsetof(TESLeveledListForm, leveledList) + offsetof(TESLeveledList, numEntries) == 0x132);

	class TESLevCharacter : public TESLeveledListForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::LeveledNPC;
	};

	class TESLevPackIn : public TESLeveledListForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::LeveledPackIn;
	};

	class TESLevItem : public TESLeveledListForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::LeveledItem;
	};

	class TESLevBaseForm : public TESLeveledListForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::LeveledBaseForm;
	};
} // namespace RE
