#include "input/lists/Conditions.h"

#include "core/Log.h"

namespace Input::Condition
{
	void ProcessConditionLine(std::string_view a_name, std::string_view a_items)
	{
		// Parsing conditions needs the game's script-function table reader, which the plugin does not
		// have yet; nothing is stored.
		LOG_DEBUG("Conditions are not supported yet>>{}|{}", a_name, a_items);
	}
} // namespace Input::Condition
