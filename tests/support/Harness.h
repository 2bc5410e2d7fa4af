#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sim/AddressLibrary.h>
#include <sim/Game.h>
#include <sim/PluginLibrary.h>
#include <sim/Sfse.h>

// Test harness: a throw-away game folder, the host program, and the built plugin loaded in process.
namespace vtest
{
	namespace fs = std::filesystem;

	// A small world: one loaded plugin and nothing else.
	inline constexpr std::string_view kMinimalWorld = R"({"plugins":["Starfield.esm"],"settings":{},"forms":[]})";

	// A temporary game folder with the layout the plugin expects, removed afterwards. Its home/ folder
	// stands for the user's home, so the plugin's log lands inside it.
	class GameFolder
	{
	public:
		GameFolder();
		~GameFolder();
		GameFolder(const GameFolder&) = delete;
		GameFolder& operator=(const GameFolder&) = delete;

		[[nodiscard]] const fs::path& root() const noexcept { return _root; }
		[[nodiscard]] fs::path        home() const { return _root / "home"; }
		[[nodiscard]] fs::path        patchFolder() const { return _root / "Data/SFSE/Plugins/Vessmark"; }
		[[nodiscard]] fs::path        iniFile() const { return _root / "Data/SFSE/Plugins/Vessmark.ini"; }
		[[nodiscard]] fs::path        addressLibraryFile() const { return _root / sim::AddressLibraryFile(); }
		[[nodiscard]] fs::path        logFile() const;

		void WriteIni(std::string_view a_text) const;
		void WritePatch(std::string_view a_name, std::string_view a_text) const;
		void WriteWorld(std::string_view a_json) const; // root/world.json
		void WriteAddressLibrary(std::string_view a_bytes) const;

		[[nodiscard]] std::string              ReadIni() const;
		[[nodiscard]] std::string              ReadLog() const;
		[[nodiscard]] std::vector<std::string> LogLines() const;

	private:
		fs::path _root;
	};

	[[nodiscard]] std::string ReadFile(const fs::path& a_file);
	void                      WriteFile(const fs::path& a_file, std::string_view a_text);

	// One run of vessmark-sim on a game folder.
	struct HostRun
	{
		int         exitCode{ -1 };
		std::string output;   // standard output and error, interleaved
		std::string log;      // the plugin's log file afterwards
		std::string worldOut; // the world written after the run (empty when not written)
	};
	// Writes a_world as the folder's world file and runs the host on it with a_args added.
	[[nodiscard]] HostRun RunHost(const GameFolder& a_folder, std::string_view a_world, const std::vector<std::string>& a_args = {});

	// The host's arguments that make the game write its address library in a_format.
	[[nodiscard]] std::vector<std::string> AddressLibraryArguments(sim::AddressLibraryFormat a_format);
	// "Format2", "Format5": names of test instances that run on each layout.
	[[nodiscard]] std::string FormatName(sim::AddressLibraryFormat a_format);

	// The simulated game alone, for tests that call the plugin's code linked into the test binary: the
	// working directory is the game folder and the address table is published there.
	class InProcessGame
	{
	public:
		explicit InProcessGame(std::string_view a_world = kMinimalWorld);
		~InProcessGame();

		[[nodiscard]] sim::Game&        game() { return *_game; }
		[[nodiscard]] const GameFolder& folder() const { return _folder; }

	private:
		GameFolder                 _folder;
		fs::path                   _previousDirectory;
		std::unique_ptr<sim::Game> _game;
	};

	enum class Mode
	{
		SFSE,
		ASI,
	};

	// The game, SFSE and a private copy of the built plugin library in this process. Changes the
	// working directory to the game folder and HOME to its home, as the game's process would have.
	class LoadedPlugin
	{
	public:
		explicit LoadedPlugin(const GameFolder& a_folder, std::string_view a_world = kMinimalWorld,
							  sim::AddressLibraryFormat a_format = sim::AddressLibraryFormat::Packed);
		~LoadedPlugin();

		// Calls the plugin's load entry for the mode; its result.
		bool Load(Mode a_mode = Mode::SFSE);
		// SFSE's data-loaded message (SFSE mode) or the game's data-loaded path (ASI mode).
		void DataLoaded();

		[[nodiscard]] sim::Game&          game() { return *_game; }
		[[nodiscard]] sim::Sfse&          sfse() { return *_sfse; }
		[[nodiscard]] sim::PluginLibrary& library() { return *_library; }

		template <class F>
		[[nodiscard]] F Export(const char* a_name) const
		{
			return _library->Function<F>(a_name);
		}

	private:
		fs::path                            _previousDirectory;
		std::unique_ptr<sim::Game>          _game;
		std::unique_ptr<sim::Sfse>          _sfse;
		std::unique_ptr<sim::PluginLibrary> _library;
		Mode                                _mode{ Mode::SFSE };
	};
} // namespace vtest
