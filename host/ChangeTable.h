#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a run changed in the world, member by member: the world file text before the plugin loaded
// compared with the text after the run. Forms are matched by plugin and form ID, settings by name.
namespace host
{
	struct Change
	{
		std::string subject; // "Weapon RifleLongshotSim", "Setting fJumpHeightSim"
		std::string member;  // "weaponData.WeaponDamage.damage", "keywords[2]"; empty for a setting
		std::string before;  // "10"; empty for an entry of a list
		std::string after;   // "20"; for an entry of a list "+ Entry" (added) or "- Entry" (removed)
	};

	// Every change, in the order of the world file: plain members as old and new value, the entries of
	// lists as added and removed entries (a form text, or an object on one line).
	[[nodiscard]] std::vector<Change> CompareWorlds(std::string_view a_before, std::string_view a_after);

	// The changes as the host prints them: a heading, one aligned row per change (at most a_maxRows,
	// then how many more there are) and nothing else; one line saying so when nothing changed.
	[[nodiscard]] std::vector<std::string> ChangeTableLines(const std::vector<Change>& a_changes, std::size_t a_maxRows);
} // namespace host
