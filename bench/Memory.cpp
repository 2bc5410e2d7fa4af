/*
 * Replaces the program's global new and delete operators and keeps a running byte total of the
 * blocks that pass through them while a measurement is on. Every operator forwards to Allocate or
 * Free, which report the block to Count or Uncount; these share one flag and two counters. Measure
 * zeroes the counters, raises the flag around the work and reads the result.
 */
#include "Memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

// Replacing the global allocation functions in the benchmark program replaces them for the plugin
// library too: the program exports them (ENABLE_EXPORTS) and the loader binds the library's calls to
// the program's definitions first. Counting costs a relaxed load when no measurement runs.
#if defined(__SANITIZE_ADDRESS__)
#	define VSMK_BENCH_COUNTS_MEMORY 0
#else
#	define VSMK_BENCH_COUNTS_MEMORY 1
#endif

namespace bench::memory
{
#if VSMK_BENCH_COUNTS_MEMORY
	namespace
	{
		std::atomic<bool>           g_counting{ false };
		std::atomic<std::ptrdiff_t> g_held{ 0 };
		// Highest value g_held has reached since Measure began; it starts at 0, so it is relative
		// to the heap at that moment.
		std::atomic<std::ptrdiff_t> g_peak{ 0 };

		void Count(void* a_block) noexcept
		{
			if (!a_block || !g_counting.load(std::memory_order_relaxed)) {
				return;
			}
			// The allocator's own size, often above the requested one. Uncount asks the same
			// question, so a block adds and subtracts the same amount.
			const auto size = static_cast<std::ptrdiff_t>(malloc_usable_size(a_block));
			const auto held = g_held.fetch_add(size, std::memory_order_relaxed) + size;
			auto       peak = g_peak.load(std::memory_order_relaxed);
			// A failed exchange reloads peak, so the loop ends once another thread has stored a
			// higher one. With held 300 and peak 200, a rival 250 means another try, a rival 400
			// ends it.
			while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
			}
		}

		void Uncount(void* a_block) noexcept
		{
			if (a_block && g_counting.load(std::memory_order_relaxed)) {
				// May take g_held below zero, when the work frees blocks that were allocated
				// before counting began; hence the signed type.
				g_held.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(a_block)), std::memory_order_relaxed);
			}
		}
	} // namespace

	void* Allocate(std::size_t a_size, std::size_t a_alignment, bool a_throw)
	{
		// A request for 0 bytes must still yield a distinct non-null pointer, which malloc(0) does
		// not promise.
		const std::size_t size = std::max<std::size_t>(a_size, 1);
		void*             block = nullptr;
		// The plain operators pass 0 and land here.
		if (a_alignment <= alignof(std::max_align_t)) {
			block = std::malloc(size);
		} else if (posix_memalign(&block, a_alignment, size) != 0) {
			block = nullptr;
		}
		if (!block && a_throw) {
			throw std::bad_alloc();
		}
		Count(block);
		return block;
	}

	void Free(void* a_block) noexcept
	{
		// Must come before the free: the size is read from the live block.
		Uncount(a_block);
		std::free(a_block);
	}

	std::optional<Usage> Measure(const std::function<void()>& a_work)
	{
		g_held.store(0);
		g_peak.store(0);
		g_counting.store(true);
		a_work();
		g_counting.store(false);
		// Freeing an old block of 100 bytes and then keeping a new one of 300 gives a peak and a
		// kept of 200.
		return Usage{ static_cast<std::size_t>(std::max<std::ptrdiff_t>(g_peak.load(), 0)), g_held.load() };
	}
#else
	std::optional<Usage> Measure(const std::function<void()>& a_work)
	{
		a_work();
		return std::nullopt;
	}
#endif
} // namespace bench::memory

#if VSMK_BENCH_COUNTS_MEMORY
void* operator new(std::size_t a_size)
{
	return bench::memory::Allocate(a_size, 0, true);
}
void* operator new[](std::size_t a_size)
{
	return bench::memory::Allocate(a_size, 0, true);
}
void* operator new(std::size_t a_size, const std::nothrow_t&) noexcept
{
	return bench::memory::Allocate(a_size, 0, false);
}
void* operator new[](std::size_t a_size, const std::nothrow_t&) noexcept
{
	return bench::memory::Allocate(a_size, 0, false);
}
void* operator new(std::size_t a_size, std::align_val_t a_alignment)
{
	return bench::memory::Allocate(a_size, static_cast<std::size_t>(a_alignment), true);
}
void* operator new[](std::size_t a_size, std::align_val_t a_alignment)
{
	return bench::memory::Allocate(a_size, static_cast<std::size_t>(a_alignment), true);
}
void operator delete(void* a_block) noexcept
{
	bench::memory::Free(a_block);
}
void operator delete[](void* a_block) noexcept
{
	bench::memory::Free(a_block);
}
// The size argument can be ignored, as the allocator knows it.
void operator delete(void* a_block, std::size_t) noexcept
{
	bench::memory::Free(a_block);
}
void operator delete[](void* a_block, std::size_t) noexcept
{
	bench::memory::Free(a_block);
}
// Blocks from posix_memalign are released by free like any other, so the alignment is not needed.
void operator delete(void* a_block, std::align_val_t) noexcept
{
	bench::memory::Free(a_block);
}
void operator delete[](void* a_block, std::align_val_t) noexcept
{
	bench::memory::Free(a_block);
}
void operator delete(void* a_block, std::size_t, std::align_val_t) noexcept
{
	bench::memory::Free(a_block);
}
void operator delete[](void* a_block, std::size_t, std::align_val_t) noexcept
{
	bench::memory::Free(a_block);
}
#endif
