#include "WinAPI/CriticalSection.h"

#include <mutex>

namespace WinAPI
{
	// A critical section may be entered again by the thread that holds it; so may a recursive mutex.
	struct CriticalSection::Impl
	{
		std::recursive_mutex mutex;
	};

	CriticalSection::CriticalSection() :
		_impl(std::make_unique<Impl>())
	{}

	CriticalSection::~CriticalSection() = default;

	void CriticalSection::Enter() noexcept
	{
		_impl->mutex.lock();
	}

	void CriticalSection::Leave() noexcept
	{
		_impl->mutex.unlock();
	}
} // namespace WinAPI
