#pragma once

#include <exception>

#include "foundation/Log.h"

// Where the plugin meets code it does not own (SFSE, the loader, the game's hooked calls, other
// plugins), nothing thrown inside the plugin may get through: it is logged and a fallback returned.
namespace Boundary
{
	// Logs the exception being handled, at once; call only from inside a catch block.
	inline void LogCaught(const char* a_what) noexcept
	{
		struct WriteThroughAfter
		{
			~WriteThroughAfter() { Log::WriteThrough(); }
		} writeThrough;
		try {
			throw;
		} catch (const std::exception& e) {
			try {
				LOG_INFO("{} failed: {}", a_what, e.what());
			} catch (...) {
			}
		} catch (...) {
			try {
				LOG_INFO("{} failed with an unknown error", a_what);
			} catch (...) {
			}
		}
	}

	// Every entry into the plugin ends with its log lines on disk. Guards inside an entry (each file of
	// a pass) write their lines through; the outermost one also cuts the log file to its lines, which
	// costs the file system more than a write.
	class FlushOnLeaving
	{
	public:
		FlushOnLeaving() noexcept { ++_depth; }
		FlushOnLeaving(const FlushOnLeaving&) = delete;
		FlushOnLeaving& operator=(const FlushOnLeaving&) = delete;
		~FlushOnLeaving()
		{
			if (--_depth == 0) {
				Log::Flush();
			} else {
				Log::WriteThrough();
			}
		}

	private:
		static inline thread_local int _depth = 0;
	};

	template <class Result, class Work>
	Result Guard(const char* a_what, Result a_fallback, Work&& a_work) noexcept
	{
		const FlushOnLeaving flush;
		try {
			return a_work();
		} catch (...) {
			LogCaught(a_what);
		}
		return a_fallback;
	}

	template <class Work>
	void Guard(const char* a_what, Work&& a_work) noexcept
	{
		const FlushOnLeaving flush;
		try {
			a_work();
		} catch (...) {
			LogCaught(a_what);
		}
	}
} // namespace Boundary
