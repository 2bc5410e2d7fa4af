/*
 * Answers the tests' questions about processes, threads and memory with POSIX calls and the
 * kernel's text files under /proc/self. Thread and page queries parse those files afresh on each
 * call, so an answer describes the moment of the read. Running a program joins a pipe, a fork and
 * an exec: the parent drains the pipe to its end, then reaps the child for its exit code.
 */
#include "support/Os.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <stdexcept>

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

	ThreadId CurrentThreadId()
	{
		return static_cast<ThreadId>(::gettid());
	}

	// Linux shows the system call a blocked thread is in ("running" for one that is not blocked), with
	// its arguments: a mutex that has to wait is a futex wait.
	bool ThreadIsWaiting(ThreadId a_thread)
	{
		std::ifstream call("/proc/self/task/" + std::to_string(a_thread) + "/syscall");
		long          number = -1;
		unsigned long address = 0;
		unsigned long operation = 0;
		// "running" does not parse as a number, and a thread that has gone has no file to read;
		// both end here as not waiting.
		if (!(call >> number >> std::hex >> address >> operation) || number != SYS_futex) {
			return false;
		}
		// The mask strips the private and clock flags, so 137 (128 + 9) compares as 9,
		// FUTEX_WAIT_BITSET.
		switch (operation & FUTEX_CMD_MASK) {
		case FUTEX_WAIT:
		case FUTEX_WAIT_BITSET:
		case FUTEX_LOCK_PI:
		case FUTEX_WAIT_REQUEUE_PI:
			return true;
		default:
			return false;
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
		// For "1000-3000 r-xp ...", start is "1000" and end "3000"; reading rest moves on to the
		// next line's start address.
		while (std::getline(maps, start, '-') && std::getline(maps, end, ' ') && (maps >> permissions) && std::getline(maps, rest)) {
			if (address >= std::stoull(start, nullptr, 16) && address < std::stoull(end, nullptr, 16)) {
				return permissions.substr(0, 3);
			}
		}
		return {};
	}

	ProcessRun RunProcess(const std::vector<std::string>& a_commandLine, const std::vector<std::pair<std::string, std::string>>& a_environment)
	{
		std::vector<char*> argv;
		for (const std::string& arg : a_commandLine) {
			argv.push_back(const_cast<char*>(arg.c_str()));
		}
		// execv finds the end of the arguments by this null; the other pointers borrow
		// a_commandLine's strings.
		argv.push_back(nullptr);

		int output[2];
		if (::pipe(output) != 0) {
			throw std::runtime_error("cannot make a pipe for " + a_commandLine.at(0));
		}
		const pid_t child = ::fork();
		if (child < 0) {
			throw std::runtime_error("cannot start " + a_commandLine.at(0));
		}
		if (child == 0) {
			::dup2(output[1], STDOUT_FILENO);
			::dup2(output[1], STDERR_FILENO);
			::close(output[0]);
			::close(output[1]);
			for (const auto& [name, value] : a_environment) {
				::setenv(name.c_str(), value.c_str(), 1);
			}
			::execv(argv[0], argv.data());
			// Reached when execv fails: the caller sees exit code 127, and _exit skips the exit
			// handlers and stdio buffers copied from the parent.
			_exit(127);
		}
		::close(output[1]);

		ProcessRun run;
		char       buffer[4096];
		// Read before waitpid, since a child that fills the pipe blocks until someone empties it.
		for (;;) {
			const ssize_t read = ::read(output[0], buffer, sizeof(buffer));
			if (read > 0) {
				run.output.append(buffer, static_cast<std::size_t>(read));
			} else if (read == 0 || errno != EINTR) {
				break;
			}
		}
		::close(output[0]);

		int status = 0;
		while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
		}
		// SIGKILL (9) gives 137.
		run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		return run;
	}
} // namespace vtest::os
