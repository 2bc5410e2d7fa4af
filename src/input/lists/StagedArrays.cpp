#include "input/lists/StagedArrays.h"

#include "input/filters/CustomFilters.h"
#include "input/lists/Conditions.h"

namespace Input
{
	void ApplyAndClearStoredArrays()
	{
		Condition::vStoredConditions.clear();
		CustomFilters::vFilters.clear();
		// No list modifier stages anything yet, so there is nothing to write.
	}

	void RestoreOldEnries()
	{
		// Nothing has been written to the game's arrays, so there is nothing to put back.
	}
} // namespace Input
