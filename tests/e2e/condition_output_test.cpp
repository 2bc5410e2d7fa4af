// Condition items as the log shows them, item by item: condition forms dumped by a [Debug] line, with
// chains at and over the length the output prints, every comparison and run-on code, every kind of
// parameter, globals and numbers, and function indexes the game's table does not name; and the items a
// [Condition] line parses and a list gets attached.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "MemberChanges.h"
#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// One condition item of the world file.
	struct Item
	{
		// Index 0 is SimAlwaysTrue in the game's table and takes no parameters, so an item left at
		// its defaults prints as "Subject.SimAlwaysTrue = 1.000000".
		int         function{ 0 };
		// Holds single-bit flags in bits 0 to 4 and the comparison code from bit 5 up; 0 means no
		// flag set and the operator "=".
		int         flags{ 0 };
		// This and the two parameters are raw JSON text, not plain values: a number stands as it
		// is, an editor ID or string must carry its own quotes, as in R"("KW")", and "null"
		// becomes a JSON null.
		std::string value{ "1" };
		std::string param1{ "null" };
		std::string param2{ "null" };
		int         runOn{ 0 };
		int         handle{ 0 };
	};

	// The doubled braces are fmt's escape for literal ones, and the text members go in unquoted.
	// An item with function 2 and param1 "2.5" gives
	// {"runOn":0,"functionIndex":2,"flags":0,"value":1,"param1":2.5,"param2":null,"objectRefHandle":0}.
	std::string ItemJson(const Item& a_item)
	{
		return fmt::format(R"({{"runOn":{},"functionIndex":{},"flags":{},"value":{},"param1":{},"param2":{},"objectRefHandle":{}}})", a_item.runOn, a_item.function,
						   a_item.flags, a_item.value, a_item.param1, a_item.param2, a_item.handle);
	}

	// The ID is written as six hex digits, so 0x800 becomes "000800". The editor ID is not escaped
	// and must hold nothing that JSON would need escaped.
	std::string ConditionForm(std::uint32_t a_id, std::string_view a_editorID, const std::vector<Item>& a_items)
	{
		std::string items;
		for (const auto& item : a_items) {
			// The right side is built before the append, so items.empty() is true just for the
			// first item. The comma thus goes between items and never trails, which JSON would not
			// accept.
			items += (items.empty() ? "" : ",") + ItemJson(item);
		}
		return fmt::format(R"({{"type":"ConditionForm","plugin":"Starfield.esm","id":"{:06X}","editorID":"{}","conditions":[{}]}})", a_id, a_editorID, items);
	}

	// Comparison codes 0 to 7 sit above the five flag bits: code 3 becomes 3 << 5 = 0x60 and
	// leaves bits 0 to 4 free for flags.
	constexpr int kOperatorShift = 5;
	// Marks the item's value as a global form instead of a number; the output then ends in
	// "(GLOBAL)".
	constexpr int kGlobalFlag = 0x04;

	// The run-on codes the output names, and codes it does not.
	const std::vector<std::pair<int, std::string>> kRunOns{ { 0, "Subject" }, { 1, "Target" }, { 254, "Reference" }, { 3, "CombatTarget" }, { 4, "LinkedReference" }, { 5, "QuestAlias" }, { 6, "PackageData" }, { 7, "EventData" }, { 9, "CommandTarget" }, { 10, "EventCameraRef" }, { 11, "MyKiller" }, { 14, "Player Ship" }, { 2, "UNIDENTFIFIED" }, { 8, "UNIDENTFIFIED" }, { 255, "UNIDENTFIFIED" } };

	// The largest float, and its exact "%f" text (46 characters).
	constexpr float            kLargest = 3.4028234663852886e38f;
	// 39 digits, the point and six decimals. Text cut short or written with an exponent would not
	// match it.
	constexpr std::string_view kLargestText = "340282346638528859811704183484516925440.000000";

	// The parameter cases, one item each, with what the output writes from "Function is>>" to the
	// item's text.
	struct ParameterCase
	{
		// World() puts this item into the "Parameters" form at the same position the case has in
		// the table.
		Item                     item;
		// Compared line for line and in order, so a changed, extra or missing log line fails the
		// case.
		std::vector<std::string> lines;
	};

	// World() and the parameter test both walk this one table, built on the first call, so block N
	// of the dump belongs to case N. A new case needs no other edit, but its forms must exist in
	// World().
	const std::vector<ParameterCase>& ParameterCases()
	{
		// Each parameter slot logs its own step, and slot 1 is tried even for functions with one
		// parameter, which gives the "param exceeds NumParams" line. The script's type is mapped
		// to the printed one: 2 to 6 (float), 4 to 4 (form), 1 to 5 (int), 0 to 3 (string). Type
		// 12 has no mapping and gives the "CANNOT FIND PARAMETER" lines, while
		// SimHidesItsParameter claims one parameter but has no parameter list to read.
		static const std::vector<ParameterCase> cases{
			{ { .function = 2, .param1 = "2.5" },
			  { "Function is>>SimCompareNumber", "GetParamTypeFromFunction, Num params>>1,iParamCount>>0", "Param type from script>>2", "Param type is>>6",
				"Param 0 is a float", "First param is float>>2.5", "GetParamTypeFromFunction, Num params>>1,iParamCount>>1",
				"param exceeds NumParams of the function>>1", "Function doesn't have param 1", "Value is float >>1",
				"Function as text>>Subject.SimCompareNumber = 1.000000" } },
			{ { .function = 3, .param1 = R"("KW")" },
			  { "Function is>>SimHasTestKeyword", "GetParamTypeFromFunction, Num params>>1,iParamCount>>0", "Param type from script>>4", "Param type is>>4",
				"Param 0 is a form.", "Curr->params[i].vForm exists,formID>>00000700", "GetParamTypeFromFunction, Num params>>1,iParamCount>>1",
				"param exceeds NumParams of the function>>1", "Function doesn't have param 1", "Value is float >>1",
				"Function as text>>Subject.SimHasTestKeyword = 1.000000" } },
			{ { .function = 3 },
			  { "Function is>>SimHasTestKeyword", "GetParamTypeFromFunction, Num params>>1,iParamCount>>0", "Param type from script>>4", "Param type is>>4",
				"Param 0 is a form.", "Curr->params[i].vForm doesn't exist(NULL)", "GetParamTypeFromFunction, Num params>>1,iParamCount>>1",
				"param exceeds NumParams of the function>>1", "Function doesn't have param 1", "Value is float >>1",
				"Function as text>>Subject.SimHasTestKeyword = 1.000000" } },
			{ { .function = 4, .param1 = R"("G")", .param2 = "-7" },
			  { "Function is>>SimIsFormOfType", "GetParamTypeFromFunction, Num params>>2,iParamCount>>0", "Param type from script>>4", "Param type is>>4",
				"Param 0 is a form.", "Curr->params[i].vForm exists,formID>>00000703", "GetParamTypeFromFunction, Num params>>2,iParamCount>>1",
				"Param type from script>>1", "Param type is>>5", "Param 1 is a int", "int>>-7", "Value is float >>1",
				"Function as text>>Subject.SimIsFormOfType = 1.000000" } },
			{ { .function = 10, .param1 = R"("abc")" },
			  { "Function is>>SimComparesNames", "GetParamTypeFromFunction, Num params>>2,iParamCount>>0", "Param type from script>>0", "Param type is>>3",
				"Param 0 is a string.", "string>>abc", "GetParamTypeFromFunction, Num params>>2,iParamCount>>1", "Param type from script>>0", "Param type is>>3",
				"Param 1 is a string.",
				"string is NULL. If you're reading output for just created condition from VSMK - the string is not yet created. It will be when added to any form.",
				"Value is float >>1", "Function as text>>Subject.SimComparesNames = 1.000000" } },
			{ { .function = 8, .param1 = "3" },
			  { "Function is>>SimReadsOddParameter", "GetParamTypeFromFunction, Num params>>1,iParamCount>>0", "Param type from script>>12",
				"CANNOT FIND PARAMETER type in the array", "Invalid param type for 0. Please report to Kestrune",
				"GetParamTypeFromFunction, Num params>>1,iParamCount>>1", "param exceeds NumParams of the function>>1", "Function doesn't have param 1",
				"Value is float >>1", "Function as text>>Subject.SimReadsOddParameter = 1.000000" } },
			{ { .function = 9 },
			  { "Function is>>SimHidesItsParameter", "GetParamTypeFromFunction, Num params>>1,iParamCount>>0", "Params are NULL", "Function doesn't have param 0",
				"GetParamTypeFromFunction, Num params>>1,iParamCount>>1", "param exceeds NumParams of the function>>1", "Function doesn't have param 1",
				"Value is float >>1", "Function as text>>Subject.SimHidesItsParameter = 1.000000" } },
			{ { .function = 11, .param1 = R"("KW")", .param2 = "0.75" },
			  { "Function is>>SimScalesForm", "GetParamTypeFromFunction, Num params>>2,iParamCount>>0", "Param type from script>>4", "Param type is>>4",
				"Param 0 is a form.", "Curr->params[i].vForm exists,formID>>00000700", "GetParamTypeFromFunction, Num params>>2,iParamCount>>1",
				"Param type from script>>2", "Param type is>>6", "Param 1 is a float", "First param is float>>0.75", "Value is float >>1",
				"Function as text>>Subject.SimScalesForm = 1.000000" } },
		};
		return cases;
	}

	// Holds one condition form per test, at IDs 0x800 to 0x806, plus the keyword and global their
	// items name and the leveled list "L" that the attach tests change.
	std::string World()
	{
		const Item        simple;
		std::vector<Item> operators;
		std::vector<Item> runOns;
		std::vector<Item> parameters;
		// Codes 0 to 5 have an operator and 6 and 7 have none. The item order is the code order,
		// and the operator test compares its lines in that order.
		for (int code = 0; code < 8; ++code) {
			operators.push_back({ .flags = code << kOperatorShift });
		}
		// Keeps the order of kRunOns, because the run-on test builds its expected lines by walking
		// the same table.
		for (const auto& [code, name] : kRunOns) {
			runOns.push_back({ .runOn = code });
		}
		// One more item with four flags set at once. Bit 0x04 is left out because it would turn
		// the value into a global, so ValueGlobal stays 0 in the expected line while the other
		// four flags read 1.
		runOns.push_back({ .flags = 0x01 | 0x02 | 0x08 | 0x10, .runOn = 1 });
		for (const auto& c : ParameterCases()) {
			parameters.push_back(c.item);
		}
		// The first item's flags are 0x60 | 0x04 = 0x64: operator ">=" against the global G, whose
		// value is 3, so it prints ">= 3.000000(GLOBAL)". The second has the global flag but no
		// form. The last is the one item with a reference handle, 0x2A.
		const std::vector<Item> values{
			{ .flags = (3 << kOperatorShift) | kGlobalFlag, .value = R"("G")" },
			{ .flags = kGlobalFlag, .value = "null" },
			{ .value = "2.5" },
			{ .flags = 4 << kOperatorShift, .value = "-0.125" },
			{ .value = fmt::format("{}", kLargest) },
			{ .handle = 0x2A },
		};
		// Three indexes without a name come first and a known function last, so the test also
		// shows that an unknown index does not stop the rest of the chain.
		const std::vector<Item> unknown{ { .function = 950 }, { .function = 951 }, { .function = 2000 }, { .function = 5, .param1 = "4" } };

		// KW and G are named by editor ID in the condition items, so they have to be part of the
		// same world.
		std::string forms = R"({"type":"Keyword","plugin":"Starfield.esm","id":"000700","editorID":"KW"},)"
							R"({"type":"Global","plugin":"Starfield.esm","id":"000703","editorID":"G","value":3},)"
							R"({"type":"LVLLItem","plugin":"Starfield.esm","id":"000704","editorID":"L"})";
		// Exactly the number of items the output prints; the next form has one more and so crosses
		// the limit.
		forms += "," + ConditionForm(0x800, "Chain100", std::vector<Item>(100, simple));
		forms += "," + ConditionForm(0x801, "Chain101", std::vector<Item>(101, simple));
		forms += "," + ConditionForm(0x802, "Operators", operators);
		forms += "," + ConditionForm(0x803, "RunOns", runOns);
		forms += "," + ConditionForm(0x804, "Parameters", parameters);
		forms += "," + ConditionForm(0x805, "Values", values);
		forms += "," + ConditionForm(0x806, "Unknown", unknown);
		return fmt::format(R"({{"plugins":["Starfield.esm"],"settings":{{}},"forms":[{}]}})", forms);
	}

	// Cuts at each newline without keeping it. Empty lines inside the text stay, but a closing
	// newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
	std::vector<std::string> SplitLines(std::string_view a_text)
	{
		std::vector<std::string> lines;
		for (std::size_t start = 0; start < a_text.size();) {
			const auto end = a_text.find('\n', start);
			// When no newline is left, find returns npos and the rest of the text becomes the last
			// line.
			lines.emplace_back(a_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
			start = end == std::string_view::npos ? a_text.size() : end + 1;
		}
		return lines;
	}

	// Matches at the start of a line, so the same words later in a line do not count, and keeps
	// the order of the log.
	std::vector<std::string> LinesStartingWith(std::string_view a_log, std::string_view a_start)
	{
		std::vector<std::string> lines;
		// The split lines are a temporary that lives as long as the loop, so matching lines can be
		// moved out instead of copied.
		for (auto& line : SplitLines(a_log)) {
			if (line.starts_with(a_start)) {
				lines.push_back(std::move(line));
			}
		}
		return lines;
	}

	// Each item's lines from "Function is>>" (or "Could not find function info by ID") to its text.
	std::vector<std::vector<std::string>> ItemBlocks(std::string_view a_log)
	{
		std::vector<std::vector<std::string>> blocks;
		bool                                  inside = false;
		for (auto& line : SplitLines(a_log)) {
			// Either line opens a new block, so an item whose function is unknown still gets one
			// of its own.
			if (line.starts_with("Function is>>") || line == "Could not find function info by ID") {
				blocks.emplace_back();
				inside = true;
			}
			// Lines between items, such as "New condition,pos>>" with its changing address, fall
			// outside and are dropped.
			if (inside) {
				blocks.back().push_back(line);
			}
			// Checked after the line has been stored, so the closing text line is the last one of
			// its block.
			if (line.starts_with("Function as text>>")) {
				inside = false;
			}
		}
		return blocks;
	}

	class ConditionOutput : public testing::Test
	{
	protected:
		// Starts one session for the whole suite and lets the tests dump the same world.
		static void SetUpTestSuite()
		{
			session = std::make_unique<Session>();
			session->StartAndPass(World());
			// The first condition output also reads the game's function table. Making one here
			// keeps that step out of the logs the tests compare.
			session->RunText("[Condition]\nWarm|Subject:SimAlwaysTrue:=:1:0:0");
		}
		// Ends the session with the suite instead of leaving it to static destruction at program
		// exit.
		static void TearDownTestSuite() { session.reset(); }

		// Names the form in a [Debug] section run on request. The exact line counts in the tests
		// rely on the returned log covering just this run.
		static Output Dump(std::string_view a_editorID) { return session->RunText(fmt::format("[Debug]\n{}|x", a_editorID)); }

		// Static because gtest makes a new fixture object for each test.
		static std::unique_ptr<Session> session;
	};
	std::unique_ptr<Session> ConditionOutput::session;

	TEST_F(ConditionOutput, PrintsAChainOfAHundredItemsWhole)
	{
		const auto out = Dump("Chain100");
		const auto items = LinesStartingWith(out.log, "New condition,pos>>");
		// An ASSERT, since items.back() on an empty vector would be undefined behavior.
		ASSERT_EQ(items.size(), 100u) << out.log;
		EXPECT_TRUE(items.back().starts_with("New condition,pos>>99,")) << items.back();
		EXPECT_EQ(LinesStartingWith(out.log, "Last entry").size(), 1u);
		EXPECT_EQ(LinesStartingWith(out.log, "Function as text>>").size(), 100u);
		EXPECT_TRUE(ReportTexts(out).empty());
	}

	TEST_F(ConditionOutput, StopsALongerChainAfterAHundredItemsWithAReport)
	{
		const auto out = Dump("Chain101");
		const auto items = LinesStartingWith(out.log, "New condition,pos>>");
		ASSERT_EQ(items.size(), 100u) << out.log;
		EXPECT_TRUE(items.back().starts_with("New condition,pos>>99,"));
		// The closing line belongs to a chain printed to its end; a chain that was cut ends with
		// the limit message instead, in the log and as a console report.
		EXPECT_TRUE(LinesStartingWith(out.log, "Last entry").empty());
		EXPECT_EQ(LinesStartingWith(out.log, "No more than 100 entries can be outputted.Please report to Kestrune.").size(), 1u) << out.log;
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>{ "No more than 100 entries can be outputted.Please report to Kestrune." });
	}

	TEST_F(ConditionOutput, WritesEveryComparisonCodeAsItsOperator)
	{
		const auto out = Dump("Operators");
		// Codes 6 and 7 have no operator text, which leaves the two spaces around the empty
		// operator side by side.
		EXPECT_EQ(LinesStartingWith(out.log, "Function as text>>"),
				  (std::vector<std::string>{ "Function as text>>Subject.SimAlwaysTrue = 1.000000", "Function as text>>Subject.SimAlwaysTrue != 1.000000",
											 "Function as text>>Subject.SimAlwaysTrue > 1.000000", "Function as text>>Subject.SimAlwaysTrue >= 1.000000",
											 "Function as text>>Subject.SimAlwaysTrue < 1.000000", "Function as text>>Subject.SimAlwaysTrue <= 1.000000",
											 "Function as text>>Subject.SimAlwaysTrue  1.000000", "Function as text>>Subject.SimAlwaysTrue  1.000000" }));
	}

	TEST_F(ConditionOutput, NamesEveryRunOnCodeAndTheFlagBits)
	{
		const auto               out = Dump("RunOns");
		std::vector<std::string> flags;
		std::vector<std::string> texts;
		for (const auto& [code, name] : kRunOns) {
			flags.push_back(fmt::format("OR>>0,AliasParam>>0,ValueGlobal>>0,PackDataParam>>0,SwapSubjAndTarget>>0,Object>>{}({})", code, name));
			texts.push_back(fmt::format("Function as text>>{}.SimAlwaysTrue = 1.000000", name));
		}
		// Matches the extra item World() adds after the table's items, so it has to be pushed last
		// here too.
		flags.push_back("OR>>1,AliasParam>>1,ValueGlobal>>0,PackDataParam>>1,SwapSubjAndTarget>>1,Object>>1(Target)");
		texts.push_back("Function as text>>Target.SimAlwaysTrue = 1.000000");
		EXPECT_EQ(LinesStartingWith(out.log, "OR>>"), flags) << out.log;
		EXPECT_EQ(LinesStartingWith(out.log, "Function as text>>"), texts);
	}

	TEST_F(ConditionOutput, ReadsEachParameterByTheKindItsFunctionTakes)
	{
		const auto  out = Dump("Parameters");
		const auto  blocks = ItemBlocks(out.log);
		const auto& cases = ParameterCases();
		// The loop indexes both vectors by the same number, so unequal sizes must stop the test
		// first.
		ASSERT_EQ(blocks.size(), cases.size()) << out.log;
		for (std::size_t index = 0; index < cases.size(); ++index) {
			EXPECT_EQ(blocks[index], cases[index].lines) << "item " << index;
		}
		// The single report comes from the type 12 case. The "Invalid param type" line that
		// follows it in the log is not reported.
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>{ "CANNOT FIND PARAMETER type in the array" });
	}

	TEST_F(ConditionOutput, WritesGlobalsAndNumbersAsCsFixedFormatDoes)
	{
		const auto out = Dump("Values");
		EXPECT_EQ(LinesStartingWith(out.log, "Function as text>>"),
				  (std::vector<std::string>{ "Function as text>>Subject.SimAlwaysTrue >= 3.000000(GLOBAL)", "Function as text>>Subject.SimAlwaysTrue = NULL(GLOBAL)",
											 "Function as text>>Subject.SimAlwaysTrue = 2.500000", "Function as text>>Subject.SimAlwaysTrue < -0.125000",
											 "Function as text>>Subject.SimAlwaysTrue = " + std::string(kLargestText), "Function as text>>Subject.SimAlwaysTrue = 1.000000" }));
		const std::string log = out.log;
		// The form ID line has to come before the value line of the same global.
		EXPECT_LT(At(log, "Global formID>>00000703\n"), At(log, "Curr->global->value value>>3\n")) << log;
		EXPECT_TRUE(Contains(log, "\nGlobal Variable form is NULL.\n"));
		EXPECT_TRUE(Contains(log, "\nValue is float >>2.5\n"));
		// Just one line starts this way although six items are dumped: items with a zero handle do
		// not write it. The item's header line shows the handle as well.
		EXPECT_EQ(LinesStartingWith(log, "ObjectRefHandle>>"), std::vector<std::string>{ "ObjectRefHandle>>0000002A" });
		EXPECT_TRUE(Contains(log, ",ObjectRefHandle>>0000002A,address>>")) << log;
	}

	TEST_F(ConditionOutput, WritesFunctionIndexesTheTableDoesNotNameAsUnknown)
	{
		const auto out = Dump("Unknown");
		EXPECT_EQ(LinesStartingWith(out.log, "Function as text>>"),
				  (std::vector<std::string>{ "Function as text>>Subject.UNKFunction = 1.000000", "Function as text>>Subject.UNKFunction = 1.000000",
											 "Function as text>>Subject.UNKFunction = 1.000000", "Function as text>>Subject.SimRollDice = 1.000000" }));
		// Three of the four items lack a table entry; the fourth, SimRollDice, is found by name.
		EXPECT_EQ(LinesStartingWith(out.log, "Could not find function info by ID").size(), 3u);
	}

	// A parsed item has no pooled string yet; the copy attached to a list has one.
	TEST_F(ConditionOutput, ShowsAParsedStringParameterAsNotYetMadeAndTheAttachedOneWithItsText)
	{
		const auto parsed = session->RunText("[Condition]\nNamed|Subject:SimIsNamedForm:=:1:\"abc\":0");
		EXPECT_TRUE(Contains(parsed.log, "\nParam 0 is a string.\nstring is NULL. If you're reading output for just created condition from VSMK")) << parsed.log;
		EXPECT_TRUE(Contains(parsed.log, "\nFunction as text>>Subject.SimIsNamedForm = 1.000000\nLast entry\n"));

		const auto attached = session->RunText("[Condition]\nNamed|Subject:SimIsNamedForm:=:1:\"abc\":0\n[LVLLItem]\nL|cnd_add(Named)");
		// The log first shows the parsed item with its NULL string. Cutting it at the message that
		// conditions were added leaves the dump of the attached copy.
		const auto after = attached.log.substr(At(attached.log, "Conditions added, count >>1."));
		EXPECT_TRUE(Contains(after, "\nParam 0 is a string.\nstring>>abc\n")) << after;
	}

	// Needs its own session because the ini differs. gtest also does not let TEST and TEST_F share
	// a suite name, hence the separate one.
	TEST(ConditionOutputWithoutDebugMode, WritesNothing)
	{
		Session session(kQuietIni);
		session.StartAndPass(World());
		// Covers parsing, attaching and dumping in one text. With debug mode on, Chain101 would
		// also send its limit report to the console, which the last check would catch.
		session.RunText("[Condition]\nC|Subject:SimAlwaysTrue:=:1:0:0\n[LVLLItem]\nL|cnd_add(C)\n[Debug]\nChain101|x");
		const std::string log = session.Log();
		EXPECT_FALSE(Contains(log, "New condition,pos>>")) << log;
		EXPECT_FALSE(Contains(log, "Function as text>>"));
		EXPECT_TRUE(Reports(session.game().ConsoleLines()).empty());
	}
} // namespace
