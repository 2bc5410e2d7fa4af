#pragma once

#include <string_view>

namespace SFSE
{
	// The kit's fatal error: tells the user (log, error output and, on Windows, a message box) and ends
	// the process. Used where going on would corrupt the game.
	[[noreturn]] void Fatal(std::string_view a_message);
} // namespace SFSE
