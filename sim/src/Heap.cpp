/*
 * Hands out blocks with recognisable contents and keeps a record of each until the heap is
 * destroyed. Allocate puts a block in _live; Free moves it to _freed without returning its memory,
 * so its address is not given out again and a second free can be told from a foreign one. One
 * mutex guards the records and counters, except in the destructor, which must run when no other
 * thread uses the heap.
 */
#include "Heap.h"

#include <cstring>
#include <iterator>
#include <new>

#include <fmt/format.h>

#if defined(__SANITIZE_ADDRESS__)
#	include <sanitizer/asan_interface.h>
#	define VSMK_POISON(a_block, a_size) ASAN_POISON_MEMORY_REGION(a_block, a_size)
#	define VSMK_UNPOISON(a_block, a_size) ASAN_UNPOISON_MEMORY_REGION(a_block, a_size)
#else
#	define VSMK_POISON(a_block, a_size) ((void)(a_block), (void)(a_size))
#	define VSMK_UNPOISON(a_block, a_size) ((void)(a_block), (void)(a_size))
#endif

namespace sim::detail
{
	namespace
	{
		constexpr std::size_t kDefaultAlignment = 16;
		// Fresh blocks are not zeroed, as on the game's heap; freed ones are marked so a read through a
		// dangling pointer is easy to recognise.
		constexpr std::uint8_t kFreshByte = 0xCD;
		constexpr std::uint8_t kFreedByte = 0xDD;

		void Release(void* a_block, std::size_t a_alignment)
		{
			::operator delete (a_block, std::align_val_t{ a_alignment });
		}
	} // namespace

	GameHeap::~GameHeap()
	{
		// The game ends: everything still held, by the game or by a plugin, goes back at once.
		for (const auto& [block, info] : _live) {
			Release(block, info.alignment);
		}
		for (const auto& [block, info] : _freed) {
			// Poison is lifted first, because the memory goes back to the system's allocator,
			// which may reuse it.
			VSMK_UNPOISON(block, info.size);
			Release(block, info.alignment);
		}
	}

	void* GameHeap::Allocate(std::size_t a_size, std::size_t a_alignment)
	{
		// Raised to at least 16, then checked: 8 becomes 16 and passes, 24 stays 24 and is
		// recorded as a fault.
		const std::size_t      alignment = a_alignment == 0 ? kDefaultAlignment : std::max(a_alignment, kDefaultAlignment);
		const std::scoped_lock lock(_mutex);
		if ((alignment & (alignment - 1)) != 0) {
			_faults.Record(fmt::format("heap: allocation with alignment {}, which is no power of two", a_alignment));
			return nullptr;
		}
		if (_toRefuse > 0) {
			--_toRefuse;
			++_refused;
			return nullptr;
		}
		// A request for 0 bytes still gets a block of its own.
		const std::size_t size = std::max<std::size_t>(a_size, 1);
		void* const block = ::operator new (size, std::align_val_t{ alignment });
		std::memset(block, kFreshByte, size);
		_live.emplace(block, Block{ size, alignment });
		++_allocations;
		return block;
	}

	bool GameHeap::Free(void* a_block)
	{
		const std::scoped_lock lock(_mutex);
		const auto             live = _live.find(a_block);
		if (live == _live.end()) {
			++_badFrees;
			const bool freedBefore = _freed.contains(a_block);
			_faults.Record(fmt::format("heap: {} of block {}", freedBefore ? "double free" : "free of a block the heap never gave out",
									   fmt::ptr(a_block)));
			return false;
		}
		const Block block = live->second;
		_live.erase(live);
		// Marked before poisoning, since AddressSanitizer would report a write to poisoned memory.
		std::memset(a_block, kFreedByte, block.size);
		VSMK_POISON(a_block, block.size);
		_freed.emplace(a_block, block);
		++_frees;
		return true;
	}

	void GameHeap::RefuseNext(std::size_t a_count) noexcept
	{
		const std::scoped_lock lock(_mutex);
		// Replaces the pending count, so 0 cancels refusals not yet used up.
		_toRefuse = a_count;
	}

	HeapStats GameHeap::Stats() const
	{
		const std::scoped_lock lock(_mutex);
		return { _live.size(), _allocations, _frees, _badFrees, _refused };
	}

	bool GameHeap::IsLive(const void* a_block) const
	{
		const std::scoped_lock lock(_mutex);
		return _live.contains(const_cast<void*>(a_block));
	}

	bool GameHeap::Holds(const void* a_place, std::size_t a_bytes) const
	{
		const std::scoped_lock lock(_mutex);
		// The only candidate is the last live block that starts at or before a_place. For a block
		// of 32 bytes and a place at offset 16, 16 bytes fit, as 16 <= 32 - 16, but 17 do not.
		// Testing a_bytes first keeps the subtraction from wrapping.
		const auto             after = _live.upper_bound(const_cast<void*>(a_place));
		if (after == _live.begin()) {
			return false;
		}
		const auto& [start, block] = *std::prev(after);
		const auto offset = reinterpret_cast<std::uintptr_t>(a_place) - reinterpret_cast<std::uintptr_t>(start);
		return a_bytes <= block.size && offset <= block.size - a_bytes;
	}
} // namespace sim::detail
