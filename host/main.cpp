// vessmark-sim: a game process for the plugin. It builds the simulated game from a world file, loads the
// plugin library the way SFSE (or an ASI loader) does, drives the game's data-loaded and data-reset paths,
// calls the plugin's exports as another plugin would, and shows what the plugin printed on the console or
// in message boxes.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include <REL/Relocation.h>
#include <SFSE/Log.h>
#include <SFSE/Version.h>
#include <sim/AddressLibrary.h>
#include <sim/FormLayouts.h>
#include <sim/Game.h>
#include <sim/PluginLibrary.h>
#include <sim/Sfse.h>

#include "ChangeTable.h"
#include "MemberList.h"

#if defined(_WIN32)
#	include <WinAPI/Win32.h>
#endif

namespace
{
	namespace fs = std::filesystem;

	constexpr const char* kUsage = "usage: vessmark-sim --game DIR [--world FILE] [--world-out FILE] [--no-changes] [--max-world-size MIB] [--asi]\n"
								   "                    [--plugin PATH] [--address-library 2|5|keep]"
								   " [--execute FILE] [--store FILE] [--run-file NAME] [--is-loaded NAME] [--resets N]...\n"
								   "       vessmark-sim --list-members [TYPE]";
	constexpr const char* kDescription =
		"vessmark-sim: a game process for the plugin. It builds the simulated game from a world file, loads the plugin\n"
		"library the way SFSE (or an ASI loader) does, sends the data-loaded message, then runs the exported calls and\n"
		"data resets given by --execute, --store, --run-file, --is-loaded and --resets in the order given, printing the\n"
		"result code of each call.";
	constexpr auto&         kGameParts = REL::IDDatabase::game_version.parts;
	constexpr std::uint32_t kGameVersion = SFSE::PackVersion(kGameParts[0], kGameParts[1], kGameParts[2]);
	constexpr const char*   kGameVersionText = "1.8.86";
	constexpr std::int64_t  kGameArgument = 0; // what the game passes to the functions behind its call sites

	// What the host does after the data-loaded pass, in the order of the command line.
	enum class StepKind
	{
		ExecuteNow, // fn_ext_ExecuteLines with a file's text and flags 1
		Store,      // fn_ext_ExecuteLines with a file's text and flags 0
		RunFile,    // fn_ext_ProcessFileByName
		IsLoaded,   // fn_ext_IsFileLoaded
		Resets,     // data resets
	};

	struct Step
	{
		StepKind    kind;
		std::string argument; // as given: a file (its text is in text), a stored file's name, a count
		std::string text;
		int         resets{ 0 };
	};

	struct Options
	{
		fs::path       game;
		fs::path       world;    // empty: DIR/world.json
		fs::path       worldOut; // empty: not written
		fs::path       plugin;   // empty: the plugin built next to this program
		std::uintmax_t worldSizeLimit{ sim::WorldFileLimit::kDefaultBytes };
		bool           asi{ false };
		bool           changeTable{ true };
		// --list-members: the type whose members to list, empty for every type; the host lists them
		// and runs nothing.
		std::optional<std::string> listMembers;
		std::vector<Step>          steps;
		// The layout of the address library the game writes; none: the game folder's own file is used.
		std::optional<sim::AddressLibraryFormat> addressLibrary{ sim::AddressLibraryFormat::Packed };
	};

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
	constexpr std::string_view kAddressLibraryOption = "--address-library";
	constexpr std::string_view kWorldSizeOption = "--max-world-size";
	constexpr std::string_view kListMembersOption = "--list-members";
	// Rows of the change table; the world after the run holds every change.
	constexpr std::size_t    kChangeTableRows = 40;
	constexpr std::uintmax_t kMiB = 1024 * 1024;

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

	// Relative paths on the command line mean the folder the program was started in, not the game folder
	// it then works in.
	fs::path Absolute(std::string_view a_path)
	{
		return fs::absolute(fs::path(a_path));
	}

