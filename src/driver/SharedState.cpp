#include "driver/SharedState.h"

#include <memory>

namespace
{
	std::unique_ptr<WinAPI::CriticalSection> g_processingLock;
}

WinAPI::CriticalSection& ProcessingLock()
{
	return *g_processingLock;
}

void InitializeProcessingLock()
{
	// The lock exists before anyone can see the ready flag, so nothing ever enters a lock that is not there.
	g_processingLock = std::make_unique<WinAPI::CriticalSection>();
	bProcessingLockReady.store(true);
}
