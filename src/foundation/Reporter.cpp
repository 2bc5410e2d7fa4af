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
		// Cut only when too long, so that a report costs no copy of its text.
		const std::string cut = a_message.size() > kMaxMessageLength ? a_message.substr(0, kMaxMessageLength) : std::string();
		const char* const message = cut.empty() ? a_message.c_str() : cut.c_str();
		if (CurrentFileName) {
			RE::ConsolePrint("ERROR in file %s, line %d - %s", CurrentFileName->c_str(), CurrentLine, message);
		} else {
			RE::ConsolePrint("ERROR - %s", message);
		}
	}
} // namespace Input
