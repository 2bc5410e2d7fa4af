/*
 * Applies one hashed modifier to an actor base. Scalars, form references, flags and head parts
 * have cases of their own; perks, factions, keywords, inventory and properties are offered in turn
 * to shared helpers in the default case, and a name none of them claims is reported. Nothing is
 * staged: edits are made on the form passed in.
 */
#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/Flags.h"
#include "foundation/NameHash.h"
#include "foundation/Values.h"
#include "stages/lists/EntryLists.h"
#include "stages/lists/FormLists.h"
#include "stages/modifiers/ListModifiers.h"
#include "stages/modifiers/ModifierSwitches.h"

// The modifiers of actor base forms: one switch on the value text for single forms and lists alike,
// so every NPC of a list converts the value again and nothing is dropped after the first.
namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	// The name of the legend-chance modifier is ours; what the switch must answer to is its hash.
	static_assert("legn_chance"_h == 0x1F1D5478);

	constexpr RE::FormType kHeadPart = RE::FormType::HeadPart;

	void ProcessModifier(std::uint32_t a_hash, std::string_view a_value, RE::TESNPC* a_form)
	{
		// Must stay a reference: a plain auto would copy the data, and the edits below would be
		// lost with the copy.
		auto& actorData = a_form->actorData;
		switch (a_hash) {
		case "name"_h:
			return SFString::Set(a_form->fullName, a_value);
		case "short_name"_h:
			return SFString::Set(a_form->shortName, a_value);
		case "lvl"_h:
			return ApplyMemberNumberMofidier(a_value, actorData.level);
		case "xp_val_offs"_h:
			return ApplyMemberNumberMofidier(a_value, actorData.xpValueOffset);
		case "calc_min_lvl"_h:
			return ApplyMemberNumberMofidier(a_value, actorData.calcLevelMin);
		case "calc_max_lvl"_h:
			return ApplyMemberNumberMofidier(a_value, actorData.calcLevelMax);
		case "disp_base"_h:
			return ApplyMemberNumberMofidier(a_value, actorData.baseDisposition);
		case "wgt_thn"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->morphWeight.thin);
		case "wgt_msc"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->morphWeight.muscular);
		case "wgt_fat"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->morphWeight.fat);
		// The minimum goes to the member called height and the maximum to heightMax; neither case
		// looks at the other.
		case "hgt_min"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->height);
		case "hgt_max"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->heightMax);
		case "death_item"_h:
			return SetFormFromModifier(a_form->deathItem, a_value);
		case "legn_chance"_h:
			return SetFormFromModifier(a_form->legendChance, a_value);
		case "def_outfit"_h:
			return SetFormFromModifier(a_form->defaultOutfit, a_value);
		case "spc_outfit"_h:
			return SetFormFromModifier(a_form->sleepOutfit, a_value);
		case "crm_fact"_h:
			return SetFormFromModifier(a_form->crimeFaction, a_value);
		case "set_flag_ab"_h:
			return ProcessFlagModifierAlt<true>(actorData.actorFlags, a_value, NPC::ProcessFlagsForActorBaseData<true>);
		case "uns_flag_ab"_h:
			return ProcessFlagModifierAlt<false>(actorData.actorFlags, a_value, NPC::ProcessFlagsForActorBaseData<false>);
		// Head parts are a list of forms, so they use the Array helpers with a form type instead
		// of a ListFamily with its entry parser.
		case "add_hdpt"_h:
			return Array::AddRemoveInArray(a_form->headParts, a_value, Array::PushToArray<RE::BGSHeadPart>, kHeadPart);
		case "rmv_hdpt"_h:
			return Array::AddRemoveInArray(a_form->headParts, a_value, Array::RemoveFromArray<RE::BGSHeadPart>, kHeadPart);
		case "rpl_hdpt"_h:
			return Array::ReplaceFormInArray(a_form->headParts, a_value, kHeadPart);
		case "clr_hdpt"_h:
			return a_form->headParts.clear();
		default:
			// A helper returns true once it recognises the name, and && then skips the rest:
			// kwd_add is refused by the perk and faction families, taken by the keyword helper,
			// and never reaches inventory or properties. The properties member is a pointer:
			// prop_add may create the list, while prop_rmv on a null one is logged and still
			// counts as recognised, so no unknown-modifier report follows.
			if (!ApplyListModifier(families::kPerks, a_hash, a_form->perks, a_value, *a_form) &&
				!ApplyListModifier(families::kFactions, a_hash, a_form->factions, a_value, *a_form) &&
				!ApplyKeywordModifier(a_hash, a_form->keywords, a_value) &&
				!ApplyInventoryModifier(a_hash, *a_form, a_form->inventory, a_value) &&
				!ApplyPropertyModifier(a_hash, *a_form, a_form->properties, a_value)) {
				ReportUnknownModifier(*a_form);
			}
		}
	}
} // namespace Input::ProcessModifiers
