#include "support/Harness.h"
#include "support/Os.h"

#include <REL/Relocation.h>
#include <SFSE/Log.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vtest
{
	namespace
	{
#if defined(_WIN32)
		// The C runtime fills a whole buffer before it writes to a pipe, so a test program that dies
		// under Wine would leave no line of what it did; unbuffered, its output shows how far it got.
		[[maybe_unused]] const bool g_unbufferedOutput = [] {
			std::setvbuf(stdout, nullptr, _IONBF, 0);
			return true;
		}();
#endif

		fs::path UniqueTempFolder()
		{
			static std::atomic<unsigned> counter{ 0 };
			std::random_device           random;
			const auto                   name = "vessmark-test-" + std::to_string(random()) + "-" + std::to_string(counter++);
			return fs::temp_directory_path() / name;
		}

		// Windows has one documents folder per user and finds it without the environment, so there the
		// plugin's log folder stays where it is (see GameFolder::logFile).
		void SetHome([[maybe_unused]] const fs::path& a_home)
		{
#if !defined(_WIN32)
			setenv("HOME", a_home.c_str(), 1);
#endif
		}

		// On Windows the plugin's log is one file for all tests, which take turns with it (see
		// tests/CMakeLists.txt): before a test starts the plugin, the log of an earlier test goes, so that
		// the test reads what its own run wrote. Tests that never start the plugin leave the file alone.
		void RemoveEarlierLog([[maybe_unused]] const GameFolder& a_folder)
		{
#if defined(_WIN32)
			std::error_code ignored;
			fs::remove(a_folder.logFile(), ignored);
#endif
		}

		// spdlog ends the lines of a log on Windows with CR LF, as text files are there.
		std::string WithLineFeeds(std::string a_text)
		{
#if defined(_WIN32)
			std::size_t kept = 0;
			for (std::size_t i = 0; i < a_text.size(); ++i) {
				if (a_text[i] != '\r' || i + 1 == a_text.size() || a_text[i + 1] != '\n') {
					a_text[kept++] = a_text[i];
				}
			}
			a_text.resize(kept);
#endif
			return a_text;
		}
	} // namespace

	std::string ReadFile(const fs::path& a_file)
	{
		std::ifstream      in(a_file, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	void WriteFile(const fs::path& a_file, std::string_view a_text)
	{
		fs::create_directories(a_file.parent_path());
		std::ofstream out(a_file, std::ios::binary | std::ios::trunc);
		out.write(a_text.data(), static_cast<std::streamsize>(a_text.size()));
		if (!out) {
			throw std::runtime_error("cannot write " + a_file.string());
		}
	}

	GameFolder::GameFolder() :
		_root(UniqueTempFolder())
	{
		fs::create_directories(patchFolder());
		fs::create_directories(home());
	}

	GameFolder::~GameFolder()
	{
		std::error_code ignored;
		fs::remove_all(_root, ignored);
	}

	fs::path GameFolder::logFile() const
	{
#if defined(_WIN32)
		// Found the way the plugin finds it: the user's documents folder, one for every test.
		const auto folder = SFSE::log::log_directory();
		return folder ? *folder / "Vessmark.log" : fs::path{};
#else
		return home() / "Documents/My Games/Starfield/SFSE/Logs/Vessmark.log";
#endif
	}

	void GameFolder::WriteIni(std::string_view a_text) const
	{
		WriteFile(iniFile(), a_text);
	}
	void GameFolder::WritePatch(std::string_view a_name, std::string_view a_text) const
	{
		WriteFile(patchFolder() / a_name, a_text);
	}
	void GameFolder::WriteWorld(std::string_view a_json) const
	{
		WriteFile(_root / "world.json", a_json);
	}
	void GameFolder::WriteAddressLibrary(std::string_view a_bytes) const
	{
		WriteFile(addressLibraryFile(), a_bytes);
	}
	std::string GameFolder::ReadIni() const
	{
		return ReadFile(iniFile());
	}
	std::string GameFolder::ReadLog() const
	{
		return WithLineFeeds(ReadFile(logFile()));
	}

	std::vector<std::string> GameFolder::LogLines() const
	{
		std::vector<std::string> lines;
		std::istringstream       log(ReadLog());
		for (std::string line; std::getline(log, line);) {
			if (!line.empty() && line.back() == '\r') {
				line.pop_back();
			}
			lines.push_back(line);
		}
		return lines;
	}

	HostRun RunHost(const GameFolder& a_folder, std::string_view a_world, const std::vector<std::string>& a_args)
	{
		RemoveEarlierLog(a_folder);
		a_folder.WriteWorld(a_world);
		const fs::path  worldOut = a_folder.root() / "world-out.json";
		std::error_code ignored;
		fs::remove(worldOut, ignored);

		std::vector<std::string> commandLine{ fs::path(VESSMARK_HOST_PATH).make_preferred().string(),
											  "--game",
											  a_folder.root().string(),
											  "--world",
											  (a_folder.root() / "world.json").string(),
											  "--world-out",
											  worldOut.string(),
											  "--plugin",
											  VESSMARK_PLUGIN_PATH };
		commandLine.insert(commandLine.end(), a_args.begin(), a_args.end());
		// The plugin's log goes to the documents folder under HOME. Windows finds its documents folder
		// without the environment (see GameFolder::logFile), and under Wine HOME also picks the prefix.
#if defined(_WIN32)
		const os::ProcessRun process = os::RunProcess(commandLine);
#else
		const os::ProcessRun process = os::RunProcess(commandLine, { { "HOME", a_folder.home().string() } });
#endif

		HostRun run;
		run.exitCode = process.exitCode;
		run.output = process.output;
		run.log = a_folder.ReadLog();
		if (fs::exists(worldOut)) {
			run.worldOut = ReadFile(worldOut);
		}
		return run;
	}

	std::vector<std::string> AddressLibraryArguments(sim::AddressLibraryFormat a_format)
	{
		return { "--address-library", std::to_string(static_cast<int>(a_format)) };
	}

	std::string FormatName(sim::AddressLibraryFormat a_format)
	{
		return "Format" + std::to_string(static_cast<int>(a_format));
	}

	InProcessGame::InProcessGame(std::string_view a_world) :
		_previousDirectory(fs::current_path())
	{
		fs::current_path(_folder.root());
		SetHome(_folder.home());
		sim::WorldError error;
		_game = sim::Game::FromJson(a_world, error);
		if (!_game) {
			throw std::runtime_error("bad test world: " + error.ToString());
		}
		_game->PublishAddressTable(_folder.root());
		REL::ReloadAddressLibrary(); // the plugin code in this binary reads this game's table
	}

	InProcessGame::~InProcessGame()
	{
		_game.reset();
		REL::ReloadAddressLibrary();
		std::error_code ignored;
		fs::current_path(_previousDirectory, ignored);
	}

	LoadedPlugin::LoadedPlugin(const GameFolder& a_folder, std::string_view a_world, sim::AddressLibraryFormat a_format) :
		_previousDirectory(fs::current_path())
	{
		RemoveEarlierLog(a_folder);
		fs::current_path(a_folder.root());
		SetHome(a_folder.home());

		sim::WorldError error;
		_game = sim::Game::FromJson(a_world, error);
		if (!_game) {
			throw std::runtime_error("bad test world: " + error.ToString());
		}
		_game->PublishAddressTable(a_folder.root(), a_format);
		_sfse = std::make_unique<sim::Sfse>();
		_library = std::make_unique<sim::PluginLibrary>(VESSMARK_PLUGIN_PATH, true);
		if (!_library->loaded()) {
			throw std::runtime_error("cannot load the plugin: " + _library->error());
		}
	}

	LoadedPlugin::~LoadedPlugin()
	{
		// The plugin goes first: its globals may still point into the game.
		_library.reset();
		_sfse.reset();
		_game.reset();
		std::error_code ignored;
		fs::current_path(_previousDirectory, ignored);
	}

	bool LoadedPlugin::Load(Mode a_mode)
	{
		_mode = a_mode;
		return a_mode == Mode::SFSE ? _library->SFSEPluginLoad(_sfse->Interface()) : _library->InitializeASI();
	}

	void LoadedPlugin::DataLoaded()
	{
		if (_mode == Mode::SFSE) {
			_sfse->SendDataLoaded();
		} else {
			_game->RunDataLoaded(0);
		}
	}
} // namespace vtest
