/*
 * Describes how magic records lie in memory and how they connect. A spell or an ingestible holds
 * an array of pointers to effect items; each of those carries its own numbers and points to the
 * magic effect it applies. An ingestible can also point to a spell as its addiction, which leads
 * to a second set of effects. The code is layout only, with static_asserts that hold the members
 * to their offsets.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSFixedString.h"
#include "RE/BSTArray.h"
#include "RE/Forms/Records.h"
#include "RE/TESForm.h"

// Magic effects, and the spells and ingestibles that carry effect items.
namespace RE
{
	class EffectSetting : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::MagicEffect;

		std::byte             pad030[0x8];  // 030
		BGSLocalizedString    fullName;     // 038
		std::byte             pad040[0x30]; // 040
		// Keywords sit at 070 here but at 110 in spells and ingestibles, so a keyword routine has
		// to work on the member and not on one common offset.
		BSTArray<BGSKeyword*> keywords;     // 070
		std::byte             pad080[0xD0]; // 080
		std::uint32_t         flags;        // 150
	};
	static_assert(offsetof(EffectSetting, fullName) == 0x38);
	static_assert(offsetof(EffectSetting, keywords) == 0x70);
	static_assert(offsetof(EffectSetting, flags) == 0x150);

	// One effect of a spell or an ingestible: its own 80-byte block on the game heap.
	class EffectItem
	{
	public:
		// The three numbers take 12 bytes, and the duration is a whole number while the other two
		// are floats. A fractional duration loses its fraction when stored: 2.5 becomes 2.
		struct Data
		{
			float        magnitude; // 0
			float        area;      // 4
			std::int32_t duration;  // 8
		};

		Data           data;           // 00
		std::byte      pad0C[0x4];     // 0C
		EffectSetting* effectSetting;  // 10
		// The three globals follow the order of the numbers in Data: magnitude, area, duration.
		// They are separate records, so writing a value into one reaches each effect that points
		// to it.
		TESGlobal*     magGlobal;      // 18
		TESGlobal*     areaGlobal;     // 20
		TESGlobal*     durationGlobal; // 28
		std::byte      pad30[0x8];     // 30
		float          rawCost;        // 38
		std::byte      pad3C[0x14];    // 3C
	};
	static_assert(offsetof(EffectItem, data) + offsetof(EffectItem::Data, duration) == 0x08);
	static_assert(offsetof(EffectItem, effectSetting) == 0x10);
	static_assert(offsetof(EffectItem, magGlobal) == 0x18);
	static_assert(offsetof(EffectItem, areaGlobal) == 0x20);
	static_assert(offsetof(EffectItem, durationGlobal) == 0x28);
	static_assert(offsetof(EffectItem, rawCost) == 0x38);
	// The size matters when a new effect item is allocated: 0x3C + 0x14 = 0x50, the 80 bytes of a
	// block.
	static_assert(sizeof(EffectItem) == 0x50);

	class BGSPerk;

	class SpellItem : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Spell;

		std::byte             pad030[0xE0]; // 030
		BSTArray<BGSKeyword*> keywords;     // 110
		// The array stores addresses, so removing a slot does not by itself free the effect item
		// behind it, and two slots with the same address share one item.
		BSTArray<EffectItem*> effects;      // 120
		std::byte             pad130[0xC8]; // 130
		std::uint8_t          spellType;    // 1F8
		std::byte             pad1F9[0x3];  // 1F9
		float                 chargeTime;   // 1FC
		std::uint8_t          castingType;  // 200
		std::uint8_t          delivery;     // 201: the target type
		// Two single bytes precede this gap, which brings the next float to a multiple of four:
		// 202 + 2 = 204.
		std::byte             pad202[0x2];  // 202
		float                 castDuration; // 204
		float                 range;        // 208
		std::byte             pad20C[0x4];  // 20C
		BGSPerk*              castingPerk;  // 210
	};
	static_assert(offsetof(SpellItem, keywords) == 0x110);
	static_assert(offsetof(SpellItem, effects) == 0x120);
	static_assert(offsetof(SpellItem, spellType) == 0x1F8);
	static_assert(offsetof(SpellItem, chargeTime) == 0x1FC);
	static_assert(offsetof(SpellItem, castingType) == 0x200);
	static_assert(offsetof(SpellItem, delivery) == 0x201);
	static_assert(offsetof(SpellItem, castDuration) == 0x204);
	static_assert(offsetof(SpellItem, range) == 0x208);
	static_assert(offsetof(SpellItem, castingPerk) == 0x210);

	// An ingestible.
	class AlchemyItem : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Ingestible;

		std::byte             pad030[0xB8];    // 030
		BGSLocalizedString    fullName;        // 0E8
		std::byte             pad0F0[0x20];    // 0F0
		BSTArray<BGSKeyword*> keywords;        // 110
		// Keywords and effects have the same offsets and types as in SpellItem, but the members
		// around them differ, so the match does not make one class usable as the other.
		BSTArray<EffectItem*> effects;         // 120
		std::byte             pad130[0x28];    // 130
		BSFixedString         model;           // 158
		std::byte             pad160[0x20];    // 160
		float                 weight;          // 180
		std::byte             pad184[0x100];   // 184
		std::uint32_t         flags;           // 284
		SpellItem*            addiction;       // 288
		float                 addictionChance; // 290
	};
	static_assert(offsetof(AlchemyItem, fullName) == 0xE8);
	static_assert(offsetof(AlchemyItem, keywords) == 0x110);
	static_assert(offsetof(AlchemyItem, effects) == 0x120);
	static_assert(offsetof(AlchemyItem, model) == 0x158);
	static_assert(offsetof(AlchemyItem, weight) == 0x180);
	static_assert(offsetof(AlchemyItem, flags) == 0x284);
	static_assert(offsetof(AlchemyItem, addiction) == 0x288);
	static_assert(offsetof(AlchemyItem, addictionChance) == 0x290);
} // namespace RE
