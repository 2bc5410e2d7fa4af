// vessmark-sim: a game process for the plugin. It builds the simulated game from a world file, loads the
// plugin library the way SFSE (or an ASI loader) does, drives the game's data-loaded and data-reset paths
// and shows what the plugin printed on the console or in message boxes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <SFSE/Log.h>
#include <SFSE/Version.h>
#include <sim/AddressLibrary.h>
#include <sim/Game.h>
#include <sim/PluginLibrary.h>
#include <sim/Sfse.h>

#if defined(_WIN32)
#	include <WinAPI/Win32.h>
#endif

namespace
{
	namespace fs = std::filesystem;

	constexpr const char*   kUsage = "usage: vessmark-sim --game DIR [--world FILE] [--world-out FILE] [--asi] [--resets N] [--plugin PATH] [--address-library 2|5|keep]";
	constexpr std::uint32_t kGameVersion = SFSE::PackVersion(1, 8, 86);
	constexpr const char*   kGameVersionText = "1.8.86";
	constexpr std::int64_t  kGameArgument = 0; // what the game passes to the functions behind its call sites

	struct Options
	{
		fs::path game;
		fs::path world;    // empty: DIR/world.json
		fs::path worldOut; // empty: not written
		fs::path plugin;   // empty: the plugin built next to this program
		bool     asi{ false };
		int      resets{ 0 };
		// The layout of the address library the game writes; none: the game folder's own file is used.
		std::optional<sim::AddressLibraryFormat> addressLibrary{ sim::AddressLibraryFormat::Packed };
	};

	// A step that cannot go on: what to tell the user, and the exit code.
	struct Failure
	{
		std::string message;
		int         exitCode{ 1 };
	};

	// Game output goes to standard output and failures to standard error; flushing every line keeps the
	// two in order when both go to one pipe.
	void Say(std::string_view a_line)
	{
		std::fwrite(a_line.data(), 1, a_line.size(), stdout);
		std::fputc('\n', stdout);
		std::fflush(stdout);
	}

	void Complain(std::string_view a_message)
	{
		std::fflush(stdout);
		std::fprintf(stderr, "vessmark-sim: %.*s\n", static_cast<int>(a_message.size()), a_message.data());
	}

	// --- arguments -------------------------------------------------------------------------------------

	std::optional<int> ParseCount(std::string_view a_text)
	{
		if (a_text.empty() || a_text.size() > 6) {
			return std::nullopt;
		}
		int value = 0;
		for (const char c : a_text) {
			if (c < '0' || c > '9') {
				return std::nullopt;
			}
			value = value * 10 + (c - '0');
		}
		return value;
	}

	struct AddressLibraryChoice
	{
		std::string_view                         name;
		std::optional<sim::AddressLibraryFormat> format;
	};
	constexpr AddressLibraryChoice kAddressLibraryChoices[] = {
		{ "2", sim::AddressLibraryFormat::Packed },
		{ "5", sim::AddressLibraryFormat::Indexed },
		{ "keep", std::nullopt },
	};

	// Relative paths on the command line mean the folder the program was started in, not the game folder
	// it then works in.
	fs::path Absolute(std::string_view a_path)
	{
		return fs::absolute(fs::path(a_path));
	}

	struct PathOption
	{
		std::string_view name;
		fs::path Options::*member;
	};
	constexpr PathOption kPathOptions[] = {
		{ "--game", &Options::game },
		{ "--world", &Options::world },
		{ "--world-out", &Options::worldOut },
		{ "--plugin", &Options::plugin },
	};

	Failure UsageError(const std::string& a_message)
	{
		return Failure{ a_message + "\n" + kUsage, 2 };
	}

	// The value after an option; a missing or empty one is a usage error.
	std::string_view TakeValue(int a_argc, char** a_argv, int& a_index)
	{
		const std::string_view option = a_argv[a_index];
		if (a_index + 1 >= a_argc || !*a_argv[a_index + 1]) {
			throw UsageError(std::string(option) + " needs a value");
		}
		return a_argv[++a_index];
	}

