// The patch-file store: which files of the patch folder are stored, how their text is read, and the
// file-settings line (minimum version, priority, required plugin) with its effect on line numbers,
// run order and the warning text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// Settings of the world, changed by [GameSettings] lines: what a file's text did is visible in the
	// game without debug mode.
	const std::string kSettingsWorld = MakeWorld({}, R"({"fA":1,"fB":1,"fC":1,"sD":"old"})");

	// The export answers -2 when no stored file has the name, and otherwise how often that file
	// has run. So 0 means stored but not yet run, which is what the tests that stop after start-up
	// look for.
	double Loaded(const Session& a_session, const char* a_name)
	{
		return a_session.Export<IsFileLoaded>("fn_ext_IsFileLoaded")(a_name);
	}

	// A setting the game doesn't have comes back as "<missing>", so a wrong name shows up as a
	// readable mismatch and an empty optional is never read.
	std::string Setting(const Session& a_session, const char* a_name)
	{
		return a_session.game().SettingAsText(a_name).value_or("<missing>");
	}

	TEST(PatchFolder, StoresOnlyTxtFilesOfTheFolderItself)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\nfA|2\n");
		// Three files that must not run all change fB, each to its own value (2, 3 and 4). If one
		// does get through, the value found below tells which.
		session.Patch("C.TXT", "[GameSettings]\nfB|2\n"); // not "A.TXT": Windows holds one file for both names
		session.Patch("b.Txt", "[GameSettings]\nfB|3\n");
		session.Patch("notes.md", "[GameSettings]\nfB|4\n");
		session.Patch("sub/inner.txt", "[GameSettings]\nfC|2\n");
		// A directory whose name ends in .txt: the extension alone must not be enough to get an
		// entry stored.
		fs::create_directories(session.folder.patchFolder() / "x.txt");
		session.StartAndPass(kSettingsWorld);

		const std::string log = session.Log();
		// The extension is compared with regard to case, so TXT and Txt are turned away with the
		// same message as md.
		EXPECT_TRUE(Contains(log, "File format is not txt>>C.TXT\n")) << log;
		EXPECT_TRUE(Contains(log, "File format is not txt>>b.Txt\n")) << log;
		EXPECT_TRUE(Contains(log, "File format is not txt>>notes.md\n")) << log;
		EXPECT_FALSE(Contains(log, "x.txt")) << "a folder is skipped without a message";
		EXPECT_FALSE(Contains(log, "inner.txt")) << "subfolders are not read";
		// The expected path is joined through fs::path so that its last separator is the one the
		// platform uses.
		EXPECT_TRUE(Contains(log, "Storing file " + (fs::path("Data/SFSE/Plugins/Vessmark") / "a.txt").string() + "\n")) << log;
		EXPECT_TRUE(Contains(log, "Stored files>>1\n")) << log;

		EXPECT_EQ(Setting(session, "fA"), "2");
		EXPECT_EQ(Setting(session, "fB"), "1");
		EXPECT_EQ(Setting(session, "fC"), "1");
		EXPECT_EQ(Loaded(session, "inner.txt"), -2.0);
		EXPECT_EQ(Loaded(session, "x.txt"), -2.0);
	}

	TEST(PatchFolder, EmptyFilesAreNotStored)
	{
		Session session;
		session.Patch("empty.txt", "");
		// These three bytes are the whole byte-order mark. Once it is dropped nothing is left, so
		// the file counts as empty just like the one with zero bytes.
		session.Patch("bom-only.txt", "\xEF\xBB\xBF");
		// A single line feed is content: the file is stored although it holds nothing to run.
		session.Patch("line-feed.txt", "\n");
		session.Start();

		const std::string log = session.Log();
		EXPECT_EQ(Count(log, "File is empty!\n"), 2u) << log;
		EXPECT_TRUE(Contains(log, "Stored files>>1\n")) << log;
		EXPECT_EQ(Loaded(session, "empty.txt"), -2.0);
		EXPECT_EQ(Loaded(session, "bom-only.txt"), -2.0);
		// 0 rather than 1, because Start ends before any pass has run.
		EXPECT_EQ(Loaded(session, "line-feed.txt"), 0.0);
	}

	TEST(PatchFolder, MissingFolderIsCreated)
	{
		Session session;
		fs::remove_all(session.folder.patchFolder());
		session.Start();

		const std::string log = session.Log();
		EXPECT_LT(At(log, "Creating VSMK folder.\n"), At(log, "Stored files>>0\n")) << log;
		EXPECT_TRUE(fs::is_directory(session.folder.patchFolder()));
	}

	TEST(PatchFolder, FolderThatCannotBeCreatedStoresNothingAndStartUpGoesOn)
	{
		Session session;
		fs::remove_all(session.folder.patchFolder());
		// A plain file takes the folder's path, so the folder can't be created there whatever
		// rights the user has.
		vtest::WriteFile(session.folder.patchFolder(), "a file where the folder should be");
		session.Start();

		const std::string log = session.Log();
		EXPECT_LT(At(log, "Creating VSMK folder.\n"), At(log, "VSMK folder doesn't exist - cannot create.\n")) << log;
		// When creation fails, not even a count of 0 is logged. An unreadable folder, in contrast,
		// does end with "Stored files>>0".
		EXPECT_FALSE(Contains(log, "Stored files>>")) << log;
		EXPECT_TRUE(Contains(log, "Vessmark has finished loading.")) << log;
	}

	TEST(PatchFolder, UnreadableFolderIsReportedAndStartUpGoesOn)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\nfA|2\n");
		fs::permissions(session.folder.patchFolder(), fs::perms::none);
		std::error_code        listing;
		// Tries the listing before the plugin does. The error_code overload reports a refusal
		// without throwing, and a listing that succeeds means the permissions don't bind this
		// user, so the test would prove nothing.
		fs::directory_iterator probe(session.folder.patchFolder(), listing);
		if (!listing) {
			// GTEST_SKIP leaves the test body at once, so the permissions have to be given back
			// before it.
			fs::permissions(session.folder.patchFolder(), fs::perms::owner_all);
			GTEST_SKIP() << "this user can list a folder without permissions (running as root)";
		}
		session.Start();
		// Given back before the checks, so nothing that follows meets a folder it can't read.
		fs::permissions(session.folder.patchFolder(), fs::perms::owner_all);

		const std::string log = session.Log();
		EXPECT_LT(At(log, "Cannot list VSMK folder - error>>"), At(log, "Stored files>>0\n")) << log;
		EXPECT_TRUE(Contains(log, "Vessmark has finished loading.")) << log;
	}

	TEST(PatchText, ByteOrderMarkAndCarriageReturnsBeforeLineFeedsAreDropped)
	{
		Session session(kQuietIni);
		session.Patch("bom.txt", "\xEF\xBB\xBF[GameSettings]\nfA|5\n");
		// With the CR left in, the first line would end in "]\r" and not be a header, and fB would
		// stay 1. Only text read from the folder is treated this way; fn_ext_ExecuteLines keeps
		// the bytes as given.
		session.Patch("crlf.txt", "[GameSettings]\r\nfB|7\r\n");
		// A lone CR is text like any other byte.
		session.Patch("lone-cr.txt", "[GameSettings]\nsD|\"a\rb\"\n");
		// Only the whole mark is dropped: these bytes stay, so the header is not a header.
		session.Patch("half-bom.txt", "\xEF\xBB[GameSettings]\nfC|9\n");
		session.StartAndPass(kSettingsWorld);

		EXPECT_EQ(Setting(session, "fA"), "5");
		EXPECT_EQ(Setting(session, "fB"), "7");
		EXPECT_EQ(Setting(session, "sD"), "a\rb");
		// Still 1 because, without a header, the fC line belongs to no section.
		EXPECT_EQ(Setting(session, "fC"), "1");
	}

	TEST(PatchText, MarkFollowedByOtherBytesKeepsThemAll)
	{
		Session session;
		// The first two bytes match the byte-order mark and the third doesn't. A reader that
		// consumed bytes while comparing would lose the first two, so the log check below asks for
		// all three.
		session.Patch("a.txt", "\xEF\xBB\x41\n[GameSettings]\nfA|2\n");
		session.StartAndPass(kSettingsWorld);

		const std::string log = session.Log();
		EXPECT_TRUE(Contains(log, "-------------------------------new line>>\xEF\xBB\x41\n")) << log;
		EXPECT_FALSE(Contains(log, "file has UTF-8-BOM encoding - accounting.")) << log;
		EXPECT_EQ(Setting(session, "fA"), "2");
	}

	// One first line of a file followed by a [GameSettings] line: is the file stored, and is its first
	// line taken out as settings (or run as a patch line)?
	struct SettingsLineCase
	{
		const char* firstLine;
		bool        stored;
		// Looked at only when stored is true; a refused file has no lines left to run.
		bool        removed;
		const char* logLine; // a line the settings code writes, or ""
	};

	class FileSettingsLine : public testing::TestWithParam<SettingsLineCase>
	{};

	TEST_P(FileSettingsLine, DecidesWhetherTheFileIsStoredAndItsFirstLineRemoved)
	{
		const auto& c = GetParam();
		Session     session;
		session.Patch("f.txt", std::string(c.firstLine) + "\n[GameSettings]\nfZ|1\n");
		session.StartAndPass(kSettingsWorld);

		const std::string log = session.Log();
		EXPECT_EQ(Loaded(session, "f.txt") != -2.0, c.stored) << log;
		if (c.stored) {
			// A kept first line is run as a patch line (a comment only logs that it was skipped).
			const bool ran = Contains(log, "-------------------------------new line>>" + std::string(c.firstLine) + "\n") ||
							 Contains(log, "SKIPPING LINE\n");
			// Removal is inferred from the log: a first line that was neither run nor skipped as a
			// comment must have been taken out.
			EXPECT_EQ(!ran, c.removed) << log;
			// Line numbers count the file as it was written, settings line included.
			EXPECT_TRUE(Contains(log, "Game setting with name fZ doesn't exists.")) << log;
			const auto& console = session.game().ConsoleLines();
			EXPECT_NE(std::ranges::find(console, "ERROR in file f.txt, line 3 - Game setting with name fZ doesn't exists."), console.end());
		}
		if (*c.logLine) {
			EXPECT_TRUE(Contains(log, std::string(c.logLine) + "\n")) << log;
		}
	}

	// The line is removed as soon as one modifier on it is recognised: "foo=1" stays,
	// "foo=1|priority=2" goes, and "minver=abc" goes although its value is unusable. A plugin
	// requirement without both brackets doesn't count as recognised. Priorities are read as
	// leading digits with an optional minus: "7x" gives 7, while "+7", " 7" and a number too large
	// give 0. The last priority wins, but a refusing minver refuses the file wherever it stands,
	// and -1 refuses although it is below 120.
	INSTANTIATE_TEST_SUITE_P(Table, FileSettingsLine,
							 testing::Values(SettingsLineCase{ "priority=5|minver=100", true, true, "Setting priority to 5" },
											 SettingsLineCase{ "minver=120", true, true, "Modifier>>>minver,Value>>120" },
											 SettingsLineCase{ "minver=121|priority=5", false, false, "SKIPPING FILE f.txt - minimum version required is 121, plugin Version>120" },
											 SettingsLineCase{ "priority=5|minver=121", false, false, "SKIPPING FILE f.txt - minimum version required is 121, plugin Version>120" },
											 SettingsLineCase{ "minver=-1", false, false, "SKIPPING FILE f.txt - minimum version required is -1, plugin Version>120" },
											 SettingsLineCase{ "minver=abc", true, true, "-------------------------!!!Cannot convert specified minver to integer." },
											 SettingsLineCase{ "onlyifpluginloaded=Starfield.esm()", true, true, "File requires <Starfield.esm> plugin to be loaded." },
											 SettingsLineCase{ "onlyifpluginloaded=Mod.esm", true, false, "" },
											 SettingsLineCase{ "onlyifpluginloaded=", true, false, "" },
											 SettingsLineCase{ "onlyifpluginloaded=Mod.esm)", true, false, "" },
											 SettingsLineCase{ "#priority=5", true, false, "# found - skipping first line." },
											 SettingsLineCase{ "foo=1", true, false, "Modifier foo is not recognized" },
											 SettingsLineCase{ "foo=1|priority=2", true, true, "Modifier foo is not recognized" },
											 SettingsLineCase{ "priority", true, false, "" },
											 SettingsLineCase{ "|priority=3|", true, true, "Setting priority to 3" },
											 SettingsLineCase{ "Priority=3", true, false, "Modifier Priority is not recognized" },
											 SettingsLineCase{ "priority=7x", true, true, "Setting priority to 7" },
											 SettingsLineCase{ "priority=+7", true, true, "Setting priority to 0" },
											 SettingsLineCase{ "priority= 7", true, true, "Setting priority to 0" },
											 SettingsLineCase{ "priority=99999999999", true, true, "Setting priority to 0" },
											 SettingsLineCase{ "priority=1|priority=-9", true, true, "Setting priority to -9" }));

	TEST(FileSettings, RefusedFilesWarnOnceEachAndTakeNoIdentifier)
	{
		Session session;
		session.Patch("A.txt", "minver=150\n[GameSettings]\nfA|2\n");
		session.Patch("B.txt", "minver=-1\n");
		session.Patch("C.txt", "[GameSettings]\nfB|2\n");
		session.StartAndPass(kSettingsWorld);

		const auto& boxes = session.game().MessageBoxes();
		// Both refusals share one message box, one line per file.
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].title, "Vessmark V.1.20 - WARNING");
		// The number is shown in hundredths: 150 becomes 1.50 and -1 becomes -0.01.
		EXPECT_TRUE(Contains(boxes[0].body, "File A.txt requires VSMK - V.1.50\n")) << boxes[0].body;
		EXPECT_TRUE(Contains(boxes[0].body, "File B.txt requires VSMK - V.-0.01\n")) << boxes[0].body;
		// The two lines may come in either order. Finding both and then comparing the total length
		// rules out extra text without fixing that order.
		EXPECT_EQ(boxes[0].body.size(), std::string("File A.txt requires VSMK - V.1.50\nFile B.txt requires VSMK - V.-0.01\n").size());
		EXPECT_EQ(Setting(session, "fA"), "1");
		EXPECT_EQ(Setting(session, "fB"), "2");

		// The one stored file took identifier 0; the next stored text takes 1.
		EXPECT_EQ(session.Export<ProcessFileByID>("fn_ext_ProcessFileByID")(0), 2.0);
		EXPECT_EQ(session.Export<ExecuteLines>("fn_ext_ExecuteLines")("[GameSettings]\nfC|2\n", 0), 1.0);
	}

	TEST(FileSettings, SettingsWithoutDebugModeStillRefuseAndWarn)
	{
		Session session(kQuietIni);
		session.Patch("A.txt", "minver=121\n");
		session.StartAndPass(kSettingsWorld);

		EXPECT_TRUE(Contains(session.Log(), "SKIPPING FILE A.txt - minimum version required is 121, plugin Version>120\n"));
		ASSERT_EQ(session.game().MessageBoxes().size(), 1u);
		EXPECT_EQ(session.game().MessageBoxes()[0].body, "File A.txt requires VSMK - V.1.21\n");
		// The refusal reaches the log and the message box, but not the console.
		EXPECT_TRUE(session.game().ConsoleLines().empty());
	}

	TEST(FileSettings, LaterRequiredPluginReplacesTheEarlierAndNotifyStays)
	{
		Session session;
		// The two parts are merged: the plugin name comes from the second and the wish to notify
		// from the first, so the box names Other.esm although only Missing.esm asked for it.
		session.Patch("n.txt", "onlyifpluginloaded=Missing.esm(notify)|onlyifpluginloaded=Other.esm()\n[GameSettings]\nfA|2\n");
		session.StartAndPass(kSettingsWorld);

		const std::string log = session.Log();
		EXPECT_TRUE(Contains(log, "ProcessModifiersFor <onlyifpluginloaded>  Plugin>>Missing.esm, Modifier value>>notify\n")) << log;
		EXPECT_TRUE(Contains(log, "Notify user if file is not loaded\n")) << log;
		EXPECT_TRUE(Contains(log, "Plugin <Other.esm> is not loaded - don't process file\n")) << log;
		ASSERT_EQ(session.game().MessageBoxes().size(), 1u);
		EXPECT_EQ(session.game().MessageBoxes()[0].body, "File n.txt requires Other.esm to be loaded.\n");
		EXPECT_EQ(Setting(session, "fA"), "1");
	}

	TEST(FileSettings, OneLineFileHasNoSettingsLine)
	{
		Session session;
		// Without a line feed there is no first line to split off, so the text is run as a patch
		// line and sets no priority.
		session.Patch("one.txt", "priority=5");
		session.StartAndPass(kSettingsWorld);

		const std::string log = session.Log();
		EXPECT_TRUE(Contains(log, "No new line separator.\n")) << log;
		EXPECT_TRUE(Contains(log, "-------------------------------new line>>priority=5\n")) << log;
	}

	TEST(FileSettings, LineNumbersOfReportsCountTheRemovedSettingsLine)
	{
		Session session;
		session.Patch("plain.txt", "[GameSettings]\nfZ|1\n");
		session.Patch("settings.txt", "priority=5\n[GameSettings]\n\n#comment\nfY|1\n");
		session.StartAndPass(kSettingsWorld);

		const auto& console = session.game().ConsoleLines();
		EXPECT_NE(std::ranges::find(console, "ERROR in file plain.txt, line 2 - Game setting with name fZ doesn't exists."), console.end());
		EXPECT_NE(std::ranges::find(console, "ERROR in file settings.txt, line 5 - Game setting with name fY doesn't exists."), console.end());
	}

	// Position of each file's run in the log of one pass.
	std::vector<std::size_t> RunPositions(const std::string& a_log, const std::vector<std::string>& a_files)
	{
		// Results are in the order of a_files, not in run order. A file that didn't run gives
		// npos, which compares greater than any real position.
		std::vector<std::size_t> positions;
		for (const auto& file : a_files) {
			positions.push_back(At(a_log, "---------------------------------------------------------------------Processing file>>" + file + "\n"));
		}
		return positions;
	}

	TEST(FileSettings, FilesRunHighestPriorityFirst)
	{
		Session session;
		session.Patch("p5a.txt", "priority=5\n");
		session.Patch("p-1.txt", "priority=-1\n");
		session.Patch("p5b.txt", "priority=5\n");
		session.Patch("p7x.txt", "priority=7x\n");
		session.Patch("plus.txt", "priority=+7\n");
		session.Patch("none.txt", "[GameSettings]\n");
		session.Patch("repeat.txt", "priority=1|priority=9\n");
		session.StartAndPass();

		// Listed by the priority each file ends up with: 9, 7, 5, 5, 0, 0 and -1. "+7" reads as 0,
		// so plus.txt ranks with none.txt, which has no settings line.
		const auto at = RunPositions(session.Log(), { "repeat.txt", "p7x.txt", "p5a.txt", "p5b.txt", "plus.txt", "none.txt", "p-1.txt" });
		EXPECT_LT(at[0], at[1]);
		EXPECT_LT(at[1], at[2]);
		EXPECT_LT(at[1], at[3]);
		// Files of equal priority are compared only with the groups above and below, not with each
		// other.
		for (const std::size_t five : { at[2], at[3] }) {
			EXPECT_LT(five, at[4]);
			EXPECT_LT(five, at[5]);
		}
		EXPECT_LT(at[4], at[6]);
		EXPECT_LT(at[5], at[6]);
		// The comparisons above would also hold if the last file were missing, since npos is the
		// largest value. With this check they prove that all seven ran.
		EXPECT_NE(at[6], std::string::npos);
	}

	TEST(FileSettings, FilesOfEqualPriorityKeepTheirStoredOrder)
	{
		Session                  session;
		std::vector<std::string> files;
		for (int i = 0; i < 12; ++i) {
			files.push_back("f" + std::to_string(i) + ".txt");
			session.Patch(files.back(), "[GameSettings]\n");
		}
		session.Start();
		const auto execute = session.Export<ExecuteLines>("fn_ext_ExecuteLines");
		// The twelve files hold identifiers 0 to 11, so the stored texts take 12 and 13, the same
		// numbers that appear in their names.
		ASSERT_EQ(execute("[GameSettings]\n", 0), 12.0);
		ASSERT_EQ(execute("[GameSettings]\n", 0), 13.0);
		files.push_back("TempFile>>12");
		files.push_back("TempFile>>13");

		// Each pass is captured on its own, so a position always belongs to one pass and the two
		// orders can be compared.
		const auto first = session.Capture([&] { session.plugin->DataLoaded(); });
		const auto second = session.Capture([&] { session.plugin->DataLoaded(); });

		const auto               inFirst = RunPositions(first.log, files);
		const auto               inSecond = RunPositions(second.log, files);
		std::vector<std::size_t> orderFirst(files.size()), orderSecond(files.size());
		for (std::size_t i = 0; i < files.size(); ++i) {
			// Checked before ranking, because files that didn't run would share npos and get a
			// rank that looks valid.
			ASSERT_NE(inFirst[i], std::string::npos) << files[i];
			ASSERT_NE(inSecond[i], std::string::npos) << files[i];
		}
		// Turns log positions into places in the run order by counting the smaller ones: {50, 10,
		// 30} becomes {2, 0, 1}. Places can be compared between passes even where the logs differ
		// in length.
		auto rank = [](const std::vector<std::size_t>& a_positions) {
			std::vector<std::size_t> order(a_positions.size());
			for (std::size_t i = 0; i < order.size(); ++i) {
				order[i] = static_cast<std::size_t>(std::ranges::count_if(a_positions, [&](std::size_t p) { return p < a_positions[i]; }));
			}
			return order;
		};
		// Only agreement between the passes is required of the files read at start-up; the test
		// assumes no particular order for them.
		EXPECT_EQ(rank(inFirst), rank(inSecond)) << "both passes run equal priorities in one order";
		// Texts stored later come after every file read at start-up, in the order they were stored.
		EXPECT_EQ(rank(inFirst)[12], 12u);
		EXPECT_EQ(rank(inFirst)[13], 13u);
	}
} // namespace
