#include "REL/Relocation.h"

#include "WinAPI/Win32.h"

namespace REL
{
	// The module handle of the process's executable is its base address, the base the game's address
	// table counts from.
	std::uintptr_t Module::base()
	{
		static const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
		return base;
	}
} // namespace REL