	// Later options win over earlier ones, so a wrapper's defaults can be overridden by appending.
	Options ParseArguments(int a_argc, char** a_argv)
	{
		Options options;
		for (int i = 1; i < a_argc; ++i) {
			const std::string_view option = a_argv[i];
			if (option == "--asi") {
				options.asi = true;
			} else if (option == "--resets") {
				const auto value = TakeValue(a_argc, a_argv, i);
				const auto count = ParseCount(value);
				if (!count) {
					throw UsageError("--resets takes a count of data resets (0 or more), not " + std::string(value));
				}
				options.resets = *count;
			} else if (option == "--address-library") {
				const auto  value = TakeValue(a_argc, a_argv, i);
				const auto* choice = std::ranges::find(kAddressLibraryChoices, value, &AddressLibraryChoice::name);
				if (choice == std::end(kAddressLibraryChoices)) {
					throw UsageError("--address-library takes 2, 5 or keep, not " + std::string(value));
				}
				options.addressLibrary = choice->format;
			} else if (const auto* path = std::ranges::find(kPathOptions, option, &PathOption::name); path != std::end(kPathOptions)) {
				options.*(path->member) = Absolute(TakeValue(a_argc, a_argv, i));
			} else if (option == "--help" || option == "-h") {
				throw Failure{ kUsage, 0 };
			} else {
				throw UsageError("unknown option " + std::string(option));
			}
		}
		if (options.game.empty()) {
			throw UsageError("--game DIR is required");
		}
		if (options.world.empty()) {
			options.world = options.game / "world.json";
		}
		return options;
	}

	// --- the plugin's file -----------------------------------------------------------------------------

	// The folder of this program's file, as the system knows it; the name it was started by otherwise.
	fs::path HostFolder(const char* a_argv0)
	{
#if defined(_WIN32)
		char       path[MAX_PATH]{};
		const auto length = GetModuleFileNameA(nullptr, path, MAX_PATH);
		if (length > 0 && length < MAX_PATH) {
			return fs::path(std::string(path, length)).parent_path();
		}
#else
		std::error_code error;
		const auto      self = fs::read_symlink("/proc/self/exe", error);
		if (!error) {
			return self.parent_path();
		}
#endif
		return fs::absolute(a_argv0).parent_path();
	}

	// Installed, the plugin sits next to this program; in a build tree it is in the sibling src/ folder.
	fs::path DefaultPluginPath(const char* a_argv0)
	{
		const auto folder = HostFolder(a_argv0);
		const auto besideHost = folder / VESSMARK_DEFAULT_PLUGIN;
		return fs::exists(besideHost) ? besideHost : (folder / ".." / "src" / VESSMARK_DEFAULT_PLUGIN).lexically_normal();
	}

	// --- steps -----------------------------------------------------------------------------------------

	void EnterGameFolder(const fs::path& a_game)
	{
		std::error_code error;
		fs::current_path(a_game, error);
		if (error) {
			throw Failure{ "cannot use the game folder " + a_game.string() + ": " + error.message() };
		}
	}

	std::unique_ptr<sim::Game> StartGame(const Options& a_options)
	{
		sim::WorldError error;
		auto            game = sim::Game::Load(a_options.world, error);
		if (!game) {
			throw Failure{ error.ToString() };
		}
		if (a_options.addressLibrary) {
			game->PublishAddressTable(a_options.game, *a_options.addressLibrary);
		}
		return game;
	}

	void ShowMessageBox(const sim::MessageBoxRecord& a_box)
	{
		Say("message box: " + a_box.title);
		std::string_view body = a_box.body;
		while (!body.empty()) {
			const auto end = body.find('\n');
			Say("  " + std::string(body.substr(0, end)));
			body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
		}
	}

	void ShowGameOutput(sim::Game& a_game)
	{
		a_game.OnConsoleLine([](const std::string& a_line) { Say("console: " + a_line); });
		a_game.OnMessageBox(ShowMessageBox);
	}

	std::unique_ptr<sim::PluginLibrary> OpenPlugin(const fs::path& a_path, bool a_isDefault)
	{
		auto library = std::make_unique<sim::PluginLibrary>(a_path);
		if (!library->loaded()) {
			throw Failure{ library->error() + (a_isDefault ? " (name the plugin library with --plugin PATH)" : "") };
		}
		return library;
	}

	// The record's texts are fixed-size fields; a plugin that fills one completely leaves no NUL.
	std::string FieldText(const char (&a_field)[256])
	{
		return std::string(a_field, strnlen(a_field, sizeof(a_field)));
	}

