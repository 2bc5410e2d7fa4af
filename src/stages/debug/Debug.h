#pragma once

#include <vector>

#include <RE/Forms.h>
#include <RE/TESForm.h>

// Form dumps of the Debug section, written to the log in debug mode.
namespace Input::Debug
{
	// Forms named by Debug-section lines, in line order, dumped again after the pass.
	inline std::vector<RE::TESForm*> vForms;

	// A Debug-section line's form: queued for the dump after the pass and dumped now.
	void StoreAndProcessForm(RE::TESForm* a_form);
	// Dumps one form of any type: its type and ID, then its type's layout (or the unsupported report).
	void ProcessForm(RE::TESForm* a_form);
	// The end of a pass: dumps every queued form with all of the pass's changes applied, then empties
	// the queue.
	void ProcessFormsInArrayAfterChanges();

	// One layout per dumped form class. A member behind a null pointer is never read: its line says so.
	void OutputForm(const RE::TESObjectWEAP* a_form);
	void OutputForm(const RE::TESNPC* a_form);
	void OutputForm(const RE::TESRace* a_form);
	void OutputForm(const RE::BGSListForm* a_form);
	void OutputForm(const RE::TESLeveledList* a_form);
	void OutputForm(const BGSAVMData* a_form);
	void OutputForm(const RE::BGSMessage* a_form);
	void OutputForm(const RE::BGSMod::Attachment::Mod* a_form);
	void OutputForm(const RE::TESObjectACTI* a_form);
	void OutputForm(const RE::TESObjectCONT* a_form);
	void OutputForm(const RE::BGSConditionForm* a_form);
	void OutputForm(const KestPlanetContentManagerBranchNode* a_form);

	// A weapon's templates with their includes.
	void OutputReBGSModTemplateItems(const RE::BGSMod::Template::Items& a_items, const RE::TESObjectWEAP* a_weapon);
	// One property of an object modification, read by its value type.
	void OutputOMODValue(const RE::BGSMod::Attachment::Mod::Data::Property& a_property);
	// A property list (actor value, form, value), null when the form has none.
	void OutputProperties(const RE::BSTArray<RE::PropertyTuple>* a_properties);
} // namespace Input::Debug
