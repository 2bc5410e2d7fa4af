/*
 * Changes magic effects, spells and ingestibles one modifier at a time. Each switch handles the
 * members particular to its type and leaves shared list names to helpers in its default case,
 * which answer whether the name was theirs; only when they refuse is the modifier reported as
 * unknown. Numbers and forms go to their helpers as a_value itself, so a cached value can keep its
 * conversion, while everything else gets plain text through ModifierText.
 */
#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/Flags.h"
#include "foundation/NameHash.h"
#include "foundation/Values.h"
#include "stages/lists/EffectItems.h"
#include "stages/lists/EntryLists.h"
#include "stages/modifiers/ListModifiers.h"
#include "stages/modifiers/ModifierSwitches.h"
#include "stages/modifiers/ModifierValueText.h"

// The modifiers of magic effects, spells and ingestibles. Each type has one switch body for the value
// text of a single form and for the cached value of a list: numbers and forms are converted once per
// line, texts, flag names and list entries on every call.
namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	namespace
	{
		// add_effect, rmv_effect, rpl_effect and clr_effect on the effect list of a spell or an
		// ingestible; false for any other name.
		[[nodiscard]] bool ApplyEffectModifier(std::uint32_t a_hash, EffectItem::List& a_effects, std::string_view a_value)
		{
			switch (a_hash) {
			// Add, remove and replace read entries with the same parser and differ in the callback
			// that edits the list. The answer true means the name was recognised; it does not tell
			// whether an entry changed.
			case "add_effect"_h:
				ArrayNonForm::ApplyToEntries(a_effects, a_value, EffectItem::AddToArray, EffectItem::GetFromString);
				return true;
			case "rmv_effect"_h:
				ArrayNonForm::ApplyToEntries(a_effects, a_value, EffectItem::RemoveFromArray, EffectItem::GetFromString);
				return true;
			case "rpl_effect"_h:
				ArrayNonForm::ReplaceEntries(a_effects, a_value, EffectItem::ReplaceInArray, EffectItem::GetFromString);
				return true;
			// A clear never reads a_value, so text that comes with it has no effect.
			case "clr_effect"_h:
				EffectItem::ClearArray(a_effects);
				return true;
			default:
				return false;
			}
		}
	} // namespace

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::EffectSetting* a_form)
	{
		switch (a_hash) {
		case "name"_h:
			return SFString::Set(a_form->fullName, ModifierText(a_value));
		// The template argument appears twice, on the helper and on its callback, and the two must
		// agree: true for set_flag, false for uns_flag.
		case "set_flag"_h:
			return ProcessFlagModifierAlt<true>(a_form->flags, ModifierText(a_value), MagicEffect::ProcessFlags<true>);
		case "uns_flag"_h:
			return ProcessFlagModifierAlt<false>(a_form->flags, ModifierText(a_value), MagicEffect::ProcessFlags<false>);
		// Only the keyword helper is tried for this type, so add_effect and its siblings end in
		// the report.
		default:
			if (!ApplyKeywordModifier(a_hash, a_form->keywords, ModifierText(a_value))) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::SpellItem* a_form)
	{
		switch (a_hash) {
		// spellType, castingType and delivery go through the same number helper as the times and
		// the range, so this switch looks up no names for them.
		case "type"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->spellType);
		case "chrg_time"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->chargeTime);
		case "cast_type"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->castingType);
		case "trg_type"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->delivery);
		case "cast_dur"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->castDuration);
		case "range"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->range);
		case "cast_perk"_h:
			// The member comes first and the value second here, the reverse of
			// ApplyMemberNumberMofidier.
			return SetFormFromModifier(a_form->castingPerk, a_value);
		default:
			// For rmv_effect the keyword helper returns false, so the effect helper runs and
			// returns true, and no report follows. For kwd_add the first helper already returns
			// true and && stops there.
			if (!ApplyKeywordModifier(a_hash, a_form->keywords, ModifierText(a_value)) &&
				!ApplyEffectModifier(a_hash, a_form->effects, ModifierText(a_value))) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::AlchemyItem* a_form)
	{
		switch (a_hash) {
		case "name"_h:
			return SFString::Set(a_form->fullName, ModifierText(a_value));
		case "model"_h:
			return SFString::Set(a_form->model, ModifierText(a_value));
		case "weight"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->weight);
		case "addict_chance"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->addictionChance);
		case "addict_spell"_h:
			return SetFormFromModifier(a_form->addiction, a_value);
		case "set_flag"_h:
			return ProcessFlagModifierAlt<true>(a_form->flags, ModifierText(a_value), Ingestibles::ProcessFlags<true>);
		case "uns_flag"_h:
			return ProcessFlagModifierAlt<false>(a_form->flags, ModifierText(a_value), Ingestibles::ProcessFlags<false>);
		default:
			if (!ApplyKeywordModifier(a_hash, a_form->keywords, ModifierText(a_value)) &&
				!ApplyEffectModifier(a_hash, a_form->effects, ModifierText(a_value))) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	// These pairs must match the extern template declarations in ModifierSwitches.h: files that
	// include it do not instantiate the switches themselves, so a pair left out here surfaces as
	// an unresolved symbol at link time.
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::EffectSetting*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::EffectSetting*);
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::SpellItem*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::SpellItem*);
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::AlchemyItem*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::AlchemyItem*);
} // namespace Input::ProcessModifiers
