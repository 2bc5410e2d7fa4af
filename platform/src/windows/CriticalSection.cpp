#include "WinAPI/CriticalSection.h"

#include "WinAPI/Win32.h"

namespace WinAPI
{
	// The thread that holds a critical section may enter it again; every Enter is matched by a Leave.
	struct CriticalSection::Impl
	{
		CRITICAL_SECTION section;
	};

	CriticalSection::CriticalSection() :
		_impl(std::make_unique<Impl>())
	{
		InitializeCriticalSection(&_impl->section);
	}

	CriticalSection::~CriticalSection()
	{
		DeleteCriticalSection(&_impl->section);
	}

	void CriticalSection::Enter() noexcept
	{
		EnterCriticalSection(&_impl->section);
	}

	void CriticalSection::Leave() noexcept
	{
		LeaveCriticalSection(&_impl->section);
	}
} // namespace WinAPI
