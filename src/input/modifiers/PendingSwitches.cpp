#include "input/modifiers/ModifierSwitches.h"

// The switches of the form types whose modifiers are not part of the plugin yet: every name is unknown
// to them. A type leaves this file when its group's file defines its switch.
namespace Input::ProcessModifiers
{
#define VSMK_PENDING_CACHED_SWITCH(Form)                                                      \
	template <class Value>                                                                    \
	void ProcessModifier(std::uint32_t, Value&, Form* a_form)                                 \
	{                                                                                         \
		ReportUnknownModifier(*a_form);                                                       \
	}                                                                                         \
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, Form*); \
	template void ProcessModifier<TempModifierAlt::Value>(std::uint32_t, TempModifierAlt::Value&, Form*)

	VSMK_PENDING_CACHED_SWITCH(RE::TESRace);
	VSMK_PENDING_CACHED_SWITCH(RE::EffectSetting);
	VSMK_PENDING_CACHED_SWITCH(RE::SpellItem);
	VSMK_PENDING_CACHED_SWITCH(RE::TESObjectACTI);
	VSMK_PENDING_CACHED_SWITCH(RE::TESObjectBOOK);
	VSMK_PENDING_CACHED_SWITCH(RE::TESObjectCONT);
	VSMK_PENDING_CACHED_SWITCH(RE::TESObjectMISC);
	VSMK_PENDING_CACHED_SWITCH(RE::TESObjectSTAT);
	VSMK_PENDING_CACHED_SWITCH(RE::AlchemyItem);
	VSMK_PENDING_CACHED_SWITCH(RE::BGSTerminal);
	VSMK_PENDING_CACHED_SWITCH(RE::TESObjectCELL);
	VSMK_PENDING_CACHED_SWITCH(RE::TESLoadScreen);
	VSMK_PENDING_CACHED_SWITCH(RE::BGSVoiceType);
	VSMK_PENDING_CACHED_SWITCH(RE::BGSMessage);
	VSMK_PENDING_CACHED_SWITCH(BGSStoryManagerQuestNode);
	VSMK_PENDING_CACHED_SWITCH(RE::BGSOutfit);
	VSMK_PENDING_CACHED_SWITCH(RE::BGSConditionForm);
	VSMK_PENDING_CACHED_SWITCH(KestPlanetContentManagerBranchNode);

#undef VSMK_PENDING_CACHED_SWITCH
} // namespace Input::ProcessModifiers
