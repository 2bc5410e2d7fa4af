#pragma once

#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "stages/lists/StagedLeveledLists.h"

// Every form type's modifier switch: a switch on the modifier name's hash whose cases change one
// member, flag, reference or list of the form. Each is defined in the file of its group under
// input/modifiers/ and instantiated there, so a file that dispatches compiles none of them.
//
// The declaration shape follows the type's dispatch kind in the form-type table: cached types have one
// switch body templated on the value source (the value text for single forms, the cached value for
// lists), plain types one switch on the value text, references only the value-text switch.
#define VSMK_DECLARE_CACHED_SWITCH(Form)                                                             \
	template <class Value>                                                                           \
	void                 ProcessModifier(std::uint32_t a_hash, Value& a_value, Form* a_form);        \
	extern template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, Form*); \
	extern template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, Form*)

#define VSMK_DECLARE_SINGLE_FORM_SWITCH(Form)                                                 \
	template <class Value>                                                                    \
	void                 ProcessModifier(std::uint32_t a_hash, Value& a_value, Form* a_form); \
	extern template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, Form*)

#define VSMK_DECLARE_PLAIN_SWITCH(Form) void ProcessModifier(std::uint32_t a_hash, std::string_view a_value, Form* a_form)

namespace Input::ProcessModifiers
{
	VSMK_DECLARE_CACHED_SWITCH(RE::TESGlobal);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESRace);
	VSMK_DECLARE_CACHED_SWITCH(RE::EffectSetting);
	VSMK_DECLARE_CACHED_SWITCH(RE::SpellItem);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESObjectACTI);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESObjectBOOK);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESObjectCONT);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESObjectMISC);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESObjectSTAT);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESObjectWEAP);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESAmmo);
	VSMK_DECLARE_CACHED_SWITCH(RE::AlchemyItem);
	VSMK_DECLARE_CACHED_SWITCH(RE::BGSProjectile);
	VSMK_DECLARE_CACHED_SWITCH(RE::BGSTerminal);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESObjectCELL);
	VSMK_DECLARE_CACHED_SWITCH(RE::TESLoadScreen);
	VSMK_DECLARE_CACHED_SWITCH(RE::BGSVoiceType);
	VSMK_DECLARE_CACHED_SWITCH(RE::BGSMessage);
	VSMK_DECLARE_CACHED_SWITCH(BGSStoryManagerQuestNode);
	VSMK_DECLARE_CACHED_SWITCH(RE::BGSOutfit);
	VSMK_DECLARE_CACHED_SWITCH(RE::BGSMod::Attachment::Mod);
	VSMK_DECLARE_CACHED_SWITCH(RE::BGSConditionForm);
	VSMK_DECLARE_CACHED_SWITCH(KestPlanetContentManagerBranchNode);

	VSMK_DECLARE_PLAIN_SWITCH(RE::TESObjectARMO);
	VSMK_DECLARE_PLAIN_SWITCH(RE::TESNPC);
	VSMK_DECLARE_PLAIN_SWITCH(RE::BGSListForm);
	VSMK_DECLARE_PLAIN_SWITCH(RE::BGSPerk);
	VSMK_DECLARE_PLAIN_SWITCH(RE::BGSConstructibleObject);
	VSMK_DECLARE_PLAIN_SWITCH(BGSAVMData);

	VSMK_DECLARE_SINGLE_FORM_SWITCH(RE::TESObjectREFR);

	// The default case of every switch: "Modifier is not valid for {}, formID>>{:08X}" with the game's
	// name of the form's type. Nothing changes on the form.
	void ReportUnknownModifier(const RE::TESForm& a_form);
} // namespace Input::ProcessModifiers

namespace Input
{
	// The one switch of the four leveled-list types, through the leveled-list base they share: entry
	// edits go to the list's staged record a_stored.
	void ProcessModifierForLeveledList(std::uint32_t a_hash, std::string_view a_value, RE::TESLeveledListForm* a_form, LeveledLists::StoredData& a_stored);
} // namespace Input
