#include "input/debug/Debug.h"

namespace Input::Debug
{
	void StoreAndProcessForm(RE::TESForm* a_form)
	{
		// Queued before ProcessForm makes its checks, so a null form is stored too and skipped at
		// both dumps. A form named twice is queued twice.
		vForms.push_back(a_form);
		ProcessForm(a_form);
	}

	void ProcessForm([[maybe_unused]] RE::TESForm* a_form)
	{
		// The per-type dump layouts are not part of the plugin yet: nothing is written.
	}
} // namespace Input::Debug
