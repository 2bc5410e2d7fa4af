// The settings file: read at start-up, repaired and written back when anything is missing or unreadable.

#include <gtest/gtest.h>

#include <string>

#include "support/Harness.h"
#include "support/Text.h"

namespace
{
	using vtest::Contains;

	using vtest::GameFolder;

	// Debug mode is visible as the loaded message on the console (bShowLoadedMessage defaults to on).
	bool DebugModeWasOn(const vtest::HostRun& a_run)
	{
		// This sees debug mode only while bShowLoadedMessage is on, so a test that uses it must
		// write that key as 1 or leave it to its default.
		return Contains(a_run.output, "processed files>>");
	}

	struct ValueCase
	{
		// Pasted straight after "bDebugMode=", so a leading blank or an empty text reaches the
		// file as it stands.
		const char* value;
		bool        debugOn;
		bool        rewritten; // replaced by the default 0
	};

	class SettingsValue : public testing::TestWithParam<ValueCase>
	{};

	TEST_P(SettingsValue, IsReadOrReplacedByTheDefault)
	{
		const auto&       c = GetParam();
		GameFolder        folder;
		// All four keys are present, which leaves the value under test as the one reason to
		// rewrite the file. The keys are written without blanks around "=", while the plugin
		// writes "key = value", so even a rewrite that changes no value shows up in the comparison
		// below.
		const std::string original = std::string("[Settings]\nbDebugMode=") + c.value +
									 "\nbShowLoadedMessage=1\nbShowWarningsAsMessageBox=1\nbShowWarningsIfFormNotBuilt=0\n";
		folder.WriteIni(original);

		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld);
		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_EQ(DebugModeWasOn(run), c.debugOn) << run.output;
		const auto written = folder.ReadIni();
		if (c.rewritten) {
			// The blanks around "=" prove that the plugin wrote this line, since the original text
			// has none there.
			EXPECT_TRUE(Contains(written, "bDebugMode = 0")) << written;
		} else {
			EXPECT_EQ(written, original) << "a file without problems is not written";
		}
	}

	// Any number other than zero turns debug mode on, in decimal or hex. A sign, a word, trailing
	// text as in "1x" or a bare "0x" is rejected, and the default 0 already holds in that same
	// run, so debugOn is false there. The last two rows both spell the number 1: 63 characters are
	// accepted and 64 are not, so length alone decides.
	INSTANTIATE_TEST_SUITE_P(Values, SettingsValue,
							 testing::Values(ValueCase{ "1", true, false }, ValueCase{ "2", true, false }, ValueCase{ "0", false, false },
											 ValueCase{ "0x10", true, false }, ValueCase{ "0X1", true, false }, ValueCase{ "0x0", false, false },
											 ValueCase{ " 1", true, false }, // the C library's number reader skips leading blanks
											 ValueCase{ "-1", false, true }, ValueCase{ "true", false, true }, ValueCase{ "yes", false, true },
											 ValueCase{ "0x", false, true }, ValueCase{ "1x", false, true }, ValueCase{ "", false, true },
											 ValueCase{ "000000000000000000000000000000000000000000000000000000000000001", true, false }, // 63
											 ValueCase{ "0000000000000000000000000000000000000000000000000000000000000001", false, true } // 64
											 ));

	TEST(SettingsFile, MissingFileIsCreatedWithAllDefaults)
	{
		GameFolder folder;
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld);
		ASSERT_EQ(run.exitCode, 0) << run.output;
		const auto written = folder.ReadIni();
		for (const char* line : { "[Settings]", "bDebugMode = 0", "bShowLoadedMessage = 1", "bShowWarningsAsMessageBox = 1",
								  "bShowWarningsIfFormNotBuilt = 0" }) {
			EXPECT_TRUE(Contains(written, line)) << line << " in\n"
												 << written;
		}
		// The loaded message is on by default, yet it must stay away while debug mode is 0.
		EXPECT_FALSE(DebugModeWasOn(run));
	}

	TEST(SettingsFile, MissingKeysAreAddedAndEverythingElseKept)
	{
		GameFolder folder;
		// One key is present in another case, three are missing, and the comment, the foreign
		// section and the unknown key must survive the rewrite.
		folder.WriteIni("; my notes\n[Other]\nkeep=this\n[Settings]\nbdebugmode=1\nmyOwnKey=abc\n");
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld);
		ASSERT_EQ(run.exitCode, 0) << run.output;

		EXPECT_TRUE(DebugModeWasOn(run)) << "key names are case-insensitive";
		const auto written = folder.ReadIni();
		// Kept lines come back with blanks around "=", so "keep=this" is looked for as "keep =
		// this"; the key keeps its own spelling, "bdebugmode".
		for (const char* line : { "; my notes", "[Other]", "keep = this", "bdebugmode = 1", "myOwnKey = abc",
								  "bShowLoadedMessage = 1", "bShowWarningsAsMessageBox = 1", "bShowWarningsIfFormNotBuilt = 0" }) {
			EXPECT_TRUE(Contains(written, line)) << line << " in\n"
												 << written;
		}
	}

	TEST(SettingsFile, EmptyFileGetsEveryKey)
	{
		GameFolder folder;
		folder.WriteIni("");
		ASSERT_EQ(vtest::RunHost(folder, vtest::kMinimalWorld).exitCode, 0);
		const auto written = folder.ReadIni();
		EXPECT_TRUE(Contains(written, "bDebugMode = 0")) << written;
		EXPECT_TRUE(Contains(written, "bShowWarningsIfFormNotBuilt = 0")) << written;
	}

	TEST(SettingsFile, UnreadableFileIsReportedAndLeftAlone)
	{
		GameFolder folder;
		std::filesystem::create_directories(folder.iniFile()); // a folder where the file should be

		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld);
		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(Contains(run.log, "CANNOT READ THE INI FILE, Error is>>>-")) << run.log;
		EXPECT_TRUE(Contains(run.log, "Vessmark has finished loading.")) << run.log;
		EXPECT_TRUE(std::filesystem::is_directory(folder.iniFile()));
	}

	// A section header without its ']' would file the next key under a section named by both lines: such
	// a file is reported with its line, the defaults are used, and the user's text stays as it was.
	TEST(SettingsFile, UnclosedSectionIsReportedAndTheFileKept)
	{
		struct Case
		{
			const char* text;
			const char* report;
		};
		for (const Case& c : {
				 Case{ "[Settings\nbDebugMode=1\n", "line 1 opens a section without closing it with ']', the defaults are used>>[Settings" },
				 Case{ "; notes\r\n[Settings]\r\nbDebugMode=1\r\n  [Other\r\nkey=1\r\n", "line 4 opens a section without closing it" },
				 Case{ "[Settings]\nbDebugMode=1\n[Settings", "line 3 opens a section without closing it" },
				 Case{ "\xEF\xBB\xBF[Set|ings\nbDebugMode[settings]=1\n", "line 1 opens a section without closing it" }, // after a byte-order mark
			 }) {
			GameFolder folder;
			folder.WriteIni(c.text);
			const auto run = vtest::RunHost(folder, vtest::kMinimalWorld);
			ASSERT_EQ(run.exitCode, 0) << run.output;
			EXPECT_TRUE(Contains(run.log, std::string("CANNOT READ THE INI FILE, ") + c.report)) << run.log;
			EXPECT_FALSE(DebugModeWasOn(run)) << c.text;
			EXPECT_EQ(folder.ReadIni(), c.text);
		}
	}

	// SimpleIni writes some names it read in a form it then reads differently (a key that begins with a
	// byte-order mark, written at the start of the file, loses the mark and becomes a section or nothing).
	// A file whose repair would not read back the same keeps its settings and stays as it was.
	TEST(SettingsFile, RepairThatWouldNotReadBackTheSameKeepsTheFile)
	{
		struct Case
		{
			const char* text;
			bool        debugOn;
		};
		for (const Case& c : {
				 Case{ "\xEF\xBB\xBF \xEF\xBB\xBF[=1\n[Settings]\nbDebugMode=1\n", true },
				 Case{ "x\n\xEF\xBB\xBF=z[\n", false },
				 Case{ "[Settings]\nbDebugMode=1\n[ ]\n\xEF\xBB\xBF=z[\n", true }, // "[ ]" names no section either
			 }) {
			GameFolder folder;
			folder.WriteIni(c.text);
			const auto run = vtest::RunHost(folder, vtest::kMinimalWorld);
			ASSERT_EQ(run.exitCode, 0) << run.output;
			EXPECT_TRUE(Contains(run.log, "CANNOT SAVE THE INI FILE, written with the missing values it would not read back the same; the file is kept as it was"))
				<< run.log;
			EXPECT_EQ(DebugModeWasOn(run), c.debugOn) << c.text;
			EXPECT_EQ(folder.ReadIni(), c.text);
		}
	}

#if !defined(_WIN32)
	TEST(SettingsFile, FailedSaveIsReportedWithTheSystemsReason)
	{
		GameFolder folder;
		// A link to a place that cannot be created: the file is missing, and writing it fails.
		std::filesystem::create_symlink("/nonexistent-folder/Vessmark.ini", folder.iniFile());

		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld);
		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(Contains(run.log, "ERROR:File Data/SFSE/Plugins/Vessmark.ini is not saved, Error is>>-3")) << run.log;
		EXPECT_TRUE(Contains(run.log, "LAST WINDOWS ERROR>>No such file or directory")) << run.log;
		EXPECT_TRUE(Contains(run.log, "setting yourself as the <<owner> of the file.")) << run.log;
		EXPECT_TRUE(Contains(run.log, "Vessmark has finished loading.")) << run.log;
	}
#endif
} // namespace
