#include <string>

#include <RE/GameServices.h>

#include "foundation/INI.h"
#include "foundation/Log.h"
#include "foundation/ReportContext.h"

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
		const std::string message = a_message.substr(0, kMaxMessageLength);
		if (CurrentFileName) {
			RE::ConsolePrint("ERROR in file %s, line %d - %s", CurrentFileName->c_str(), CurrentLine, message.c_str());
		} else {
			RE::ConsolePrint("ERROR - %s", message.c_str());
		}
	}
} // namespace Input