	struct PathOption
	{
		std::string_view name;
		const char*      valueName;
		fs::path Options::*member;
		const char*        help;
	};
	constexpr PathOption kPathOptions[] = {
		{ "--game", "DIR", &Options::game, "the game folder: Data/SFSE/Plugins/Vessmark.ini and Data/SFSE/Plugins/Vessmark/*.txt" },
		{ "--world", "FILE", &Options::world, "the world file (default DIR/world.json)" },
		{ "--world-out", "FILE", &Options::worldOut, "writes the world after the run to FILE" },
		{ "--plugin", "PATH", &Options::plugin, "the plugin library (default: the one built next to this program)" },
	};

	struct StepOption
	{
		std::string_view name;
		const char*      valueName;
		StepKind         kind;
		const char*      help;
	};
	constexpr StepOption kStepOptions[] = {
		{ "--execute", "FILE", StepKind::ExecuteNow, "calls fn_ext_ExecuteLines with the text of FILE and flags 1: runs it at once" },
		{ "--store", "FILE", StepKind::Store, "calls fn_ext_ExecuteLines with the text of FILE and flags 0: stores it for later passes" },
		{ "--run-file", "NAME", StepKind::RunFile, "calls fn_ext_ProcessFileByName: runs the stored file NAME at once" },
		{ "--is-loaded", "NAME", StepKind::IsLoaded, "calls fn_ext_IsFileLoaded: how often the stored file NAME has run" },
		{ "--resets", "N", StepKind::Resets, "runs N data resets" },
	};

	Failure UsageError(const std::string& a_message)
	{
		return Failure{ a_message + "\n" + kUsage, 2 };
	}

	// The text handed to fn_ext_ExecuteLines, byte for byte; read before the plugin loads, so a wrong
	// name stops the run before anything happened.
	std::string ReadPatchText(const std::string& a_option, const std::string& a_file)
	{
		std::ifstream in(Absolute(a_file), std::ios::binary);
		if (!in) {
			throw Failure{ a_option + ": cannot read " + a_file };
		}
		return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
	}

	Step MakeStep(const StepOption& a_option, const std::string& a_value)
	{
		Step step{ a_option.kind, a_value, {}, 0 };
		switch (a_option.kind) {
		case StepKind::ExecuteNow:
		case StepKind::Store:
			step.text = ReadPatchText(std::string(a_option.name), a_value);
			break;
		case StepKind::Resets: {
			const auto count = ParseCount(a_value);
			if (!count) {
				throw UsageError("--resets takes a count of data resets (0 or more), not " + a_value);
			}
			step.resets = *count;
			break;
		}
		case StepKind::RunFile:
		case StepKind::IsLoaded:
			break;
		}
		return step;
	}

	// Every value option takes one value at each use; a use without one is reported in our words below.
	void AddValueOption(CLI::App& a_app, std::string_view a_name, const char* a_valueName, const char* a_help)
	{
		a_app.add_option(std::string(a_name))
			->description(a_help)
			->type_name(a_valueName)
			->expected(0, 1)
			->allow_extra_args(false)
			->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
	}

