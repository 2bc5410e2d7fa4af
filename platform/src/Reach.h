#pragma once

#include <cstddef>
#include <cstdint>

// How far executable memory for hooks may be from the game's code, on every platform.
namespace WinAPI::reach
{
	// A rel32 reaches +-2 GB from the end of the instruction; staying a little inside that keeps every
	// call site near the game's code in reach of the whole block.
	inline constexpr std::uintptr_t kReach = 0x7FF00000;

	[[nodiscard]] constexpr std::uintptr_t Distance(std::uintptr_t a_left, std::uintptr_t a_right) noexcept
	{
		return a_left > a_right ? a_left - a_right : a_right - a_left;
	}

	[[nodiscard]] constexpr bool InReach(std::uintptr_t a_block, std::size_t a_size, std::uintptr_t a_near) noexcept
	{
		return Distance(a_block, a_near) < kReach && Distance(a_block + a_size, a_near) < kReach;
	}
} // namespace WinAPI::reach
