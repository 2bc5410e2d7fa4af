#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The few operating-system services the tests use themselves, the same on every platform the tests
// run on (Linux, Windows and Wine).
namespace vtest::os
{
	[[nodiscard]] std::uint64_t ProcessId();

	// This process's environment; a value of nothing removes the variable.
	[[nodiscard]] std::optional<std::string> GetEnv(const char* a_name);
	void                                     SetEnv(const char* a_name, const std::optional<std::string>& a_value);

	// Protection of whole pages of this process, for tests that stand a page of data in for game code.
	enum class PageAccess
	{
		ReadOnly,
		ReadWrite,
		ReadExecute,
	};
	bool ProtectPages(void* a_address, std::size_t a_size, PageAccess a_access);

	// The access of the page that holds a_address as "rwx" letters ("r--", "rw-", "r-x", ...); empty
	// when the address is not mapped.
	[[nodiscard]] std::string PagePermissions(const void* a_address);

	// Threads of this process, for a test that must know when another thread has come to a lock that
	// is held and waits there.
	using ThreadId = std::uint64_t; // never 0
	[[nodiscard]] ThreadId CurrentThreadId();
	// Whether the thread is blocked in one of the system's waits (a contended lock, an event), not
	// running nor ready to run.
	[[nodiscard]] bool ThreadIsWaiting(ThreadId a_thread);

	struct ProcessRun
	{
		int         exitCode{ -1 }; // 128 + the signal when a POSIX child was killed
		std::string output;         // standard output and error, interleaved
	};
	// Runs a_commandLine[0] with the rest as its arguments, passed as they are (no shell in between),
	// with a_environment's variables set for the child only, and waits for it.
	[[nodiscard]] ProcessRun RunProcess(const std::vector<std::string>&                         a_commandLine,
										const std::vector<std::pair<std::string, std::string>>& a_environment = {});
} // namespace vtest::os
