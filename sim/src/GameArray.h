#pragma once

#include <cstddef>
#include <new>

#include <RE/BSTArray.h>

namespace sim::detail
{
	// The game's arrays as the game itself grows them: storage from the game heap of the running game.
	struct GameHeapAllocator
	{
		// Throws WorldFault when the heap refuses: the sim only grows arrays while it builds a world.
		static void* allocate(std::size_t a_bytes);
		static void  deallocate(void* a_block);
	};

	template <class T>
	using GameArray = RE::BSTArray<T, GameHeapAllocator>;

	// An array inside a game record, seen with the game's own allocator. The allocator is only a
	// policy, so both views have one layout.
	template <class T>
	[[nodiscard]] GameArray<T>& AsGameArray(void* a_array) noexcept
	{
		static_assert(sizeof(GameArray<T>) == sizeof(RE::BSTArray<T>));
		static_assert(offsetof(GameArray<T>, _data) == offsetof(RE::BSTArray<T>, _data));
		return *std::launder(static_cast<GameArray<T>*>(a_array));
	}
} // namespace sim::detail
