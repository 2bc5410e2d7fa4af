#pragma once

#include <cstdint>

// The address-library file the game ships for its version: a header, then (identifier, offset) pairs
// sorted by identifier. Offsets are from the game executable's base address.
namespace REL::file
{
	inline constexpr char          kName[] = "Data/SFSE/Plugins/versionlib-1-8-86-0.bin";
	inline constexpr char          kMagic[4] = { 'V', 'L', 'I', 'B' };
	inline constexpr std::uint32_t kFormat = 1;

	struct Header
	{
		char          magic[4];
		std::uint32_t format;
		std::uint32_t gameVersion; // packed like SFSE::PackVersion
		std::uint32_t count;
	};
	static_assert(sizeof(Header) == 16);

	struct Entry
	{
		std::uint64_t id;
		std::int64_t  offset;
	};
	static_assert(sizeof(Entry) == 16);
} // namespace REL::file
