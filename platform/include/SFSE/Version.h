#pragma once

#include <cstddef>
#include <cstdint>

namespace SFSE
{
	// Packs a game version the way SFSE compares them: major in the top byte, minor in the next byte,
	// build shifted left by 4.
	[[nodiscard]] constexpr std::uint32_t PackVersion(std::uint32_t a_major, std::uint32_t a_minor, std::uint32_t a_build) noexcept
	{
		return ((a_major & 0xFF) << 24) | ((a_minor & 0xFF) << 16) | ((a_build & 0xFFF) << 4);
	}

	// The record SFSE reads from a plugin's exported SFSEPlugin_Version before it loads it.
	struct PluginVersionData
	{
		static constexpr std::uint32_t kVersion = 1;

		std::uint32_t dataVersion;            // 000
		std::uint32_t pluginVersion;          // 004
		char          pluginName[256];        // 008
		char          author[256];            // 108
		std::uint32_t addressIndependence;    // 208
		std::uint32_t structureIndependence;  // 20C
		std::uint32_t compatibleVersions[16]; // 210
		std::uint32_t seVersionRequired;      // 250
		std::uint32_t reservedNonBreaking;    // 254
		std::uint32_t reservedBreaking;       // 258
	};
	static_assert(offsetof(PluginVersionData, pluginName) == 0x008);
	static_assert(offsetof(PluginVersionData, author) == 0x108);
	static_assert(offsetof(PluginVersionData, addressIndependence) == 0x208);
	static_assert(offsetof(PluginVersionData, compatibleVersions) == 0x210);
	static_assert(offsetof(PluginVersionData, seVersionRequired) == 0x250);
	static_assert(sizeof(PluginVersionData) == 0x25C);
} // namespace SFSE
