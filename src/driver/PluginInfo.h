#pragma once

#include <cstdint>
#include <string>

#include "driver/PluginVersion.h"

// What the plugin says about itself: in SFSE's version record, the log, the warning box, the file
// settings' minimum version and the record other plugins read.
namespace Plugin
{
	inline constexpr const char* Name = "Vessmark";
	inline constexpr const char* Author = "Kestrune";

	// The project version as one number, a digit for each of minor and patch: 1.2.0 is 120, 1.2.1 is 121.
	inline constexpr std::uint32_t Version = ProjectVersion::Major * 100 + ProjectVersion::Minor * 10 + ProjectVersion::Patch;
	static_assert(ProjectVersion::Minor < 10 && ProjectVersion::Patch < 10, "the plugin version has one digit for minor and one for patch");
	// The project version's fourth component; 0 when it has none.
	inline constexpr std::uint32_t Build = ProjectVersion::Tweak;
	// 1.2 for 120, shown in the warning box title.
	inline constexpr float VersionNumber = static_cast<float>(Version) / 100.0f;
} // namespace Plugin

// "VSMK V.120"
[[nodiscard]] std::string FormatVersionText();
