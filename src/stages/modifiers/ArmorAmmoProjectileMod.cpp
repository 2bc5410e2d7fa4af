/*
 * Matches the hash of a modifier's name against constant hashes and applies the value to the
 * matching member of the form. The dispatch calls in once per modifier and form: a single form
 * passes the value text, a list passes one value record by reference, which carries a conversion
 * from the first form to the later ones. Attach parents of armors are staged and reach the form at
 * the end of the pass. A name that no case or list family takes ends in ReportUnknownModifier.
 */
#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/NameHash.h"
#include "foundation/Values.h"
#include "stages/lists/AttachParents.h"
#include "stages/lists/EntryLists.h"
#include "stages/modifiers/ListModifiers.h"
#include "stages/modifiers/ModifierSwitches.h"
#include "stages/modifiers/ModifierValueText.h"

// The modifiers of armors, ammunition, projectiles and object modifications. Armors have one switch on
// the value text; the other three have one switch body for the value text of a single form and for the
// cached value of a list, so numbers and forms are converted once per line and texts on every call.
namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	// The text comes by value, so no conversion gets back to the dispatch: a number that fails on
	// the first armor of a list does not drop the modifier for the others.
	void ProcessModifier(std::uint32_t a_hash, std::string_view a_value, RE::TESObjectARMO* a_form)
	{
		switch (a_hash) {
		case "name"_h:
			return SFString::Set(a_form->fullName, a_value);
		case "val"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->value);
		case "weight"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->weight);
		// Both names share one call; OperationOf tells them apart by the hash, so a name added to
		// these labels must be known there too.
		case "add_APPR"_h:
		case "rmv_APPR"_h:
			return AttachParentsArray::AddRemoveForm(a_form, a_value, AttachParentsArray::OperationOf<RE::TESObjectARMO>(a_hash));
		case "rpl_APPR"_h:
			return AttachParentsArray::ProcessReplacing(a_form, a_value);
		case "clr_APPR"_h:
			return AttachParentsArray::ClearArray(a_form);
		default:
			if (!ApplyKeywordModifier(a_hash, a_form->keywords, a_value)) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESAmmo* a_form)
	{
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ModifierText(a_value));
		case "name"_h:
			return SFString::Set(a_form->fullName, ModifierText(a_value));
		case "val"_h:
			// On a list of three forms with the value 12, the first call converts the text and the
			// other two reuse the number; a text that does not convert is dropped before the
			// second form.
			return ApplyMemberNumberMofidier(a_value, a_form->value);
		case "weight"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->weight);
		case "proj"_h:
			return SetFormFromModifier(a_form->projectile, a_value);
		default:
			if (!ApplyKeywordModifier(a_hash, a_form->keywords, ModifierText(a_value))) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	// No range checks or limits: the game takes any float in these members.
	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::BGSProjectile* a_form)
	{
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ModifierText(a_value));
		case "grav"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->gravity);
		case "speed"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->speed);
		case "range"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->range);
		case "expl_prox"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->explosionProximity);
		case "expl_timer"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->explosionTimer);
		case "muzz_fldur"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->muzzleFlashDuration);
		case "fdout_dur"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->fadeDuration);
		case "imp_force"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->impactForce);
		case "cone_spr"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->coneSpread);
		case "coll_rad"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->collisionRadius);
		case "lifetime"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->lifetime);
		case "rel_int"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->relaunchInterval);
		default:
			// No list family is asked here. An unknown name leaves the value untried, so the
			// dispatch keeps the modifier and a list of three projectiles gets three reports.
			return ReportUnknownModifier(*a_form);
		}
	}

	// Texts only, so the cached switch caches nothing.
	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::BGSMod::Attachment::Mod* a_form)
	{
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ModifierText(a_value));
		case "name"_h:
			return SFString::Set(a_form->fullName, ModifierText(a_value));
		default:
			if (!ApplyListModifier(families::kIncludes, a_hash, a_form->includes, ModifierText(a_value), *a_form)) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	// The template bodies are in this source file, so each form type needs an instantiation for
	// both value types the dispatch passes, or its calls fail to link. The armor switch is an
	// ordinary function and needs none.
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::TESAmmo*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::TESAmmo*);
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::BGSProjectile*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::BGSProjectile*);
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::BGSMod::Attachment::Mod*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::BGSMod::Attachment::Mod*);
} // namespace Input::ProcessModifiers
