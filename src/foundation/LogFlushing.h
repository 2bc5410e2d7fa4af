#pragma once

// When the log's lines reach the disk. Writing every line at once costs one system write per line,
// which makes a debug pass many times slower; holding them for ever loses the lines that explain a
// crash. So lines are held only briefly:
// - a report line, a caught error, a warning or worse, and the kit's fatal error go out at once;
// - every entry from the game or another plugin (a pass, a restore, a file run, an export call) ends
//   with the log on disk;
// - any other line goes out with the first line logged a quarter of a second or more after the last
//   write, or once 16 KiB of lines wait, so a crash loses at most the trace of its last quarter of a
//   second.
// The lines held wait in the plugin and reach each of the kit's sinks as one message.
namespace Log
{
	// Puts the plugin's logger on this policy, each line written as its message alone; the kit's set-up
	// writes every line at once, with its own pattern.
	void HoldLinesBriefly();

	// Writes the lines held so far.
	void Flush() noexcept;
} // namespace Log
