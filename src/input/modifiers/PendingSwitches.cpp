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

#define VSMK_PENDING_PLAIN_SWITCH(Form)                                 \
	void ProcessModifier(std::uint32_t, std::string_view, Form* a_form) \
	{                                                                   \
		ReportUnknownModifier(*a_form);                                 \
	}

	VSMK_PENDING_CACHED_SWITCH(RE::TESGlobal);

	VSMK_PENDING_PLAIN_SWITCH(RE::BGSListForm)
	VSMK_PENDING_PLAIN_SWITCH(RE::BGSPerk)
	VSMK_PENDING_PLAIN_SWITCH(RE::BGSConstructibleObject)
	VSMK_PENDING_PLAIN_SWITCH(BGSAVMData)

	template <class Value>
	void ProcessModifier(std::uint32_t, Value&, RE::TESObjectREFR* a_form)
	{
		ReportUnknownModifier(*a_form);
	}
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::TESObjectREFR*);

#undef VSMK_PENDING_CACHED_SWITCH
#undef VSMK_PENDING_PLAIN_SWITCH
} // namespace Input::ProcessModifiers
