// Start-up through the built plugin library: both loader modes, the failure paths, and the data-reset
// hooks taken by the simulated game's call sites. Start-up and resets run on each layout of the address
// library that the game can write.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <SFSE/Version.h>

#include <spdlog/spdlog.h>

#include "support/Harness.h"
#include "support/Text.h"

namespace
{
	using vtest::At;
	using vtest::Contains;
	using vtest::Count;

	using vtest::GameFolder;
	using vtest::LoadedPlugin;
	using vtest::Mode;

	using sim::AddressLibraryFormat;

	// Checks start-up and data resets along two routes: a host run on a prepared GameFolder,
	// judged by its exit code, output and log, and a LoadedPlugin whose simulated game a test can
	// alter between steps. In both, the ini and patch files go into the folder before the load.
	// The in-process tests then keep the order Load, DataLoaded, RunDataReset, because the first
	// pass belongs to DataLoaded and a later one to the reset. Most results are read from the
	// wording, count and position of log lines, so rewording a message in the plugin breaks tests
	// here.
	constexpr const char* kDebugIni = "[Settings]\nbDebugMode=1\n";
	// Shared by the StartUp, DataReset and broken-site suites, so a layout added here reaches all
	// three. The version record, warning and logging tests do not depend on it.
	const auto            kFormats = testing::Values(AddressLibraryFormat::Packed, AddressLibraryFormat::Indexed);

	std::string FormatName(const testing::TestParamInfo<AddressLibraryFormat>& a_info)
	{
		return vtest::FormatName(a_info.param);
	}

	// A test that runs once on each address-library layout.
	class OnEachAddressLibrary : public testing::TestWithParam<AddressLibraryFormat>
	{
	protected:
		// GetParam holds a value only while a parameterised test runs, so this must not be called
		// from plain TESTs or static initialisers.
		[[nodiscard]] static AddressLibraryFormat Format() { return GetParam(); }

		// The arguments are taken by value because the layout arguments are appended to them. They
		// go at the end, so an option and its value, such as --resets 3, stay next to each other.
		[[nodiscard]] static vtest::HostRun RunHost(const GameFolder& a_folder, std::vector<std::string> a_args = {})
		{
			const auto format = vtest::AddressLibraryArguments(Format());
			a_args.insert(a_args.end(), format.begin(), format.end());
			return vtest::RunHost(a_folder, vtest::kMinimalWorld, a_args);
		}
	};

	// TEST_P groups tests by fixture class, so this empty class exists to give the suite its own
	// name. It needs its own instantiation, without which its tests would not run.
	class StartUp : public OnEachAddressLibrary
	{};
	INSTANTIATE_TEST_SUITE_P(AddressLibrary, StartUp, kFormats, FormatName);

	class DataReset : public OnEachAddressLibrary
	{};
	INSTANTIATE_TEST_SUITE_P(AddressLibrary, DataReset, kFormats, FormatName);

	// What SFSE reads from the library before it calls anything.
	TEST(VersionRecord, HoldsWhatSfseReads)
	{
		GameFolder                     folder;
		LoadedPlugin                   plugin(folder);
		// The pointer leads into the loaded library, so it must not be used after plugin is gone.
		// Load is not called: the record has to be readable before the plugin runs its start-up.
		const SFSE::PluginVersionData* record = plugin.library().VersionData();
		ASSERT_NE(record, nullptr);

		EXPECT_EQ(record->dataVersion, 1u);
		EXPECT_EQ(record->pluginVersion, 120u);
		EXPECT_EQ(std::string(record->pluginName), "Vessmark");
		EXPECT_EQ(std::string(record->author), "Kestrune");
		EXPECT_EQ(record->addressIndependence, 2u);
		EXPECT_EQ(record->structureIndependence, 4u);
		// The major version takes the top byte, the minor the next, and the build sits above the
		// lowest four bits: 0x01, 0x08, then 0x056 = 86 gives 1.8.86.
		EXPECT_EQ(record->compatibleVersions[0], 0x01080560u) << "game version 1.8.86";
		EXPECT_TRUE(std::all_of(std::begin(record->compatibleVersions) + 1, std::end(record->compatibleVersions), [](std::uint32_t a_version) {
			return a_version == 0;
		}));
		EXPECT_EQ(record->seVersionRequired, 0u);
		EXPECT_EQ(record->reservedNonBreaking, 0u);
		EXPECT_EQ(record->reservedBreaking, 0u);
	}

