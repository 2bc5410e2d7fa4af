#pragma once

#include <cstdint>

#include "CallSites.h"
#include "Console.h"
#include "Faults.h"
#include "Heap.h"
#include "MessageBoxes.h"
#include "Settings.h"
#include "StringPool.h"
#include "World.h"
#include "sim/Game.h"

namespace sim
{
	// The objects the game hands out by address only: the plugin sees them as opaque pointers and
	// passes them back. The tag tells the game that it got its own object back.
	struct GameObject
	{
		std::uint64_t tag;
	};

	// Everything one running game owns. Declared in the order it is built: the heap first (all that
	// follows may allocate from it) and gone last, when it gives back everything still held.
	struct Game::Impl
	{
		Impl();
		~Impl();
		Impl(const Impl&) = delete;
		Impl& operator=(const Impl&) = delete;

		std::string               fileName;
		detail::FaultLog          faults;
		detail::GameHeap          heap{ faults };
		detail::StringPool        strings{ faults };
		detail::SettingCollection settings{ heap };
		detail::World             world{ faults, strings, heap };
		detail::Console           console;
		detail::MessageBoxes      messageBoxes{ faults };
		detail::CallSites         callSites{ faults };
		GameObject                memoryManager{ 0x4D454D4D };     // "MMEM"
		GameObject                consoleLog{ 0x4C4F534E };        // "NSOL"
		GameObject                messageBoxManager{ 0x52474D42 }; // "BMGR"
		Game*                     owner{ nullptr };
	};

	namespace detail
	{
		// The game the plugin's calls reach; null when none is running.
		[[nodiscard]] Game::Impl* CurrentGame() noexcept;
		// Points the game's globals at a_game's objects (null clears them).
		void PublishGlobals(Game::Impl* a_game) noexcept;
	} // namespace detail
} // namespace sim
