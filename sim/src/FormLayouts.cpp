/*
 * Describes, as compile-time tables, where the settable members of the game's form classes lie and
 * what kind of value sits there. Rows are grouped into records, which rows of other records or of
 * forms point to, so a form's description is a tree that can be followed from the form down to
 * single numbers. BuildLayouts joins the member tables with the platform's form-type facts into
 * one sorted array, and a static_assert walks that array and every record below it. At run time
 * the code just hands out the finished array or searches it by name or by type. A new form class
 * needs a member table, a kMembersOf specialisation above BuildLayouts, and names that do not
 * clash.
 */
#include "sim/FormLayouts.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <RE/FormTypeFacts.h>
#include <RE/Forms.h>

namespace sim
{
	namespace
	{
		using RE::FormType;
		using Kind = MemberKind;
		// Marks a member whose value lies behind a pointer in the owner. Rows that name no holding
		// count as in place: the table checks let a Float row pass only when it is in place, and
		// the Float rows here name none.
		constexpr auto kThroughPointer = Holding::ThroughPointer;

		// Room for the members of the types that later work gives rows; a class may need more.
		constexpr std::size_t kDefaultFormSize = 0x400;

		// Ties a member table to the class it describes. The size comes from the class itself, so
		// MemberFits can refuse a row that would run past its end. The result holds a span, not a
		// copy, so the member array must outlive it; that is why the arrays are named constants at
		// namespace scope.
		template <class T>
		constexpr RecordLayout Record(std::string_view a_name, std::span<const MemberLayout> a_members)
		{
			return { a_name, sizeof(T), a_members };
		}

		// Records that several form types hold.

		constexpr MemberLayout kPropertyMembers[]{
			{ .name = "form1", .offset = offsetof(RE::PropertyTuple, first), .kind = Kind::Form },
			{ .name = "form2", .offset = offsetof(RE::PropertyTuple, second), .kind = Kind::Form, .accepts = { FormType::ActorValue } },
			{ .name = "value", .offset = offsetof(RE::PropertyTuple, third), .kind = Kind::Float },
		};
		// Shared by races, activators, containers, terminals and NPCs, which all hold their array
		// of these through a pointer. A change to a row here changes what the world file may say
		// for all five.
		constexpr auto kProperty = Record<RE::PropertyTuple>("property", kPropertyMembers);

		// Three fields like the property record, but the last is an unsigned integer here and a
		// float there, so the two cannot share a table. Weapon damage types and the components of
		// constructible objects use this one.
		constexpr MemberLayout kCurveTupleMembers[]{
			{ .name = "form", .offset = offsetof(RE::CurveTuple, first), .kind = Kind::Form },
			{ .name = "curve", .offset = offsetof(RE::CurveTuple, second), .kind = Kind::Form },
			{ .name = "value", .offset = offsetof(RE::CurveTuple, third), .kind = Kind::UInt32 },
		};
		constexpr auto kCurveTuple = Record<RE::CurveTuple>("curve tuple", kCurveTupleMembers);

		// One table serves the inventories of containers and of NPCs. The count is signed, and obj
		// names no accepted types, because inventories may hold forms of various types.
		constexpr MemberLayout kContainerObjectMembers[]{
			{ .name = "count", .offset = offsetof(RE::ContainerObject, count), .kind = Kind::Int32 },
			{ .name = "obj", .offset = offsetof(RE::ContainerObject, obj), .kind = Kind::Form },
		};
		constexpr auto kContainerObject = Record<RE::ContainerObject>("inventory entry", kContainerObjectMembers);

		// The rows follow the order in which they must be read, not the order of the fields in
		// memory. The table checks compare names and extents pair by pair and do not look at the
		// order, so keep it when adding a row. The two parameters are neighbouring elements of one
		// array in the class, given separate names here.
		constexpr MemberLayout kConditionItemMembers[]{
			{ .name = "runOn", .offset = offsetof(RE::TESConditionItem, runOn), .kind = Kind::UInt8 },
			// The function and the flags come first: the value and the parameters are read by them.
			{ .name = "functionIndex", .offset = offsetof(RE::TESConditionItem, functionIndex), .kind = Kind::ScriptFunction },
			{ .name = "flags", .offset = offsetof(RE::TESConditionItem, flags), .kind = Kind::UInt8 },
			{ .name = "value", .offset = offsetof(RE::TESConditionItem, value), .kind = Kind::ConditionValue },
			{ .name = "param1", .offset = offsetof(RE::TESConditionItem, params[0]), .kind = Kind::ConditionParameter },
			{ .name = "param2", .offset = offsetof(RE::TESConditionItem, params[1]), .kind = Kind::ConditionParameter },
			{ .name = "objectRefHandle", .offset = offsetof(RE::TESConditionItem, objectRefHandle), .kind = Kind::UInt32 },
		};
		// Used in both holdings: leveled lists and condition forms have the chain in place, while
		// a single leveled entry has it behind a pointer.
		constexpr auto kConditionItem = Record<RE::TESConditionItem>("condition item", kConditionItemMembers);

		// Used by object modifications and by the items of weapon templates. The mod must itself
		// be an object modification, so one modification can bring in others through its includes.
		constexpr MemberLayout kIncludeMembers[]{
			{ .name = "mod", .offset = offsetof(RE::BGSMod::Attachment::Mod::Data::Include, mod), .kind = Kind::Form, .accepts = { FormType::ObjectModification } },
			{ .name = "level", .offset = offsetof(RE::BGSMod::Attachment::Mod::Data::Include, level), .kind = Kind::Int8 },
			{ .name = "flags", .offset = offsetof(RE::BGSMod::Attachment::Mod::Data::Include, flags), .kind = Kind::UInt8 },
		};
		constexpr auto kInclude = Record<RE::BGSMod::Attachment::Mod::Data::Include>("include", kIncludeMembers);

		// The value type first: the value is read as it says.
		constexpr MemberLayout kModPropertyMembers[]{
			{ .name = "valueType", .offset = offsetof(RE::BGSMod::Attachment::Mod::Data::Property, valueType), .kind = Kind::UInt8 },
			{ .name = "value", .offset = offsetof(RE::BGSMod::Attachment::Mod::Data::Property, value), .kind = Kind::ModPropertyValue },
			{ .name = "propertyID", .offset = offsetof(RE::BGSMod::Attachment::Mod::Data::Property, propertyID), .kind = Kind::UInt32 },
		};
		// Not the same as kProperty, although both are called "property". Record names need not be
		// unique: the checks compare the names of members within one table and the names of form
		// types, not those of records.
		constexpr auto kModProperty = Record<RE::BGSMod::Attachment::Mod::Data::Property>("property", kModPropertyMembers);

		// Races and NPCs have morph weights of one shape in two classes.
		template <class Weight>
		constexpr std::array<MemberLayout, 3> MorphWeightMembers()
		{
			// The outer braces build the std::array and the inner ones the plain array inside it.
			// The offsets depend on the Weight class, so each class gets its own rows even though
			// the names agree.
			return { {
				{ .name = "thin", .offset = offsetof(Weight, thin), .kind = Kind::Float },
				{ .name = "muscular", .offset = offsetof(Weight, muscular), .kind = Kind::Float },
				{ .name = "fat", .offset = offsetof(Weight, fat), .kind = Kind::Float },
			} };
		}
		// The array is kept as a named constant because Record stores just a span of it. Passing
		// the function's result straight to Record would leave that span pointing at a temporary.
		constexpr auto kRaceWeightMembers = MorphWeightMembers<RE::TESRace::Weight>();
		constexpr auto kRaceWeight = Record<RE::TESRace::Weight>("morph weight", kRaceWeightMembers);
		// The NPC class has its own offsets and its own size, so the race's rows are not reused,
		// even though the world file sees the same three names.
		constexpr auto kNPCMorphWeightMembers = MorphWeightMembers<RE::TESNPC::MorphWeight>();
		constexpr auto kNPCMorphWeight = Record<RE::TESNPC::MorphWeight>("morph weight", kNPCMorphWeightMembers);

		// Form types and their records, in the order of RE/FormType.h.

		constexpr MemberLayout kGlobalMembers[]{
			{ .name = "value", .offset = offsetof(RE::TESGlobal, value), .kind = Kind::Float },
		};

