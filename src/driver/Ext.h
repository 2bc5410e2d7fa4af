#pragma once

#include <cstdint>

#include "driver/Export.h"

namespace Ext
{
	// The version record handed to other plugins; one, created on the first call, never freed.
	struct PluginData
	{
		std::uint32_t reserved;
		std::uint32_t version;
		std::uint32_t build;
	};
} // namespace Ext

// What other plugins call. Results are counts or negative status codes: -1 start-up not finished,
// -2 no such file, -3 empty text, -4 not now (a data reset is in progress, or a call that would run
// patch text came from inside a pass, a run on request or a restore on the same thread), -5 refused by
// its file-settings line.
extern "C"
{
	VSMK_EXPORT double fn_ext_ProcessFileByID(unsigned int a_id);
	VSMK_EXPORT double fn_ext_ProcessFileByName(const char* a_name);
	VSMK_EXPORT double fn_ext_IsFileLoaded(const char* a_name);
	VSMK_EXPORT double fn_ext_ExecuteLines(const char* a_text, unsigned int a_flags);
	VSMK_EXPORT const Ext::PluginData* fn_ext_GetPluginVersionData();
}
