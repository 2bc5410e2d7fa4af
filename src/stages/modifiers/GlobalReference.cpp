#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/NameHash.h"
#include "foundation/Values.h"
#include "stages/modifiers/ModifierSwitches.h"

// The modifiers of globals and of placed references. A global's value is converted once for a whole
// list; references come one per line (actors among them), so only the value-text switch exists.
namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESGlobal* a_form)
	{
		switch (a_hash) {
		case "val"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->value);
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectREFR* a_form)
	{
		switch (a_hash) {
		case "pos_x"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->location.x);
		case "pos_y"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->location.y);
		case "pos_z"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->location.z);
		case "rot_x"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->angle.x);
		case "rot_y"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->angle.y);
		case "rot_z"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->angle.z);
		case "scale"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->scale);
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::TESGlobal*);
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, RE::TESGlobal*);
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, RE::TESObjectREFR*);
} // namespace Input::ProcessModifiers
