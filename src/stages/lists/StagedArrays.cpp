#include "stages/lists/StagedArrays.h"

#include "stages/filters/CustomFilters.h"
#include "stages/lists/AttachParents.h"
#include "stages/lists/Conditions.h"
#include "stages/lists/FormLists.h"
#include "stages/lists/LeveledEntries.h"
#include "stages/lists/StagedAVMData.h"
#include "stages/lists/StagedLeveledLists.h"

namespace Input
{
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
			const RestoreRecord record = vOldEntries.back();
			vOldEntries.pop_back();
			std::visit(
				[](const auto& a_record) {
					LOG_DEBUG("Form>>{:08X}", a_record.form->GetFormID());
					Restore(a_record);
				},
				record);
		}
		LOG_DEBUG("Clearing stored entries.");
	}
} // namespace Input