	bool SupportsGameVersion(const SFSE::PluginVersionData& a_record)
	{
		for (const auto version : a_record.compatibleVersions) {
			if (version == kGameVersion) {
				return true;
			}
		}
		return false;
	}

	// SFSE reads the version record before it calls anything, and refuses a plugin made for another game.
	const SFSE::PluginVersionData& CheckVersionRecord(const sim::PluginLibrary& a_library, const fs::path& a_path)
	{
		const auto* record = a_library.VersionData();
		if (!record) {
			throw Failure{ a_path.string() + " is not an SFSE plugin: it exports no SFSEPlugin_Version record" };
		}
		const auto name = FieldText(record->pluginName);
		Say("Loading " + name + " version " + std::to_string(record->pluginVersion) + " by " + FieldText(record->author));
		if (record->dataVersion != SFSE::PluginVersionData::kVersion) {
			throw Failure{ "refusing " + name + ": its version record has version " + std::to_string(record->dataVersion) +
						   ", this loader reads version " + std::to_string(SFSE::PluginVersionData::kVersion) };
		}
		if (!SupportsGameVersion(*record)) {
			throw Failure{ "refusing " + name + ": it does not list game version " + kGameVersionText + " among its compatible versions" };
		}
		return *record;
	}

	fs::path LogFile(const SFSE::PluginVersionData& a_record)
	{
		const auto folder = SFSE::log::log_directory();
		return folder ? *folder / (FieldText(a_record.pluginName) + ".log") : fs::path{};
	}

	void SayLogFile(const SFSE::PluginVersionData& a_record)
	{
		const auto file = LogFile(a_record);
		Say(file.empty() ? "log: none (the user's documents folder is not known)" : "log: " + file.string());
	}

	// Loads the plugin through the mode's entry point and lets the game finish loading its data.
	void LoadAndDeliverDataLoaded(const Options& a_options, const sim::PluginLibrary& a_library, sim::Game& a_game, sim::Sfse* a_sfse)
	{
		if (a_options.asi) {
			if (!a_library.InitializeASI()) {
				throw Failure{ "the plugin failed to load (InitializeASI returned false)" };
			}
			a_game.RunDataLoaded(kGameArgument);
		} else {
			if (!a_library.SFSEPluginLoad(a_sfse->Interface())) {
				throw Failure{ "the plugin failed to load (SFSEPlugin_Load returned false)" };
			}
			a_sfse->SendDataLoaded();
		}
	}

	void RunDataResets(sim::Game& a_game, int a_count)
	{
		for (int i = 1; i <= a_count; ++i) {
			a_game.RunDataReset(kGameArgument);
			Say("data reset " + std::to_string(i) + " done");
		}
	}

	void WriteWorld(const sim::Game& a_game, const fs::path& a_file)
	{
		std::string error;
		if (!a_game.WriteJson(a_file, error)) {
			throw Failure{ "cannot write the world to " + a_file.string() + ": " + error };
		}
	}

	// The order matters: the plugin resolves the game's address table when it loads, and its globals may
	// still point into the game when it is unloaded, so the game is built first and goes last.
	int Run(int a_argc, char** a_argv)
	{
		const Options  options = ParseArguments(a_argc, a_argv);
		const fs::path pluginPath = options.plugin.empty() ? DefaultPluginPath(a_argv[0]) : options.plugin;

		EnterGameFolder(options.game);
		const auto game = StartGame(options);
		ShowGameOutput(*game);

		const auto  sfse = options.asi ? nullptr : std::make_unique<sim::Sfse>();
		const auto  library = OpenPlugin(pluginPath, options.plugin.empty());
		const auto& record = CheckVersionRecord(*library, pluginPath);
		try {
			LoadAndDeliverDataLoaded(options, *library, *game, sfse.get());
		} catch (const Failure&) {
			SayLogFile(record); // the plugin's log says why
			throw;
		}
		RunDataResets(*game, options.resets);
		SayLogFile(record);
		if (!options.worldOut.empty()) {
			WriteWorld(*game, options.worldOut);
		}
		return 0;
	}
} // namespace

int main(int a_argc, char** a_argv)
{
	try {
		return Run(a_argc, a_argv);
	} catch (const Failure& failure) {
		if (failure.exitCode == 0) {
			Say(failure.message); // --help
		} else {
			Complain(failure.message);
		}
		return failure.exitCode;
	} catch (const std::exception& e) {
		Complain(e.what());
		return 1;
	}
}