	// The options in the order given: later path options win over earlier ones, so a wrapper's defaults
	// can be overridden by appending; steps run in their order.
	Options ParseArguments(int a_argc, char** a_argv)
	{
		CLI::App app{ kDescription, "vessmark-sim" };
		app.allow_extras(); // reported below, as an unknown option
		for (const auto& option : kPathOptions) {
			AddValueOption(app, option.name, option.valueName, option.help);
		}
		for (const auto& option : kStepOptions) {
			AddValueOption(app, option.name, option.valueName, option.help);
		}
		AddValueOption(app, kAddressLibraryOption, "2|5|keep",
					   "the layout of the address library the game writes: 2 (packed, the default), 5 (indexed), keep (writes none and uses the file in the folder)");
		AddValueOption(app, kWorldSizeOption, "MIB",
					   "the largest world file read, in MiB (default 256); a larger one, or anything not a regular file, is refused");
		const CLI::Option* asi = app.add_flag("--asi")->description("loads the plugin through InitializeASI, as an ASI loader does");
		const CLI::Option* noChanges = app.add_flag("--no-changes")->description("prints no table of what the run changed");
		app.add_option(std::string(kListMembersOption))
			->description("lists the members a world file may give each form type (or TYPE), with their kinds, and runs nothing")
			->type_name("[TYPE]")
			->expected(0, 1);
		try {
			app.parse(a_argc, a_argv);
		} catch (const CLI::CallForHelp&) {
			throw Failure{ app.help(), 0 };
		} catch (const CLI::ParseError& error) {
			throw UsageError(error.what());
		}
		if (!app.remaining().empty()) {
			throw UsageError("unknown option " + app.remaining().front());
		}

		Options                                   options;
		std::map<const CLI::Option*, std::size_t> used; // results taken so far, per option
		for (const CLI::Option* option : app.parse_order()) {
			if (option == asi) {
				options.asi = true;
				continue;
			}
			if (option == noChanges) {
				options.changeTable = false;
				continue;
			}
			if (option->get_name() == kListMembersOption) {
				options.listMembers = option->results().empty() ? std::string() : option->results().back();
				continue;
			}
			const std::string& value = option->results().at(used[option]++);
			if (value.empty()) {
				throw UsageError(option->get_name() + " needs a value");
			}
			const std::string name = option->get_name();
			if (const auto* path = std::ranges::find(kPathOptions, std::string_view(name), &PathOption::name); path != std::end(kPathOptions)) {
				options.*(path->member) = Absolute(value);
			} else if (const auto* step = std::ranges::find(kStepOptions, std::string_view(name), &StepOption::name);
					   step != std::end(kStepOptions)) {
				options.steps.push_back(MakeStep(*step, value));
			} else if (name == kAddressLibraryOption) {
				const auto* choice = std::ranges::find(kAddressLibraryChoices, std::string_view(value), &AddressLibraryChoice::name);
				if (choice == std::end(kAddressLibraryChoices)) {
					throw UsageError("--address-library takes 2, 5 or keep, not " + value);
				}
				options.addressLibrary = choice->format;
			} else if (name == kWorldSizeOption) {
				const auto mebibytes = ParseCount(value);
				if (!mebibytes || *mebibytes == 0) {
					throw UsageError("--max-world-size takes a size in MiB (1 to 999999), not " + value);
				}
				options.worldSizeLimit = static_cast<std::uintmax_t>(*mebibytes) * kMiB;
			}
		}
		if (options.listMembers) {
			return options;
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
		auto            game = sim::Game::Load(a_options.world, error, { a_options.worldSizeLimit, "--max-world-size MIB raises it" });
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

	// --- exported calls and resets --------------------------------------------------------------------

	// The plugin's functions for other plugins, as another plugin declares them.
	using ExecuteLines = double (*)(const char*, unsigned int);
	using ProcessFileByName = double (*)(const char*);
	using IsFileLoaded = double (*)(const char*);

	template <class Function>
	Function Export(const sim::PluginLibrary& a_library, const char* a_name)
	{
		const auto function = a_library.Function<Function>(a_name);
		if (!function) {
			throw Failure{ std::string("the plugin exports no ") + a_name };
		}
		return function;
	}

	// The result as the shortest decimal text, with what a status code means.
	std::string ResultText(double a_result)
	{
		char                                     digits[32];
		const auto                               end = std::to_chars(digits, digits + sizeof(digits), a_result).ptr;
		std::string                              text(digits, end);
		constexpr std::pair<double, const char*> kCodes[] = {
			{ -1, "start-up has not finished" },
			{ -2, "no such file" },
			{ -3, "empty text" },
			{ -4, "not now: a data reset or a run is in progress" },
			{ -5, "refused by its file-settings line" },
		};
		for (const auto& [code, meaning] : kCodes) {
			if (a_result == code) {
				text += std::string(" (") + meaning + ")";
			}
		}
		return text;
	}

	class StepRunner
	{
	public:
		StepRunner(const sim::PluginLibrary& a_library, sim::Game& a_game) :
			_library(a_library),
			_game(a_game)
		{}

		void Run(const Step& a_step)
		{
			switch (a_step.kind) {
			case StepKind::ExecuteNow:
			case StepKind::Store: {
				const unsigned int flags = a_step.kind == StepKind::ExecuteNow ? 1 : 0;
				const double       result = Export<ExecuteLines>(_library, "fn_ext_ExecuteLines")(a_step.text.c_str(), flags);
				SayResult("fn_ext_ExecuteLines(text of " + a_step.argument + ", " + std::to_string(flags) + ")", result);
				break;
			}
			case StepKind::RunFile:
				SayResult("fn_ext_ProcessFileByName(" + a_step.argument + ")",
						  Export<ProcessFileByName>(_library, "fn_ext_ProcessFileByName")(a_step.argument.c_str()));
				break;
			case StepKind::IsLoaded:
				SayResult("fn_ext_IsFileLoaded(" + a_step.argument + ")",
						  Export<IsFileLoaded>(_library, "fn_ext_IsFileLoaded")(a_step.argument.c_str()));
				break;
			case StepKind::Resets:
				for (int i = 0; i < a_step.resets; ++i) {
					_game.RunDataReset(kGameArgument);
					Say("data reset " + std::to_string(++_resets) + " done");
				}
				break;
			}
		}

	private:
		static void SayResult(const std::string& a_call, double a_result) { Say(a_call + " returned " + ResultText(a_result)); }

		const sim::PluginLibrary& _library;
		sim::Game&                _game;
		int                       _resets{ 0 }; // numbered across every --resets
	};

	// A folder that is not there is found before the run, not after it.
	void CheckWorldOutFolder(const fs::path& a_file)
	{
		std::error_code error;
		const auto      folder = a_file.parent_path();
		if (!fs::is_directory(folder, error)) {
			const bool missing = !fs::exists(folder, error) && (!error || error == std::errc::no_such_file_or_directory);
			throw Failure{ "--world-out " + a_file.string() + ": the folder " + folder.string() + (missing ? " does not exist" : " is not a folder") +
						   (error && error != std::errc::no_such_file_or_directory ? " (" + error.message() + ")" : "") };
		}
		if (fs::is_directory(a_file, error)) {
			throw Failure{ "--world-out " + a_file.string() + ": is a folder; give the world file's name" };
		}
	}

	void ListMembers(const std::string& a_type)
	{
		const auto lines = host::MemberListLines(a_type);
		if (!lines) {
			std::string types;
			for (const auto& layout : sim::FormLayouts()) {
				types += (types.empty() ? "" : ", ") + std::string(layout.name);
			}
			throw UsageError("--list-members: no form type " + a_type + " (the types: " + types + ")");
		}
		for (const auto& line : *lines) {
			Say(line);
		}
	}

	// What the run changed, then where the whole world after it is.
	void SayChanges(const std::string& a_worldBefore, const sim::Game& a_game)
	{
		for (const auto& line : host::ChangeTableLines(host::CompareWorlds(a_worldBefore, a_game.ToJson()), kChangeTableRows)) {
			Say(line);
		}
	}

	void SayWorldOut(const fs::path& a_file)
	{
		Say(a_file.empty() ? "world after the run: not written (--world-out FILE writes it)" : "world after the run: " + a_file.string());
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
		const Options options = ParseArguments(a_argc, a_argv);
		if (options.listMembers) {
			ListMembers(*options.listMembers);
			return 0;
		}
		const fs::path pluginPath = options.plugin.empty() ? DefaultPluginPath(a_argv[0]) : options.plugin;
		if (!options.worldOut.empty()) {
			CheckWorldOutFolder(options.worldOut);
		}

		EnterGameFolder(options.game);
		const auto        game = StartGame(options);
		const std::string worldBefore = options.changeTable ? game->ToJson() : std::string();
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
		StepRunner steps(*library, *game);
		for (const Step& step : options.steps) {
			steps.Run(step);
		}
		SayLogFile(record);
		if (!options.worldOut.empty()) {
			WriteWorld(*game, options.worldOut);
		}
		if (options.changeTable) {
			SayChanges(worldBefore, *game);
		}
		SayWorldOut(options.worldOut);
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
