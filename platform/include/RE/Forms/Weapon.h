/*
 * Lays named C++ members over the memory of a weapon record and its blocks, so that code can read
 * and write game fields directly. Access runs from a TESForm through As<TESObjectWEAP>() to
 * weaponData, and from there through one of its pointers to a block; each hop needs its own null
 * test. Byte arrays hold the place of unnamed memory, and the static_asserts stop the build when a
 * named member moves. No function here allocates or frees a block.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSFixedString.h"
#include "RE/BSTArray.h"
#include "RE/BSTRange.h"
#include "RE/Forms/Items.h"
#include "RE/Forms/Records.h"
#include "RE/TESForm.h"

// A weapon and its data record. Most of a weapon's values live in blocks that the data record points
// to; the record and every block may be missing (null).
namespace RE
{
	// Left empty because no field of it is named; it only gives its pointer in WeaponData a type
	// of its own. sizeof an empty struct is 1 in C++, which says nothing about the game's block,
	// so never copy or allocate one by that size.
	struct WeaponDataAim
	{};

	struct WeaponDataAudio
	{};

	struct WeaponDataAmmo
	{
		std::byte     pad00[0x20]; // 00
		TESAmmo*      ammo;        // 20
		std::byte     pad28[0x8];  // 28
		std::uint32_t capacity;    // 30
		// The ammo pointer gives the struct 8-byte alignment, so its size would round up from 0x34
		// to 0x38 even without this pad.
		std::byte     pad34[0x4];  // 34
	};
	static_assert(offsetof(WeaponDataAmmo, ammo) == 0x20);
	static_assert(offsetof(WeaponDataAmmo, capacity) == 0x30);
	static_assert(sizeof(WeaponDataAmmo) == 0x38);

	struct WeaponDataDamage
	{
		std::byte             pad00[0x10];          // 00
		float                 attackDamage;         // 10
		float                 rangeMin;             // 14
		float                 rangeMax;             // 18
		// A pad's length is the next named offset minus the end of the member before it: rangeMax
		// ends at 0x1C, and 0x34 - 0x1C = 0x18. To name a field inside, split the pad so that both
		// parts and the field still add up to 0x18.
		std::byte             pad1C[0x18];          // 1C
		float                 outOfRangeDamageMult; // 34
		float                 critDamageMult;       // 38
		std::byte             pad3C[0x10];          // 3C
		float                 critChanceIncMult;    // 4C
		// Points to an array object instead of holding it in place, so a null pointer and an array
		// without entries are separate cases.
		BSTArray<CurveTuple>* damageTypes;          // 50: null when the weapon has none
	};
	static_assert(offsetof(WeaponDataDamage, attackDamage) == 0x10);
	static_assert(offsetof(WeaponDataDamage, rangeMin) == 0x14);
	static_assert(offsetof(WeaponDataDamage, rangeMax) == 0x18);
	static_assert(offsetof(WeaponDataDamage, outOfRangeDamageMult) == 0x34);
	static_assert(offsetof(WeaponDataDamage, critDamageMult) == 0x38);
	static_assert(offsetof(WeaponDataDamage, critChanceIncMult) == 0x4C);
	static_assert(offsetof(WeaponDataDamage, damageTypes) == 0x50);
	static_assert(sizeof(WeaponDataDamage) == 0x58);

	struct WeaponDataFiring
	{
		std::byte pad00[0x1C];               // 00
		float     burstDelaySeconds;         // 1C
		float     attackSeconds;             // 20
		float     fireSeconds;               // 24
		float     attackDelaySec;            // 28
		float     boltChargeSec;             // 2C
		std::byte pad30[0x4];                // 30
		float     shotsPerSecond;            // 34
		bool      overrideRateOfFire;        // 38
		// Brings the next float to its 4-byte boundary: the bool ends at 0x39, and 0x39 + 3 =
		// 0x3C.
		std::byte pad39[0x3];                // 39
		float     unknown;                   // 3C
		float     triggerThresholdPrimary;   // 40
		std::byte pad44[0x4];                // 44
		float     triggerThresholdSecondary; // 48
		// Needed for the size: floats align to 4, so without this tail the struct would end at
		// 0x4C and fail its 0x50 assert.
		std::byte pad4C[0x4];                // 4C
	};
	static_assert(offsetof(WeaponDataFiring, burstDelaySeconds) == 0x1C);
	static_assert(offsetof(WeaponDataFiring, attackSeconds) == 0x20);
	static_assert(offsetof(WeaponDataFiring, fireSeconds) == 0x24);
	static_assert(offsetof(WeaponDataFiring, attackDelaySec) == 0x28);
	static_assert(offsetof(WeaponDataFiring, boltChargeSec) == 0x2C);
	static_assert(offsetof(WeaponDataFiring, shotsPerSecond) == 0x34);
	static_assert(offsetof(WeaponDataFiring, overrideRateOfFire) == 0x38);
	static_assert(offsetof(WeaponDataFiring, unknown) == 0x3C);
	static_assert(offsetof(WeaponDataFiring, triggerThresholdPrimary) == 0x40);
	static_assert(offsetof(WeaponDataFiring, triggerThresholdSecondary) == 0x48);
	static_assert(sizeof(WeaponDataFiring) == 0x50);

	// Twelve one-byte booleans, not bits of a word.
	struct WeaponDataFlags
	{
		std::byte    pad00[0x10]; // 00
		// A flag is changed by a plain store to its own byte, with no mask, and its neighbours
		// keep their values.
		std::uint8_t NonPlayable; // 10
		std::uint8_t PlayerOnly;  // 11
		std::uint8_t flag3;       // 12
		std::uint8_t flag4;       // 13
		std::uint8_t CantDrop;    // 14
		std::uint8_t MinorCrime;  // 15
		std::uint8_t NonHostile;  // 16
		std::uint8_t flag8;       // 17
		std::uint8_t flag9;       // 18
		std::uint8_t flag10;      // 19
		std::uint8_t flag11;      // 1A
		std::uint8_t flag12;      // 1B
		// Single bytes need no alignment, so the compiler adds no tail itself; without this pad
		// the size would be 0x1C.
		std::byte    pad1C[0x4];  // 1C
	};
	static_assert(offsetof(WeaponDataFlags, NonPlayable) == 0x10);
	static_assert(offsetof(WeaponDataFlags, PlayerOnly) == 0x11);
	static_assert(offsetof(WeaponDataFlags, flag3) == 0x12);
	static_assert(offsetof(WeaponDataFlags, flag4) == 0x13);
	static_assert(offsetof(WeaponDataFlags, CantDrop) == 0x14);
	static_assert(offsetof(WeaponDataFlags, MinorCrime) == 0x15);
	static_assert(offsetof(WeaponDataFlags, NonHostile) == 0x16);
	static_assert(offsetof(WeaponDataFlags, flag8) == 0x17);
	static_assert(offsetof(WeaponDataFlags, flag9) == 0x18);
	static_assert(offsetof(WeaponDataFlags, flag10) == 0x19);
	static_assert(offsetof(WeaponDataFlags, flag11) == 0x1A);
	static_assert(offsetof(WeaponDataFlags, flag12) == 0x1B);
	static_assert(sizeof(WeaponDataFlags) == 0x20);

	struct WeaponDataGeneral
	{
		std::byte    pad00[0x3C];      // 00
		float        weight;           // 3C
		// A signed integer between floats of the same width. Declared as a float it would still
		// pass the offset and size asserts, but its bits would be misread.
		std::int32_t value;            // 40
		float        speed;            // 44
		float        attackOxygenCost; // 48
		std::byte    pad4C[0x4];       // 4C
	};
	static_assert(offsetof(WeaponDataGeneral, weight) == 0x3C);
	static_assert(offsetof(WeaponDataGeneral, value) == 0x40);
	static_assert(offsetof(WeaponDataGeneral, speed) == 0x44);
	static_assert(offsetof(WeaponDataGeneral, attackOxygenCost) == 0x48);
	static_assert(sizeof(WeaponDataGeneral) == 0x50);

	struct WeaponDataMelee
	{
		std::byte pad00[0x14]; // 00
		float     bashDamage;  // 14
	};
	static_assert(offsetof(WeaponDataMelee, bashDamage) == 0x14);
	static_assert(sizeof(WeaponDataMelee) == 0x18);

	// Same shape as WeaponDataMelee, a float at 0x14 in 0x18 bytes, so the asserts cannot tell the
	// two apart; only the pointer types in WeaponData do.
	struct WeaponDataReload
	{
		std::byte pad00[0x14]; // 00
		float     reloadSpeed; // 14
	};
	static_assert(offsetof(WeaponDataReload, reloadSpeed) == 0x14);
	static_assert(sizeof(WeaponDataReload) == 0x18);

	// The weapon's data record: pointers to its blocks, each may be null.
	struct WeaponData
	{
		std::byte          pad00[0x18];      // 00
		// These offsets need 8-byte pointers. With 4-byte ones WeaponAmmo would land at 0x1C and
		// its assert would fail.
		WeaponDataAim*     WeaponAim;        // 18
		WeaponDataAmmo*    WeaponAmmo;       // 20
		WeaponDataAudio*   WeaponAudio;      // 28
		// Holds one pointer-sized slot open; without it WeaponDamage would move from 0x38 to 0x30,
		// and the pointers after it would shift too.
		std::byte          pad30[0x8];       // 30
		WeaponDataDamage*  WeaponDamage;     // 38
		WeaponDataFiring*  WeaponFiringData; // 40
		WeaponDataFlags*   WeaponFlags;      // 48
		WeaponDataGeneral* WeaponGeneral;    // 50
		WeaponDataMelee*   WeaponMelee;      // 58
		std::byte          pad60[0x8];       // 60
		WeaponDataReload*  WeaponReload;     // 68
	};
	static_assert(offsetof(WeaponData, WeaponAim) == 0x18);
	static_assert(offsetof(WeaponData, WeaponAmmo) == 0x20);
	static_assert(offsetof(WeaponData, WeaponAudio) == 0x28);
	static_assert(offsetof(WeaponData, WeaponDamage) == 0x38);
	static_assert(offsetof(WeaponData, WeaponFiringData) == 0x40);
	static_assert(offsetof(WeaponData, WeaponFlags) == 0x48);
	static_assert(offsetof(WeaponData, WeaponGeneral) == 0x50);
	static_assert(offsetof(WeaponData, WeaponMelee) == 0x58);
	static_assert(offsetof(WeaponData, WeaponReload) == 0x68);
	static_assert(sizeof(WeaponData) == 0x70);

	// Must stay free of virtual functions: TESForm stores the vtable as an ordinary pointer at
	// offset 0, and a compiler-made one would push the members out of place.
	class TESObjectWEAP : public TESForm
	{
	public:
		// TESForm::As compares this with the record's type byte before it casts, and returns null
		// on a mismatch.
		static constexpr auto FORMTYPE = FormType::Weapon;

		// Starts where the TESForm base ends, at 0x30, so a change to the base's size moves every
		// member below.
		std::byte               pad030[0x30];  // 030
		BGSMod::Template::Items templates;     // 060
		std::byte               pad080[0x68];  // 080
		BGSLocalizedString      fullName;      // 0E8
		std::byte               pad0F0[0x8];   // 0F0
		BSFixedString           model;         // 0F8
		std::byte               pad100[0xF8];  // 100
		BSTArray<BGSKeyword*>   keywords;      // 1F8
		std::byte               pad208[0x38];  // 208
		WeaponData*             weaponData;    // 240: may be null
		std::byte               pad248[0x8];   // 248
		BSTRange<BGSKeyword*>   attachParents; // 250
	};
	static_assert(offsetof(TESObjectWEAP, templates) == 0x60);
	// Checks a nested member at its place in the whole record: templates at 0x60 plus items at 0x8
	// gives 0x68.
	static_assert(offsetof(TESObjectWEAP, templates) + offsetof(BGSMod::Template::Items, items) == 0x68);
	static_assert(offsetof(TESObjectWEAP, templates) + offsetof(BGSMod::Template::Items, name) == 0x78);
	static_assert(offsetof(TESObjectWEAP, fullName) == 0xE8);
	static_assert(offsetof(TESObjectWEAP, model) == 0xF8);
	static_assert(offsetof(TESObjectWEAP, keywords) == 0x1F8);
	static_assert(offsetof(TESObjectWEAP, weaponData) == 0x240);
	static_assert(offsetof(TESObjectWEAP, attachParents) == 0x250);
} // namespace RE
