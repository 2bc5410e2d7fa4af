#include "input/lists/Conditions.h"

namespace Input::Condition
{
	void ProcessConditionLine([[maybe_unused]] std::string_view a_name, [[maybe_unused]] std::string_view a_items)
	{
		// Parsing conditions needs the game's script-function table reader, which the plugin does not
		// have yet; nothing is stored.
	}
} // namespace Input::Condition
