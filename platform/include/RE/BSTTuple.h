#pragma once

#include <cstddef>
#include <cstdint>

namespace RE
{
	// Three values side by side, as the game stores property and component entries.
	template <class T1, class T2, class T3>
	struct BSTTuple3
	{
		T1 first;  // 00
		T2 second; // 08 when T1 is a pointer
		T3 third;
	};

	namespace BGSTypedFormValuePair
	{
		// The value of a property (a float) or of a component or damage type (a count).
		union SharedVal
		{
			float         f;
			std::uint32_t i;
		};
		static_assert(sizeof(SharedVal) == 0x4);
	} // namespace BGSTypedFormValuePair
} // namespace RE
