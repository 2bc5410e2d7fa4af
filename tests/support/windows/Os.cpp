#include "support/Os.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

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

	ThreadId CurrentThreadId()
	{
		return GetCurrentThreadId();
	}

	namespace
	{
		// ntdll's functions through which a thread waits in the system; a critical section that has to
		// wait calls one of them.
		constexpr std::array kWaitFunctions{ "NtWaitForAlertByThreadId", "NtWaitForSingleObject",
											 "NtWaitForMultipleObjects", "NtWaitForKeyedEvent" };
		// Each is a stub that makes the system call; a thread blocked in the call stands just after it.
		constexpr DWORD64 kSystemCallStubSize = 32;

		using WaitFunctionStarts = std::array<DWORD64, kWaitFunctions.size()>;

		const WaitFunctionStarts& WaitFunctions()
		{
			static const WaitFunctionStarts starts = [] {
				const HMODULE      ntdll = GetModuleHandleW(L"ntdll.dll");
				WaitFunctionStarts found{};
				std::ranges::transform(kWaitFunctions, found.begin(), [&](const char* a_name) {
					return reinterpret_cast<DWORD64>(ntdll ? GetProcAddress(ntdll, a_name) : nullptr);
				});
				return found;
			}();
			return starts;
		}

		bool IsInAWaitFunction(const WaitFunctionStarts& a_starts, DWORD64 a_instruction)
		{
			return std::ranges::any_of(a_starts, [&](DWORD64 a_start) {
				return a_start != 0 && a_instruction >= a_start && a_instruction < a_start + kSystemCallStubSize;
			});
		}
	} // namespace

	// Stopped for a moment, a thread shows where it stands: a thread that waits stands in one of the
	// system's wait functions. Nothing that could need a lock the stopped thread holds (the loader's,
	// the heap's) runs while it is stopped.
	bool ThreadIsWaiting(ThreadId a_thread)
	{
		const WaitFunctionStarts& waits = WaitFunctions();
		const HANDLE              thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, static_cast<DWORD>(a_thread));
		if (!thread) {
			return false;
		}
		bool waiting = false;
		if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
			CONTEXT context{};
			context.ContextFlags = CONTEXT_CONTROL;
			waiting = GetThreadContext(thread, &context) && IsInAWaitFunction(waits, context.Rip);
			ResumeThread(thread);
		}
		CloseHandle(thread);
		return waiting;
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

	namespace
	{
		// One argument as the C runtime's command-line parser reads it back: quoted, with the
		// backslashes before a quote (or before the closing quote) doubled.
		std::string QuotedArgument(const std::string& a_argument)
		{
			std::string quoted = "\"";
			std::size_t backslashes = 0;
			for (const char c : a_argument) {
				if (c == '\\') {
					++backslashes;
					continue;
				}
				quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
				backslashes = 0;
				quoted += c;
			}
			quoted.append(backslashes * 2, '\\');
			return quoted + "\"";
		}

		// The parent's environment block with a_changes set, sorted as Windows wants it.
		std::string EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& a_changes)
		{
			std::vector<std::string> entries;
			if (char* block = GetEnvironmentStringsA()) {
				for (const char* entry = block; *entry; entry += std::strlen(entry) + 1) {
					entries.emplace_back(entry);
				}
				FreeEnvironmentStringsA(block);
			}
			for (const auto& [name, value] : a_changes) {
				std::erase_if(entries, [&](const std::string& e) { return _strnicmp(e.c_str(), (name + "=").c_str(), name.size() + 1) == 0; });
				entries.push_back(name + "=" + value);
			}
			std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; });
			std::string result;
			for (const std::string& entry : entries) {
				result += entry;
				result += '\0';
			}
			return result + '\0';
		}
	} // namespace

	// CreateProcess directly, not _popen: that goes through cmd.exe, which under Wine now and then
	// fails to read its own command line back.
	ProcessRun RunProcess(const std::vector<std::string>& a_commandLine, const std::vector<std::pair<std::string, std::string>>& a_environment)
	{
		std::string commandLine;
		for (const std::string& arg : a_commandLine) {
			commandLine += (commandLine.empty() ? "" : " ") + QuotedArgument(arg);
		}

		SECURITY_ATTRIBUTES inheritable{ sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
		HANDLE              readEnd = nullptr;
		HANDLE              writeEnd = nullptr;
		if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
			throw std::runtime_error("cannot make a pipe for " + a_commandLine.at(0));
		}
		SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

		STARTUPINFOA startup{};
		startup.cb = sizeof(startup);
		startup.dwFlags = STARTF_USESTDHANDLES;
		startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
		startup.hStdOutput = writeEnd;
		startup.hStdError = writeEnd;
		PROCESS_INFORMATION process{};
		std::string         environment = a_environment.empty() ? std::string() : EnvironmentBlock(a_environment);
		const BOOL          started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                            environment.empty() ? nullptr : environment.data(), nullptr, &startup, &process);
		CloseHandle(writeEnd);
		if (!started) {
			CloseHandle(readEnd);
			throw std::runtime_error("cannot start " + commandLine + " (error " + std::to_string(GetLastError()) + ")");
		}

		ProcessRun run;
		char       buffer[4096];
		DWORD      read = 0;
		while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
			run.output.append(buffer, read);
		}
		CloseHandle(readEnd);
		WaitForSingleObject(process.hProcess, INFINITE);
		DWORD exitCode = 0;
		GetExitCodeProcess(process.hProcess, &exitCode);
		run.exitCode = static_cast<int>(exitCode);
		CloseHandle(process.hThread);
		CloseHandle(process.hProcess);
		return run;
	}
} // namespace vtest::os
