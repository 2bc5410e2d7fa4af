#include "input/debug/Debug.h"

#include "core/Log.h"

namespace Input::Debug
{
	void StoreAndProcessForm(RE::TESForm* a_form)
	{
		vForms.push_back(a_form);
		ProcessForm(a_form);
	}

	void ProcessForm(RE::TESForm* a_form)
	{
		// The per-type dump layouts are not part of the plugin yet.
		LOG_DEBUG("Form dumps are not written yet, formID>>{:08X}", a_form->GetFormID());
	}
} // namespace Input::Debug
