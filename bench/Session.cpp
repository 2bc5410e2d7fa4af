/*
 * Runs the plugin in a simulated game inside this process and swaps worlds and patch folders
 * between measurements. Use compares the wanted size and mix with what is current and replaces
 * only what differs; a new world forces an unload first and so a fresh load after it. Loading
 * writes the patch and settings files before the plugin starts. Unloading puts back the call-site
 * bytes that BuildWorld saved, so it has to happen while that game still exists.
 */
#include "Session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fmt/format.h>

#include <REL/Relocation.h>

namespace bench
{
	namespace fs = std::filesystem;

	namespace
	{
		using Clock = std::chrono::steady_clock;

		double Seconds(Clock::duration a_duration)
		{
			return std::chrono::duration<double>(a_duration).count();
		}

		// ru_maxrss is a high-water mark of the whole process, so the figure printed for a later,
		// smaller world still includes the largest one before it.
		double PeakMiB()
		{
			rusage usage{};
			::getrusage(RUSAGE_SELF, &usage);
			return static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
		}

		// The position here is also the index into _callSites, which has three slots: the save in
		// BuildWorld and the restore in UnloadPlugin pair up by this order.
		constexpr sim::CallSite kCallSites[] = { sim::CallSite::BeforeDataReset, sim::CallSite::AfterDataReset, sim::CallSite::DataLoaded };

		void WriteText(const fs::path& a_file, std::string_view a_text)
		{
			fs::create_directories(a_file.parent_path());
			std::ofstream out(a_file, std::ios::binary | std::ios::trunc);
			out.write(a_text.data(), static_cast<std::streamsize>(a_text.size()));
			if (!out) {
				throw std::runtime_error("cannot write " + a_file.string());
			}
		}

		std::string SettingsFile(bool a_debugMode)
		{
			return fmt::format("[Settings]\nbDebugMode={}\nbShowLoadedMessage=0\nbShowWarningsAsMessageBox=0\nbShowWarningsIfFormNotBuilt=0\n",
							   a_debugMode ? 1 : 0);
		}
	} // namespace

	Session::Session(fs::path a_plugin) :
		_plugin(std::move(a_plugin)),
		_root(fs::temp_directory_path() / fmt::format("vessmark-bench-{}", ::getpid())),
		_previousDirectory(fs::current_path())
	{
		fs::remove_all(_root);
		fs::create_directories(_root / "home");
		fs::current_path(_root);
		// The plugin's log goes to the documents folder under this home.
		::setenv("HOME", (_root / "home").c_str(), 1);
	}

	Session::~Session()
	{
		UnloadPlugin();
		_game.reset();
		std::error_code ignored;
		// Step out of the folder before deleting it; the error_code overloads keep a failure of
		// these two calls from throwing out of the destructor.
		fs::current_path(_previousDirectory, ignored);
		fs::remove_all(_root, ignored);
	}

	void Session::Use(const Size& a_size, const Mix& a_mix)
	{
		// Lines are zeroed so that they never force a new world: 200000 forms with 50000 or with
		// 100000 lines compare equal and share one.
		const Size worldSize{ a_size.forms, 0, a_size.plugins, a_size.settings };
		if (!_game || !(_worldSize == worldSize) || _worldChanged) {
			UnloadPlugin();
			BuildWorld(worldSize);
		}
		const std::string key = fmt::format("{}/{}", a_mix.name, a_size.lines);
		// UnloadPlugin clears the key, so after a rebuilt world it is empty here and the plugin
		// loads again even for the same mix and line count.
		if (key != _loadedKey) {
			UnloadPlugin();
			LoadPlugin(a_mix, a_size.lines);
			_loadedKey = key;
		}
	}

	void Session::Reset()
	{
		static_cast<void>(_game->RunDataReset(0));
	}

	void Session::BuildWorld(const Size& a_size)
	{
		_game.reset(); // one game at a time
		const auto start = Clock::now();
		_world = GenerateWorld(a_size);
		const auto      generated = Clock::now();
		sim::WorldError error;
		_game = sim::Game::FromJson(_world.json, error, "bench-world.json");
		if (!_game) {
			throw std::runtime_error("the generated world is refused: " + error.ToString());
		}
		// Set-up, not measured by the benchmark; the world file's size and reading time are worth seeing.
		std::fprintf(stderr, "vessmark_bench: world of %zu forms, %zu plugins, %zu settings: %.1f MiB of JSON generated in %.2f s, read in %.2f s (process peak %.0f MiB)\n",
					 a_size.forms, a_size.plugins, a_size.settings, static_cast<double>(_world.json.size()) / (1024.0 * 1024.0),
					 Seconds(generated - start), Seconds(Clock::now() - generated), PeakMiB());
		_world.json.clear();
		_world.json.shrink_to_fit();
		_game->PublishAddressTable(_root);
		REL::ReloadAddressLibrary(); // the floor resolves against this game's table
		// Has to run before a plugin is loaded into this game, while the sites still hold the
		// game's own five bytes each.
		for (std::size_t i = 0; i < std::size(kCallSites); ++i) {
			const std::uint8_t* bytes = _game->CallSiteBytes(kCallSites[i]);
			std::copy(bytes, bytes + _callSites[i].size(), _callSites[i].begin());
		}
		_worldSize = a_size;
		_worldChanged = false;
	}

	void Session::WritePatchFolder(const Mix& a_mix) const
	{
		const fs::path folder = _root / "Data/SFSE/Plugins/Vessmark";
		// Without this, files of the previous mix would stay beside the new ones wherever the
		// names differ.
		fs::remove_all(folder);
		fs::create_directories(folder);
		for (const PatchFile& file : _patches.files) {
			WriteText(folder / file.name, file.text);
		}
		WriteText(_root / "Data/SFSE/Plugins/Vessmark.ini", SettingsFile(a_mix.debugMode));
	}

	void Session::LoadPlugin(const Mix& a_mix, std::size_t a_lines)
	{
		_patches = GeneratePatches(_world, a_mix, a_lines);
		WritePatchFolder(a_mix);
		_sfse = std::make_unique<sim::Sfse>();
		_library = std::make_unique<sim::PluginLibrary>(_plugin);
		if (!_library->loaded()) {
			throw std::runtime_error("cannot load the plugin: " + _library->error());
		}
		if (!_library->SFSEPluginLoad(_sfse->Interface())) {
			throw std::runtime_error("the plugin refused to load; see its log under " + (_root / "home").string());
		}
		_sfse->SendDataLoaded();
	}

	void Session::UnloadPlugin()
	{
		if (!_library) {
			return;
		}
		// The game's own calls go back in first, so no call site leads into the library it unloads.
		for (std::size_t i = 0; i < std::size(kCallSites); ++i) {
			std::uint8_t* bytes = _game->CallSiteBytes(kCallSites[i]);
			std::copy(_callSites[i].begin(), _callSites[i].end(), bytes);
		}
		_library.reset();
		_sfse.reset();
		_loadedKey.clear();
		// The next load must start with fresh globals: the library has to be gone.
		if (void* still = ::dlopen(_plugin.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
			::dlclose(still);
			// RTLD_NOLOAD only finds a library that is still resident, and the handle it returns
			// counts as a reference, which is given back before the throw.
			throw std::runtime_error("the plugin library stayed loaded after it was closed");
		}
	}
} // namespace bench
