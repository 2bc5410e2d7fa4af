#pragma once

#include <memory>

namespace WinAPI
{
	// A recursive lock for one process: a Windows critical section on Windows, a recursive mutex
	// elsewhere.
	class CriticalSection
	{
	public:
		CriticalSection();
		~CriticalSection();
		CriticalSection(const CriticalSection&) = delete;
		CriticalSection& operator=(const CriticalSection&) = delete;

		void Enter() noexcept;
		void Leave() noexcept;

	private:
		struct Impl;
		std::unique_ptr<Impl> _impl;
	};
} // namespace WinAPI
