#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <WinAPI/CriticalSection.h>

// Process-wide state shared by start-up, the passes, the hooks and the exported functions. After
// start-up everything here is changed only under ProcessingLock, except the two atomic flags.
namespace Plugin
{
	inline constexpr std::uint32_t Version = 120;
	inline constexpr std::uint32_t Build = 0;
	inline constexpr float         VersionNumber = 1.2f; // shown in the warning box title
	inline constexpr const char*   Name = "Vessmark";
	inline constexpr const char*   Author = "Kestrune";
} // namespace Plugin

// The one lock; created by the last step of start-up.
[[nodiscard]] WinAPI::CriticalSection& ProcessingLock();
void                                   InitializeProcessingLock();

inline std::atomic<bool> bProcessingLockReady{ false };
inline std::atomic<bool> bResetInProgress{ false };
inline bool              bLoadedAsASI = false;
inline std::int32_t      ProcessedFilesCount = 0;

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

// Enters ProcessingLock for its lifetime.
class ProcessingLockGuard
{
public:
	ProcessingLockGuard() { ProcessingLock().Enter(); }
	~ProcessingLockGuard() { ProcessingLock().Leave(); }
	ProcessingLockGuard(const ProcessingLockGuard&) = delete;
	ProcessingLockGuard& operator=(const ProcessingLockGuard&) = delete;
};

namespace Input
{
	// Warnings for the user, one per line; appended by file settings and missing required plugins,
	// never cleared, shown after each data-loaded pass.
	inline std::string WarningsText;
} // namespace Input

// "VSMK V.120"
[[nodiscard]] std::string FormatVersionText();

// One processing pass over every stored file; takes ProcessingLock itself.
void ProcessFilesOnInitOrGameReset();
// The pass after the game's data has loaded, then the warning display.
void OnDefferedInit();
