#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

#include "Faults.h"
#include "sim/Game.h"

namespace sim::detail
{
	// The game's heap. Blocks given back are kept (filled and, under AddressSanitizer, poisoned) until
	// the game ends, so a second free of the same block is always recognised and a read through a
	// dangling pointer shows up instead of reading someone else's data.
	class GameHeap
	{
	public:
		explicit GameHeap(FaultLog& a_faults) :
			_faults(a_faults) {}
		~GameHeap();
		GameHeap(const GameHeap&) = delete;
		GameHeap& operator=(const GameHeap&) = delete;

		// Null when refused on purpose or for an alignment that is no power of two.
		[[nodiscard]] void* Allocate(std::size_t a_size, std::size_t a_alignment = 0);
		// False (and recorded) for a block that is not live: freed before, or never given out.
		bool Free(void* a_block);

		void                    RefuseNext(std::size_t a_count) noexcept;
		[[nodiscard]] HeapStats Stats() const;
		[[nodiscard]] bool      IsLive(const void* a_block) const;
		// Whether a_bytes from a_place lie in one live block (a_place may point into the block).
		[[nodiscard]] bool Holds(const void* a_place, std::size_t a_bytes) const;

	private:
		struct Block
		{
			std::size_t size;
			std::size_t alignment;
		};

		mutable std::mutex               _mutex;
		FaultLog&                        _faults;
		std::map<void*, Block>           _live; // ordered, to find the block around a place
		std::unordered_map<void*, Block> _freed;
		std::size_t                      _allocations{ 0 };
		std::size_t                      _frees{ 0 };
		std::size_t                      _badFrees{ 0 };
		std::size_t                      _refused{ 0 };
		std::size_t                      _toRefuse{ 0 };
	};
} // namespace sim::detail
