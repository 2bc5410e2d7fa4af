#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include <WinAPI/CriticalSection.h>

// Process-wide state shared by start-up, the passes, the hooks and the exported functions. After
// start-up everything here is changed only under ProcessingLock, except the two atomic flags.

// The one lock; created by the last step of start-up.
[[nodiscard]] WinAPI::CriticalSection& ProcessingLock();
void                                   InitializeProcessingLock();

inline std::atomic<bool> bProcessingLockReady{ false };
inline std::atomic<bool> bResetInProgress{ false };
inline bool              bLoadedAsASI = false;
inline std::int32_t      ProcessedFilesCount = 0;

// Enters ProcessingLock for its lifetime.
class ProcessingLockGuard
{
public:
	ProcessingLockGuard() { ProcessingLock().Enter(); }
	~ProcessingLockGuard() { ProcessingLock().Leave(); }
	ProcessingLockGuard(const ProcessingLockGuard&) = delete;
	ProcessingLockGuard& operator=(const ProcessingLockGuard&) = delete;
};

// The work that holds ProcessingLock now ("the processing pass", "a run on request", "the restore
// before a data reset"), null when there is none. Written and read only under the lock: a caller that
// holds the lock and finds work here is on the thread doing it, since the lock lets its owner in again.
inline const char* LockedWork = nullptr;

// Names the work under ProcessingLock for its lifetime, and gives the work around it back afterwards.
class LockedWorkScope
{
public:
	explicit LockedWorkScope(const char* a_work) noexcept :
		_outer(LockedWork)
	{
		LockedWork = a_work;
	}
	~LockedWorkScope() { LockedWork = _outer; }
	LockedWorkScope(const LockedWorkScope&) = delete;
	LockedWorkScope& operator=(const LockedWorkScope&) = delete;

private:
	const char* _outer;
};

namespace Input
{
	// Warnings for the user, one per line; appended by file settings and missing required plugins,
	// never cleared, shown after each data-loaded pass.
	inline std::string WarningsText;

	// Appends a warning (a line without its line feed) unless the text holds it already: a file that is
	// run again and again, by every pass and on request, warns once, and the text stays bounded.
	inline void AddWarning(std::string_view a_line)
	{
		const std::string line = std::string(a_line) + "\n";
		if (!WarningsText.starts_with(line) && WarningsText.find("\n" + line) == std::string::npos) {
			WarningsText += line;
		}
	}
} // namespace Input
