// vessmark-sim itself: its command line, how it reports a world or a plugin library it cannot use, and
// what it prints of a run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if !defined(_WIN32)
#	include <sys/stat.h>
#endif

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
		// Only the program path is passed, so the missing folder is the one thing to complain
		// about. Exit code 2 stands for a wrong command line; the tests below expect 1 when the
		// command line is fine but a file cannot be used.
		const auto run = vtest::os::RunProcess({ VESSMARK_HOST_PATH });
		EXPECT_EQ(run.exitCode, 2) << run.output;
		EXPECT_TRUE(Contains(run.output, "--game DIR is required")) << run.output;
		EXPECT_TRUE(Contains(run.output, "usage: vessmark-sim --game DIR")) << run.output;
	}

	struct UsageCase
	{
		std::vector<std::string> arguments; // appended after a complete command line
		// Looked for anywhere in the output, so a case may give just the start of the message, as
		// the one with the 11-digit count does.
		const char*              message;
	};

	class HostUsageError : public testing::TestWithParam<UsageCase>
	{};

	// The world passed along is a good one and the command line is complete without the extra
	// arguments, so the failure can only come from what the case appends.
	TEST_P(HostUsageError, ExitsWithTwoBeforeLoadingAnything)
	{
		const auto& c = GetParam();
		GameFolder  folder;
		const auto  run = vtest::RunHost(folder, vtest::kMinimalWorld, c.arguments);

		EXPECT_EQ(run.exitCode, 2) << run.output;
		EXPECT_TRUE(Contains(run.output, c.message)) << run.output;
		EXPECT_TRUE(Contains(run.output, "usage: vessmark-sim")) << run.output;
		// The trailing space is part of the text: it matches the line that announces a plugin,
		// such as "Loading Vessmark version 120".
		EXPECT_FALSE(Contains(run.output, "Loading ")) << "no plugin is loaded on a usage error";
		EXPECT_TRUE(run.log.empty()) << run.log;
		EXPECT_TRUE(run.worldOut.empty());
	}

	// A repeated option is checked each time it appears: an empty --game is refused although a
	// good one came before it, and "--resets x" is refused after "--resets 1". A word that starts
	// with two dashes is not taken as a value, so "--store --asi" lacks one, while -1 is read as a
	// value and then refused as a count.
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
											 UsageCase{ { "--max-world-size", "0" }, "--max-world-size takes a size in MiB (1 to 999999), not 0" },
											 UsageCase{ { "--max-world-size", "1G" }, "--max-world-size takes a size in MiB (1 to 999999), not 1G" },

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
		// The simulator is asked directly first, and its place and reason become the expected
		// texts, so the test holds no copy of the wording. If the world were accepted there would
		// be nothing to compare, hence an ASSERT that ends the case here.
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

	// In order: a text that ends after a comma, an array where the root object belongs, a number
	// in place of the plugin list, and a form that gives a type but neither plugin nor ID.
	INSTANTIATE_TEST_SUITE_P(Worlds, HostMalformedWorld,
							 testing::Values("{\"plugins\":[\"Starfield.esm\"],", "[]", "{\"plugins\":5,\"settings\":{},\"forms\":[]}",
											 "{\"plugins\":[\"Starfield.esm\"],\"settings\":{},\"forms\":[{\"type\":\"Keyword\"}]}"));

	// A refusal quotes excerpts of the world file, never the file: far shorter than the inputs below.
	constexpr std::size_t kMaxRefusal = 1024;

	// Reserving the full size first avoids repeated growth, which matters for parts repeated
	// 100000 times or more. A count of 0 gives an empty text.
	std::string Repeated(std::string_view a_part, std::size_t a_count)
	{
		std::string text;
		text.reserve(a_part.size() * a_count);
		for (std::size_t i = 0; i < a_count; ++i) {
			text += a_part;
		}
		return text;
	}

	// The host must stop on a world file the reader refuses, name the file, the place and the reason in
	// a short message, and not crash, whatever the size or depth of the bad part.
	struct BadWorldFile
	{
		// Becomes part of the test's name through the generator given to the instantiation below,
		// so it must be unique and hold only letters and digits.
		const char* name;
		std::string world;
		// Compared right after "world.json: ", and it may be just the start of the place: a member
		// name of a megabyte is expected as "forms[0].xxxx".
		std::string where;
		std::string reason; // the start of it
	};

	const std::string kSettingsStart = R"({"plugins": ["Starfield.esm"], "settings": {"fDeep": )";
	const std::string kMemberStart = R"({"plugins": ["Starfield.esm"], "forms": [{"type": "Misc", "plugin": "Starfield.esm", "id": "1", "fullName": )";
	const std::string kTooDeep = "nested too deep: more than 64 levels of arrays and objects";
	// 1 << 20 is 1048576 characters, exactly 1 MiB, so a world that contains it is larger than 1
	// MiB by the few characters around it.
	const std::string kMegabyte = Repeated("x", 1 << 20);

	std::string Column(std::size_t a_column)
	{
		return "line 1, column " + std::to_string(a_column);
	}

	// Each opening {"a": with its space is 6 characters, so the 62nd bracket comes after 61 * 6 =
	// 366 of them, at column size() + 367. In the unended text one quote and the megabyte follow
	// the start, which puts the last character at size() + 1048577. The object with the empty
	// plugin list and its space take 16 characters, so the stray text after it begins at column
	// 17.
	std::vector<BadWorldFile> BadWorldFiles()
	{
		// The root and "settings" are two levels, so the 63rd bracket of the setting is the 65th level;
		// in a form's member (root, "forms", the form) the 62nd.
		return {
			{ "ArraysInASetting", kSettingsStart + Repeated("[", 100000) + Repeated("]", 100000) + "}}", Column(kSettingsStart.size() + 63), kTooDeep },
			{ "ObjectsInAFormMember", kMemberStart + Repeated(R"({"a": )", 100000) + "1" + Repeated("}", 100000) + "}]}",
			  Column(kMemberStart.size() + 61 * 6 + 1), kTooDeep },
			{ "NumberBeyondADouble", kSettingsStart + "1e999999}}", Column(kSettingsStart.size() + 1), "number out of range: 1e999999 does not fit in a double" },
			{ "LongNumberBeyondADouble", kSettingsStart + "-1" + Repeated("0", 1 << 20) + "}}", Column(kSettingsStart.size() + 1), "number out of range: -10000" },
			{ "UnendedLongText", kSettingsStart + "\"" + kMegabyte, Column(kSettingsStart.size() + kMegabyte.size() + 1),
			  "not valid JSON: syntax error while parsing value - invalid string: missing closing quote; last read: '\"xxx" },
			{ "LongTextAfterTheEnd", R"({"plugins": []} )" + kMegabyte, Column(17), "not valid JSON: syntax error while parsing value - invalid literal" },
			{ "LongUnknownMember", kMemberStart + "null, \"" + kMegabyte + "\": 1}]}", "forms[0].xxxx", "unknown member of Misc" },
			{ "LongUnknownPlugin", R"({"plugins": ["A.esm"], "forms": [{"type": "Keyword", "id": "1", "plugin": ")" + kMegabyte + "\"}]}", "forms[0].plugin",
			  "unknown plugin \"xxxx" },
			{ "LongSettingName", R"({"plugins": [], "settings": {")" + kMegabyte + "\": 1}}", "settings.xxxx", "a setting name must begin with" },
		};
	}

	class HostBadWorldFile : public testing::TestWithParam<BadWorldFile>
	{};

	TEST_P(HostBadWorldFile, IsRefusedWithFilePlaceAndReasonInAShortMessage)
	{
		const auto& c = GetParam();
		GameFolder  folder;
		const auto  run = vtest::RunHost(folder, c.world);

		// Failure messages show only the first 1024 characters, so a host that did print the whole
		// file would not flood the test log with megabytes.
		EXPECT_EQ(run.exitCode, 1) << run.output.substr(0, kMaxRefusal);
		// File and place are checked as one text, so the place must directly follow the file name.
		EXPECT_TRUE(Contains(run.output, "world.json: " + c.where)) << run.output.substr(0, kMaxRefusal);
		EXPECT_TRUE(Contains(run.output, c.reason)) << run.output.substr(0, kMaxRefusal);
		// Measures everything the host printed, not only the line with the refusal.
		EXPECT_LT(run.output.size(), kMaxRefusal) << run.output.substr(0, kMaxRefusal);
		EXPECT_FALSE(Contains(run.output, "Loading ")) << run.output.substr(0, kMaxRefusal);
		EXPECT_TRUE(run.worldOut.empty());
	}

	// Without this generator the cases would be numbered, and a failure would not tell which world
	// was refused wrongly.
	INSTANTIATE_TEST_SUITE_P(Files, HostBadWorldFile, testing::ValuesIn(BadWorldFiles()),
							 [](const testing::TestParamInfo<BadWorldFile>& a_info) { return std::string(a_info.param.name); });

	// Only a regular file is read: a folder, a pipe or a device is refused before it is opened (a pipe
	// would wait for a writer, /dev/zero never ends).
	TEST(HostWorldFile, AnythingButARegularFileIsRefused)
	{
		GameFolder folder;
		const auto worlds = folder.root() / "worlds";
		std::filesystem::create_directory(worlds);
		// A folder can be made on each platform, so this case always runs; the pipe and the device
		// exist only where mkfifo and /dev do.
		std::vector<std::pair<std::string, std::string>> cases = { { worlds.string(), "cannot read the world file: it is a folder" } };
#if !defined(_WIN32)
		const auto pipe = folder.root() / "world.fifo";
		// The owner may read and write the pipe, so a refusal cannot be blamed on its permissions.
		ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
		cases.emplace_back(pipe.string(), "cannot read the world file: it is not a regular file");
		cases.emplace_back("/dev/zero", "cannot read the world file: it is not a regular file");
#endif
		for (const auto& [file, reason] : cases) {
			// This --world comes after the one in the complete command line, and the message has
			// to name this file, which shows that the later option counts.
			const auto run = vtest::RunHost(folder, vtest::kMinimalWorld, { "--world", file });
			EXPECT_EQ(run.exitCode, 1) << file << ": " << run.output;
			EXPECT_TRUE(Contains(run.output, file + ": " + reason)) << run.output;
			EXPECT_FALSE(Contains(run.output, "Loading ")) << run.output;
		}
	}

	// A world over the limit is refused with the option that raises it; raised, the same world loads.
	TEST(HostWorldFile, SizeLimitRefusesALargerFileAndTheOptionRaisesIt)
	{
		GameFolder        folder;
		const std::string world = R"({"plugins": ["Starfield.esm"], "settings": {"sLong": ")" + kMegabyte + "\"}}"; // just over 1 MiB

		const auto refused = vtest::RunHost(folder, world, { "--max-world-size", "1" });
		EXPECT_EQ(refused.exitCode, 1) << refused.output;
		EXPECT_TRUE(Contains(refused.output, "world.json: cannot read the world file: it is larger than the size limit of 1 MiB (--max-world-size MIB raises it)"))
			<< refused.output;
		EXPECT_FALSE(Contains(refused.output, "Loading ")) << refused.output;

		// The empty list runs the host without the option, so the default limit must also let a
		// world of just over 1 MiB through.
		for (const std::vector<std::string>& limit : { std::vector<std::string>{ "--max-world-size", "2" }, std::vector<std::string>{} }) {
			const auto loaded = vtest::RunHost(folder, world, limit);
			EXPECT_EQ(loaded.exitCode, 0) << loaded.output.substr(0, kMaxRefusal);
			// The text has to come back whole: a reader that cut it at the limit would still exit
			// with 0.
			EXPECT_EQ(nlohmann::json::parse(loaded.worldOut).at("settings").at("sLong"), kMegabyte);
		}
	}

	TEST(HostPluginLibrary, MissingOrBrokenLibraryIsReportedWithTheLoadersError)
	{
		GameFolder folder;
		const auto missing = folder.root() / "NoSuchPlugin.so";
		const auto broken = folder.root() / "Broken.so";
		// The file exists and can be read, so the failure has to come from the loader rejecting
		// its content.
		vtest::WriteFile(broken, "not a library");

		struct Case
		{
			std::filesystem::path library;
			// Left empty for the broken library, because the loader's wording differs between
			// systems. The check then still requires "cannot load", the path and the colon.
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
		// Positions in the output stand for the order of events: the plugin loads, the resets
		// finish one after the other, and the log file is named last.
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

	// --world-out may name the world that was read: a text that is not UTF-8 (here a name set by a patch
	// line) is written in a form the reader takes back byte for byte, and a file that cannot be replaced
	// is reported with the reason and left as it was.
	TEST(HostRun, WorldOutReplacesTheFileWholeAndKeepsTextsThatAreNotUtf8)
	{
		GameFolder        folder;
		const std::string world = R"({"plugins":["Starfield.esm"],"settings":{"sName":"x"},"forms":[
			{"type":"Misc","plugin":"Starfield.esm","id":"000801","editorID":"M1","fullName":"Wrench"}]})";
		const std::string patch = (folder.root() / "names.txt").string();
		vtest::WriteFile(patch, "[Misc]\nM1|name(\"\xff\xc3(\")\n[GameSettings]\nsName|\"a\xe9\"\n");
		const std::string worldFile = (folder.root() / "world.json").string();

		const auto run = vtest::RunHost(folder, world, { "--execute", patch, "--world-out", worldFile });
		ASSERT_EQ(run.exitCode, 0) << run.output;
		const auto written = nlohmann::json::parse(vtest::ReadFile(worldFile));
		EXPECT_EQ(written["forms"][0]["fullName"], nlohmann::json::parse(R"({"bytes":"FFC328"})"));
		EXPECT_EQ(written["settings"]["sName"], nlohmann::json::parse(R"({"bytes":"61E9"})"));

		// Read back byte for byte: the next run writes the same.
		const auto again = vtest::RunHost(folder, vtest::ReadFile(worldFile));
		ASSERT_EQ(again.exitCode, 0) << again.output;
		EXPECT_EQ(nlohmann::json::parse(again.worldOut), written);

		// A write that cannot be made leaves the file as it was, and what stands in the way too.
		const std::string kept = (folder.root() / "kept.json").string();
		vtest::WriteFile(kept, "the world of an earlier run");
		const std::string inTheWay = kept + ".writing";
		std::filesystem::create_directories(inTheWay + "/inside");
		const auto refused = vtest::RunHost(folder, world, { "--execute", patch, "--world-out", kept });
		EXPECT_EQ(refused.exitCode, 1) << refused.output;
		EXPECT_TRUE(Contains(refused.output, "vessmark-sim: cannot write the world to " + kept + ": cannot create " + inTheWay))
			<< refused.output;
		EXPECT_EQ(vtest::ReadFile(kept), "the world of an earlier run");
		EXPECT_TRUE(std::filesystem::is_directory(inTheWay + "/inside"));
	}

	// The exported calls and the resets after the data-loaded pass, in the order given, each call's result
	// printed as it returns.
	TEST(HostRun, RunsExportedCallsAndResetsInTheOrderGiven)
	{
		GameFolder folder;
		folder.WriteIni("[Settings]\nbDebugMode=0\n");
		// Both texts add 1 to a setting of their own, so the final value of each setting counts
		// how often its text ran.
		folder.WritePatch("a.txt", "[GameSettings]\nfA|+1\n");
		const std::string extra = (folder.root() / "extra.txt").string();
		const std::string empty = (folder.root() / "empty.txt").string();
		vtest::WriteFile(extra, "[GameSettings]\nfB|+1\n");
		vtest::WriteFile(empty, "");

		// A.TXT differs from a.txt only in case and still finds it. The missing file and the empty
		// text are there for their negative results, which the host prints without stopping or
		// changing its exit code.
		const auto run = vtest::RunHost(folder, R"({"plugins":["Starfield.esm"],"settings":{"fA":1,"fB":1},"forms":[]})",
										{ "--is-loaded", "a.txt", "--store", extra, "--run-file", "A.TXT", "--execute", extra, "--resets", "1",
										  "--is-loaded", "a.txt", "--is-loaded", "TempFile>>1", "--run-file", "missing.txt", "--execute", empty,
										  "--resets", "1" });

		ASSERT_EQ(run.exitCode, 0) << run.output;
		// --store and --execute show up as the same exported call, with 0 and 1 as the last
		// argument. The first query for a.txt returns 1 after the data-loaded pass; the later one
		// returns 3, after the run on request and the first reset pass.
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
			// The line break is part of the search, so "returned 1" cannot match the start of a
			// longer number.
			const auto next = output.find(line + "\n", at);
			EXPECT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n"
											   << output;
			// After a miss the search goes on from the same place, so one missing line does not
			// make the lines after it fail too.
			at = next == std::string::npos ? at : next;
		}

		// fA: the pass, the run on request, two reset passes; fB: the text run at once, the stored text in two reset passes.
		const auto settings = nlohmann::json::parse(run.worldOut).at("settings");
		// Starting from 1, fA gains 1 + 1 + 2 and ends at 5, and fB gains 1 + 2 and ends at 4.
		EXPECT_EQ(settings.at("fA"), 5);
		EXPECT_EQ(settings.at("fB"), 4);
	}

	TEST(HostRun, UnreadableTextFileStopsBeforeThePluginLoads)
	{
		GameFolder folder;
		// Nothing creates this file. The option itself is well formed, so the exit code is 1 and
		// not the 2 of a usage error.
		const auto missing = (folder.root() / "missing.txt").string();
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld, { "--execute", missing });

		EXPECT_EQ(run.exitCode, 1) << run.output;
		EXPECT_TRUE(Contains(run.output, "--execute: cannot read " + missing)) << run.output;
		EXPECT_FALSE(Contains(run.output, "Loading ")) << run.output;
		EXPECT_TRUE(run.worldOut.empty());
	}
} // namespace
