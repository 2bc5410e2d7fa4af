#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSFixedString.h"

namespace RE
{
	class TESForm;
	class TESGlobal;

	// One test of a condition list, chained to the next one; every item is its own game-heap block or
	// one of a block of items.
	class TESConditionItem
	{
	public:
		// A function parameter: a form, a number, or a pooled string made for a quoted text.
		union Param
		{
			TESForm*       vForm;
			std::int32_t   vInt;
			float          vFloat;
			BSFixedString* vString;
		};
		static_assert(sizeof(Param) == 0x8);

		// The flag byte: five flag bits, and the comparison in bits 5-7.
		enum Flag : std::uint8_t
		{
			kOr = 0x01,
			kUseAliasParam = 0x02,
			kGlobalValue = 0x04,
			kPackageDataParam = 0x08,
			kSwapSubjectAndTarget = 0x10,
			kComparisonMask = 0xE0,
		};
		static constexpr unsigned kComparisonShift = 5;

		std::uint64_t     unk00; // 00
		TESConditionItem* next;  // 08
		union                    // 10
		{
			float      value;  // the comparison value
			TESGlobal* global; // instead, with kGlobalValue
		};
		std::uint32_t objectRefHandle; // 18
		std::byte     pad1C[0x4];      // 1C
		std::uint16_t functionIndex;   // 20: position in the game's script-function table
		std::byte     pad22[0x6];      // 22
		Param         params[2];       // 28
		std::uint8_t  flags;           // 38
		std::uint8_t  runOn;           // 39
		std::byte     pad3A[0x6];      // 3A
	};
	static_assert(offsetof(TESConditionItem, next) == 0x08);
	static_assert(offsetof(TESConditionItem, value) == 0x10);
	static_assert(offsetof(TESConditionItem, global) == 0x10);
	static_assert(offsetof(TESConditionItem, objectRefHandle) == 0x18);
	static_assert(offsetof(TESConditionItem, functionIndex) == 0x20);
	static_assert(offsetof(TESConditionItem, params) == 0x28);
	static_assert(offsetof(TESConditionItem, flags) == 0x38);
	static_assert(offsetof(TESConditionItem, runOn) == 0x39);
	static_assert(sizeof(TESConditionItem) == 0x40);

	// The head of a condition list: the first item, null for an empty list.
	class TESCondition
	{
	public:
		std::uint64_t     unk00; // 00
		TESConditionItem* head;  // 08
	};
	static_assert(offsetof(TESCondition, head) == 0x08);
	static_assert(sizeof(TESCondition) == 0x10);
} // namespace RE
