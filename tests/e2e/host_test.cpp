// vessmark-sim itself: its command line, how it reports a world or a plugin library it cannot use, and
// what it prints of a run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Harness.h"
#include "support/Os.h"
#include "support/Text.h"

namespace
{
	using vtest::Contains;

	using vtest::GameFolder;

	TEST(HostCommandLine, WithoutArgumentsAsksForTheGameFolder)
	{
		const auto run = vtest::os::RunProcess({ VESSMARK_HOST_PATH });
		EXPECT_EQ(run.exitCode, 2) << run.output;
		EXPECT_TRUE(Contains(run.output, "--game DIR is required")) << run.output;
		EXPECT_TRUE(Contains(run.output, "usage: vessmark-sim --game DIR")) << run.output;
	}

	struct UsageCase
	{
		std::vector<std::string> arguments; // appended after a complete command line
		const char*              message;
	};

	class HostUsageError : public testing::TestWithParam<UsageCase>
	{};

	TEST_P(HostUsageError, ExitsWithTwoBeforeLoadingAnything)
	{
		const auto& c = GetParam();
		GameFolder  folder;
		const auto  run = vtest::RunHost(folder, vtest::kMinimalWorld, c.arguments);

		EXPECT_EQ(run.exitCode, 2) << run.output;
		EXPECT_TRUE(Contains(run.output, c.message)) << run.output;
		EXPECT_TRUE(Contains(run.output, "usage: vessmark-sim")) << run.output;
		EXPECT_FALSE(Contains(run.output, "Loading ")) << "no plugin is loaded on a usage error";
		EXPECT_TRUE(run.log.empty()) << run.log;
		EXPECT_TRUE(run.worldOut.empty());
	}

	INSTANTIATE_TEST_SUITE_P(Arguments, HostUsageError,
							 testing::Values(UsageCase{ { "--bogus" }, "unknown option --bogus" },
											 UsageCase{ { "--resets" }, "--resets needs a value" },
											 UsageCase{ { "--resets", "two" }, "--resets takes a count of data resets (0 or more), not two" },
											 UsageCase{ { "--resets", "-1" }, "--resets takes a count of data resets (0 or more), not -1" },
											 UsageCase{ { "--resets", "99999999999" }, "--resets takes a count" },
											 UsageCase{ { "--world" }, "--world needs a value" },
											 UsageCase{ { "--game", "" }, "--game needs a value" },
											 UsageCase{ { "--asi", "--plugin" }, "--plugin needs a value" },
											 UsageCase{ { "--address-library", "3" }, "--address-library takes 2, 5 or keep, not 3" },

											 UsageCase{ { "--execute" }, "--execute needs a value" },
											 UsageCase{ { "--store", "--asi" }, "--store needs a value" },
											 UsageCase{ { "--is-loaded", "" }, "--is-loaded needs a value" },
											 UsageCase{ { "--run-file=" }, "--run-file needs a value" },
											 UsageCase{ { "--resets", "1", "--resets", "x" }, "--resets takes a count of data resets (0 or more), not x" }));

	// Each case is a world the simulated game refuses; the host must name the file, the place and the
	// reason the game gives, and stop before the plugin loads.
	class HostMalformedWorld : public testing::TestWithParam<const char*>
	{};

	TEST_P(HostMalformedWorld, NamesFilePlaceAndReason)
	{
		const std::string world = GetParam();
		sim::WorldError   expected;
		ASSERT_EQ(sim::Game::FromJson(world, expected, "world.json"), nullptr) << "the case must be a bad world";

		GameFolder folder;
		const auto run = vtest::RunHost(folder, world);

		EXPECT_EQ(run.exitCode, 1) << run.output;
		EXPECT_TRUE(Contains(run.output, "world.json")) << run.output;
		EXPECT_TRUE(Contains(run.output, expected.where)) << run.output;
		EXPECT_TRUE(Contains(run.output, expected.reason)) << run.output;
		EXPECT_FALSE(Contains(run.output, "Loading ")) << run.output;
		EXPECT_TRUE(run.worldOut.empty());
	}

	INSTANTIATE_TEST_SUITE_P(Worlds, HostMalformedWorld,
							 testing::Values("{\"plugins\":[\"Starfield.esm\"],", "[]", "{\"plugins\":5,\"settings\":{},\"forms\":[]}",
											 "{\"plugins\":[\"Starfield.esm\"],\"settings\":{},\"forms\":[{\"type\":\"Keyword\"}]}"));

	TEST(HostPluginLibrary, MissingOrBrokenLibraryIsReportedWithTheLoadersError)
	{
		GameFolder folder;
		const auto missing = folder.root() / "NoSuchPlugin.so";
		const auto broken = folder.root() / "Broken.so";
		vtest::WriteFile(broken, "not a library");

		struct Case
		{
			std::filesystem::path library;
			const char*           error;
		};
		for (const Case& c : { Case{ missing, "no such file" }, Case{ broken, "" } }) {
			const auto run = vtest::RunHost(folder, vtest::kMinimalWorld, { "--plugin", c.library.string() });
			EXPECT_EQ(run.exitCode, 1) << run.output;
			EXPECT_TRUE(Contains(run.output, "cannot load " + c.library.string() + ": " + c.error)) << run.output;
			EXPECT_FALSE(Contains(run.output, "Loading ")) << run.output;
			EXPECT_TRUE(run.worldOut.empty());
		}
	}

	TEST(HostRun, ReportsEachResetAndTheLogFileAndWritesTheWorld)
	{
		GameFolder folder;
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld, { "--resets", "2" });

