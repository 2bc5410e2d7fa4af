#pragma once

#include <cstddef>
#include <cstdint>

namespace RE
{
	// One game setting: the value and the name at the game's layout. The type of the value is told by
	// the name's first letter.
	struct Setting
	{
		union Value
		{
			bool          b;
			std::int32_t  i;
			std::uint32_t u;
			float         f;
			char*         s;
		};

		void**      vtable;     // 00
		Value       value;      // 08
		std::byte   pad10[0x8]; // 10
		const char* name;       // 18

		// The game's third virtual function of a setting, which makes the game take a new number value.
		void NotifyValueChanged()
		{
			using ValueChanged = void (*)(Setting*);
			if (vtable && vtable[2]) {
				reinterpret_cast<ValueChanged>(vtable[2])(this);
			}
		}
	};
	static_assert(offsetof(Setting, value) == 0x08);
	static_assert(offsetof(Setting, name) == 0x18);
	static_assert(sizeof(Setting) == 0x20);
} // namespace RE
