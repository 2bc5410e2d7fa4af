#include "REL/Relocation.h"

#include <link.h>

namespace REL
{
	namespace
	{
		// The dynamic linker lists the main executable first; its load bias is the game's base address,
		// the same base the game uses when it publishes its address table.
		int TakeFirstObject(dl_phdr_info* a_info, std::size_t, void* a_base)
		{
			*static_cast<std::uintptr_t*>(a_base) = static_cast<std::uintptr_t>(a_info->dlpi_addr);
			return 1;
		}

		std::uintptr_t FindExecutableBase()
		{
			std::uintptr_t base = 0;
			dl_iterate_phdr(TakeFirstObject, &base);
			return base;
		}
	} // namespace

	std::uintptr_t Module::base()
	{
		static const std::uintptr_t base = FindExecutableBase();
		return base;
	}
} // namespace REL