		ASSERT_EQ(run.exitCode, 0) << run.output;
		const auto loading = run.output.find("Loading Vessmark version 120 by Kestrune");
		const auto first = run.output.find("data reset 1 done");
		const auto second = run.output.find("data reset 2 done");
		const auto log = run.output.find("log: " + folder.logFile().string());
		EXPECT_LT(loading, first) << run.output;
		EXPECT_LT(first, second) << run.output;
		EXPECT_LT(second, log) << run.output;
		EXPECT_FALSE(Contains(run.output, "data reset 3 done"));
		EXPECT_FALSE(run.worldOut.empty()) << "--world-out writes the world";
	}

	// The exported calls and the resets after the data-loaded pass, in the order given, each call's result
	// printed as it returns.
	TEST(HostRun, RunsExportedCallsAndResetsInTheOrderGiven)
	{
		GameFolder folder;
		folder.WriteIni("[Settings]\nbDebugMode=0\n");
		folder.WritePatch("a.txt", "[GameSettings]\nfA|+1\n");
		const std::string extra = (folder.root() / "extra.txt").string();
		const std::string empty = (folder.root() / "empty.txt").string();
		vtest::WriteFile(extra, "[GameSettings]\nfB|+1\n");
		vtest::WriteFile(empty, "");

		const auto run = vtest::RunHost(folder, R"({"plugins":["Starfield.esm"],"settings":{"fA":1,"fB":1},"forms":[]})",
										{ "--is-loaded", "a.txt", "--store", extra, "--run-file", "A.TXT", "--execute", extra, "--resets", "1",
										  "--is-loaded", "a.txt", "--is-loaded", "TempFile>>1", "--run-file", "missing.txt", "--execute", empty,
										  "--resets", "1" });

		ASSERT_EQ(run.exitCode, 0) << run.output;
		const std::vector<std::string> expected = {
			"fn_ext_IsFileLoaded(a.txt) returned 1",
			"fn_ext_ExecuteLines(text of " + extra + ", 0) returned 1",
			"fn_ext_ProcessFileByName(A.TXT) returned 2",
			"fn_ext_ExecuteLines(text of " + extra + ", 1) returned 1",
			"data reset 1 done",
			"fn_ext_IsFileLoaded(a.txt) returned 3",
			"fn_ext_IsFileLoaded(TempFile>>1) returned 1",
			"fn_ext_ProcessFileByName(missing.txt) returned -2 (no such file)",
			"fn_ext_ExecuteLines(text of " + empty + ", 1) returned -3 (empty text)",
			"data reset 2 done",
			"log: " + folder.logFile().string(),
		};
		// Whole lines, whatever ends them (CR LF on Windows).
		std::string output = run.output;
		std::erase(output, '\r');
		std::size_t at = output.find("Loading Vessmark version 120 by Kestrune");
		for (const auto& line : expected) {
			const auto next = output.find(line + "\n", at);
			EXPECT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n"
											   << output;
			at = next == std::string::npos ? at : next;
		}

		// fA: the pass, the run on request, two reset passes; fB: the text run at once, the stored text in two reset passes.
		const auto settings = nlohmann::json::parse(run.worldOut).at("settings");
		EXPECT_EQ(settings.at("fA"), 5);
		EXPECT_EQ(settings.at("fB"), 4);
	}

	TEST(HostRun, UnreadableTextFileStopsBeforeThePluginLoads)
	{
		GameFolder folder;
		const auto missing = (folder.root() / "missing.txt").string();
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld, { "--execute", missing });

		EXPECT_EQ(run.exitCode, 1) << run.output;
		EXPECT_TRUE(Contains(run.output, "--execute: cannot read " + missing)) << run.output;
		EXPECT_FALSE(Contains(run.output, "Loading ")) << run.output;
		EXPECT_TRUE(run.worldOut.empty());
	}

	// The demo's game folder, run in a copy so the example stays as it is written.
	TEST(HostRun, ExampleGameFolderAppliesItsPatchesAndWarns)
	{
		const std::filesystem::path example = VESSMARK_EXAMPLES_DIR "/game";
		GameFolder                  folder;
		std::filesystem::copy(example / "Data", folder.root() / "Data",
							  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);

		const auto run = vtest::RunHost(folder, vtest::ReadFile(example / "world.json"));

		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(Contains(run.output, "console: VSMK V.120 - processed files>>1")) << run.output;
		EXPECT_TRUE(Contains(run.output, "message box: Vessmark V.1.20 - WARNING")) << run.output;
		EXPECT_TRUE(Contains(run.output, "  File NewerVessmark.txt requires VSMK - V.1.50")) << run.output;
		EXPECT_TRUE(Contains(run.output, "  File NeedsMissingPlugin.txt requires Missing.esm to be loaded.")) << run.output;

		const auto settings = nlohmann::json::parse(run.worldOut).at("settings");
		EXPECT_EQ(settings.at("fJumpHeightSim"), 3.25); // 1.5 * 2 + 0.25; the refused file's 100 never applies
		EXPECT_EQ(settings.at("fSprintSpeedMultSim"), 1.5);
		EXPECT_EQ(settings.at("iMaxCarryWeightSim"), 200);
		EXPECT_EQ(settings.at("iCompanionLimitSim"), 2); // the file needing Missing.esm did not run
		EXPECT_EQ(settings.at("uStartingCreditsSim"), 1500);
		EXPECT_EQ(settings.at("uShipModuleLimitSim"), 40); // below zero is refused
		EXPECT_EQ(settings.at("bAutoSaveOnDockSim"), false);
		EXPECT_EQ(settings.at("sWelcomeMessageSim"), "Welcome to the Lodge");
		EXPECT_EQ(settings.at("sDefaultShipNameSim"), "Frontier");
	}
} // namespace
