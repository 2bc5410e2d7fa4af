#pragma once

// When the log's lines reach the disk. Writing every line to the file costs one system write per line,
// which makes a debug pass many times slower; holding lines in the plugin loses the lines that explain a
// crash. So:
// - the log file is written through memory: a line is in the system's file cache, where a crash of the
//   game cannot lose it, as soon as it is logged, with no system write. The file is cut back to its
//   lines at the end of every entry from the game or another plugin (a pass, a restore, a file run, an
//   export call), so between entries it holds its lines alone; a crash in the middle of an entry leaves
//   up to a mebibyte of zero bytes after its last line;
// - the kit's other sinks (the debugger output), and its file where the file cannot be written through
//   memory, get the lines in batches: a report line, a caught error, a warning or worse, the kit's fatal
//   error and each entry's end go out at once; any other line goes out with the first line logged a
//   quarter of a second or more after the last write, or once 16 KiB of lines wait, so a crash loses at
//   most the trace of its last quarter of a second.
namespace Log
{
	// Puts the plugin's logger on this policy, each line written as its message alone; the kit's set-up
	// writes every line at once, with its own pattern.
	void HoldLinesBriefly();

	// Writes the lines held so far, so a crash right after this loses none of them (a report line's,
	// a caught error's and a nested entry's guarantee).
	void WriteThrough() noexcept;

	// Ends an entry into the plugin: writes the lines held so far and cuts the log file to its lines.
	void Flush() noexcept;
} // namespace Log
