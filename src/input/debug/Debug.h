#pragma once

#include <vector>

#include <RE/TESForm.h>

// Form dumps of the Debug section, written to the log in debug mode.
namespace Input::Debug
{
	// Forms named by Debug-section lines, in line order, dumped again after the pass.
	inline std::vector<RE::TESForm*> vForms;

	// A Debug-section line's form: queued for the dump after the pass and dumped now.
	void StoreAndProcessForm(RE::TESForm* a_form);
	// Dumps one form of any type.
	void ProcessForm(RE::TESForm* a_form);
} // namespace Input::Debug
