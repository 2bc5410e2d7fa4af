/*
 * Prints forms to the log in a layout picked by their runtime type, and holds the queue vForms
 * between the two printings of a form. StoreAndProcessForm puts a form in the queue and hands it
 * to ProcessForm, which filters out null and a switched-off debug mode before DumpByType chooses
 * an OutputForm overload. ProcessFormsInArrayAfterChanges sends the queue through the same path
 * again, so it has to run once the changes are made.
 */
#include "stages/debug/Debug.h"

#include "foundation/DumpText.h"
#include "foundation/Log.h"

namespace Input::Debug
{
	namespace
	{
		// The form's layout by its type byte; the cast follows the type.
		void DumpByType(RE::TESForm* a_form)
		{
			using RE::FormType;
			// The static type after the cast selects the overload, and static_cast checks nothing
			// at run time, so each label must be paired with the class that really has that type.
			switch (a_form->GetFormType()) {
			case FormType::Race:
				return OutputForm(static_cast<const RE::TESRace*>(a_form));
			case FormType::Activator:
				return OutputForm(static_cast<const RE::TESObjectACTI*>(a_form));
			case FormType::Container:
				return OutputForm(static_cast<const RE::TESObjectCONT*>(a_form));
			case FormType::Weapon:
				return OutputForm(static_cast<const RE::TESObjectWEAP*>(a_form));
			case FormType::NPC:
				return OutputForm(static_cast<const RE::TESNPC*>(a_form));
			case FormType::LeveledNPC:
			case FormType::LeveledPackIn:
			case FormType::LeveledItem:
			case FormType::LeveledBaseForm:
				return OutputForm(&static_cast<const RE::TESLeveledListForm*>(a_form)->leveledList);
			case FormType::FormList:
				return OutputForm(static_cast<const RE::BGSListForm*>(a_form));
			case FormType::Message:
				return OutputForm(static_cast<const RE::BGSMessage*>(a_form));
			case FormType::ObjectModification:
				return OutputForm(static_cast<const RE::BGSMod::Attachment::Mod*>(a_form));
			case FormType::ConditionForm:
				return OutputForm(static_cast<const RE::BGSConditionForm*>(a_form));
			case FormType::PlanetContentBranchNode:
				return OutputForm(static_cast<const KestPlanetContentManagerBranchNode*>(a_form));
			case FormType::AVMData:
				return OutputForm(static_cast<const BGSAVMData*>(a_form));
			default:
				REPORT("This type of form is not supported for Debug at the moment.");
				return;
			}
		}
	} // namespace

	void StoreAndProcessForm(RE::TESForm* a_form)
	{
		// The push comes before the debug mode test, so the queue also fills while dumps are off.
		// A form named twice is stored twice.
		vForms.push_back(a_form);
		ProcessForm(a_form);
	}

	void ProcessForm(RE::TESForm* a_form)
	{
		if (!INI::bDebugMode || !a_form) {
			return;
		}
		LOG_DEBUG("Form is valid, type>>{},formID>>{:08X}", FormTypeName(*a_form), a_form->GetFormID());
		DumpByType(a_form);
	}

	void ProcessFormsInArrayAfterChanges()
	{
		if (vForms.empty()) {
			LOG_DEBUG("No debug forms to output.");
			return;
		}
		LOG_DEBUG("Outputting all forms after changes, count>>{}", vForms.size());
		// ProcessForm leaves vForms alone; calling StoreAndProcessForm here would grow the vector
		// during its own iteration and invalidate the iterators.
		for (RE::TESForm* const form : vForms) {
			ProcessForm(form);
		}
		LOG_DEBUG("Outputting all forms after changes - END.");
		vForms.clear();
	}
} // namespace Input::Debug
