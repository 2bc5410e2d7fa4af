/*
 * Defines the table that drives the benchmark: main.cpp walks it to schedule the runs, judge the
 * targets and print the summary, so its order is both the run order within a size and the row
 * order. A mix's name is also the key of its samples and counters, so two entries with one name
 * would merge their results.
 */
#pragma once

#include "LoadOrder.h"

// The line mixes the benchmark measures: one entry each. A mix for a kind of line the plugin learns
// later is one more entry here (and its line kind in the generator and the floor).
namespace bench
{
	// The values after the weights are, in order, linesPerFile, lineDivisor, debugMode, byName and
	// runByName. With M = 50,000, a divisor of 100 leaves 500 lines and "many-files" spreads its
	// lines over 1,000 files. The weights of "mixed" add up to 1,000, so about one line in a
	// thousand is a "*" line; that single weight still makes SelectEveryForm true and gives the
	// mix the looser limit when the forms double. Entries with byName set are run at the name
	// counts and not at the base or doubled sizes.
	inline constexpr Mix kMixes[]{
		{ "editor-id", "single forms by editor ID", { .editorID = 1 } },
		{ "form-id", "single forms by Plugin.esm~hex", { .formID = 1 } },
		{ "list", "\"+\" lists of 8 forms by editor ID", { .list = 1 } },
		{ "selection", "\"*\" lines, every armor, ammunition or NPC; one line per 100 of M", { .selection = 1 }, 0, 100 },
		{ "settings", "[GameSettings] numbers and texts, every fifth line a list of names", { .setting = 1 } },
		{ "many-files", "single forms by editor ID in files of 50 lines", { .editorID = 1 }, 50 },
		{ "mixed", "all of the above in files of 200 lines", { .editorID = 400, .formID = 250, .list = 150, .selection = 1, .setting = 199 }, 200 },
		{ "keyword-filter", "\"*\" lines with keyw_incl_any or keyw_excl on armors, ammunition, NPCs; one per 100 of M", { .keywordFilter = 1 }, 0, 100 },
		{ "plugin-filter", "\"*\" lines with plugin_incl or plugin_excl of 3 plugins; one per 100 of M", { .pluginFilter = 1 }, 0, 100 },
		{ "value-filter", "\"*\" lines with flt_value on armors and ammunition; one per 100 of M", { .valueFilter = 1 }, 0, 100 },
		{ "custom-filter", "[Filters] lines (\"*\" with a filter, or \"+\" lists) and nine \"^Name\" lines each; one per 100 of M", { .customFilter = 1 }, 0, 100 },
		{ "keyword-edits", "kwd_rmv and kwd_add of 2 keywords on armors, weapons, ammunition, NPCs; every fifth a \"+\" list", { .keywordEdit = 1 } },
		{ "attach-parents", "staged add_APPR and rmv_APPR of 2 keywords on single weapons and armors", { .attachParent = 1 } },
		{ "attach-parents-*", "staged add_APPR and rmv_APPR on every weapon or armor (\"*\"); one line per 100 of M", { .attachParentAll = 1 }, 0, 100 },
		{ "leveled", "staged add and rmv of 2 entries on single leveled lists, sorted after each line", { .leveled = 1 } },
		{ "leveled-*", "staged add and rmv on every leveled list of a type (\"*\"); one line per 100 of M", { .leveledAll = 1 }, 0, 100 },
		{ "debug-editor-id", "editor-ID lines in debug mode; one line per 10 of M", { .editorID = 1 }, 0, 10, true },
		{ "debug-settings", "settings lines in debug mode; one line per 10 of M", { .setting = 1 }, 0, 10, true },
		// Work by name, at a growing number of names.
		{ "filter-names", "a [Filters] line of one armor and a \"^Name\" line using it, per name", { .namedFilter = 1 }, 0, 1, false, true },
		{ "condition-names", "a [Condition] line per name", { .namedCondition = 1 }, 0, 1, false, true },
		{ "file-names", "a file of one editor-ID line per name, each run by name (fn_ext_ProcessFileByName)", { .editorID = 1 }, 1, 1, false, true, true },
	};
} // namespace bench
