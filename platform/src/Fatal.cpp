#include "SFSE/Fatal.h"

#include <cstdlib>
#include <string>

#include <spdlog/spdlog.h>

#include "WinAPI/System.h"

namespace SFSE
{
	void Fatal(std::string_view a_message)
	{
		const std::string text(a_message);
		if (auto* logger = spdlog::default_logger_raw()) {
			logger->critical("{}", text);
			logger->flush();
		}
		WinAPI::ShowFatalErrorBox("Vessmark", text.c_str());
		// No destructors and no exit handlers: the game's state is not to be trusted any more.
		std::_Exit(1);
	}
} // namespace SFSE
