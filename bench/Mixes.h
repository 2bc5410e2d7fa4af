#pragma once

#include "LoadOrder.h"

// The line mixes the benchmark measures: one entry each. A mix for a kind of line the plugin learns
// later is one more entry here (and its line kind in the generator and the floor).
namespace bench
{
	inline constexpr Mix kMixes[]{
		{ "editor-id", "single forms by editor ID", { .editorID = 1 } },
		{ "form-id", "single forms by Plugin.esm~hex", { .formID = 1 } },
		{ "list", "\"+\" lists of 8 forms by editor ID", { .list = 1 } },
		{ "selection", "\"*\" lines, every form of a type; one line per 100 of M", { .selection = 1 }, 0, 100 },
		{ "settings", "[GameSettings] numbers and texts, every fifth line a list of names", { .setting = 1 } },
		{ "many-files", "single forms by editor ID in files of 50 lines", { .editorID = 1 }, 50 },
		{ "mixed", "all of the above in files of 200 lines", { .editorID = 400, .formID = 250, .list = 150, .selection = 1, .setting = 199 }, 200 },
		{ "debug-editor-id", "editor-ID lines in debug mode; one line per 10 of M", { .editorID = 1 }, 0, 10, true },
		{ "debug-settings", "settings lines in debug mode; one line per 10 of M", { .setting = 1 }, 0, 10, true },
	};
} // namespace bench