		// The male and female rows point at two elements of the same array in the class, chosen by
		// the SEXES index. The file thus sees flat names such as maleHeight where the class has
		// data.height indexed by sex. The two weight rows share one record description, since the
		// elements have one type.
		constexpr MemberLayout kRaceMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::TESRace, fullName), .kind = Kind::LocalizedString },
			{ .name = "keywords", .offset = offsetof(RE::TESRace, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "properties", .offset = offsetof(RE::TESRace, properties), .kind = Kind::RecordArray, .record = &kProperty, .holding = kThroughPointer },
			{ .name = "maleHeight", .offset = offsetof(RE::TESRace, data.height[RE::SEXES::kMale]), .kind = Kind::Float },
			{ .name = "femaleHeight", .offset = offsetof(RE::TESRace, data.height[RE::SEXES::kFemale]), .kind = Kind::Float },
			{ .name = "maleWeight", .offset = offsetof(RE::TESRace, data.weight[RE::SEXES::kMale]), .kind = Kind::Record, .record = &kRaceWeight },
			{ .name = "femaleWeight", .offset = offsetof(RE::TESRace, data.weight[RE::SEXES::kFemale]), .kind = Kind::Record, .record = &kRaceWeight },
		};

		// The flags are one raw 32-bit number; the table gives the single bits no names.
		constexpr MemberLayout kMagicEffectMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::EffectSetting, fullName), .kind = Kind::LocalizedString },
			{ .name = "keywords", .offset = offsetof(RE::EffectSetting, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "flags", .offset = offsetof(RE::EffectSetting, flags), .kind = Kind::UInt32 },
		};

		// The offsets of magnitude, area and duration reach into the nested data struct, so each
		// is the offset of data plus the offset of the field within it. The world file therefore
		// sees them beside the other members, without a level of their own. Note that duration is
		// a signed integer while magnitude and area are floats.
		constexpr MemberLayout kEffectItemMembers[]{
			{ .name = "magnitude", .offset = offsetof(RE::EffectItem, data.magnitude), .kind = Kind::Float },
			{ .name = "area", .offset = offsetof(RE::EffectItem, data.area), .kind = Kind::Float },
			{ .name = "duration", .offset = offsetof(RE::EffectItem, data.duration), .kind = Kind::Int32 },
			{ .name = "effectSetting", .offset = offsetof(RE::EffectItem, effectSetting), .kind = Kind::Form, .accepts = { FormType::MagicEffect } },
			{ .name = "magGlobal", .offset = offsetof(RE::EffectItem, magGlobal), .kind = Kind::Form, .accepts = { FormType::Global } },
			{ .name = "areaGlobal", .offset = offsetof(RE::EffectItem, areaGlobal), .kind = Kind::Form, .accepts = { FormType::Global } },
			{ .name = "durationGlobal", .offset = offsetof(RE::EffectItem, durationGlobal), .kind = Kind::Form, .accepts = { FormType::Global } },
			{ .name = "rawCost", .offset = offsetof(RE::EffectItem, rawCost), .kind = Kind::Float },
		};
		// Spells and ingestibles both reach this record through arrays of pointers, not through
		// arrays of the items themselves.
		constexpr auto kEffectItem = Record<RE::EffectItem>("effect item", kEffectItemMembers);

		// The effects use RecordPointerArray, where the elements are pointers to effect items.
		// CanBeHeldThroughPointer does not list that kind, so the array itself has to sit in the
		// spell; adding kThroughPointer to this row would stop the build.
		constexpr MemberLayout kSpellMembers[]{
			{ .name = "keywords", .offset = offsetof(RE::SpellItem, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "effects", .offset = offsetof(RE::SpellItem, effects), .kind = Kind::RecordPointerArray, .record = &kEffectItem },
			{ .name = "spellType", .offset = offsetof(RE::SpellItem, spellType), .kind = Kind::UInt8 },
			{ .name = "chargeTime", .offset = offsetof(RE::SpellItem, chargeTime), .kind = Kind::Float },
			{ .name = "castingType", .offset = offsetof(RE::SpellItem, castingType), .kind = Kind::UInt8 },
			{ .name = "delivery", .offset = offsetof(RE::SpellItem, delivery), .kind = Kind::UInt8 },
			{ .name = "castDuration", .offset = offsetof(RE::SpellItem, castDuration), .kind = Kind::Float },
			{ .name = "range", .offset = offsetof(RE::SpellItem, range), .kind = Kind::Float },
			{ .name = "castingPerk", .offset = offsetof(RE::SpellItem, castingPerk), .kind = Kind::Form, .accepts = { FormType::Perk } },
		};

		// The properties are the one member here held through a pointer. The keyword array sits in
		// the form, so its row leaves the holding out.
		constexpr MemberLayout kActivatorMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::TESObjectACTI, fullName), .kind = Kind::LocalizedString },
			{ .name = "model", .offset = offsetof(RE::TESObjectACTI, model), .kind = Kind::PooledString },
			{ .name = "keywords", .offset = offsetof(RE::TESObjectACTI, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "properties", .offset = offsetof(RE::TESObjectACTI, properties), .kind = Kind::RecordArray, .record = &kProperty, .holding = kThroughPointer },
			{ .name = "waterType", .offset = offsetof(RE::TESObjectACTI, waterType), .kind = Kind::Form, .accepts = { FormType::Water } },
		};

		// The attachParents row is a Range without a record, which TakesForms counts as a list of
		// forms; that is why it may name Keyword as its accepted type. A Range with a record, such
		// as the entries of kAVMDataMembers, describes records instead.
		constexpr MemberLayout kArmorMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::TESObjectARMO, fullName), .kind = Kind::LocalizedString },
			{ .name = "keywords", .offset = offsetof(RE::TESObjectARMO, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "weight", .offset = offsetof(RE::TESObjectARMO, weight), .kind = Kind::Float },
			{ .name = "value", .offset = offsetof(RE::TESObjectARMO, value), .kind = Kind::Int32 },
			{ .name = "attachParents", .offset = offsetof(RE::TESObjectARMO, attachParents), .kind = Kind::Range, .accepts = { FormType::Keyword } },
		};

		// Books, miscellaneous items and ammunition have members of the same names, but each table
		// takes its offsets from its own class. Rows cannot be shared between them, and a copied
		// row must have its class name changed too.
		constexpr MemberLayout kBookMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::TESObjectBOOK, fullName), .kind = Kind::LocalizedString },
			{ .name = "model", .offset = offsetof(RE::TESObjectBOOK, model), .kind = Kind::PooledString },
			{ .name = "value", .offset = offsetof(RE::TESObjectBOOK, value), .kind = Kind::Int32 },
			{ .name = "weight", .offset = offsetof(RE::TESObjectBOOK, weight), .kind = Kind::Float },
			{ .name = "keywords", .offset = offsetof(RE::TESObjectBOOK, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
		};

		// Two arrays of records with different holdings: the inventory lies in the container
		// itself, the properties lie behind a pointer. Mixing the two up would make the code that
		// follows the table read a pointer as an array, or the reverse.
		constexpr MemberLayout kContainerMembers[]{
			{ .name = "inventory", .offset = offsetof(RE::TESObjectCONT, inventory), .kind = Kind::RecordArray, .record = &kContainerObject },
			{ .name = "fullName", .offset = offsetof(RE::TESObjectCONT, fullName), .kind = Kind::LocalizedString },
			{ .name = "model", .offset = offsetof(RE::TESObjectCONT, model), .kind = Kind::PooledString },
			{ .name = "keywords", .offset = offsetof(RE::TESObjectCONT, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "properties", .offset = offsetof(RE::TESObjectCONT, properties), .kind = Kind::RecordArray, .record = &kProperty, .holding = kThroughPointer },
			{ .name = "displayFilter", .offset = offsetof(RE::TESObjectCONT, displayFilter), .kind = Kind::Form, .accepts = { FormType::FormList } },
		};

		constexpr MemberLayout kMiscMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::TESObjectMISC, fullName), .kind = Kind::LocalizedString },
			{ .name = "model", .offset = offsetof(RE::TESObjectMISC, model), .kind = Kind::PooledString },
			{ .name = "value", .offset = offsetof(RE::TESObjectMISC, value), .kind = Kind::Int32 },
			{ .name = "weight", .offset = offsetof(RE::TESObjectMISC, weight), .kind = Kind::Float },
			{ .name = "keywords", .offset = offsetof(RE::TESObjectMISC, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
		};

		constexpr MemberLayout kStaticMembers[]{
			{ .name = "model", .offset = offsetof(RE::TESObjectSTAT, model), .kind = Kind::PooledString },
		};

		// The weapon's data record and its blocks.

		constexpr MemberLayout kWeaponAmmoMembers[]{
			{ .name = "ammo", .offset = offsetof(RE::WeaponDataAmmo, ammo), .kind = Kind::Form, .accepts = { FormType::Ammo } },
			{ .name = "capacity", .offset = offsetof(RE::WeaponDataAmmo, capacity), .kind = Kind::UInt32 },
		};
		// The block inside the weapon data, not the ammunition form described by kAmmoMembers. It
		// links the two: its ammo row accepts an Ammo form.
		constexpr auto kWeaponAmmo = Record<RE::WeaponDataAmmo>("ammunition block", kWeaponAmmoMembers);

		// The damage types are tuples behind a pointer of their own, so they lie one step further
		// from the weapon than the plain numbers beside them.
		constexpr MemberLayout kWeaponDamageMembers[]{
			{ .name = "attackDamage", .offset = offsetof(RE::WeaponDataDamage, attackDamage), .kind = Kind::Float },
			{ .name = "rangeMin", .offset = offsetof(RE::WeaponDataDamage, rangeMin), .kind = Kind::Float },
			{ .name = "rangeMax", .offset = offsetof(RE::WeaponDataDamage, rangeMax), .kind = Kind::Float },
			{ .name = "outOfRangeDamageMult", .offset = offsetof(RE::WeaponDataDamage, outOfRangeDamageMult), .kind = Kind::Float },
			{ .name = "critDamageMult", .offset = offsetof(RE::WeaponDataDamage, critDamageMult), .kind = Kind::Float },
			{ .name = "critChanceIncMult", .offset = offsetof(RE::WeaponDataDamage, critChanceIncMult), .kind = Kind::Float },
			{ .name = "damageTypes", .offset = offsetof(RE::WeaponDataDamage, damageTypes), .kind = Kind::RecordArray, .record = &kCurveTuple, .holding = kThroughPointer },
		};
		constexpr auto kWeaponDamage = Record<RE::WeaponDataDamage>("damage block", kWeaponDamageMembers);

		// The row called unknown can be set like the others; its name is simply the one the class
		// uses. The override is a Bool among floats, so its size and alignment differ from those
		// of its neighbours.
		constexpr MemberLayout kWeaponFiringMembers[]{
			{ .name = "burstDelaySeconds", .offset = offsetof(RE::WeaponDataFiring, burstDelaySeconds), .kind = Kind::Float },
			{ .name = "attackSeconds", .offset = offsetof(RE::WeaponDataFiring, attackSeconds), .kind = Kind::Float },
			{ .name = "fireSeconds", .offset = offsetof(RE::WeaponDataFiring, fireSeconds), .kind = Kind::Float },
			{ .name = "attackDelaySec", .offset = offsetof(RE::WeaponDataFiring, attackDelaySec), .kind = Kind::Float },
			{ .name = "boltChargeSec", .offset = offsetof(RE::WeaponDataFiring, boltChargeSec), .kind = Kind::Float },
			{ .name = "shotsPerSecond", .offset = offsetof(RE::WeaponDataFiring, shotsPerSecond), .kind = Kind::Float },
			{ .name = "overrideRateOfFire", .offset = offsetof(RE::WeaponDataFiring, overrideRateOfFire), .kind = Kind::Bool },
			{ .name = "unknown", .offset = offsetof(RE::WeaponDataFiring, unknown), .kind = Kind::Float },
			{ .name = "triggerThresholdPrimary", .offset = offsetof(RE::WeaponDataFiring, triggerThresholdPrimary), .kind = Kind::Float },
			{ .name = "triggerThresholdSecondary", .offset = offsetof(RE::WeaponDataFiring, triggerThresholdSecondary), .kind = Kind::Float },
		};
		constexpr auto kWeaponFiring = Record<RE::WeaponDataFiring>("firing block", kWeaponFiringMembers);

		// Every flag is a bool of its own, unlike the flags members of other records, which pack
		// bits into one integer. A numbered name gives the place of its row in the table: flag3 is
		// the third row and flag8 the eighth. Keep that in mind when inserting or naming a row.
		constexpr MemberLayout kWeaponFlagsMembers[]{
			{ .name = "NonPlayable", .offset = offsetof(RE::WeaponDataFlags, NonPlayable), .kind = Kind::Bool },
			{ .name = "PlayerOnly", .offset = offsetof(RE::WeaponDataFlags, PlayerOnly), .kind = Kind::Bool },
			{ .name = "flag3", .offset = offsetof(RE::WeaponDataFlags, flag3), .kind = Kind::Bool },
			{ .name = "flag4", .offset = offsetof(RE::WeaponDataFlags, flag4), .kind = Kind::Bool },
			{ .name = "CantDrop", .offset = offsetof(RE::WeaponDataFlags, CantDrop), .kind = Kind::Bool },
			{ .name = "MinorCrime", .offset = offsetof(RE::WeaponDataFlags, MinorCrime), .kind = Kind::Bool },
			{ .name = "NonHostile", .offset = offsetof(RE::WeaponDataFlags, NonHostile), .kind = Kind::Bool },
			{ .name = "flag8", .offset = offsetof(RE::WeaponDataFlags, flag8), .kind = Kind::Bool },
			{ .name = "flag9", .offset = offsetof(RE::WeaponDataFlags, flag9), .kind = Kind::Bool },
			{ .name = "flag10", .offset = offsetof(RE::WeaponDataFlags, flag10), .kind = Kind::Bool },
			{ .name = "flag11", .offset = offsetof(RE::WeaponDataFlags, flag11), .kind = Kind::Bool },
			{ .name = "flag12", .offset = offsetof(RE::WeaponDataFlags, flag12), .kind = Kind::Bool },
		};
		constexpr auto kWeaponFlags = Record<RE::WeaponDataFlags>("flags block", kWeaponFlagsMembers);

		// Weight and value sit in this block, not in the weapon form, unlike for armor, books and
		// miscellaneous items. A path to a weapon's weight therefore goes through weaponData and
		// WeaponGeneral.
		constexpr MemberLayout kWeaponGeneralMembers[]{
			{ .name = "weight", .offset = offsetof(RE::WeaponDataGeneral, weight), .kind = Kind::Float },
			{ .name = "value", .offset = offsetof(RE::WeaponDataGeneral, value), .kind = Kind::Int32 },
			{ .name = "speed", .offset = offsetof(RE::WeaponDataGeneral, speed), .kind = Kind::Float },
			{ .name = "attackOxygenCost", .offset = offsetof(RE::WeaponDataGeneral, attackOxygenCost), .kind = Kind::Float },
		};
		constexpr auto kWeaponGeneral = Record<RE::WeaponDataGeneral>("general block", kWeaponGeneralMembers);

		constexpr MemberLayout kWeaponMeleeMembers[]{
			{ .name = "bashDamage", .offset = offsetof(RE::WeaponDataMelee, bashDamage), .kind = Kind::Float },
		};
		constexpr auto kWeaponMelee = Record<RE::WeaponDataMelee>("melee block", kWeaponMeleeMembers);

		constexpr MemberLayout kWeaponReloadMembers[]{
			{ .name = "reloadSpeed", .offset = offsetof(RE::WeaponDataReload, reloadSpeed), .kind = Kind::Float },
		};
		constexpr auto kWeaponReload = Record<RE::WeaponDataReload>("reload block", kWeaponReloadMembers);

		// Blocks the plugin only points to.
		constexpr auto kWeaponAim = Record<RE::WeaponDataAim>("aim block", {});
		// An empty member list is valid: MembersAreSound has nothing to compare and returns true.
		// The record is still needed, because a row of kind Record must point to one, and it
		// carries the size of the block.
		constexpr auto kWeaponAudio = Record<RE::WeaponDataAudio>("audio block", {});

		// Nine blocks, each held through a pointer. As the weapon holds this record through a
		// pointer as well, attackDamage is reached in two steps: from the weapon to its data, then
		// from WeaponDamage to the damage block. The damageTypes array there takes a third.
		constexpr MemberLayout kWeaponDataMembers[]{
			{ .name = "WeaponAim", .offset = offsetof(RE::WeaponData, WeaponAim), .kind = Kind::Record, .record = &kWeaponAim, .holding = kThroughPointer },
			{ .name = "WeaponAudio", .offset = offsetof(RE::WeaponData, WeaponAudio), .kind = Kind::Record, .record = &kWeaponAudio, .holding = kThroughPointer },
			{ .name = "WeaponAmmo", .offset = offsetof(RE::WeaponData, WeaponAmmo), .kind = Kind::Record, .record = &kWeaponAmmo, .holding = kThroughPointer },
			{ .name = "WeaponDamage", .offset = offsetof(RE::WeaponData, WeaponDamage), .kind = Kind::Record, .record = &kWeaponDamage, .holding = kThroughPointer },
			{ .name = "WeaponFiringData", .offset = offsetof(RE::WeaponData, WeaponFiringData), .kind = Kind::Record, .record = &kWeaponFiring, .holding = kThroughPointer },
			{ .name = "WeaponFlags", .offset = offsetof(RE::WeaponData, WeaponFlags), .kind = Kind::Record, .record = &kWeaponFlags, .holding = kThroughPointer },
			{ .name = "WeaponGeneral", .offset = offsetof(RE::WeaponData, WeaponGeneral), .kind = Kind::Record, .record = &kWeaponGeneral, .holding = kThroughPointer },
			{ .name = "WeaponMelee", .offset = offsetof(RE::WeaponData, WeaponMelee), .kind = Kind::Record, .record = &kWeaponMelee, .holding = kThroughPointer },
			{ .name = "WeaponReload", .offset = offsetof(RE::WeaponData, WeaponReload), .kind = Kind::Record, .record = &kWeaponReload, .holding = kThroughPointer },
		};
		constexpr auto kWeaponData = Record<RE::WeaponData>("weapon data", kWeaponDataMembers);

		// The includes and properties use the same records as an object modification, so both
		// forms of the data look alike in the world file. Here both arrays lie in the item itself.
		constexpr MemberLayout kTemplateItemMembers[]{
			{ .name = "name", .offset = offsetof(RE::BGSMod::Template::Item, name), .kind = Kind::PooledString },
			{ .name = "includes", .offset = offsetof(RE::BGSMod::Template::Item, includes), .kind = Kind::RecordArray, .record = &kInclude },
			{ .name = "properties", .offset = offsetof(RE::BGSMod::Template::Item, properties), .kind = Kind::RecordArray, .record = &kModProperty },
			{ .name = "addonIndex", .offset = offsetof(RE::BGSMod::Template::Item, addonIndex), .kind = Kind::UInt16 },
			{ .name = "levelMin", .offset = offsetof(RE::BGSMod::Template::Item, levelMin), .kind = Kind::UInt16 },
			{ .name = "levelMax", .offset = offsetof(RE::BGSMod::Template::Item, levelMax), .kind = Kind::UInt16 },
			{ .name = "unk50", .offset = offsetof(RE::BGSMod::Template::Item, unk50), .kind = Kind::UInt32 },
		};
		constexpr auto kTemplateItem = Record<RE::BGSMod::Template::Item>("template item", kTemplateItemMembers);

		// The items are reached through pointers, while this record itself sits in the weapon, as
		// its row in kWeaponMembers names no holding.
		constexpr MemberLayout kTemplateItemsMembers[]{
			{ .name = "items", .offset = offsetof(RE::BGSMod::Template::Items, items), .kind = Kind::RecordPointerArray, .record = &kTemplateItem },
			{ .name = "name", .offset = offsetof(RE::BGSMod::Template::Items, name), .kind = Kind::PooledString },
		};
		constexpr auto kTemplateItems = Record<RE::BGSMod::Template::Items>("templates", kTemplateItemsMembers);

		// The templates record is in place, so all of its bytes belong to the weapon and no other
		// row may touch them. The weapon data is behind a pointer, so there the weapon gives up
		// just the room of the member at that offset.
		constexpr MemberLayout kWeaponMembers[]{
			{ .name = "templates", .offset = offsetof(RE::TESObjectWEAP, templates), .kind = Kind::Record, .record = &kTemplateItems },
			{ .name = "fullName", .offset = offsetof(RE::TESObjectWEAP, fullName), .kind = Kind::LocalizedString },
			{ .name = "model", .offset = offsetof(RE::TESObjectWEAP, model), .kind = Kind::PooledString },
			{ .name = "keywords", .offset = offsetof(RE::TESObjectWEAP, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "weaponData", .offset = offsetof(RE::TESObjectWEAP, weaponData), .kind = Kind::Record, .record = &kWeaponData, .holding = kThroughPointer },
			{ .name = "attachParents", .offset = offsetof(RE::TESObjectWEAP, attachParents), .kind = Kind::Range, .accepts = { FormType::Keyword } },
		};

		// The form that the ammo row of a weapon's ammunition block accepts. Its projectile row
		// leads on to the Projectile forms described by kProjectileMembers.
		constexpr MemberLayout kAmmoMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::TESAmmo, fullName), .kind = Kind::LocalizedString },
			{ .name = "model", .offset = offsetof(RE::TESAmmo, model), .kind = Kind::PooledString },
			{ .name = "value", .offset = offsetof(RE::TESAmmo, value), .kind = Kind::Int32 },
			{ .name = "keywords", .offset = offsetof(RE::TESAmmo, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "weight", .offset = offsetof(RE::TESAmmo, weight), .kind = Kind::Float },
			{ .name = "projectile", .offset = offsetof(RE::TESAmmo, projectile), .kind = Kind::Form, .accepts = { FormType::Projectile } },
		};

		// The rank is a signed 8-bit number, so it can hold -128 to 127.
		constexpr MemberLayout kPerkRankMembers[]{
			{ .name = "perk", .offset = offsetof(RE::PerkRankData, perk), .kind = Kind::Form, .accepts = { FormType::Perk } },
			{ .name = "rank", .offset = offsetof(RE::PerkRankData, rank), .kind = Kind::Int8 },
		};
		constexpr auto kPerkRank = Record<RE::PerkRankData>("perk rank", kPerkRankMembers);

		// Same shape as the perk rank, but a class of its own, with its own offsets and another
		// accepted form type.
		constexpr MemberLayout kFactionRankMembers[]{
			{ .name = "faction", .offset = offsetof(RE::FACTION_RANK, faction), .kind = Kind::Form, .accepts = { FormType::Faction } },
			{ .name = "rank", .offset = offsetof(RE::FACTION_RANK, rank), .kind = Kind::Int8 },
		};
		constexpr auto kFactionRank = Record<RE::FACTION_RANK>("faction rank", kFactionRankMembers);

		// The first six rows reach into the nested actorData struct and appear in the world file
		// as members of the NPC itself. Their types differ: xpValueOffset is a signed 16-bit
		// number, while the levels and baseDisposition are unsigned, so a negative value fits the
		// first and not the others.
		constexpr MemberLayout kNPCMembers[]{
			{ .name = "actorFlags", .offset = offsetof(RE::TESNPC, actorData.actorFlags), .kind = Kind::UInt32 },
			{ .name = "xpValueOffset", .offset = offsetof(RE::TESNPC, actorData.xpValueOffset), .kind = Kind::Int16 },
			{ .name = "level", .offset = offsetof(RE::TESNPC, actorData.level), .kind = Kind::UInt16 },
			{ .name = "calcLevelMin", .offset = offsetof(RE::TESNPC, actorData.calcLevelMin), .kind = Kind::UInt16 },
			{ .name = "calcLevelMax", .offset = offsetof(RE::TESNPC, actorData.calcLevelMax), .kind = Kind::UInt16 },
			{ .name = "baseDisposition", .offset = offsetof(RE::TESNPC, actorData.baseDisposition), .kind = Kind::UInt16 },
			{ .name = "factions", .offset = offsetof(RE::TESNPC, factions), .kind = Kind::RecordArray, .record = &kFactionRank },
			{ .name = "deathItem", .offset = offsetof(RE::TESNPC, deathItem), .kind = Kind::Form, .accepts = { FormType::LeveledItem } },
			{ .name = "legendChance", .offset = offsetof(RE::TESNPC, legendChance), .kind = Kind::Form, .accepts = { FormType::Global } },
			{ .name = "inventory", .offset = offsetof(RE::TESNPC, inventory), .kind = Kind::RecordArray, .record = &kContainerObject },
			{ .name = "fullName", .offset = offsetof(RE::TESNPC, fullName), .kind = Kind::LocalizedString },
			{ .name = "keywords", .offset = offsetof(RE::TESNPC, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "perks", .offset = offsetof(RE::TESNPC, perks), .kind = Kind::RecordArray, .record = &kPerkRank },
			{ .name = "properties", .offset = offsetof(RE::TESNPC, properties), .kind = Kind::RecordArray, .record = &kProperty, .holding = kThroughPointer },
			{ .name = "race", .offset = offsetof(RE::TESNPC, race), .kind = Kind::Form, .accepts = { FormType::Race } },
			{ .name = "morphWeight", .offset = offsetof(RE::TESNPC, morphWeight), .kind = Kind::Record, .record = &kNPCMorphWeight },
			{ .name = "height", .offset = offsetof(RE::TESNPC, height), .kind = Kind::Float },
			{ .name = "heightMax", .offset = offsetof(RE::TESNPC, heightMax), .kind = Kind::Float },
			{ .name = "shortName", .offset = offsetof(RE::TESNPC, shortName), .kind = Kind::LocalizedString },
			{ .name = "defaultOutfit", .offset = offsetof(RE::TESNPC, defaultOutfit), .kind = Kind::Form, .accepts = { FormType::Outfit } },
			{ .name = "sleepOutfit", .offset = offsetof(RE::TESNPC, sleepOutfit), .kind = Kind::Form, .accepts = { FormType::Outfit } },
			{ .name = "crimeFaction", .offset = offsetof(RE::TESNPC, crimeFaction), .kind = Kind::Form, .accepts = { FormType::Faction } },
			{ .name = "headParts", .offset = offsetof(RE::TESNPC, headParts), .kind = Kind::FormArray, .accepts = { FormType::HeadPart } },
		};

		// The four leveled lists share the component and so one table.

		constexpr MemberLayout kLeveledObjectMembers[]{
			{ .name = "form", .offset = offsetof(RE::LEVELED_OBJECT, form), .kind = Kind::Form },
			{ .name = "conditions", .offset = offsetof(RE::LEVELED_OBJECT, conditions), .kind = Kind::Conditions, .record = &kConditionItem, .holding = kThroughPointer },
			{ .name = "count", .offset = offsetof(RE::LEVELED_OBJECT, count), .kind = Kind::UInt16 },
			{ .name = "level", .offset = offsetof(RE::LEVELED_OBJECT, level), .kind = Kind::UInt16 },
			{ .name = "chanceNone", .offset = offsetof(RE::LEVELED_OBJECT, chanceNone), .kind = Kind::UInt8 },
			{ .name = "unk1D", .offset = offsetof(RE::LEVELED_OBJECT, unk1D), .kind = Kind::UInt8 },
		};
		// An entry has conditions of its own behind a pointer, apart from those of the list that
		// holds it. Both use the name "conditions", which is fine because names have to be unique
		// within one table and not across tables.
		constexpr auto kLeveledObject = Record<RE::LEVELED_OBJECT>("leveled entry", kLeveledObjectMembers);

		// The entries row is the one that uses countOffset: the number of entries is kept in a
		// separate field of the list, not with the array. The checks treat that field as one byte,
		// which can count no further than 255. The offsets are taken from TESLeveledListForm and
		// used for four classes, so they hold only while that part lies at the same place in each
		// of them.
		constexpr MemberLayout kLeveledListMembers[]{
			{ .name = "conditions", .offset = offsetof(RE::TESLeveledListForm, leveledList.conditions), .kind = Kind::Conditions, .record = &kConditionItem },
			{ .name = "chanceGlobal", .offset = offsetof(RE::TESLeveledListForm, leveledList.chanceGlobal), .kind = Kind::Form, .accepts = { FormType::Global } },
			{ .name = "entries",
			  .offset = offsetof(RE::TESLeveledListForm, leveledList.entries),
			  .kind = Kind::LeveledEntries,
			  .record = &kLeveledObject,
			  .countOffset = offsetof(RE::TESLeveledListForm, leveledList.numEntries) },
			{ .name = "flags", .offset = offsetof(RE::TESLeveledListForm, leveledList.flags), .kind = Kind::UInt8 },
		};

		// Effects come through the same record as a spell's. The addiction is a link to a Spell
		// form, and its chance is a separate float beside it.
		constexpr MemberLayout kIngestibleMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::AlchemyItem, fullName), .kind = Kind::LocalizedString },
			{ .name = "keywords", .offset = offsetof(RE::AlchemyItem, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "effects", .offset = offsetof(RE::AlchemyItem, effects), .kind = Kind::RecordPointerArray, .record = &kEffectItem },
			{ .name = "model", .offset = offsetof(RE::AlchemyItem, model), .kind = Kind::PooledString },
			{ .name = "weight", .offset = offsetof(RE::AlchemyItem, weight), .kind = Kind::Float },
			{ .name = "flags", .offset = offsetof(RE::AlchemyItem, flags), .kind = Kind::UInt32 },
			{ .name = "addiction", .offset = offsetof(RE::AlchemyItem, addiction), .kind = Kind::Form, .accepts = { FormType::Spell } },
			{ .name = "addictionChance", .offset = offsetof(RE::AlchemyItem, addictionChance), .kind = Kind::Float },
		};

		// Everything but the model is a float, the durations and intervals included.
		constexpr MemberLayout kProjectileMembers[]{
			{ .name = "model", .offset = offsetof(RE::BGSProjectile, model), .kind = Kind::PooledString },
			{ .name = "gravity", .offset = offsetof(RE::BGSProjectile, gravity), .kind = Kind::Float },
			{ .name = "speed", .offset = offsetof(RE::BGSProjectile, speed), .kind = Kind::Float },
			{ .name = "range", .offset = offsetof(RE::BGSProjectile, range), .kind = Kind::Float },
			{ .name = "explosionProximity", .offset = offsetof(RE::BGSProjectile, explosionProximity), .kind = Kind::Float },
			{ .name = "explosionTimer", .offset = offsetof(RE::BGSProjectile, explosionTimer), .kind = Kind::Float },
			{ .name = "muzzleFlashDuration", .offset = offsetof(RE::BGSProjectile, muzzleFlashDuration), .kind = Kind::Float },
			{ .name = "fadeDuration", .offset = offsetof(RE::BGSProjectile, fadeDuration), .kind = Kind::Float },
			{ .name = "impactForce", .offset = offsetof(RE::BGSProjectile, impactForce), .kind = Kind::Float },
			{ .name = "coneSpread", .offset = offsetof(RE::BGSProjectile, coneSpread), .kind = Kind::Float },
			{ .name = "collisionRadius", .offset = offsetof(RE::BGSProjectile, collisionRadius), .kind = Kind::Float },
			{ .name = "lifetime", .offset = offsetof(RE::BGSProjectile, lifetime), .kind = Kind::Float },
			{ .name = "relaunchInterval", .offset = offsetof(RE::BGSProjectile, relaunchInterval), .kind = Kind::Float },
		};

		// The menu is a form of its own; the terminal holds a link to it.
		constexpr MemberLayout kTerminalMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::BGSTerminal, fullName), .kind = Kind::LocalizedString },
			{ .name = "model", .offset = offsetof(RE::BGSTerminal, model), .kind = Kind::PooledString },
			{ .name = "keywords", .offset = offsetof(RE::BGSTerminal, keywords), .kind = Kind::FormArray, .accepts = { FormType::Keyword } },
			{ .name = "properties", .offset = offsetof(RE::BGSTerminal, properties), .kind = Kind::RecordArray, .record = &kProperty, .holding = kThroughPointer },
			{ .name = "terminalMenu", .offset = offsetof(RE::BGSTerminal, terminalMenu), .kind = Kind::Form, .accepts = { FormType::TerminalMenu } },
		};

		// Both Reference and Actor are listed because an accepts list names each form type by
		// itself: a placed actor is not covered by Reference.
		constexpr MemberLayout kCellMembers[]{
			{ .name = "flags", .offset = offsetof(RE::TESObjectCELL, flags), .kind = Kind::UInt32 },
			{ .name = "references", .offset = offsetof(RE::TESObjectCELL, references), .kind = Kind::FormArray, .accepts = { FormType::Reference, FormType::Actor } },
		};

		constexpr MemberLayout kPointMembers[]{
			{ .name = "x", .offset = offsetof(RE::NiPoint3, x), .kind = Kind::Float },
			{ .name = "y", .offset = offsetof(RE::NiPoint3, y), .kind = Kind::Float },
			{ .name = "z", .offset = offsetof(RE::NiPoint3, z), .kind = Kind::Float },
		};
		// One description serves both the angle and the location of a reference, as both are
		// NiPoint3 values held in place.
		constexpr auto kPoint = Record<RE::NiPoint3>("point", kPointMembers);

		// Placed objects and placed actors.
		constexpr MemberLayout kReferenceMembers[]{
			{ .name = "angle", .offset = offsetof(RE::TESObjectREFR, angle), .kind = Kind::Record, .record = &kPoint },
			{ .name = "location", .offset = offsetof(RE::TESObjectREFR, location), .kind = Kind::Record, .record = &kPoint },
			{ .name = "scale", .offset = offsetof(RE::TESObjectREFR, scale), .kind = Kind::UInt16 },
		};

		// The description is localized text while the path is a pooled string; the two kinds are
		// stored differently, so they cannot be swapped.
		constexpr MemberLayout kLoadScreenMembers[]{
			{ .name = "loadScreenPath", .offset = offsetof(RE::TESLoadScreen, loadScreenPath), .kind = Kind::PooledString },
			{ .name = "description", .offset = offsetof(RE::TESLoadScreen, description), .kind = Kind::LocalizedString },
		};

		// No accepted types are named, as a form list may mix forms of different types. The items
		// of an outfit are left open in the same way.
		constexpr MemberLayout kFormListMembers[]{
			{ .name = "forms", .offset = offsetof(RE::BGSListForm, forms), .kind = Kind::FormArray },
		};

		// perkReference accepts another perk, so perks can point to one another; nothing in the
		// table keeps such links from forming a circle.
		constexpr MemberLayout kPerkMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::BGSPerk, fullName), .kind = Kind::LocalizedString },
			{ .name = "perkReference", .offset = offsetof(RE::BGSPerk, perkReference), .kind = Kind::Form, .accepts = { FormType::Perk } },
			{ .name = "iconPath", .offset = offsetof(RE::BGSPerk, iconPath), .kind = Kind::PooledString },
			{ .name = "keywordReference", .offset = offsetof(RE::BGSPerk, keywordReference), .kind = Kind::Form, .accepts = { FormType::Keyword } },
		};

		constexpr MemberLayout kVoiceTypeMembers[]{
			{ .name = "keyword", .offset = offsetof(RE::BGSVoiceType, keyword), .kind = Kind::Form, .accepts = { FormType::Keyword } },
		};

		constexpr MemberLayout kMessageButtonMembers[]{
			{ .name = "text", .offset = offsetof(RE::BGSMessage::MESSAGEBOX_BUTTON, text), .kind = Kind::PooledString },
			{ .name = "unk08", .offset = offsetof(RE::BGSMessage::MESSAGEBOX_BUTTON, unk08), .kind = Kind::PooledString },
			{ .name = "reference", .offset = offsetof(RE::BGSMessage::MESSAGEBOX_BUTTON, reference), .kind = Kind::Form, .accepts = { FormType::Reference, FormType::Actor } },
		};
		// A message reaches its buttons through an array of pointers to this record.
		constexpr auto kMessageButton = Record<RE::BGSMessage::MESSAGEBOX_BUTTON>("message button", kMessageButtonMembers);

		// Flags and display time are both raw unsigned 32-bit numbers, with no meaning of single
		// bits or unit given here.
		constexpr MemberLayout kMessageMembers[]{
			{ .name = "ownerQuest", .offset = offsetof(RE::BGSMessage, ownerQuest), .kind = Kind::Form, .accepts = { FormType::Quest } },
			{ .name = "buttons", .offset = offsetof(RE::BGSMessage, buttons), .kind = Kind::RecordPointerArray, .record = &kMessageButton },
			{ .name = "flags", .offset = offsetof(RE::BGSMessage, flags), .kind = Kind::UInt32 },
			{ .name = "displayTime", .offset = offsetof(RE::BGSMessage, displayTime), .kind = Kind::UInt32 },
		};

		constexpr MemberLayout kQuestEntryMembers[]{
			{ .name = "quest", .offset = offsetof(BGSStoryManagerQuestNode::QuestEntry, quest), .kind = Kind::Form, .accepts = { FormType::Quest } },
			{ .name = "hours", .offset = offsetof(BGSStoryManagerQuestNode::QuestEntry, hours), .kind = Kind::Float },
		};
		constexpr auto kQuestEntry = Record<BGSStoryManagerQuestNode::QuestEntry>("quest entry", kQuestEntryMembers);

		// prevSibling accepts the node's own form type, so the nodes can be chained backwards
		// through it. The quests are records with a link and a number of hours, not bare links,
		// which is why the row is a RecordArray and not a FormArray.
		constexpr MemberLayout kQuestNodeMembers[]{
			{ .name = "prevSibling", .offset = offsetof(BGSStoryManagerQuestNode, prevSibling), .kind = Kind::Form, .accepts = { FormType::StoryManagerQuestNode } },
			{ .name = "maxConcurrentQuests", .offset = offsetof(BGSStoryManagerQuestNode, maxConcurrentQuests), .kind = Kind::UInt32 },
			{ .name = "quests", .offset = offsetof(BGSStoryManagerQuestNode, quests), .kind = Kind::RecordArray, .record = &kQuestEntry },
			{ .name = "hoursUntilReset", .offset = offsetof(BGSStoryManagerQuestNode, hoursUntilReset), .kind = Kind::Float },
			{ .name = "numQuestsToRun", .offset = offsetof(BGSStoryManagerQuestNode, numQuestsToRun), .kind = Kind::UInt32 },
		};

		constexpr MemberLayout kOutfitMembers[]{
			{ .name = "items", .offset = offsetof(RE::BGSOutfit, items), .kind = Kind::FormArray },
		};

		// The build limit is a link to a Global form, not a number, so the limit itself is the
		// value of that global. The components use the curve tuple held through a pointer, and
		// createdObject names no accepted type because recipes can produce forms of various types.
		constexpr MemberLayout kConstructibleMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::BGSConstructibleObject, fullName), .kind = Kind::LocalizedString },
			{ .name = "benchKeyword", .offset = offsetof(RE::BGSConstructibleObject, benchKeyword), .kind = Kind::Form, .accepts = { FormType::Keyword } },
			{ .name = "components", .offset = offsetof(RE::BGSConstructibleObject, components), .kind = Kind::RecordArray, .record = &kCurveTuple, .holding = kThroughPointer },
			{ .name = "createdObject", .offset = offsetof(RE::BGSConstructibleObject, createdObject), .kind = Kind::Form },
			{ .name = "menuSortOrder", .offset = offsetof(RE::BGSConstructibleObject, menuSortOrder), .kind = Kind::Float },
			{ .name = "value", .offset = offsetof(RE::BGSConstructibleObject, value), .kind = Kind::Int32 },
			{ .name = "categoryKeyword", .offset = offsetof(RE::BGSConstructibleObject, categoryKeyword), .kind = Kind::Form, .accepts = { FormType::Keyword } },
			{ .name = "buildLimit", .offset = offsetof(RE::BGSConstructibleObject, buildLimit), .kind = Kind::Form, .accepts = { FormType::Global } },
		};

		// The includes and properties share their records with the weapon's template items, so a
		// change to either record affects both places.
		constexpr MemberLayout kObjectModificationMembers[]{
			{ .name = "fullName", .offset = offsetof(RE::BGSMod::Attachment::Mod, fullName), .kind = Kind::LocalizedString },
			{ .name = "model", .offset = offsetof(RE::BGSMod::Attachment::Mod, model), .kind = Kind::PooledString },
			{ .name = "includes", .offset = offsetof(RE::BGSMod::Attachment::Mod, includes), .kind = Kind::RecordArray, .record = &kInclude },
			{ .name = "properties", .offset = offsetof(RE::BGSMod::Attachment::Mod, properties), .kind = Kind::RecordArray, .record = &kModProperty },
		};

		// The unk row names a field inside the condition object that the conditions row also
		// describes. Its offset is the sum of the object's offset in the form and the field's
		// offset in the object. The two rows do not clash, because Overlap counts just the head
		// pointer for a chain held in place.
		constexpr MemberLayout kConditionFormMembers[]{
			{ .name = "conditions", .offset = offsetof(RE::BGSConditionForm, conditions), .kind = Kind::Conditions, .record = &kConditionItem },
			{ .name = "unk", .offset = offsetof(RE::BGSConditionForm, conditions) + offsetof(RE::TESCondition, unk00), .kind = Kind::UInt32 },
			{ .name = "package", .offset = offsetof(RE::BGSConditionForm, package), .kind = Kind::Form },
		};

		// Branch nodes are accepted beside plain nodes, so a branch can hold further branches and
		// the nodes can form a tree.
		constexpr MemberLayout kBranchNodeMembers[]{
			{ .name = "nodes", .offset = offsetof(KestPlanetContentManagerBranchNode, nodes), .kind = Kind::FormArray, .accepts = { FormType::PlanetContentNode, FormType::PlanetContentBranchNode } },
		};

		// Each channel is one byte, so 0 to 255. The offsets come from the class, so the order of
		// the rows says nothing about the order of the channels in memory.
		constexpr MemberLayout kColorMembers[]{
			{ .name = "red", .offset = offsetof(RE::AVMData::Entry::Color, red), .kind = Kind::UInt8 },
			{ .name = "green", .offset = offsetof(RE::AVMData::Entry::Color, green), .kind = Kind::UInt8 },
			{ .name = "blue", .offset = offsetof(RE::AVMData::Entry::Color, blue), .kind = Kind::UInt8 },
			{ .name = "alpha", .offset = offsetof(RE::AVMData::Entry::Color, alpha), .kind = Kind::UInt8 },
		};
		constexpr auto kColor = Record<RE::AVMData::Entry::Color>("colour", kColorMembers);

		constexpr MemberLayout kAVMEntryMembers[]{
			{ .name = "name", .offset = offsetof(RE::AVMData::Entry, name), .kind = Kind::PooledString },
			{ .name = "texturePath", .offset = offsetof(RE::AVMData::Entry, texturePath), .kind = Kind::PooledString },
			{ .name = "color", .offset = offsetof(RE::AVMData::Entry, color), .kind = Kind::Record, .record = &kColor },
			{ .name = "intensity", .offset = offsetof(RE::AVMData::Entry, intensity), .kind = Kind::Int32 },
		};
		// A record for the Range in kAVMDataMembers. It holds the colour as a nested record in
		// place.
		constexpr auto kAVMEntry = Record<RE::AVMData::Entry>("AVM entry", kAVMEntryMembers);

		// The class calls its field type, but the row says avmType: "type" is a name that every
		// form already has, and FormMembersAreSound refuses a member that uses it. The padding is
		// listed too, so its value can be set and kept. The entries row has a record, so this
		// Range holds records and may not restrict form types.
		constexpr MemberLayout kAVMDataMembers[]{
			{ .name = "avmType", .offset = offsetof(BGSAVMData, type), .kind = Kind::UInt32 },
			{ .name = "pad", .offset = offsetof(BGSAVMData, pad44), .kind = Kind::UInt32 },
			{ .name = "entries", .offset = offsetof(BGSAVMData, entries), .kind = Kind::Range, .record = &kAVMEntry },
		};

		// The members the world file can set, per form class; a class without a table has none.
		template <class T>
		constexpr std::span<const MemberLayout> kMembersOf{};
		// A table takes effect only through its specialisation here; without one the class
		// silently gets the empty span above. The specialisations have to stand before
		// BuildLayouts, because C++ wants an explicit specialisation declared before the use that
		// would otherwise instantiate the general template.
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESGlobal>{ kGlobalMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESRace>{ kRaceMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::EffectSetting>{ kMagicEffectMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::SpellItem>{ kSpellMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectACTI>{ kActivatorMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectARMO>{ kArmorMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectBOOK>{ kBookMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectCONT>{ kContainerMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectMISC>{ kMiscMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectSTAT>{ kStaticMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectWEAP>{ kWeaponMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESAmmo>{ kAmmoMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESNPC>{ kNPCMembers };
		// Together with TESLevPackIn, TESLevItem and TESLevBaseForm, this class uses the one
		// leveled-list table, so a row added there appears in all four.
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESLevCharacter>{ kLeveledListMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESLevPackIn>{ kLeveledListMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::AlchemyItem>{ kIngestibleMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSProjectile>{ kProjectileMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSTerminal>{ kTerminalMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESLevItem>{ kLeveledListMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESLevBaseForm>{ kLeveledListMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectCELL>{ kCellMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectREFR>{ kReferenceMembers };
		// A specialisation matches the exact class and is not inherited, so actors need this line
		// even though they use the table of the references. The offsets were taken from
		// TESObjectREFR, so they rely on that part lying at the same place in an Actor.
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::Actor>{ kReferenceMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESLoadScreen>{ kLoadScreenMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSListForm>{ kFormListMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSPerk>{ kPerkMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSVoiceType>{ kVoiceTypeMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSMessage>{ kMessageMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<BGSStoryManagerQuestNode>{ kQuestNodeMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSOutfit>{ kOutfitMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSConstructibleObject>{ kConstructibleMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSMod::Attachment::Mod>{ kObjectModificationMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSConditionForm>{ kConditionFormMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<KestPlanetContentManagerBranchNode>{ kBranchNodeMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<BGSAVMData>{ kAVMDataMembers };

		// The records that hold their own editor ID.
		template <class T>
		constexpr std::size_t kEditorIDOffsetOf = 0;
		// Every other class keeps the general value 0, which stands for no editor ID of its own.
		// Zero is free for that because a form's own members start after its TESForm part.
		template <>
		constexpr std::size_t kEditorIDOffsetOf<BGSAVMData> = offsetof(BGSAVMData, editorID);

		// One layout per form type the platform declares, named as the game names the type, in the order
		// of the form-type numbers.
		consteval auto BuildLayouts()
		{
			// One slot for each entry of the platform's facts. The slots are filled by the index
			// of the fact and brought into order afterwards.
			std::array<FormLayout, RE::kFormTypeFactCount> layouts{};
			// The index comes in as a template argument, not as an ordinary one, because both the
			// form class and the tuple element can be picked only by a constant.
			RE::ForEachFormTypeFacts([&]<std::size_t I>() {
				using Form = RE::FormOfFacts<I>;
				constexpr auto& facts = std::get<I>(RE::kFormTypeFacts);
				// The size is never below the default: a class of 0x250 bytes gets 0x400, while
				// one of 0x500 bytes keeps 0x500. The members and the editor-ID offset are chosen
				// by the exact class, so a type without a table still gets a full row with no
				// members.
				layouts[I] = { facts.name, facts.type, facts.signature, std::max(sizeof(Form), kDefaultFormSize), kMembersOf<Form>, kEditorIDOffsetOf<Form> };
			});
			// Puts the rows in form-type order whatever the order of the facts. LayoutsAreSound
			// relies on this, since it finds two rows of one type by comparing neighbours.
			std::ranges::sort(layouts, {}, &FormLayout::type);
			return layouts;
		}

		// Built by the compiler and stored for the whole run, so spans and pointers into it stay
		// valid and threads can read it without a lock.
		constexpr auto kLayouts = BuildLayouts();

		// The table checks, run when the sim is built: a wrong offset, a copied row or a row that does
		// not fit its owner is a build error.

		constexpr bool IsFieldOfEveryForm(std::string_view a_name)
		{
			// These four names are already taken in every form's entry, so a member with one of
			// them would be ambiguous. The test is used on the form's own members and not inside
			// nested records.
			return a_name == "type" || a_name == "plugin" || a_name == "id" || a_name == "editorID";
		}

		constexpr bool NeedsRecord(Kind a_kind)
		{
			// For these kinds a row without a record could not say what its elements or its value
			// look like. Range is left out on purpose, since it may hold either records or forms,
			// and MemberFits handles it apart.
			return a_kind == Kind::Record || a_kind == Kind::RecordArray || a_kind == Kind::RecordPointerArray || a_kind == Kind::LeveledEntries ||
				   a_kind == Kind::Conditions;
		}

		constexpr bool TakesForms(const MemberLayout& a_member)
		{
			// A Range counts as a list of forms exactly when it has no record. Rows for which this
			// is true may restrict the form types they accept.
			return a_member.kind == Kind::Form || a_member.kind == Kind::FormArray || (a_member.kind == Kind::Range && !a_member.record);
		}

		constexpr bool CanBeHeldThroughPointer(Kind a_kind)
		{
			// Numbers, strings, form links, ranges, pointer arrays and leveled entries have to sit
			// in the owner itself. FormArray is allowed behind a pointer as well, though the
			// form-array rows above are all in place.
			return a_kind == Kind::Record || a_kind == Kind::RecordArray || a_kind == Kind::FormArray || a_kind == Kind::Conditions;
		}

		// The bytes of a member in its owner; a leveled entry array also has its count byte.
		struct Extent
		{
			// Counted in bytes from the start of the owner.
			std::size_t first;
			// Zero means that there is nothing here, and such an extent is skipped.
			std::size_t size;
		};

		constexpr bool Overlap(const Extent& a_first, const Extent& a_second)
		{
			// The end of an extent is not part of it, so members may touch. With four bytes at 8
			// and four at 12, the first test holds, 8 < 16, but the second fails, 12 < 12, so
			// there is no overlap. Four bytes at 10 and four at 12 do overlap: 10 < 16 and 12 <
			// 14.
			return a_first.first < a_second.first + a_second.size && a_second.first < a_first.first + a_first.size;
		}

		constexpr bool Overlap(const MemberLayout& a_first, const MemberLayout& a_second)
		{
			// A condition chain in place is read and written through its head alone; the word before the head
			// may be a member of its own.
			const auto extents = [](const MemberLayout& a_member) {
				const bool   counted = a_member.kind == Kind::LeveledEntries;
				const Extent value = a_member.kind == Kind::Conditions && a_member.holding == Holding::InPlace ? Extent{ a_member.offset + offsetof(RE::TESCondition, head), sizeof(RE::TESConditionItem*) }
																											   : Extent{ a_member.offset, MemberSize(a_member) };
				// Two extents for every member, so that the loops below need no special case. The
				// second is the count byte of a leveled entry array and has size 0 for all other
				// kinds.
				return std::array<Extent, 2>{ value, Extent{ a_member.countOffset, counted ? 1u : 0u } };
			};
			for (const Extent& first : extents(a_first)) {
				for (const Extent& second : extents(a_second)) {
					// The size tests are needed because the plain comparison can report an empty
					// extent: one at 4 with size 0 against one at 0 with size 8 gives 4 < 8 and 0
					// < 4. Without them, members that have no count byte could seem to clash with
					// others.
					if (first.size && second.size && Overlap(first, second)) {
						return true;
					}
				}
			}
			return false;
		}

		// Declared early because MemberFits and MembersAreSound call each other: a member may have
		// a record, whose members are checked in the same way. Records point only to records
		// defined above them, so the recursion ends.
		constexpr bool MembersAreSound(std::span<const MemberLayout> a_members, std::size_t a_ownerSize, std::size_t a_firstOffset);

		constexpr bool MemberFits(const MemberLayout& a_member, std::size_t a_ownerSize, std::size_t a_firstOffset)
		{
			// Kinds that need a record must have one, a Range may have one, and any other kind
			// must not. A Float row with a record is therefore refused, and so is a RecordArray
			// without one.
			const bool recordAsNeeded = NeedsRecord(a_member.kind) ? a_member.record != nullptr : (a_member.kind == Kind::Range || !a_member.record);
			// The count byte has to lie in the part of the owner that belongs to its members, so
			// an entry array whose countOffset falls in the TESForm part of a form is refused.
			const bool countFits = a_member.kind != Kind::LeveledEntries || (a_member.countOffset >= a_firstOffset && a_member.countOffset < a_ownerSize);
			const bool holdingFits = a_member.holding == Holding::InPlace || CanBeHeldThroughPointer(a_member.kind);
			// A member may end exactly at the owner's end: with an owner of 0x400 bytes, four
			// bytes at 0x3FC end at 0x400 and pass, while four at 0x400 do not. Rows that take no
			// forms must accept the zero form type, so a stray accepts list on a number or string
			// is caught. The record test comes last and starts at offset 0, as records have no
			// TESForm part in front.
			return !a_member.name.empty() && recordAsNeeded && countFits && holdingFits &&
				   a_member.offset >= a_firstOffset && a_member.offset % MemberAlignment(a_member) == 0 &&
				   a_member.offset + MemberSize(a_member) <= a_ownerSize &&
				   (TakesForms(a_member) || a_member.Accepts(FormType{})) &&
				   (!a_member.record || MembersAreSound(a_member.record->members, a_member.record->size, 0));
		}

		constexpr bool MembersAreSound(std::span<const MemberLayout> a_members, std::size_t a_ownerSize, std::size_t a_firstOffset)
		{
			for (std::size_t i = 0; i < a_members.size(); ++i) {
				if (!MemberFits(a_members[i], a_ownerSize, a_firstOffset)) {
					return false;
				}
				// Starting at i + 1 compares each pair once: with three members, 0 with 1, 0 with
				// 2 and 1 with 2. Neighbours alone would not do, because rows need not be in the
				// order of their offsets.
				for (std::size_t j = i + 1; j < a_members.size(); ++j) {
					if (a_members[i].name == a_members[j].name || Overlap(a_members[i], a_members[j])) {
						return false;
					}
				}
			}
			return true;
		}

		constexpr bool FormMembersAreSound(const FormLayout& a_layout)
		{
			// Members must start at or after sizeof(RE::TESForm), so no row can write over the
			// fields of the common base. The upper bound is the size in the layout, which is the
			// class size or the default, whichever is larger.
			return std::ranges::none_of(a_layout.members, [](const MemberLayout& a_member) { return IsFieldOfEveryForm(a_member.name); }) &&
				   MembersAreSound(a_layout.members, a_layout.size, sizeof(RE::TESForm));
		}

		constexpr bool LayoutsAreSound()
		{
			const std::span<const FormLayout> layouts = kLayouts;
			for (std::size_t i = 0; i < layouts.size(); ++i) {
				// A signature has exactly four characters, and a form type must have a name, since
				// FindFormLayout looks it up by that.
				if (layouts[i].signature.size() != 4 || layouts[i].name.empty() || !FormMembersAreSound(layouts[i])) {
					return false;
				}
				if (i > 0 && layouts[i - 1].type >= layouts[i].type) {
					return false; // ordered by type, so each type has one row
				}
				for (std::size_t j = i + 1; j < layouts.size(); ++j) {
					// Names and signatures do not follow the order of the types, so equal ones
					// need not be neighbours and every pair is compared. A name used twice would
					// leave the second row out of reach of the lookup by name.
					if (layouts[i].name == layouts[j].name || layouts[i].signature == layouts[j].signature) {
						return false;
					}
				}
			}
			return true;
		}
		static_assert(LayoutsAreSound());
	} // namespace

	// A view of the rows in ascending order of form type, valid for the whole run.
	std::span<const FormLayout> FormLayouts() noexcept
	{
		return kLayouts;
	}

	// Exact comparison, letter case included. An unknown name gives null, so callers must test the
	// result before using it.
	const FormLayout* FindFormLayout(std::string_view a_name) noexcept
	{
		// A plain search from the front; as the names are unique, the first match is the only one.
		const auto found = std::ranges::find(kLayouts, a_name, &FormLayout::name);
		return found != kLayouts.end() ? &*found : nullptr;
	}

	// Null for a type that the platform's facts do not list. A type that has no member table is
	// still found, with an empty list of members.
	const FormLayout* FindFormLayout(RE::FormType a_type) noexcept
	{
		const auto found = std::ranges::find(kLayouts, a_type, &FormLayout::type);
		return found != kLayouts.end() ? &*found : nullptr;
	}
} // namespace sim
