#include "support/Os.h"

#include <cstdlib>
#include <fstream>

#include <sys/mman.h>
#include <unistd.h>

namespace vtest::os
{
	std::uint64_t ProcessId()
	{
		return static_cast<std::uint64_t>(::getpid());
	}

	std::optional<std::string> GetEnv(const char* a_name)
	{
		const char* value = std::getenv(a_name);
		return value ? std::optional<std::string>(value) : std::nullopt;
	}

	void SetEnv(const char* a_name, const std::optional<std::string>& a_value)
	{
		if (a_value) {
			::setenv(a_name, a_value->c_str(), 1);
		} else {
			::unsetenv(a_name);
		}
	}

	bool ProtectPages(void* a_address, std::size_t a_size, PageAccess a_access)
	{
		int protection = PROT_READ;
		protection |= a_access == PageAccess::ReadWrite ? PROT_WRITE : 0;
		protection |= a_access == PageAccess::ReadExecute ? PROT_EXEC : 0;
		return ::mprotect(a_address, a_size, protection) == 0;
	}

	// From the kernel's list of this process's mappings: "start-end rwxp ...".
	std::string PagePermissions(const void* a_address)
	{
		const auto    address = reinterpret_cast<std::uintptr_t>(a_address);
		std::ifstream maps("/proc/self/maps");
		std::string   start, end, permissions, rest;
		while (std::getline(maps, start, '-') && std::getline(maps, end, ' ') && (maps >> permissions) && std::getline(maps, rest)) {
			if (address >= std::stoull(start, nullptr, 16) && address < std::stoull(end, nullptr, 16)) {
				return permissions.substr(0, 3);
			}
		}
		return {};
	}
} // namespace vtest::os
