/*
 * Prints debug-mode problems on the game console, placing each by the shared CurrentFile and
 * CurrentLine as they stand at the call.
 */
#include <string>

#include <RE/GameServices.h>

#include "core/INI.h"
#include "core/Lines.h"
#include "core/Log.h"

namespace Input
{
	namespace
	{
		constexpr std::size_t kMaxMessageLength = 3000;
	}

	void ReportError(const std::string& a_message)
	{
		if (!INI::bDebugMode) {
			return;
		}
		// A shorter message is copied whole, since substr stops at the end.
		const std::string message = a_message.substr(0, kMaxMessageLength);
		if (CurrentFile) {
			RE::ConsolePrint("ERROR in file %s, line %d - %s", CurrentFile->name.c_str(), CurrentLine, message.c_str());
		} else {
			RE::ConsolePrint("ERROR - %s", message.c_str());
		}
	}
} // namespace Input
