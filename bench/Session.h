#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <sim/Game.h>
#include <sim/PluginLibrary.h>
#include <sim/Sfse.h>

#include "LoadOrder.h"

// The game process of the benchmark: a throw-away game folder as working directory and home, one
// simulated world per size, and the built plugin loaded on the patch folder of one mix.
namespace bench
{
	class Session
	{
	public:
		explicit Session(std::filesystem::path a_plugin);
		~Session();
		Session(const Session&) = delete;
		Session& operator=(const Session&) = delete;

		// Makes the world of a_size current (built when the size changes) and the plugin loaded on the
		// patch folder of a_mix with a_size.lines lines (loaded again when either changes); the load ends
		// with the game's data-loaded pass.
		void Use(const Size& a_size, const Mix& a_mix);

		// One data reset of the game: the plugin's restore before it and its pass after it.
		void Reset();

		// The world keeps what the passes wrote that no restore gives back (keyword lists edited in
		// place): the next Use builds it again, so that later mixes meet the world as generated.
		void WorldChanged() noexcept { _worldChanged = true; }

		// A function the loaded plugin exports.
		template <class Function>
		[[nodiscard]] Function Export(const char* a_name) const
		{
			return _library ? _library->Function<Function>(a_name) : nullptr;
		}

		[[nodiscard]] sim::Game&         game() { return *_game; }
		[[nodiscard]] const World&       world() const { return _world; }
		[[nodiscard]] const PatchFolder& patches() const { return _patches; }

	private:
		void BuildWorld(const Size& a_size);
		void LoadPlugin(const Mix& a_mix, std::size_t a_lines);
		void UnloadPlugin();
		void WritePatchFolder(const Mix& a_mix) const;

		std::filesystem::path _plugin;
		std::filesystem::path _root;
		std::filesystem::path _previousDirectory;

		Size                       _worldSize{};
		bool                       _worldChanged{ false };
		World                      _world;
		std::unique_ptr<sim::Game> _game;
		// The game's own bytes at its call sites, put back before another plugin library hooks them.
		std::array<std::array<std::uint8_t, 5>, 3> _callSites{};

		std::string                         _loadedKey;
		PatchFolder                         _patches;
		std::unique_ptr<sim::Sfse>          _sfse;
		std::unique_ptr<sim::PluginLibrary> _library;
	};
} // namespace bench
