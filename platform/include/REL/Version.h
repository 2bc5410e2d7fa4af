#pragma once

#include <array>
#include <cstdint>

namespace REL
{
	// A game version as the address library names it: major, minor, build, and a fourth number that is
	// 0 for every released build.
	struct Version
	{
		std::array<std::uint32_t, 4> parts{};

		friend constexpr bool operator==(const Version&, const Version&) = default;
	};
} // namespace REL
