// [Condition] lines as a mod author sees them through the loaded plugin: which lines define a named
// condition (the log says so), the exact console reports of the ones that do not, and how long a
// name lives. What the parsed items hold is read back from the world in the unit tests, which attach
// them to game lists.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// A keyword, a global and a weapon for the values and the form parameters.
	std::string World()
	{
		// The fourth field is raw JSON added to the form's members, so G gets the value 3 and the
		// other two forms get nothing extra.
		return MakeWorld({ { "Keyword", 0x700, "KW", "" }, { "Global", 0x701, "G", R"("value":3)" }, { "Weapon", 0x702, "W", "" } });
	}

	// Follows the specific reports of a refused line, so it is the last one expected.
	constexpr const char* kNotValid = "One of the conditions is not valid.";
	// The fields are run-on, function, operator, value and two parameters. SimAlwaysTrue takes no
	// parameters, yet both places must be filled, here with 0.
	constexpr const char* kGoodItem = "Subject:SimAlwaysTrue:=:1:0:0";

	// Added("N", 1) is "Added new condition with name>>N, entries count>>1\n". The comma ends the
	// name, so "N" does not match "N ", and the newline ends the count, so 1 does not match 10.
	std::string Added(std::string_view a_name, std::size_t a_items)
	{
		return fmt::format("Added new condition with name>>{}, entries count>>{}\n", a_name, a_items);
	}

	// Base of the plain tests and of both table-driven suites, which get their session and the
	// world above through it.
	class ConditionLines : public SuiteSession<World>
	{};

	// One line that must be refused, with what the console and the log say about it.
	struct RefusedCase
	{
		std::string              name;
		// The text after "N|". Items are separated by "|", so a trailing pipe adds an empty last
		// item, which is refused like an empty line.
		std::string              items;
		std::vector<std::string> reports; // in order, without "One of the conditions is not valid."
		std::string              logLine; // a line only the log gets, or ""
	};

	// Joins the session fixture with gtest's parameter interface, so a TEST_P body can use both
	// session and GetParam().
	class RefusedItems : public ConditionLines, public testing::WithParamInterface<RefusedCase>
	{};

	// Every refused line reports where it stopped, then that the condition is not valid, and stores
	// nothing: the same name is free for the next line.
	TEST_P(RefusedItems, ReportTheirStepAndStoreNothing)
	{
		const auto& c = GetParam();
		const auto  out = session->RunText(fmt::format("[Condition]\nN|{}\nN|{}", c.items, kGoodItem));

		// A copy, since GetParam() returns a const reference and the closing report still has to
		// be added.
		auto expected = c.reports;
		expected.push_back(kNotValid);
		EXPECT_EQ(ReportTexts(out), expected) << out.log;
		for (const auto& line : Reports(out.console)) {
			EXPECT_TRUE(line.starts_with("ERROR in file TempFile>>")) << line;
			EXPECT_TRUE(Contains(line, ", line 2 - ")) << line;
		}
		EXPECT_TRUE(Contains(out.log, "condition non valid\n")) << out.log;
		EXPECT_EQ(Count(out.log, "Added new condition with name>>"), 1u) << out.log;
		EXPECT_TRUE(Contains(out.log, Added("N", 1))) << out.log;
		// Most cases leave this text empty. Where it is set, the log must hold it up to the end of
		// a line and the console must not show it.
		if (!c.logLine.empty()) {
			EXPECT_TRUE(Contains(out.log, c.logLine + "\n")) << out.log;
			EXPECT_FALSE(out.HasConsoleLine(c.logLine));
		}
	}

	// One byte over the 255 a quoted parameter may hold. It must stay above kRefusedCases, which
	// reads it while being initialized; globals in one file are initialized from top to bottom.
	const std::string kLongText(256, 'x');

	// The cases follow a line from left to right. A field counts when a colon ends it, except the
	// last: "Subject:SimAlwaysTrue:=" still fails at the operator because nothing follows "=", and
	// "Subject:SimAlwaysTrue:=:1" fails at the value although the 1 is there. Names of run-on
	// objects and functions are matched with their case. An empty parameter is refused even for a
	// function that takes none.
	const RefusedCase kRefusedCases[] = {
		{ "EmptyItems", "", { "COND::No properties for RunOnObject>>" }, "" },
		{ "RunOnOnly", "Subject", { "COND::No properties for RunOnObject>>Subject" }, "" },
		{ "UnknownRunOn", "Nobody:SimAlwaysTrue:=:1:0:0", { "Invalid RunOn object>>Nobody" }, "" },
		{ "RunOnComparesCase", "subject:SimAlwaysTrue:=:1:0:0", { "Invalid RunOn object>>subject" }, "" },
		{ "RunOnReferenceRefused", "Reference:SimAlwaysTrue:=:1:0:0", { "References are not supported atm.", "Invalid RunOn object>>Reference" }, "" },
		{ "NoFunctionField", "Subject:SimAlwaysTrue", { "COND::No properties for function>>Subject:SimAlwaysTrue" }, "" },
		{ "UnknownFunction", "Subject:SimNoSuchTest:=:1:0:0", { "Specified function doesn't exist>>SimNoSuchTest" }, "" },
		{ "FunctionComparesCase", "Subject:simalwaystrue:=:1:0:0", { "Specified function doesn't exist>>simalwaystrue" }, "" },
		{ "UnnamedRowIsNoFunction", "Subject::=:1:0:0", { "Specified function doesn't exist>>" }, "" },
		{ "NoOperatorField", "Subject:SimAlwaysTrue:=", { "COND::No properties for Compare operator>>Subject:SimAlwaysTrue:=" }, "" },
		{ "NoValueField", "Subject:SimAlwaysTrue:=:1", { "COND::No properties for value>>Subject:SimAlwaysTrue:=:1" }, "" },
		{ "EmptyValue", "Subject:SimAlwaysTrue:=::0:0", { "Value part is empty>>Subject:SimAlwaysTrue:=::0:0" }, "" },
		{ "ValueNotANumber",
		  "Subject:SimAlwaysTrue:=:1x:0:0",
		  { "Cannot convert to number from your input>>Subject:SimAlwaysTrue:=:1x:0:0, part>>" },
		  "Converstion NOT successful>>1x, error>> 0" },
		// Only a leading digit makes a number; anything else names a global.
		{ "NegativeValueNamesAGlobal",
		  "Subject:SimAlwaysTrue:=:-1:0:0",
		  { "Cannot find specified form from line>>-1" },
		  "Cannot build formID from your value>>Subject:SimAlwaysTrue:=:-1:0:0, part>>" },
		{ "ValueFormNotAGlobal", "Subject:SimAlwaysTrue:=:KW:0:0", { "Found form <KW> type 4 is not equal to category it should be in in>>10" }, "" },
		{ "ValueNoForm", "Subject:SimAlwaysTrue:=:~:0:0", { "NULL form is not allowed in this case." }, "" },
		{ "NoParameter1", "Subject:SimAlwaysTrue:=:1:", { "COND::No properties for  form1 >>Subject:SimAlwaysTrue:=:1:" }, "" },
		{ "NoParameter2", "Subject:SimHasTestKeyword:=:1:KW", { "COND::No properties for  form1 >>Subject:SimHasTestKeyword:=:1:KW" }, "" },
		{ "QuotedParameter1WithoutParameter2",
		  R"(Subject:SimIsNamedForm:=:1:"a:b")",
		  { R"(COND::No properties for  form1 >>Subject:SimIsNamedForm:=:1:"a:b")" },
		  "" },
		{ "EmptyParameter1OfAFunctionWithout", "Subject:SimAlwaysTrue:=:1::0", { "nothing specified for the value>>1,>>Subject:SimAlwaysTrue:=:1::0" }, "" },
		{ "EmptyParameter2OfAFunctionWithout",
		  "Subject:SimHasTestKeyword:=:1:KW:",
		  { "nothing specified for the value>>2,>>Subject:SimHasTestKeyword:=:1:KW:" },
		  "" },
		{ "ParameterTypeUnknown",
		  "Subject:SimReadsOddParameter:=:1:5:0",
		  { "CANNOT FIND PARAMETER type in the array",
			"Cannot determine type of parameter 1 for function SimReadsOddParameter. Please report to Kestrune. <<Subject:SimReadsOddParameter:=:1:5:0>>" },
		  "" },
		{ "StringUnquoted",
		  "Subject:SimIsNamedForm:=:1:Wrench:0",
		  { "Function SimIsNamedForm requires string for parameter 1. Strings ARE NOT SUPPORTED AT THE MOMENT." },
		  "" },
		{ "StringWithoutOpeningQuote",
		  R"(Subject:SimIsNamedForm:=:1:Wrench":0)",
		  { "Function SimIsNamedForm requires string for parameter 1. Strings ARE NOT SUPPORTED AT THE MOMENT." },
		  "" },
		{ "StringLoneQuote",
		  R"(Subject:SimIsNamedForm:=:1:":0)",
		  { "Function SimIsNamedForm requires string for parameter 1. Strings ARE NOT SUPPORTED AT THE MOMENT." },
		  "" },
		// Without a closing quote the colon ends the parameter.
		{ "StringUnclosedQuote",
		  R"(Subject:SimIsNamedForm:=:1:"Wr:ench:0)",
		  { "Function SimIsNamedForm requires string for parameter 1. Strings ARE NOT SUPPORTED AT THE MOMENT." },
		  "" },
		{ "StringParameter2Unquoted",
		  R"(Subject:SimComparesNames:=:1:"a":b)",
		  { "Function SimComparesNames requires string for parameter 2. Strings ARE NOT SUPPORTED AT THE MOMENT." },
		  "" },
		{ "StringLongerThan255",
		  fmt::format(R"(Subject:SimIsNamedForm:=:1:"{}":0)", kLongText),
		  { fmt::format(R"(Function SimIsNamedForm takes at most 255 bytes between the quotes of parameter 1, found 256>>Subject:SimIsNamedForm:=:1:"{}":0)",
						kLongText) },
		  "" },
		{ "FormNotFound", "Subject:SimHasTestKeyword:=:1:Nowhere:0", { "Cannot find specified form from line>>Nowhere" }, "Cannot build form 0 from>>Nowhere" },
		{ "IntegerNotANumber",
		  "Subject:SimRollDice:=:1:six:0",
		  { "Function SimRollDice requires int as a parameter 1. Cannot convert value to a number" },
		  "" },
		{ "IntegerWithFraction",
		  "Subject:SimRollDice:=:1:2.5:0",
		  { "Function SimRollDice requires int as a parameter 1. Cannot convert value to a number" },
		  "" },
		{ "IntegerParameter2",
		  "Subject:SimIsFormOfType:=:1:KW:x",
		  { "Function SimIsFormOfType requires int as a parameter 2. Cannot convert value to a number" },
		  "" },
		{ "FloatNotANumber",
		  "Subject:SimCompareNumber:=:1:half:0",
		  { "Function SimCompareNumber requires float as a parameter 1. Cannot convert value to a number" },
		  "" },
		{ "FloatParameter2",
		  "Subject:SimScalesForm:=:1:KW:big",
		  { "Function SimScalesForm requires float as a parameter 2. Cannot convert value to a number" },
		  "" },
		{ "SecondItemInvalid", fmt::format("{}|Subject:Nope:=:1:0:0", kGoodItem), { "Specified function doesn't exist>>Nope" }, "" },
		{ "TrailingPipe", fmt::format("{}|", kGoodItem), { "COND::No properties for RunOnObject>>" }, "" },
	};

	// gtest wants case names that are unique and made of letters, digits and underscores; a new
	// case has to keep to that.
	INSTANTIATE_TEST_SUITE_P(Table, RefusedItems, testing::ValuesIn(kRefusedCases), CaseName);

	// Lines that must define conditions, which does not rule out a report along the way.
	struct DefinedCase
	{
		const char*              name;
		// The whole text with its [Condition] header, unlike the refused cases, because some of
		// these define several names or use other line ends.
		const char*              text;
		// Its size is checked too: the log must hold as many definitions as are listed here, so an
		// unexpected extra one fails.
		std::vector<std::string> added; // the log lines of the names defined, e.g. Added("N", 1)
		std::vector<std::string> reports;
	};

	class DefinedLines : public ConditionLines, public testing::WithParamInterface<DefinedCase>
	{};

	TEST_P(DefinedLines, DefineTheirConditions)
	{
		const auto& c = GetParam();
		const auto  out = session->RunText(c.text);
		// The list is empty in all cases but one: the flag word "OR" is unknown, as flag words
		// compare case, and is reported while the item is kept and the condition defined.
		EXPECT_EQ(ReportTexts(out), c.reports) << out.log;
		EXPECT_EQ(Count(out.log, "Added new condition with name>>"), c.added.size()) << out.log;
		for (const auto& line : c.added) {
			EXPECT_TRUE(Contains(out.log, line)) << line << out.log;
		}
		EXPECT_FALSE(Contains(out.log, "condition non valid")) << out.log;
	}

	// ItemsInOrder mixes run-on objects, operators, a number and a global as value, and form, int
	// and float parameters in four items of one name. In the quoted case the colons inside "a:b"
	// do not split the field, and two flag words follow the parameters.
	const DefinedCase kDefinedCases[] = {
		{ "OneItem", "[Condition]\nN|Subject:SimAlwaysTrue:=:1:0:0", { Added("N", 1) }, {} },
		{ "ItemsInOrder",
		  "[Condition]\nN|Subject:SimAlwaysTrue:=:1:0:0:or|Target:SimRollDice:>=:2:3:0|Player Ship:SimIsFormOfType:!:0.5:W:48|Subject:SimCompareNumber:<:G:2.5:0",
		  { Added("N", 4) },
		  {} },
		{ "QuotedParametersHoldColons", R"([Condition]
N|Subject:SimComparesNames:=:1:"a:b":"c:d":or:swap_subtar)",
		  { Added("N", 1) },
		  {} },
		{ "UnknownFlagWordReportedItemKept", "[Condition]\nN|Subject:SimAlwaysTrue:=:1:0:0:OR", { Added("N", 1) }, { "Current Function flag is not supported>>OR" } },
		// Text handed over by another plugin keeps its CR LF line ends: the CR is no part of the last
		// parameter or flag word.
		{ "CarriageReturnsEndTheLines",
		  "[Condition]\r\nN|Subject:SimTestFlagWord:=:1:5:6\r\nM|Subject:SimAlwaysTrue:=:1:0:0:or\r\nQ|Subject:SimComparesNames:=:1:\"a:b\":\"c\"\r\n",
		  { Added("N", 1), Added("M", 1), Added("Q", 1) },
		  {} },
	};

	INSTANTIATE_TEST_SUITE_P(Table, DefinedLines, testing::ValuesIn(kDefinedCases), CaseName);

	TEST_F(ConditionLines, NamesAreUniqueAndCompareExactly)
	{
		const auto out = session->RunText(fmt::format("[Condition]\nN|{0}\nN|{0}|{0}\nn|{0}\nN |{0}", kGoodItem));
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>{ "Condition with that name already exists>>N" }) << out.log;
		// front() below needs at least one report, so the test stops here if there is none.
		ASSERT_EQ(Reports(out.console).size(), 1u);
		EXPECT_TRUE(Contains(Reports(out.console).front(), ", line 3 - ")) << Reports(out.console).front();
		EXPECT_TRUE(Contains(out.log, Added("N", 1))) << out.log;
		// The refused line had two items, so a count of 2 would mean that it had replaced or
		// extended the first definition.
		EXPECT_FALSE(Contains(out.log, Added("N", 2))) << "the first definition stays\n"
													   << out.log;
		EXPECT_TRUE(Contains(out.log, Added("n", 1))) << out.log;
		EXPECT_TRUE(Contains(out.log, Added("N ", 1))) << out.log;
	}

	// A run on request sees only the conditions it defines, and its own are gone when it ends.
	TEST_F(ConditionLines, RunsOnRequestKeepTheirConditionsToThemselves)
	{
		const std::string text = fmt::format("[Condition]\nOwn|{}", kGoodItem);
		// The second round runs the same text and would report a duplicate if the name had
		// outlived the first.
		for (int run = 0; run < 2; ++run) {
			const auto out = session->RunText(text);
			EXPECT_TRUE(ReportTexts(out).empty()) << out.log;
			EXPECT_TRUE(Contains(out.log, Added("Own", 1))) << out.log;
		}
	}

	// The files of one pass share their conditions; the next pass starts without them.
	TEST(ConditionPasses, ConditionsLiveUntilTheEndOfThePass)
	{
		// Uses its own session because both patch files must be in place before the first pass
		// runs.
		Session           session;
		const std::string text = fmt::format("[Condition]\nShared|{}", kGoodItem);
		session.Patch("a.txt", text);
		// The same text in a second file: its line is refused exactly because the first file's
		// name is still known.
		session.Patch("b.txt", text);
		const std::string refused = "Condition with that name already exists>>Shared";

		session.Start(World());
		// The first pass runs inside DataLoaded, so the capture goes around that call and Start
		// comes before it.
		const auto first = session.Capture([&] { session.plugin->DataLoaded(); });
		EXPECT_EQ(Count(first.log, Added("Shared", 1)), 1u) << first.log;
		ASSERT_EQ(ReportTexts(first), std::vector<std::string>{ refused }) << first.log;

		// A second pass over the same files gives the same result: one definition and one refusal.
		// Had the name survived the first pass, both files would be refused.
		const auto again = session.Capture([&] { session.game().RunDataReset(0); });
		EXPECT_EQ(Count(again.log, Added("Shared", 1)), 1u) << again.log;
		EXPECT_EQ(ReportTexts(again), std::vector<std::string>{ refused }) << again.log;

		// Run after the passes, the same name is free again, so a request does not see what a pass
		// defined.
		const auto request = session.RunText(text);
		EXPECT_TRUE(ReportTexts(request).empty()) << request.log;
		EXPECT_TRUE(Contains(request.log, Added("Shared", 1))) << request.log;
	}
} // namespace
