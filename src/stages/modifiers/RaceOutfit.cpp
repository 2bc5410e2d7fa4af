/*
 * Picks the member of a race or outfit to change by the hash of the modifier's name and hands the
 * value to a helper that writes it. Race numbers receive the caller's value object itself, while
 * names, keywords, properties and outfit items receive the text that ModifierText takes from it. A
 * hash that neither a case nor a fallback accepts ends in ReportUnknownModifier.
 */
#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/NameHash.h"
#include "foundation/Values.h"
#include "stages/lists/FormLists.h"
#include "stages/modifiers/ListModifiers.h"
#include "stages/modifiers/ModifierSwitches.h"
#include "stages/modifiers/ModifierValueText.h"

// The modifiers of races and outfits: one switch body per type for the value text of a single form
// and for the cached value of a list, so a race's numbers are converted once per line.
namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESRace* a_form)
	{
		// These three must stay references: with plain auto they would be copies, and the heights
		// and weights written below would never reach the race.
		auto& data = a_form->data;
		auto& male = data.weight[RE::SEXES::kMale];
		auto& female = data.weight[RE::SEXES::kFemale];
		switch (a_hash) {
		case "name"_h:
			return SFString::Set(a_form->fullName, ModifierText(a_value));
		case "m_hgt"_h:
			return ApplyMemberNumberMofidier(a_value, data.height[RE::SEXES::kMale]);
		case "f_hgt"_h:
			return ApplyMemberNumberMofidier(a_value, data.height[RE::SEXES::kFemale]);
		case "m_wgt_thn"_h:
			return ApplyMemberNumberMofidier(a_value, male.thin);
		case "m_wgt_msc"_h:
			return ApplyMemberNumberMofidier(a_value, male.muscular);
		case "m_wgt_fat"_h:
			return ApplyMemberNumberMofidier(a_value, male.fat);
		case "f_wgt_thn"_h:
			return ApplyMemberNumberMofidier(a_value, female.thin);
		case "f_wgt_msc"_h:
			return ApplyMemberNumberMofidier(a_value, female.muscular);
		case "f_wgt_fat"_h:
			return ApplyMemberNumberMofidier(a_value, female.fat);
		default:
			// The keyword helper is tried first, and the property helper runs only if it returns
			// false. The report follows only when both have returned false.
			if (!ApplyKeywordModifier(a_hash, a_form->keywords, ModifierText(a_value)) &&
				!ApplyPropertyModifier(a_hash, *a_form, a_form->properties, ModifierText(a_value))) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	// Items of any form type; "^Name" takes a custom filter of any section.
	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::BGSOutfit* a_form)
	{
		switch (a_hash) {
		case "add"_h:
			return FormListArray::AddRemoveFormListInArray(a_form->items, ModifierText(a_value), FormListArray::AddFormToArray);
		case "rmv"_h:
			return FormListArray::AddRemoveFormListInArray(a_form->items, ModifierText(a_value), FormListArray::RemoveFormFromArray);
		case "rpl"_h:
			return FormListArray::ReplaceFormListInArray(a_form->items, ModifierText(a_value));
		case "clr"_h:
			// Empties the list whatever the value says, since a_value is not read here.
			return a_form->items.clear();
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	// The template bodies are defined in this source file, so callers elsewhere can link only the
	// value types listed here: plain text and the cached value. Another value type needs its own
	// line per form.
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::TESRace*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::TESRace*);
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::BGSOutfit*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::BGSOutfit*);
} // namespace Input::ProcessModifiers
