/*
 * Reports a modifier no switch took, giving the form's type and identifier, not the modifier.
 */
#include "stages/modifiers/Dispatch.h"

#include "foundation/FormTypeName.h"

namespace Input::ProcessModifiers
{
	void ReportUnknownModifier(const RE::TESForm& a_form)
	{
		REPORT("Modifier is not valid for {}, formID>>{:08X}", FormTypeName(a_form), a_form.GetFormID());
	}
} // namespace Input::ProcessModifiers