	TEST_P(StartUp, SfseModeLoadsAndRunsThePassOnDataLoaded)
	{
		GameFolder folder;
		const auto run = RunHost(folder);

		ASSERT_EQ(run.exitCode, 0) << run.output;
		const auto lines = folder.LogLines();
		// Stops the test here when the log is too short, since lines[0] is read next.
		ASSERT_GE(lines.size(), 4u) << run.log;
		EXPECT_EQ(lines[0], "Vessmark V.120 b0 is loading. ASI>>false");
		// Both positions come from the same log text, so the smaller one was written first.
		EXPECT_LT(At(run.log, "Vessmark has finished loading."), At(run.log, "File processing starts."));
		EXPECT_EQ(Count(run.log, "File processing starts."), 1u);
		EXPECT_TRUE(Contains(run.output, folder.logFile().filename().string())) << "the host names the log file";
		EXPECT_FALSE(Contains(run.log, "Gamepass Data Hook hook works")) << "no data-loaded hook in SFSE mode";
	}

	TEST_P(StartUp, AsiModeRunsThePassFromTheDataLoadedHook)
	{
		GameFolder folder;
		const auto run = RunHost(folder, { "--asi" });

		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(Contains(run.log, "Vessmark V.120 b0 is loading. ASI>>true")) << run.log;
		// The three comparisons below chain four positions: loading finished, hook entered, pass
		// started, hook done. Together they show that the pass runs inside the hook and not beside
		// it.
		const auto hook = At(run.log, "Gamepass Data Hook hook works");
		const auto pass = At(run.log, "File processing starts.");
		const auto done = At(run.log, "Gamepass Data Done");
		EXPECT_LT(At(run.log, "Vessmark has finished loading."), hook);
		EXPECT_LT(hook, pass);
		EXPECT_LT(pass, done);
	}

	TEST_P(StartUp, LoadedMessageNeedsDebugMode)
	{
		GameFolder folder;
		folder.WriteIni(kDebugIni);
		const auto shown = RunHost(folder);
		EXPECT_TRUE(Contains(shown.output, "VSMK V.120 - processed files>>0")) << shown.output;

		// The message is asked for explicitly here, so debug mode being off is what has to keep it
		// away.
		folder.WriteIni("[Settings]\nbDebugMode=0\nbShowLoadedMessage=1\n");
		const auto quiet = RunHost(folder);
		EXPECT_FALSE(Contains(quiet.output, "processed files>>")) << quiet.output;
	}

	struct WarningDisplayCase
	{
		const char* ini;
		bool        box;
		bool        console;
	};

	class WarningDisplay : public testing::TestWithParam<WarningDisplayCase>
	{};

