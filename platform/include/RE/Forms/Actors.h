/*
 * Maps placed references, cells, races and NPC base records onto the game's own memory as
 * data-only classes, with no methods of their own. Named members sit at fixed offsets from the
 * start of the record, byte arrays fill the stretches between them, and the static_asserts stop
 * the build when a member moves. The records are linked by raw pointers: a cell lists its
 * references, and an NPC points to its race, factions, perks and outfits. A changed member type or
 * pad length shifts everything after it, so the pads and asserts have to be changed together.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSFixedString.h"
#include "RE/BSTArray.h"
#include "RE/Forms/Records.h"
#include "RE/TESForm.h"

// Races, actor base forms, placed references and the cells that hold them.
namespace RE
{
	// Used here only as a pointer target, so a declaration is enough and its header need not be
	// included.
	class TESLevItem;

	struct NiPoint3
	{
		float x; // 0
		float y; // 4
		float z; // 8
	};
	static_assert(sizeof(NiPoint3) == 0xC);

	struct SEXES
	{
		// Unscoped, so the names convert to array indexes without a cast. kTotal is the array
		// length, not a valid index.
		enum : std::uint32_t
		{
			kMale = 0,
			kFemale = 1,
			kTotal = 2,
		};
	};

	// A placed object (type 74).
	class TESObjectREFR : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Reference;

		// A pad is named after the offset it starts at, and its length is the next member's offset
		// minus that: 0x80 - 0x30 = 0x50.
		std::byte     pad30[0x50]; // 30
		NiPoint3      angle;       // 80: rotation x, y, z
		std::byte     pad8C[0x4];  // 8C
		NiPoint3      location;    // 90: position x, y, z
		std::byte     pad9C[0x44]; // 9C
		// An unsigned 16-bit integer: a float assigned here loses its fraction, and values below 0
		// or above 65535 do not fit.
		std::uint16_t scale;       // E0
		std::byte     padE2[0x6];  // E2
	};
	static_assert(offsetof(TESObjectREFR, angle) == 0x80);
	static_assert(offsetof(TESObjectREFR, location) == 0x90);
	static_assert(offsetof(TESObjectREFR, scale) == 0xE0);
	static_assert(sizeof(TESObjectREFR) == 0xE8);

	// A placed actor (type 75): a reference, so the reference lines reach it as one.
	class Actor : public TESObjectREFR
	{
	public:
		// Hides the inherited number, so Actor::FORMTYPE is 75 while TESObjectREFR::FORMTYPE stays
		// 74. The class adds no data, so the reference offsets hold for it unchanged.
		static constexpr auto FORMTYPE = FormType::Actor;
	};

	// A cell: its flag word and the references placed in it.
	class TESObjectCELL : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Cell;

		std::byte                pad30[0x10]; // 30
		std::uint32_t            flags;       // 40
		std::byte                pad44[0x3C]; // 44
		BSTArray<TESObjectREFR*> references;  // 80
	};
	static_assert(offsetof(TESObjectCELL, flags) == 0x40);
	static_assert(offsetof(TESObjectCELL, references) == 0x80);
	// Also pins the array's inner layout: its element pointer comes after two 4-byte counts, so
	// 0x80 + 0x08 = 0x88.
	static_assert(offsetof(TESObjectCELL, references) + offsetof(BSTArray<TESObjectREFR*>, _data) == 0x88);

	class TESRace : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Race;

		struct Weight
		{
			float thin;     // 0
			float muscular; // 4
			float fat;      // 8
		};

		struct Data
		{
			// Indexed by SEXES: in a race, the male height is at 0x708 and the female height at
			// 0x70C.
			float  height[SEXES::kTotal]; // 00
			Weight weight[SEXES::kTotal]; // 08
		};
		static_assert(offsetof(Data, weight) == 0x08);
		static_assert(sizeof(Data) == 0x20);

		std::byte                pad030[0x8];   // 030
		BGSLocalizedString       fullName;      // 038
		std::byte                pad040[0x70];  // 040
		BSTArray<BGSKeyword*>    keywords;      // 0B0
		std::byte                pad0C0[0x18];  // 0C0
		// A pointer to an array, unlike keywords, which is embedded in the record. Test it for
		// null before reading the list.
		BSTArray<PropertyTuple>* properties;    // 0D8: null when the race has none
		std::byte                pad0E0[0x628]; // 0E0
		Data                     data;          // 708
	};
	static_assert(offsetof(TESRace, fullName) == 0x38);
	static_assert(offsetof(TESRace, keywords) == 0xB0);
	static_assert(offsetof(TESRace, properties) == 0xD8);
	static_assert(offsetof(TESRace, data) == 0x708);
	// Follows the path to the last float, the female fat weight: 0x708 + 0x08 + 0x0C (skipping the
	// male entry) + 0x08 = 0x724. Its 4 bytes end at 0x728, the size of the record.
	static_assert(offsetof(TESRace, data) + offsetof(TESRace::Data, weight) + sizeof(TESRace::Weight) + offsetof(TESRace::Weight, fat) == 0x724);
	static_assert(sizeof(TESRace) == 0x728);

	// A faction the NPC belongs to, with its rank.
	struct FACTION_RANK
	{
		TESFaction* faction;    // 00
		std::int8_t rank;       // 08
		// Spells out the tail that pointer alignment would add anyway. BSTArray steps by sizeof
		// and copies elements byte for byte, so these bytes travel along with a new entry;
		// zero-initialize the entry to keep them defined.
		std::byte   pad09[0x7]; // 09
	};
	static_assert(offsetof(FACTION_RANK, rank) == 0x08);
	static_assert(sizeof(FACTION_RANK) == 0x10);

	class BGSPerk;

	struct PerkRankData
	{
		BGSPerk*    perk;       // 00
		std::int8_t rank;       // 08
		std::byte   pad09[0x7]; // 09
	};
	static_assert(offsetof(PerkRankData, rank) == 0x08);
	static_assert(sizeof(PerkRankData) == 0x10);

	// An actor base form.
	class TESNPC : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::NPC;

		struct ACTOR_BASE_DATA
		{
			std::uint32_t actorFlags;      // 00: bits named by the NPC flag names
			// Signed, unlike the level fields after it, so an offset can be negative.
			std::int16_t  xpValueOffset;   // 04
			std::uint16_t level;           // 06
			std::uint16_t calcLevelMin;    // 08
			std::uint16_t calcLevelMax;    // 0A
			std::uint16_t baseDisposition; // 0C
			std::byte     pad0E[0x2];      // 0E
		};
		static_assert(sizeof(ACTOR_BASE_DATA) == 0x10);

		struct MorphWeight
		{
			float thin;     // 0
			float muscular; // 4
			float fat;      // 8
		};

		std::byte                 pad030[0xB8];  // 030
		ACTOR_BASE_DATA           actorData;     // 0E8
		std::byte                 pad0F8[0x8];   // 0F8
		// Holds the entries themselves, not pointers to them. An insert into a full array moves it
		// to a new block, so pointers and iterators taken earlier must not be used afterwards.
		BSTArray<FACTION_RANK>    factions;      // 100
		std::byte                 pad110[0x20];  // 110
		TESLevItem*               deathItem;     // 130
		TESGlobal*                legendChance;  // 138
		std::byte                 pad140[0x20];  // 140
		BSTArray<ContainerObject> inventory;     // 160
		std::byte                 pad170[0x60];  // 170
		BGSLocalizedString        fullName;      // 1D0
		std::byte                 pad1D8[0x48];  // 1D8
		BSTArray<BGSKeyword*>     keywords;      // 220
		std::byte                 pad230[0x18];  // 230
		BSTArray<PerkRankData>    perks;         // 248
		std::byte                 pad258[0x8];   // 258
		BSTArray<PropertyTuple>*  properties;    // 260: null when the NPC has none
		std::byte                 pad268[0x8];   // 268
		TESRace*                  race;          // 270
		std::byte                 pad278[0xD0];  // 278
		// Same shape as TESRace::Weight but a separate type, and a single set instead of one per
		// sex. Its 12 bytes end at 0x354, exactly where height begins.
		MorphWeight               morphWeight;   // 348
		float                     height;        // 354
		float                     heightMax;     // 358
		std::byte                 pad35C[0x1C];  // 35C
		BGSLocalizedString        shortName;     // 378
		std::byte                 pad380[0x10];  // 380
		BGSOutfit*                defaultOutfit; // 390
		BGSOutfit*                sleepOutfit;   // 398
		std::byte                 pad3A0[0x8];   // 3A0
		TESFaction*               crimeFaction;  // 3A8
		std::byte                 pad3B0[0x8];   // 3B0
		BSTArray<BGSHeadPart*>    headParts;     // 3B8
	};
	static_assert(offsetof(TESNPC, actorData) == 0xE8);
	// Members of a nested struct are checked as a sum of two offsets, so a shift of either the
	// struct or the member is caught: for level, 0xE8 + 0x06 = 0xEE.
	static_assert(offsetof(TESNPC, actorData) + offsetof(TESNPC::ACTOR_BASE_DATA, actorFlags) == 0xE8);
	static_assert(offsetof(TESNPC, actorData) + offsetof(TESNPC::ACTOR_BASE_DATA, xpValueOffset) == 0xEC);
	static_assert(offsetof(TESNPC, actorData) + offsetof(TESNPC::ACTOR_BASE_DATA, level) == 0xEE);
	static_assert(offsetof(TESNPC, actorData) + offsetof(TESNPC::ACTOR_BASE_DATA, calcLevelMin) == 0xF0);
	static_assert(offsetof(TESNPC, actorData) + offsetof(TESNPC::ACTOR_BASE_DATA, calcLevelMax) == 0xF2);
	static_assert(offsetof(TESNPC, actorData) + offsetof(TESNPC::ACTOR_BASE_DATA, baseDisposition) == 0xF4);
	static_assert(offsetof(TESNPC, factions) == 0x100);
	static_assert(offsetof(TESNPC, deathItem) == 0x130);
	static_assert(offsetof(TESNPC, legendChance) == 0x138);
	static_assert(offsetof(TESNPC, inventory) == 0x160);
	static_assert(offsetof(TESNPC, fullName) == 0x1D0);
	static_assert(offsetof(TESNPC, keywords) == 0x220);
	static_assert(offsetof(TESNPC, perks) == 0x248);
	static_assert(offsetof(TESNPC, properties) == 0x260);
	static_assert(offsetof(TESNPC, race) == 0x270);
	static_assert(offsetof(TESNPC, morphWeight) == 0x348);
	static_assert(offsetof(TESNPC, morphWeight) + offsetof(TESNPC::MorphWeight, muscular) == 0x34C);
	static_assert(offsetof(TESNPC, morphWeight) + offsetof(TESNPC::MorphWeight, fat) == 0x350);
	static_assert(offsetof(TESNPC, height) == 0x354);
	static_assert(offsetof(TESNPC, heightMax) == 0x358);
	static_assert(offsetof(TESNPC, shortName) == 0x378);
	static_assert(offsetof(TESNPC, defaultOutfit) == 0x390);
	static_assert(offsetof(TESNPC, sleepOutfit) == 0x398);
	static_assert(offsetof(TESNPC, crimeFaction) == 0x3A8);
	// The last declared member. No total size is asserted for TESNPC, so sizeof covers just what
	// is declared here.
	static_assert(offsetof(TESNPC, headParts) == 0x3B8);
} // namespace RE
