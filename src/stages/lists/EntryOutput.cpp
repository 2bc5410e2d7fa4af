/*
 * Logs the contents of one entry as name and value lines between two marker lines. Nothing is
 * changed: the texts go to the printer as pointers into the entry's own strings, and the colour
 * bytes and the intensity as numbers.
 */
#include "stages/lists/EntryOutput.h"

#include "foundation/MemberPrinters.h"

namespace Input::AVMData
{
	using Debug::CheckFormForForMemberValueAndPrintOut;

	void OutputAVMEntry(const RE::AVMData::Entry& a_entry)
	{
		// Tested first, so outside debug mode neither the marker lines nor the member printers
		// run.
		if (!INI::bDebugMode) {
			return;
		}
		LOG_INFO("-----------------outputting entry");
		CheckFormForForMemberValueAndPrintOut<const char*>("entry.name.c_str()", a_entry.name.c_str());
		CheckFormForForMemberValueAndPrintOut<const char*>("entry.texturePath.c_str()", a_entry.texturePath.c_str());
		CheckFormForForMemberValueAndPrintOut<unsigned char>("entry.color.alpha", a_entry.color.alpha);
		CheckFormForForMemberValueAndPrintOut<unsigned char>("entry.color.red", a_entry.color.red);
		CheckFormForForMemberValueAndPrintOut<unsigned char>("entry.color.blue", a_entry.color.blue);
		CheckFormForForMemberValueAndPrintOut<unsigned char>("entry.color.green", a_entry.color.green);
		CheckFormForForMemberValueAndPrintOut<unsigned int>("entry.intensity", static_cast<unsigned int>(a_entry.intensity));
		LOG_INFO("-----------------outputting entry END");
	}
} // namespace Input::AVMData