	TEST_P(WarningDisplay, FollowsTheSettings)
	{
		const auto& c = GetParam();
		GameFolder  folder;
		folder.WriteIni(c.ini);
		// 150 is above the plugin's 120, so the file is refused and a warning is due. The warning
		// text shows the number as V.1.50, while the skip line in the log keeps it as 150.
		folder.WritePatch("Newer.txt", "minver=150\n[GameSettings]\n");
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld);

		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_EQ(Contains(run.output, "message box: Vessmark V.1.20 - WARNING"), c.box) << run.output;
		EXPECT_EQ(Contains(run.log, "Showing messagebox error>>File Newer.txt requires VSMK - V.1.50\n"), c.box) << run.log;
		EXPECT_EQ(Contains(run.output, "console: File Newer.txt requires VSMK - V.1.50"), c.console) << run.output;
		// Expected in all four cases: the settings choose where the warning is shown, not whether
		// the skip is logged.
		EXPECT_TRUE(Contains(run.log, "SKIPPING FILE Newer.txt - minimum version required is 150, plugin Version>120")) << run.log;
	}

	// The message box setting wins whatever the debug mode is. With the box off, debug mode sends
	// the warning to the console, and with both off only the log tells of the skipped file.
	INSTANTIATE_TEST_SUITE_P(Settings, WarningDisplay,
							 testing::Values(WarningDisplayCase{ "[Settings]\nbShowWarningsAsMessageBox=1\nbDebugMode=0\n", true, false },
											 WarningDisplayCase{ "[Settings]\nbShowWarningsAsMessageBox=1\nbDebugMode=1\n", true, false },
											 WarningDisplayCase{ "[Settings]\nbShowWarningsAsMessageBox=0\nbDebugMode=1\n", false, true },
											 WarningDisplayCase{ "[Settings]\nbShowWarningsAsMessageBox=0\nbDebugMode=0\n", false, false }));

	TEST_P(StartUp, RefusedListenerFailsTheLoadBeforeAnythingElse)
	{
		GameFolder   folder;
		LoadedPlugin plugin(folder, vtest::kMinimalWorld, Format());
		// Has to come before Load, which is where the plugin registers its listener.
		plugin.sfse().RefuseListeners(true);

		EXPECT_FALSE(plugin.Load());
		// The events are sent although the load failed, to show that neither of them starts a
		// pass.
		plugin.DataLoaded();
		plugin.game().RunDataReset(7);

		const auto log = folder.ReadLog();
		EXPECT_TRUE(Contains(log, "Failed to register messaging listener for SFSE")) << log;
		EXPECT_FALSE(Contains(log, "is loading.")) << log;
		EXPECT_FALSE(Contains(log, "File processing starts.")) << log;
		EXPECT_FALSE(std::filesystem::exists(folder.iniFile())) << "the settings file is not read";
	}

	struct BrokenSite
	{
		sim::CallSite site;
		// The mode must be one in which the plugin hooks the site. DataLoaded therefore needs ASI,
		// as SFSE mode leaves that site untouched.
		Mode          mode;
		const char*   failure;
	};

	class StartUpWithBrokenCallSite : public testing::TestWithParam<std::tuple<AddressLibraryFormat, BrokenSite>>
	{};

	TEST_P(StartUpWithBrokenCallSite, FailsAndLeavesWrittenHooksInert)
	{
		const auto& [format, broken] = GetParam();
		GameFolder folder;
		folder.WriteIni(kDebugIni);
		LoadedPlugin plugin(folder, vtest::kMinimalWorld, format);
		// Replaces the first byte of the call instruction with 0x90, the x86 no-op, before Load
		// examines the site. The log prints the byte it found as eight hex digits, hence 00000090
		// below.
		plugin.game().CallSiteBytes(broken.site)[0] = 0x90;

		EXPECT_FALSE(plugin.Load(broken.mode));
		plugin.DataLoaded();
		const auto reset = plugin.game().RunDataReset(11);

		const auto log = folder.ReadLog();
		EXPECT_TRUE(Contains(log, "Wrong First Byte>>00000090")) << log;
		EXPECT_TRUE(Contains(log, broken.failure)) << log;
		EXPECT_TRUE(Contains(log, "Cannot instal hooks - please wait for the update.")) << log;
		EXPECT_FALSE(Contains(log, "Vessmark has finished loading.")) << log;
		EXPECT_FALSE(Contains(log, "File processing starts.")) << "no pass after a failed start-up";
		EXPECT_FALSE(Contains(log, "BEFORE GAME DATA RESET")) << "a written hook only calls through";

		// Whatever was written still reaches the game's own function, with its argument and result.
		if (broken.site != sim::CallSite::BeforeDataReset) {
			// Skipped when this very site is the broken one, because its call instruction is gone
			// and the game's function cannot be expected to run from it.
			EXPECT_EQ(plugin.game().Called(sim::CallSite::BeforeDataReset).calls, 1);
			EXPECT_EQ(plugin.game().Called(sim::CallSite::BeforeDataReset).lastArgument, 11);
		}
		static_cast<void>(reset);
	}

	// Two layouts times three sites give six tests.
	INSTANTIATE_TEST_SUITE_P(Sites, StartUpWithBrokenCallSite,
							 testing::Combine(kFormats,
											  testing::Values(
												  BrokenSite{ sim::CallSite::BeforeDataReset, Mode::SFSE, "Cannot install hook before game data reset" },
												  BrokenSite{ sim::CallSite::AfterDataReset, Mode::SFSE, "Cannot install hook after game data reset" },
												  BrokenSite{ sim::CallSite::DataLoaded, Mode::ASI, "Cannot install hook Gamepass Data loaded" })));

	TEST_P(StartUp, SfseModeLeavesTheDataLoadedSiteAlone)
	{
		GameFolder   folder;
		LoadedPlugin plugin(folder, vtest::kMinimalWorld, Format());
		// Read before Load, so that the comparison afterwards would show a redirected call.
		const auto   before = plugin.game().CallTarget(sim::CallSite::DataLoaded);
		ASSERT_TRUE(plugin.Load(Mode::SFSE));
		EXPECT_EQ(plugin.game().CallTarget(sim::CallSite::DataLoaded), before);
		EXPECT_NE(plugin.game().CallTarget(sim::CallSite::BeforeDataReset), 0u);
	}

	// spdlog and fmt are linked into the plugin library, registry and all: its log set-up leaves the
	// logging of the process that loads it as it was, and that process's lines stay out of its log.
	TEST(PluginLogging, IsItsOwn)
	{
		const auto processLogger = spdlog::default_logger();
		GameFolder folder;
		{
			// The process's line is logged while the plugin is loaded, when a shared logger would
			// carry it into the plugin's log. The scope ends the plugin before that log is read.
			LoadedPlugin plugin(folder);
			ASSERT_TRUE(plugin.Load(Mode::SFSE));
			EXPECT_EQ(spdlog::default_logger(), processLogger);
			EXPECT_EQ(spdlog::get(""), processLogger) << "the process's registry holds its own default logger only";
			spdlog::info("a line of the game's process");
		}
		const auto log = folder.ReadLog();
		EXPECT_TRUE(Contains(log, "is loading.")) << log;
		EXPECT_FALSE(Contains(log, "a line of the game's process")) << log;
	}

	TEST_P(DataReset, RestoresBeforeAndRunsThePassAfterPassingCallsThrough)
	{
		GameFolder folder;
		folder.WriteIni(kDebugIni);

		// The game's results without the plugin, for comparison.
		std::int64_t plainAfter = 0;
		bool         plainBefore = false;
		{
			// Scoped so that this game is gone before the one with the plugin starts. Both resets
			// get the argument 1234, which makes their results comparable.
			vtest::InProcessGame plain;
			const auto           result = plain.game().RunDataReset(1234);
			plainBefore = result.before;
			plainAfter = result.after;
		}

		LoadedPlugin plugin(folder, vtest::kMinimalWorld, Format());
		ASSERT_TRUE(plugin.Load());
		plugin.DataLoaded();

		// What another plugin gets while the game's functions on either side of the reset run.
		const auto isFileLoaded = plugin.Export<double (*)(const char*)>("fn_ext_IsFileLoaded");
		// Starts at 0, which differs from the expected -4, so a callback that never ran fails the
		// test.
		double     duringBefore = 0;
		double     duringAfter = 0;
		// The callbacks write to these locals by reference, so the reset that triggers them must
		// run within this test's scope.
		plugin.game().DuringGameCall(sim::CallSite::BeforeDataReset, [&] { duringBefore = isFileLoaded("none.txt"); });
		plugin.game().DuringGameCall(sim::CallSite::AfterDataReset, [&] { duringAfter = isFileLoaded("none.txt"); });
		const auto result = plugin.game().RunDataReset(1234);

		EXPECT_EQ(duringBefore, -4) << "the reset is marked before the game's function runs";
		EXPECT_EQ(duringAfter, -4);
		// The same file name now gives -2 instead of -4, so the earlier answer came from the reset
		// and not from the name.
		EXPECT_EQ(isFileLoaded("none.txt"), -2) << "the mark is cleared after the pass";

		EXPECT_EQ(result.before, plainBefore);
		EXPECT_EQ(result.after, plainAfter);
		EXPECT_EQ(plugin.game().Called(sim::CallSite::BeforeDataReset).lastArgument, 1234);
		EXPECT_EQ(plugin.game().Called(sim::CallSite::AfterDataReset).lastArgument, 1234);

		const auto log = folder.ReadLog();
		const auto before = At(log, "BEFORE GAME DATA RESET");
		const auto after = At(log, "After GAME DATA RESET");
		// Searching from one past the first match finds the pass that the reset started. A failed
		// find returns npos, larger than any position, so the count of two below is what proves
		// that this pass exists.
		const auto secondPass = log.find("File processing starts.", At(log, "File processing starts.") + 1);
		EXPECT_LT(before, after) << log;
		EXPECT_LT(after, secondPass) << log;
		EXPECT_EQ(Count(log, "File processing starts."), 2u);
	}

	TEST_P(DataReset, HostRunsRequestedResets)
	{
		GameFolder folder;
		const auto run = RunHost(folder, { "--resets", "3" });
		ASSERT_EQ(run.exitCode, 0) << run.output;
		// One pass on data loaded plus one for each of the three resets.
		EXPECT_EQ(Count(run.log, "File processing starts."), 4u) << run.log;
	}
} // namespace
