#include "support/Os.h"

#include <cstdlib>

#ifndef WIN32_LEAN_AND_MEAN
#	define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vtest::os
{
	std::uint64_t ProcessId()
	{
		return GetCurrentProcessId();
	}

	std::optional<std::string> GetEnv(const char* a_name)
	{
		const char* value = std::getenv(a_name);
		return value ? std::optional<std::string>(value) : std::nullopt;
	}

	// Both the C runtime's copy (getenv) and the system's (GetEnvironmentVariable, which the system's own
	// services read) change; _putenv_s with an empty value removes the variable from both.
	void SetEnv(const char* a_name, const std::optional<std::string>& a_value)
	{
		_putenv_s(a_name, a_value ? a_value->c_str() : "");
	}

	bool ProtectPages(void* a_address, std::size_t a_size, PageAccess a_access)
	{
		DWORD protection = PAGE_READONLY;
		if (a_access == PageAccess::ReadWrite) {
			protection = PAGE_READWRITE;
		} else if (a_access == PageAccess::ReadExecute) {
			protection = PAGE_EXECUTE_READ;
		}
		DWORD old = 0;
		return VirtualProtect(a_address, a_size, protection, &old) != 0;
	}

	std::string PagePermissions(const void* a_address)
	{
		MEMORY_BASIC_INFORMATION info{};
		if (VirtualQuery(a_address, &info, sizeof(info)) == 0 || info.State != MEM_COMMIT) {
			return {};
		}
		switch (info.Protect & 0xFF) {
		case PAGE_READONLY:
			return "r--";
		case PAGE_READWRITE:
		case PAGE_WRITECOPY:
			return "rw-";
		case PAGE_EXECUTE:
			return "--x";
		case PAGE_EXECUTE_READ:
			return "r-x";
		case PAGE_EXECUTE_READWRITE:
		case PAGE_EXECUTE_WRITECOPY:
			return "rwx";
		default:
			return "---";
		}
	}
} // namespace vtest::os
