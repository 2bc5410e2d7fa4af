#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <RE/TESDataHandler.h>
#include <sim/Game.h>

#include "LoadOrder.h"

// What a pass leaves in the game that a patch line can change: every number, form, form list and
// leveled list member of every form, and every game setting, each as a digest. A pass and its floor
// must leave the same state; one that skipped a write differs from it.
namespace bench
{
	class GameState
	{
	public:
		static GameState Of(RE::TESDataHandler& a_dataHandler, const sim::Game& a_game, const World& a_world);

		// The first member or setting that differs, named for the reader; nothing when the two agree.
		[[nodiscard]] std::optional<std::string> FirstDifference(const GameState& a_other) const;

	private:
		struct Entry
		{
			std::uint32_t formID;
			std::uint16_t type;
			std::uint16_t member; // index into the type's layout members
			std::uint64_t digest;

			bool operator==(const Entry&) const = default;
		};

		std::vector<Entry>       _members;
		std::vector<std::string> _settings; // in the world's order; "-" for a setting the game lacks
		const World*             _world{ nullptr };
	};
} // namespace bench
