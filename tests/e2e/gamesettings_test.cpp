// The [GameSettings] section: names and values, the arithmetic and limits per setting type, the
// game's value-changed virtual function and change notification, and string settings on the game heap.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// iZ starts at zero so that dividing it by zero gives no number at all, unlike iC. The two
	// bools start with opposite values, so both a change to true and one to false can be seen.
	constexpr std::string_view kSettings = R"({"fA":3,"fB":1.5,"iC":10,"uD":3,"bE":false,"bT":true,"sF":"old","iZ":0})";

	// The values of kSettings as SettingAsText returns them; the two must be changed together.
	// Each case walks this whole map, so a line that alters a setting its case does not list
	// fails.
	const std::map<std::string, std::string> kInitial = {
		{ "fA", "3" }, { "fB", "1.5" }, { "iC", "10" }, { "uD", "3" }, { "bE", "false" }, { "bT", "true" }, { "sF", "old" }, { "iZ", "0" }
	};

	const std::string kLargestFloat = FloatText(std::numeric_limits<float>::max());

	// One line of a [GameSettings] section in a file of its own, run by the first pass.
	struct SettingCase
	{
		const char*                        line;
		std::map<std::string, std::string> changed;        // settings whose value differs from kInitial afterwards
		// Counted even when the value stays the same: fA|3 on a setting that is already 3 gives
		// one notification and no virtual call. A refused line gives neither.
		std::map<std::string, int>         notified;       // change notifications per setting (others: 0)
		// Numbers and bools get this call only when the value really changes; the text cases
		// expect none, even for a new text.
		std::map<std::string, int>         valueCallbacks; // value-changed virtual calls per setting (others: 0)
		const char*                        report;         // the one console report, or ""
		const char*                        logLine = "";   // a debug log line, or ""
	};

	// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
	// SettingCase. Without it a failure would show the bytes of the struct instead of the line.
	void PrintTo(const SettingCase& a_case, std::ostream* a_out)
	{
		*a_out << a_case.line;
	}

	class GameSettingLine : public testing::TestWithParam<SettingCase>
	{};

	TEST_P(GameSettingLine, ChangesTheSettingsItNames)
	{
		const auto& c = GetParam();
		Session     session;
		session.Patch("gs.txt", std::string("[GameSettings]\n") + c.line + "\n");
		session.StartAndPass(MakeWorld({}, kSettings));
		auto& game = session.game();

		for (const auto& [name, initial] : kInitial) {
			SCOPED_TRACE(name);
			const auto changed = c.changed.find(name);
			EXPECT_EQ(game.SettingAsText(name).value_or("<missing>"), changed != c.changed.end() ? changed->second : initial);
			const auto notified = c.notified.find(name);
			EXPECT_EQ(game.SettingChangedCount(name), notified != c.notified.end() ? notified->second : 0);
			const auto callbacks = c.valueCallbacks.find(name);
			EXPECT_EQ(game.SettingValueCallbackCount(name), callbacks != c.valueCallbacks.end() ? callbacks->second : 0);
		}

		const auto console = Reports(game.ConsoleLines());
		if (*c.report) {
			// ASSERT ends the case on a wrong count, since console[0] on an empty vector would be
			// undefined behaviour.
			ASSERT_EQ(console.size(), 1u) << session.Log();
			EXPECT_EQ(console[0], std::string("ERROR in file gs.txt, line 2 - ") + c.report);
			EXPECT_TRUE(Contains(session.Log(), std::string(c.report) + "\n"));
		} else {
			// The message is evaluated only when the check fails, so front() is not called on an
			// empty vector.
			EXPECT_TRUE(console.empty()) << console.front();
		}
		if (*c.logLine) {
			EXPECT_TRUE(Contains(session.Log(), std::string(c.logLine) + "\n")) << session.Log();
		}
	}

	// The result is calculated first and then fitted to the type. For floats 3 / 0 is infinite and
	// becomes kLargestFloat. Signed integers drop the fraction (10 / 3 gives 3, 10 - 10.5 gives 0)
	// and stop at the 32-bit limits. Unsigned ones refuse a result below zero, such as 3 - 5 = -2,
	// but stop at 4294967295 above. 0 / 0 is not a number, so iZ|/0 is refused, while a float
	// takes nan. Without a name generator the test names end in the row's index, so inserting a
	// row renames those after it.
	INSTANTIATE_TEST_SUITE_P(Numbers, GameSettingLine,
							 testing::Values(
								 // Every name of the list, nothing trimmed.
								 SettingCase{ "fA,fB|*2", { { "fA", "6" }, { "fB", "3" } }, { { "fA", 1 }, { "fB", 1 } }, { { "fA", 1 }, { "fB", 1 } }, "" },
								 SettingCase{ "fA, fB|*2", { { "fA", "6" } }, { { "fA", 1 } }, { { "fA", 1 } }, "Game setting with name  fB doesn't exists." },
								 SettingCase{ "fA,,fB|+1", { { "fA", "4" }, { "fB", "2.5" } }, { { "fA", 1 }, { "fB", 1 } }, { { "fA", 1 }, { "fB", 1 } }, "Game setting with name  doesn't exists." },
								 SettingCase{ "fA,sF,fB|+1", { { "fA", "4" }, { "fB", "2.5" } }, { { "fA", 1 }, { "fB", 1 } }, { { "fA", 1 }, { "fB", 1 } }, "Setting sF is not a number but 6 - cannot set a number value." },
								 SettingCase{ "fZ|1", {}, {}, {}, "Game setting with name fZ doesn't exists.", "Looking for GS with name>>fZ" },
								 // Operations: set, add, subtract (setting minus number), multiply, divide.
								 SettingCase{ "fA|7.25", { { "fA", "7.25" } }, { { "fA", 1 } }, { { "fA", 1 } }, "", "Game setting set - name>>fA,Modifier>>7.25" },
								 SettingCase{ "fA|-5", { { "fA", "-2" } }, { { "fA", 1 } }, { { "fA", 1 } }, "" },
								 SettingCase{ "fA|+-5", { { "fA", "-2" } }, { { "fA", 1 } }, { { "fA", 1 } }, "" },
								 SettingCase{ "fA|/2", { { "fA", "1.5" } }, { { "fA", 1 } }, { { "fA", 1 } }, "" },
								 SettingCase{ "fA|3", {}, { { "fA", 1 } }, {}, "" },
								 SettingCase{ "fA|/0", { { "fA", kLargestFloat } }, { { "fA", 1 } }, { { "fA", 1 } }, "" },
								 SettingCase{ "fA|*-1e39", { { "fA", "-" + kLargestFloat } }, { { "fA", 1 } }, { { "fA", 1 } }, "" },
								 SettingCase{ "fA|*nan", { { "fA", "nan" } }, { { "fA", 1 } }, { { "fA", 1 } }, "" },
								 SettingCase{ "iC|*1e20", { { "iC", "2147483647" } }, { { "iC", 1 } }, { { "iC", 1 } }, "" },
								 SettingCase{ "iC|-1e20", { { "iC", "-2147483648" } }, { { "iC", 1 } }, { { "iC", 1 } }, "" },
								 SettingCase{ "iC|/3", { { "iC", "3" } }, { { "iC", 1 } }, { { "iC", 1 } }, "" },
								 SettingCase{ "iC|-10.5", { { "iC", "0" } }, { { "iC", 1 } }, { { "iC", 1 } }, "" },
								 SettingCase{ "iC|/0", { { "iC", "2147483647" } }, { { "iC", 1 } }, { { "iC", 1 } }, "" },
								 // A result that is not a number is refused for integer settings, with the value as written.
								 SettingCase{ "iC|*nan", {}, {}, {}, "Cannot extract number from modifier>>*nan" },
								 SettingCase{ "iZ|/0", {}, {}, {}, "Cannot extract number from modifier>>/0" },
								 SettingCase{ "iC,fA|*nan", { { "fA", "nan" } }, { { "fA", 1 } }, { { "fA", 1 } }, "Cannot extract number from modifier>>*nan" },
								 SettingCase{ "uD|-5", {}, {}, {}, "After calculations value has become less than zero>>-2.You cannot set negative values to this Game setting.GameSettingname>>uD" },
								 SettingCase{ "uD|4294967296", { { "uD", "4294967295" } }, { { "uD", 1 } }, { { "uD", 1 } }, "" },
								 SettingCase{ "uD|+nan", {}, {}, {}, "Cannot extract number from modifier>>+nan" },
								 SettingCase{ "uD|-3", { { "uD", "0" } }, { { "uD", 1 } }, { { "uD", 1 } }, "" },
								 // Bools take a number, never an operation.
								 SettingCase{ "bE|2", { { "bE", "true" } }, { { "bE", 1 } }, { { "bE", 1 } }, "" },
								 SettingCase{ "bT|0", { { "bT", "false" } }, { { "bT", 1 } }, { { "bT", 1 } }, "" },
								 SettingCase{ "bE|0", {}, { { "bE", 1 } }, {}, "" },
								 SettingCase{ "bE|+1", {}, {}, {}, "--------------------------------Cannot apply calculation to bool in GameSetting>>bE." },
								 // Values that are no number.
								 SettingCase{ "fA|x5", {}, {}, {}, "Cannot extract number from modifier>>x5", "Operation not supported for GameSetting>>x5" },
								 SettingCase{ "fA|.5", {}, {}, {}, "Cannot extract number from modifier>>.5", "Operation not supported for GameSetting>>.5" },
								 SettingCase{ "fA|*", {}, {}, {}, "Cannot extract number from modifier>>*" },
								 SettingCase{ "fA|5 ", {}, {}, {}, "Cannot extract number from modifier>>5 " },
								 SettingCase{ "fA|", {}, {}, {}, "No value for game settings>>fA" }));

	// A value needs a second quote somewhere; the text is then the value without its first and
	// last byte, so "ab"c" gives ab"c and "ab"c gives ab". Setting the text it already has still
	// notifies once.
	INSTANTIATE_TEST_SUITE_P(Texts, GameSettingLine,
							 testing::Values(SettingCase{ "sF|\"abc\"", { { "sF", "abc" } }, { { "sF", 1 } }, {}, "", "New string value>>abc" },
											 SettingCase{ "sF|\"ab\"c\"", { { "sF", "ab\"c" } }, { { "sF", 1 } }, {}, "" },
											 SettingCase{ "sF|\"ab\"c", { { "sF", "ab\"" } }, { { "sF", 1 } }, {}, "" },
											 SettingCase{ "sF|\"\"", { { "sF", "" } }, { { "sF", 1 } }, {}, "" },
											 SettingCase{ "sF|\"old\"", {}, { { "sF", 1 } }, {}, "" },
											 SettingCase{ "sF|\"", {}, {}, {}, "no closing quote for modifier>>\"" },
											 SettingCase{ "sF|\"abc", {}, {}, {}, "no closing quote for modifier>>\"abc" },
											 SettingCase{ "fA|\"abc\"", {}, {}, {}, "Setting fA is not a string but 5 - cannot set a string value." },
											 SettingCase{ "sF|5", {}, {}, {}, "Setting sF is not a number but 6 - cannot set a number value." }));

	TEST(GameSettingStrings, EveryTextTakesANewGameHeapBlockAndTheOldOneStays)
	{
		Session session;
		session.Patch("gs.txt", "[GameSettings]\nsF|\"new\"\nsF|\"new\"\n");
		session.Start(MakeWorld({}, kSettings));
		// Taken after Start and before DataLoaded, so the difference counts only what the first
		// pass leaves allocated.
		const auto before = session.game().Heap();
		session.plugin->DataLoaded();
		const auto after = session.game().Heap();

		EXPECT_EQ(session.game().SettingAsText("sF"), "new");
		// The second line takes a block although the text is already "new", and no earlier block
		// is given back. Reusing or freeing one would make the difference smaller than 2.
		EXPECT_EQ(after.liveBlocks, before.liveBlocks + 2);
		EXPECT_EQ(after.badFrees, 0u);
		EXPECT_EQ(session.game().SettingChangedCount("sF"), 2);
	}

	TEST(GameSettingStrings, RefusedAllocationKeepsTheOldText)
	{
		Session session;
		session.Patch("gs.txt", "[GameSettings]\nsF|\"new\"\n");
		session.Start(MakeWorld({}, kSettings));
		// Set after Start so that startup cannot use up the one refusal; it has to meet the new
		// string's block during the pass.
		session.game().RefuseAllocations(1);
		session.plugin->DataLoaded();

		EXPECT_EQ(session.game().Heap().refused, 1u);
		EXPECT_EQ(session.game().SettingAsText("sF"), "old");
		EXPECT_EQ(session.game().SettingChangedCount("sF"), 0);
		const std::string log = session.Log();
		EXPECT_TRUE(Contains(log, "Could not allocate memory for a new string! Buy some RAM!\n")) << log;
		EXPECT_TRUE(Contains(log, "Current setting name>>sFstring>>old,Length old>>3,Length new>>3, New string value>>new\n")) << log;
		// The leading line break matters: the line checked just above ends in the same words, and
		// only a line that starts with them reports success.
		EXPECT_FALSE(Contains(log, "\nNew string value>>new\n")) << log;
		EXPECT_TRUE(Reports(session.game().ConsoleLines()).empty()) << "a log line only";
	}

	TEST(GameSettingPasses, NoSettingIsFoundBeforeTheFirstPass)
	{
		Session session;
		session.Start(MakeWorld({}, kSettings));
		// Start alone runs no pass, so the lookup by name finds nothing yet, even for a setting
		// the game has.
		const auto out = session.RunText("[GameSettings]\nfA|5");

		EXPECT_EQ(session.game().SettingAsText("fA"), "3");
		ASSERT_EQ(out.console.size(), 1u);
		EXPECT_EQ(out.console[0], "ERROR in file TempFile>>0, line 2 - Game setting with name fA doesn't exists.");
	}

	TEST(GameSettingPasses, EveryPassAppliesTheLinesAgain)
	{
		Session session(kQuietIni);
		session.Patch("gs.txt", "[GameSettings]\nfA|+1\nsF|\"x\"\n");
		session.StartAndPass(MakeWorld({}, kSettings));
		EXPECT_EQ(session.game().SettingAsText("fA"), "4");
		// The second pass works on the current value, not the initial one: 3 + 1 = 4, then 4 + 1 =
		// 5. A relative line therefore adds up over data resets.
		session.game().RunDataReset(0);
		EXPECT_EQ(session.game().SettingAsText("fA"), "5");
		EXPECT_EQ(session.game().SettingChangedCount("fA"), 2);
		EXPECT_EQ(session.game().SettingChangedCount("sF"), 2);
		EXPECT_TRUE(session.game().ConsoleLines().empty()) << "no console reports without debug mode";
	}

	TEST(GameSettingPasses, QuietModeReportsNothing)
	{
		Session session(kQuietIni);
		// Four different failures: an unknown name, a negative result for an unsigned setting, a
		// value that is no number and a missing closing quote. The cases at the top of the file
		// expect a console report for each kind.
		session.Patch("gs.txt", "[GameSettings]\nfZ|1\nuD|-5\nfA|x\nsF|\"\n");
		session.StartAndPass(MakeWorld({}, kSettings));
		EXPECT_TRUE(session.game().ConsoleLines().empty());
		// With debug logging the name would appear in "Looking for GS with name>>fZ", so this
		// covers the log as well as the console.
		EXPECT_FALSE(Contains(session.Log(), "fZ")) << session.Log();
	}
} // namespace
