#include "input/lists/StagedArrays.h"

#include "input/filters/CustomFilters.h"
#include "input/lists/AttachParents.h"
#include "input/lists/Conditions.h"
#include "input/lists/FormLists.h"
#include "input/lists/LeveledEntries.h"
#include "input/lists/StagedAVMData.h"
#include "input/lists/StagedLeveledLists.h"

namespace Input
{
	namespace
	{
		// Undoes one write, by the kind of its form.
		void Restore(const OldEntriesRecord& a_record)
		{
			RE::TESForm* const form = a_record.form;
			LOG_DEBUG("Form>>{:08X}", form->GetFormID());
			switch (form->GetFormType()) {
			case RE::FormType::AVMData:
				return AVMData::RestoreRecord(static_cast<BGSAVMData&>(*form), a_record);
			case RE::FormType::LeveledNPC:
			case RE::FormType::LeveledPackIn:
			case RE::FormType::LeveledItem:
			case RE::FormType::LeveledBaseForm:
				return LeveledLists::RestoreRecord(static_cast<RE::TESLeveledListForm&>(*form), a_record);
			case RE::FormType::Weapon:
				return AttachParentsArray::RestoreRecord(static_cast<RE::TESObjectWEAP&>(*form), a_record);
			case RE::FormType::Armor:
				return AttachParentsArray::RestoreRecord(static_cast<RE::TESObjectARMO&>(*form), a_record);
			default:
				LOG_DEBUG("--------------------UNKNOWN TYPE TO RESTORE>>{}", form->formType);
				return;
			}
		}
	} // namespace

	void ApplyAndClearStoredArrays()
	{
		Condition::vStoredConditions.clear();
		CustomFilters::vFilters.clear();
		ProcessAndClearArray(AVMData::vStored, "AVMData::vStored");
		ProcessAndClearArray(AttachParentsArray::v_WeaponBGSEntries, "AttachParentsArray::v_WeaponBGSEntries");
		ProcessAndClearArray(AttachParentsArray::v_ArmorBGSEntries, "AttachParentsArray::v_ArmorBGSEntries");
		AttachParentsArray::ForgetLookedUpKeywords();
		KeywordsArray::ForgetLookedUpKeywords();
		LeveledLists::ForgetDecodedEntries();
		ProcessAndClearArray(LeveledLists::vStored, "LeveledLists::vStored");
	}

	void RestoreOldEnries()
	{
		LOG_DEBUG("Restoring old entries before reset,count>>{}", vOldEntries.size());
		AttachParentsArray::ForgetLookedUpKeywords();
		KeywordsArray::ForgetLookedUpKeywords();
		LeveledLists::ForgetDecodedEntries();
		// Last write first, so a form written several times since the last reset ends with the array it
		// had before the first of them. Each record leaves the store before it is undone: should the
		// restore stop midway, no record is ever undone, or its block freed, a second time.
		while (!vOldEntries.empty()) {
			const OldEntriesRecord record = vOldEntries.back();
			vOldEntries.pop_back();
			Restore(record);
		}
		LOG_DEBUG("Clearing stored entries.");
	}
} // namespace Input
