#include <cstdint>
#include <string_view>
#include <type_traits>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/NameHash.h"
#include "foundation/Split.h"
#include "foundation/Values.h"
#include "stages/lists/AttachParents.h"
#include "stages/lists/EntryLists.h"
#include "stages/lists/FormLists.h"
#include "stages/modifiers/ListModifiers.h"
#include "stages/modifiers/ModifierSwitches.h"
#include "stages/modifiers/ModifierValueText.h"

// The weapon's modifiers. Most of a weapon's values live in the blocks of its data record, and the game
// may leave the record or any block out: a modifier that meets a missing one changes nothing on that
// weapon and leaves its value untouched, so on a list it is neither converted nor dropped there.
namespace Input::Weapons
{
	using namespace Input::literals;

	namespace
	{
		// The five named bytes of the flags block; the other seven have no name and are never written.
		struct WeaponFlagName
		{
			std::uint32_t hash;
			std::uint8_t RE::WeaponDataFlags::*byte;
		};

		constexpr WeaponFlagName kWeaponFlagNames[]{
			{ "non_play"_h, &RE::WeaponDataFlags::NonPlayable },
			{ "pc_only"_h, &RE::WeaponDataFlags::PlayerOnly },
			{ "cnt_drp"_h, &RE::WeaponDataFlags::CantDrop },
			{ "mnr_cri"_h, &RE::WeaponDataFlags::MinorCrime },
			{ "non_hst"_h, &RE::WeaponDataFlags::NonHostile },
		};
	} // namespace

	// Writes the byte of one flag name: 1 to set, 0 to clear.
	void ProcessFlagsForWeapons(bool a_set, RE::WeaponDataFlags& a_flags, std::uint32_t a_hash)
	{
		for (const auto& flag : kWeaponFlagNames) {
			if (flag.hash == a_hash) {
				a_flags.*flag.byte = a_set ? 1 : 0;
				return;
			}
		}
		LOG_DEBUG("Invalid flag for Weapons.");
	}

	// set_flag and uns_flag: every comma-separated name of the value, as typed.
	void ProcessFlagModifier(bool a_set, RE::TESObjectWEAP* a_weapon, std::string_view a_value)
	{
		LOG_DEBUG("ProcessFlagModifier for weapon starts");
		// The reports are split before ">>>" so the compiler reads no trigraph in "??>".
		if (!a_weapon->weaponData) {
			REPORT("CurrentWeapon data is not valid???"
				   ">>>{:08X}",
				   a_weapon->GetFormID());
			return;
		}
		auto* const flags = a_weapon->weaponData->WeaponFlags;
		if (!flags) {
			REPORT("CurrentWeapon  flags data is not valid???"
				   ">>>{:08X}",
				   a_weapon->GetFormID());
			return;
		}
		ForEachPiece(a_value, ',', [&](std::string_view a_name) {
			LOG_DEBUG("Flag>>{},Set>>{}", a_name, a_set);
			ProcessFlagsForWeapons(a_set, *flags, HashName(a_name));
		});
	}
} // namespace Input::Weapons

namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	namespace
	{
		using RE::WeaponData;

		// The block names as the game's record calls them, for the log line of a missing block.
		template <auto Block>
		constexpr std::string_view kBlockName{};
		template <>
		constexpr std::string_view kBlockName<&WeaponData::WeaponAmmo>{ "WeaponAmmo" };
		template <>
		constexpr std::string_view kBlockName<&WeaponData::WeaponDamage>{ "WeaponDamage" };
		template <>
		constexpr std::string_view kBlockName<&WeaponData::WeaponFiringData>{ "WeaponFiringData" };
		template <>
		constexpr std::string_view kBlockName<&WeaponData::WeaponGeneral>{ "WeaponGeneral" };
		template <>
		constexpr std::string_view kBlockName<&WeaponData::WeaponMelee>{ "WeaponMelee" };
		template <>
		constexpr std::string_view kBlockName<&WeaponData::WeaponReload>{ "WeaponReload" };

		// The block a modifier writes, or null (logged) when the weapon has no data record or no such block.
		template <auto Block>
		auto* BlockOf(const RE::TESObjectWEAP& a_weapon)
		{
			static_assert(!kBlockName<Block>.empty(), "every block a modifier writes has a name for the log");
			const WeaponData* const data = a_weapon.weaponData;
			auto* const             block = data ? data->*Block : nullptr;
			if (!data) {
				LOG_DEBUG("Weapon {:08X} has no weapon data; the modifier is skipped for it.", a_weapon.GetFormID());
			} else if (!block) {
				LOG_DEBUG("Weapon {:08X} has no {} block in its weapon data; the modifier is skipped for it.", a_weapon.GetFormID(), kBlockName<Block>);
			}
			return block;
		}

		// The damage types of the weapon's damage block, a list held through a pointer: add creates it,
		// the others leave a missing list alone.
		void ProcessDamageTypeModifier(std::uint32_t a_hash, const RE::TESObjectWEAP& a_weapon, std::string_view a_value)
		{
			auto* const damage = BlockOf<&WeaponData::WeaponDamage>(a_weapon);
			if (!damage) {
				return;
			}
			static_cast<void>(ApplyListModifier(families::kDamageTypes, a_hash, damage->damageTypes, a_value, a_weapon));
		}

		// A number, bool or form member of one block, converted from the value as the member's type asks.
		template <auto Block, auto Member, class Value>
		void ApplyToBlock(RE::TESObjectWEAP& a_weapon, Value& a_value)
		{
			auto* const block = BlockOf<Block>(a_weapon);
			if (!block) {
				return;
			}
			auto& member = block->*Member;
			if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(member)>>) {
				SetFormFromModifier(member, a_value);
			} else {
				ApplyMemberNumberMofidier(a_value, member);
			}
		}
	} // namespace

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectWEAP* a_form)
	{
		using RE::WeaponDataAmmo;
		using RE::WeaponDataDamage;
		using RE::WeaponDataFiring;
		using RE::WeaponDataGeneral;

		RE::TESObjectWEAP& weapon = *a_form;
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ModifierText(a_value));
		case "name"_h:
			return SFString::Set(a_form->fullName, ModifierText(a_value));
		case "add_dmgt"_h:
		case "rmv_dmgt"_h:
		case "rpl_dmgt"_h:
		case "clr_dmgt"_h:
			return ProcessDamageTypeModifier(a_hash, *a_form, ModifierText(a_value));
		case "add_APPR"_h:
		case "rmv_APPR"_h:
			return AttachParentsArray::AddRemoveForm(a_form, ModifierText(a_value), AttachParentsArray::OperationOf<RE::TESObjectWEAP>(a_hash));
		case "rpl_APPR"_h:
			return AttachParentsArray::ProcessReplacing(a_form, ModifierText(a_value));
		case "clr_APPR"_h:
			return AttachParentsArray::ClearArray(a_form);

		case "val"_h:
			return ApplyToBlock<&WeaponData::WeaponGeneral, &WeaponDataGeneral::value>(weapon, a_value);
		case "weight"_h:
			return ApplyToBlock<&WeaponData::WeaponGeneral, &WeaponDataGeneral::weight>(weapon, a_value);
		case "base_speed"_h:
			return ApplyToBlock<&WeaponData::WeaponGeneral, &WeaponDataGeneral::speed>(weapon, a_value);
		case "atk_ox_cost"_h:
			return ApplyToBlock<&WeaponData::WeaponGeneral, &WeaponDataGeneral::attackOxygenCost>(weapon, a_value);

		case "cap"_h:
			return ApplyToBlock<&WeaponData::WeaponAmmo, &WeaponDataAmmo::capacity>(weapon, a_value);
		case "ammo"_h:
			return ApplyToBlock<&WeaponData::WeaponAmmo, &WeaponDataAmmo::ammo>(weapon, a_value);

		case "dam"_h:
			return ApplyToBlock<&WeaponData::WeaponDamage, &WeaponDataDamage::attackDamage>(weapon, a_value);
		case "rng_min"_h:
			return ApplyToBlock<&WeaponData::WeaponDamage, &WeaponDataDamage::rangeMin>(weapon, a_value);
		case "rng_max"_h:
			return ApplyToBlock<&WeaponData::WeaponDamage, &WeaponDataDamage::rangeMax>(weapon, a_value);
		case "out_of_rng_dmg_mult"_h:
			return ApplyToBlock<&WeaponData::WeaponDamage, &WeaponDataDamage::outOfRangeDamageMult>(weapon, a_value);
		case "crit_dam_mult"_h:
			return ApplyToBlock<&WeaponData::WeaponDamage, &WeaponDataDamage::critDamageMult>(weapon, a_value);
		case "crit_ch_inc_mult"_h:
			return ApplyToBlock<&WeaponData::WeaponDamage, &WeaponDataDamage::critChanceIncMult>(weapon, a_value);

		case "atk_sec"_h:
			return ApplyToBlock<&WeaponData::WeaponFiringData, &WeaponDataFiring::attackSeconds>(weapon, a_value);
		case "atk_del_sec"_h:
			return ApplyToBlock<&WeaponData::WeaponFiringData, &WeaponDataFiring::attackDelaySec>(weapon, a_value);
		case "shot_per_sec"_h:
			return ApplyToBlock<&WeaponData::WeaponFiringData, &WeaponDataFiring::shotsPerSecond>(weapon, a_value);
		case "over_rate_fire"_h:
			return ApplyToBlock<&WeaponData::WeaponFiringData, &WeaponDataFiring::overrideRateOfFire>(weapon, a_value);

		case "bash_dam"_h:
			return ApplyToBlock<&WeaponData::WeaponMelee, &RE::WeaponDataMelee::bashDamage>(weapon, a_value);
		case "reload_speed"_h:
			return ApplyToBlock<&WeaponData::WeaponReload, &RE::WeaponDataReload::reloadSpeed>(weapon, a_value);

		// Flag names are walked on every weapon, never cached.
		case "set_flag"_h:
			return Weapons::ProcessFlagModifier(true, a_form, ModifierText(a_value));
		case "uns_flag"_h:
			return Weapons::ProcessFlagModifier(false, a_form, ModifierText(a_value));

		default:
			if (!ApplyKeywordModifier(a_hash, a_form->keywords, ModifierText(a_value))) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::TESObjectWEAP*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::TESObjectWEAP*);
} // namespace Input::ProcessModifiers
