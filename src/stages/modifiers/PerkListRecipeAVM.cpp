#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/NameHash.h"
#include "foundation/Values.h"
#include "stages/lists/AVMEntries.h"
#include "stages/lists/EntryLists.h"
#include "stages/lists/FormLists.h"
#include "stages/modifiers/ListModifiers.h"
#include "stages/modifiers/ModifierSwitches.h"

// The modifiers of perks, form lists, recipes and AVM data: one switch on the value text each, for
// single forms and lists alike, so every form of a list converts the value again and nothing is
// dropped after the first.
namespace Input::ConstructibleObjects
{
	// cat: the recipe's category keyword; "~" is refused, a recipe always keeps a category.
	void SetCategory(RE::BGSConstructibleObject* a_recipe, std::string_view a_value);

	void SetCategory(RE::BGSConstructibleObject* a_recipe, std::string_view a_value)
	{
		const auto found = LookUpForm(a_value, NoForm::kRefused, RE::FormType::Keyword);
		if (!found.ok || !found.form) {
			return;
		}
		a_recipe->categoryKeyword = static_cast<RE::BGSKeyword*>(found.form);
		LOG_DEBUG("category set");
		LOG_DEBUG("Done");
	}
} // namespace Input::ConstructibleObjects

namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	// Two perk modifiers are known by their hashes only; no name in the style of the others has them.
	inline constexpr std::uint32_t kPerkReferenceHash = 0x42B81096;    // the perk reference at 0x60
	inline constexpr std::uint32_t kKeywordReferenceHash = 0xCBEF77B1; // the keyword reference at 0x78

	namespace
	{
		// A form of any type; "~" stores none.
		void SetAnyForm(RE::TESForm*& a_member, std::string_view a_value)
		{
			const auto found = LookUpForm(a_value, NoForm::kAllowed, kAnyFormType);
			if (found.ok) {
				a_member = found.form;
			}
		}
	} // namespace

	void ProcessModifier(std::uint32_t a_hash, std::string_view a_value, RE::BGSPerk* a_form)
	{
		switch (a_hash) {
		case "name"_h:
			return SFString::Set(a_form->fullName, a_value);
		case "icon"_h:
			return SFString::Set(a_form->iconPath, a_value);
		case kPerkReferenceHash:
			return SetFormFromModifier(a_form->perkReference, a_value);
		case kKeywordReferenceHash:
			return SetFormFromModifier(a_form->keywordReference, a_value);
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	void ProcessModifier(std::uint32_t a_hash, std::string_view a_value, RE::BGSListForm* a_form)
	{
		switch (a_hash) {
		case "add"_h:
			return FormListArray::AddRemoveFormListInArray(a_form->forms, a_value, FormListArray::AddFormToArray);
		case "rmv"_h:
			return FormListArray::AddRemoveFormListInArray(a_form->forms, a_value, FormListArray::RemoveFormFromArray);
		case "rpl"_h:
			return FormListArray::ReplaceFormListInArray(a_form->forms, a_value);
		case "clr"_h:
			return a_form->forms.clear();
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	void ProcessModifier(std::uint32_t a_hash, std::string_view a_value, RE::BGSConstructibleObject* a_form)
	{
		switch (a_hash) {
		case "name"_h:
			return SFString::Set(a_form->fullName, a_value);
		case "val"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->value);
		case "menu_srt_ord"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->menuSortOrder);
		case "created_obj"_h:
			return SetAnyForm(a_form->createdObject, a_value);
		case "wrkbench_kwd"_h:
			return SetFormFromModifier(a_form->benchKeyword, a_value);
		case "build_lmt"_h:
			return SetFormFromModifier(a_form->buildLimit, a_value);
		case "cat"_h:
			return ConstructibleObjects::SetCategory(a_form, a_value);
		default:
			if (!ApplyListModifier(families::kComponents, a_hash, a_form->components, a_value, *a_form)) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	// Entries are checked against the AVM type the form has when they are parsed, so a type set
	// earlier in the line applies to the entries after it.
	void ProcessModifier(std::uint32_t a_hash, std::string_view a_value, BGSAVMData* a_form)
	{
		switch (a_hash) {
		case "type"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->type);
		case "add_entr"_h:
			return AVMData::AddRemoveForm(a_form, a_value, AVMData::AddToArray);
		case "rmv_entr"_h:
			return AVMData::AddRemoveForm(a_form, a_value, AVMData::RemoveFromArray);
		case "rpl_entr"_h:
			return AVMData::ProcessReplacing(a_form, a_value);
		case "clr_entr"_h:
			return AVMData::ClearArray(a_form);
		default:
			return ReportUnknownModifier(*a_form);
		}
	}
} // namespace Input::ProcessModifiers
