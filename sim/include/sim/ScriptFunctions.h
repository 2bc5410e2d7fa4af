#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The game's script-function table as a person reads it: the functions a condition item can name, by
// name and with the kinds of their parameters.
namespace sim
{
	// The row of the first function of this name (names are exact, letter case included).
	[[nodiscard]] std::optional<std::uint16_t> FindScriptFunction(std::string_view a_name) noexcept;

	// The function of a row as a condition author writes it, e.g. "GetInFaction(faction)" or
	// "GetLevel()"; an empty text for a row without a name.
	[[nodiscard]] std::string DescribeScriptFunction(std::uint16_t a_index);

	// Whether the row carries one of the game's own function names (the other rows carry placeholder
	// names of the simulated game).
	[[nodiscard]] bool IsGameScriptFunction(std::uint16_t a_index) noexcept;
} // namespace sim
