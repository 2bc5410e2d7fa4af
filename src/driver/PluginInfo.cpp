/*
 * Builds the short version text from the plugin's single-number version.
 */
#include "driver/PluginInfo.h"

#include <fmt/format.h>

std::string FormatVersionText()
{
	return fmt::format("VSMK V.{}", Plugin::Version);
}
