#pragma once

#include <RE/Forms/Records.h>

namespace Input::AVMData
{
	// Writes one AVM data entry to the log in debug mode: its two texts, colour bytes and intensity.
	void OutputAVMEntry(const RE::AVMData::Entry& a_entry);
} // namespace Input::AVMData
