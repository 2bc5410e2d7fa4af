#pragma once

#include <array>
#include <cstdint>

#include <RE/GameABI.h>

// The game's constant tables that the plugin reads by address: names of the form types and of the
// script functions. Built once per process; their addresses never change.
namespace sim::detail
{
	[[nodiscard]] const RE::FormTypeInfo*   FormTypeTable() noexcept;
	[[nodiscard]] const RE::ScriptFunction* ScriptFunctionTable() noexcept;

	// How a script function takes each of its two condition parameters; None where it has none (or
	// where the table gives its count without the parameters). Unknown is a parameter whose type code
	// no condition reader knows; its slot holds a 32-bit number.
	enum class ParameterKind : std::uint8_t
	{
		None,
		Form,
		Integer,
		Float,
		String,
		Unknown,
	};
	[[nodiscard]] std::array<ParameterKind, 2> ScriptFunctionParameters(std::uint16_t a_index) noexcept;
} // namespace sim::detail
