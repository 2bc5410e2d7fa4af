#include "WinAPI/System.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace WinAPI
{
	std::string GetLastErrorText()
	{
		return std::strerror(errno);
	}

	// Posix file names are bytes already.
	std::string NarrowFileName(const std::filesystem::path& a_path)
	{
		return a_path.string();
	}

	std::filesystem::path DocumentsFolder()
	{
		const char* home = std::getenv("HOME");
		if (!home || !*home) {
			return {};
		}
		return std::filesystem::path(home) / "Documents";
	}

	std::chrono::system_clock::time_point CoarseSystemTime() noexcept
	{
		timespec now{};
		clock_gettime(CLOCK_REALTIME_COARSE, &now);
		const auto sinceEpoch = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
		return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
	}

	// There is no debugger output channel here; the log file is the only record.
	void OutputDebugText(const char*) {}

	bool HasDebuggerOutput() noexcept
	{
		return false;
	}

	void ShowFatalErrorBox(const char*, const char* a_text)
	{
		std::fprintf(stderr, "Fatal error: %s\n", a_text);
		std::fflush(stderr);
	}
} // namespace WinAPI
