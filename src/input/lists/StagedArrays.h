#pragma once

// Changes to game-owned arrays are staged during a pass and written at its end; before a data reset
// every written array is given back as the game had it.
namespace Input
{
	// The end of a pass or of a run on request: empties the named conditions and the custom filters,
	// then writes every staged change and empties the staging.
	void ApplyAndClearStoredArrays();

	// Before a data reset, under the processing lock: puts back every array the plugin wrote.
	void RestoreOldEnries();
} // namespace Input
