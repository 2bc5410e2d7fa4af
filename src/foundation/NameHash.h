#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Input
{
	// djb2 in its XOR form over unsigned bytes: h = h * 33 ^ byte, from 5381, 32 bits, case-sensitive.
	[[nodiscard]] constexpr std::uint32_t HashName(std::string_view a_name) noexcept
	{
		std::uint32_t hash = 5381;
		for (const char c : a_name) {
			hash = (hash * 33) ^ static_cast<unsigned char>(c);
		}
		return hash;
	}

	namespace literals
	{
		[[nodiscard]] consteval std::uint32_t operator""_h(const char* a_text, std::size_t a_size) noexcept
		{
			return HashName({ a_text, a_size });
		}
	} // namespace literals
} // namespace Input
