#include "stages/modifiers/Dispatch.h"

#include <RE/GameServices.h>

namespace Input::ProcessModifiers
{
	void ReportUnknownModifier(const RE::TESForm& a_form)
	{
		const RE::FormTypeInfo* const types = RE::GetFormTypeTable();
		const char* const             typeName = types && types[a_form.formType].name ? types[a_form.formType].name : "";
		REPORT("Modifier is not valid for {}, formID>>{:08X}", typeName, a_form.GetFormID());
	}
} // namespace Input::ProcessModifiers
