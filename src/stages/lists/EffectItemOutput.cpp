/*
 * Logs the parsed effect item image member by member between a start and an end line, so a debug
 * run shows what GetFromString read once all seven fields converted.
 */
#include "foundation/MemberPrinters.h"
#include "stages/lists/EffectItems.h"

namespace Input::EffectItem
{
	void EffectItemDataKest::Output() const
	{
		// Outside debug mode the call ends here, so no member is looked at or formatted.
		if (!INI::bDebugMode) {
			return;
		}
		using Debug::CheckFormForForMemberFormAndPrintOut;
		using Debug::CheckFormForForMemberValueAndPrintOut;

		LOG_INFO("Outputting EffectItemData start.");
		CheckFormForForMemberFormAndPrintOut("data.effectSetting", data.effectSetting);
		CheckFormForForMemberValueAndPrintOut<float>("data.data.magnitude", data.data.magnitude);
		CheckFormForForMemberValueAndPrintOut<float>("data.data.area", data.data.area);
		CheckFormForForMemberValueAndPrintOut<int>("data.data.duration", data.data.duration);
		CheckFormForForMemberFormAndPrintOut("data.magGlobal", data.magGlobal);
		CheckFormForForMemberFormAndPrintOut("data.areaGlobal", data.areaGlobal);
		CheckFormForForMemberFormAndPrintOut("data.durationGlobal", data.durationGlobal);
		// An entry has no field for rawCost, so an image from GetFromString shows zero here.
		CheckFormForForMemberValueAndPrintOut<float>("data.rawCost", data.rawCost);
		LOG_INFO("Outputting EffectItemData end.");
	}
} // namespace Input::EffectItem
