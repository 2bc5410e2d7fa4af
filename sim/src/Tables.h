#pragma once

#include <RE/GameABI.h>

// The game's constant tables that the plugin reads by address: names of the form types and of the
// script functions. Built once per process; their addresses never change.
namespace sim::detail
{
	[[nodiscard]] const RE::FormTypeInfo*   FormTypeTable() noexcept;
	[[nodiscard]] const RE::ScriptFunction* ScriptFunctionTable() noexcept;
} // namespace sim::detail
