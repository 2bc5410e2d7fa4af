// "*" targets with their filters, "+" lists and custom filters, seen as a mod author sees them: which
// forms a line's modifiers reach (each reports the made-up modifier "m" as unknown, form by form), the
// console and the log.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "FilterReach.h"
#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// Two plugins: Starfield.esm (index 0) and Mod.esp (index 1). Weapons W1 (keywords K1, K2) and W2
	// (K1) and the armor A1 (K2) in Starfield.esm, the weapon W3 (no keywords) in Mod.esp; the form lists
	// L1 (W2, A1) and L2 (W3), the empty list L0; no ammunition is loaded.
	constexpr std::uint32_t kW1 = 0x00000800;
	constexpr std::uint32_t kW2 = 0x00000801;
	constexpr std::uint32_t kA1 = 0x00000802;
	// The top byte of a form ID is its plugin's index. Mod.esp comes second in the plugin list of
	// World(), so its id 000803 becomes 0x01000803, while forms of Starfield.esm keep a zero top
	// byte. Reordering the plugins there breaks these constants.
	constexpr std::uint32_t kW3 = 0x01000803;

	// The "*" cases expect the weapons in the order they have here, so moving an entry changes
	// results. L1 holds a weapon and an armor, so frml_incl(L1) on a [Weapon] line must leave W2
	// alone. K3 is on no form, which tells the "any" include filter from the one that needs every
	// keyword.
	std::string World()
	{
		return R"({"plugins":["Starfield.esm","Mod.esp"],"settings":{},"forms":[
			{"type":"Keyword","plugin":"Starfield.esm","id":"000700","editorID":"K1"},
			{"type":"Keyword","plugin":"Starfield.esm","id":"000701","editorID":"K2"},
			{"type":"Keyword","plugin":"Starfield.esm","id":"000702","editorID":"K3"},
			{"type":"Weapon","plugin":"Starfield.esm","id":"000800","editorID":"W1","keywords":["K1","K2"]},
			{"type":"Weapon","plugin":"Starfield.esm","id":"000801","editorID":"W2","keywords":["K1"]},
			{"type":"Armor","plugin":"Starfield.esm","id":"000802","editorID":"A1","keywords":["K2"]},
			{"type":"Weapon","plugin":"Mod.esp","id":"000803","editorID":"W3"},
			{"type":"FormList","plugin":"Starfield.esm","id":"000900","editorID":"L1","forms":["W2","A1"]},
			{"type":"FormList","plugin":"Starfield.esm","id":"000901","editorID":"L2","forms":["W3"]},
			{"type":"FormList","plugin":"Starfield.esm","id":"000902","editorID":"L0"}]})";
	}

	class Filters : public SuiteSession<World>
	{};

	// Filters already brings in testing::Test, as TEST_F needs, so the parameter comes from
	// WithParamInterface; TestWithParam would add a second testing::Test base and make its members
	// ambiguous.
	class Targets : public Filters, public testing::WithParamInterface<ReachCase>
	{};

	TEST_P(Targets, SelectExactlyTheseFormsInOrder)
	{
		ExpectReach(*session, GetParam());
	}

	const ReachCase kTargetCases[] = {
		{ "AllFormsInArrayOrder", "[Weapon]\n*|m(1)", { kW1, kW2, kW3 }, {} },
		{ "UnknownFilterNameIsIgnored", "[Weapon]\n*nofilter(x)|m(1)", { kW1, kW2, kW3 }, { IgnoredPiece("nofilter(x)", kNoSuchFilter) } },
		{ "BlankBeforeFilterNameIsAnotherName", "[Weapon]\n* plugin_incl(Mod.esp)|m(1)", { kW1, kW2, kW3 }, { IgnoredPiece(" plugin_incl(Mod.esp)", kBlankAroundName) } },
		{ "PieceWithoutBracketsIsSkipped", "[Weapon]\n*plugin_incl(Starfield.esm+Mod.esp)|m(1)", { kW1, kW2, kW3 }, { IgnoredPiece("plugin_incl(Starfield.esm", kNotNameValue), IgnoredPiece("Mod.esp)", kNotNameValue) } },
		{ "BytesAfterTheLastBracketAreIgnored", "[Weapon]\n*plugin_incl(Mod.esp)x|m(1)", { kW3 }, {} },
		{ "NoLoadedFormOfTheType", "[Ammo]\n*|m(1)", {}, {} },
		{ "AllFormsInDebugAreNone", "[Debug]\n*|m(1)", {}, {} },
		{ "NoAllReferences", "[Reference]\n*|m(1)", {}, { "Cannot find specified form from line>>*" } },

		{ "PluginIncludeOne", "[Weapon]\n*plugin_incl(Mod.esp)|m(1)", { kW3 }, {} },
		{ "PluginIncludeSeveral", "[Weapon]\n*plugin_incl(Mod.esp,Starfield.esm)|m(1)", { kW1, kW2, kW3 }, {} },
		{ "PluginIncludeUnknownKeepsNothing", "[Weapon]\n*plugin_incl(Missing.esm)|m(1)", {}, {} },
		{ "PluginIncludeComparesCase", "[Weapon]\n*plugin_incl(mod.esp)|m(1)", {}, {} },
		{ "PluginIncludeEmptyKeepsNothing", "[Weapon]\n*plugin_incl()|m(1)", {}, {} },
		{ "PluginExcludeOne", "[Weapon]\n*plugin_excl(Starfield.esm)|m(1)", { kW3 }, {} },
		{ "PluginExcludeUnknownKeepsAll", "[Weapon]\n*plugin_excl(Missing.esm)|m(1)", { kW1, kW2, kW3 }, {} },
		{ "TwoFiltersNarrowInLineOrder", "[Weapon]\n*plugin_incl(Starfield.esm)+formid_excl(W1)|m(1)", { kW2 }, {} },

		{ "FormIDExcludeOne", "[Weapon]\n*formid_excl(W2)|m(1)", { kW1, kW3 }, {} },
		{ "FormIDExcludeSeveralByBothTexts", "[Weapon]\n*formid_excl(W1,Mod.esp~803)|m(1)", { kW2 }, {} },
		{ "FormIDExcludeEmptyRemovesNothing", "[Weapon]\n*formid_excl()|m(1)", { kW1, kW2, kW3 }, {} },
		{ "FormIDExcludeUnknownForm", "[Weapon]\n*formid_excl(Nope)|m(1)", { kW1, kW2, kW3 }, { "Cannot find specified form from line>>Nope" } },
		{ "FormIDExcludeOfAnotherType",
		  "[Weapon]\n*formid_excl(A1)|m(1)",
		  { kW1, kW2, kW3 },
		  { "Found form <A1> type 34 is not equal to category it should be in in>>48" } },
		{ "FormIDExcludeUnknownCustomFilter", "[Weapon]\n*formid_excl(^None)|m(1)", { kW1, kW2, kW3 }, { "Cannot find a filter with name>>None" } },

		{ "KeywordIncludeNeedsEveryKeyword", "[Weapon]\n*keyw_incl(K1,K2)|m(1)", { kW1 }, {} },
		{ "KeywordIncludeSameKeywordTwice", "[Weapon]\n*keyw_incl(K1,K1)|m(1)", { kW1, kW2 }, {} },
		{ "KeywordIncludeAnyNeedsOne", "[Weapon]\n*keyw_incl_any(K2,K3)|m(1)", { kW1 }, {} },
		{ "KeywordExcludeRemovesOnTheFirstKeyword", "[Weapon]\n*keyw_excl(K2,K3)|m(1)", { kW2, kW3 }, {} },
		{ "KeywordExcludeAnyIsTheSame", "[Weapon]\n*keyw_excl_any(K2,K3)|m(1)", { kW2, kW3 }, {} },
		{ "KeywordIncludeEmptyKeepsNothing", "[Weapon]\n*keyw_incl()|m(1)", {}, {} },
		{ "KeywordExcludeEmptyRemovesNothing", "[Weapon]\n*keyw_excl()|m(1)", { kW1, kW2, kW3 }, {} },
		{ "KeywordIncludeUnknown", "[Weapon]\n*keyw_incl(Nope)|m(1)", {}, { "Cannot find specified form from line>>Nope" } },
		{ "KeywordExcludeUnknown", "[Weapon]\n*keyw_excl(Nope)|m(1)", { kW1, kW2, kW3 }, { "Cannot find specified form from line>>Nope" } },
		{ "KeywordNotTrimmed", "[Weapon]\n*keyw_incl( K1)|m(1)", {}, { "Cannot find specified form from line>> K1" } },
		{ "KeywordOfAnotherType",
		  "[Weapon]\n*keyw_incl(W1)|m(1)",
		  {},
		  { "Found form <W1> type 48 is not equal to category it should be in in>>4" } },
		{ "KeywordCustomFilterUnknownChangesNothing", "[Weapon]\n*keyw_incl(^Mine)|m(1)", { kW1, kW2, kW3 }, { "Cannot find a filter with name>>Mine" } },
		{ "KeywordsAfterPluginsWhateverTheLineOrder", "[Weapon]\n*keyw_incl_any(K1)+plugin_incl(Mod.esp)|m(1)", {}, {} },
		{ "KeywordsOfArmors", "[Armor]\n*keyw_incl(K2)|m(1)", { kA1 }, {} },
		{ "KeywordFiltersIgnoredWithoutTheStage", "[FormList]\n*keyw_incl(K3)|m(1)", { 0x900, 0x901, 0x902 }, { IgnoredPiece("keyw_incl(K3)", kNotOfSection) } },

		{ "FormListInclude", "[Weapon]\n*frml_incl(L1)|m(1)", { kW2 }, {} },
		{ "FormListIncludeKeepsArrayOrder", "[Weapon]\n*frml_incl(L2,L1)|m(1)", { kW2, kW3 }, {} },
		{ "FormListExclude", "[Weapon]\n*frml_excl(L1,L2)|m(1)", { kW1 }, {} },
		{ "FormListIncludeEmptyListMatchesNothing", "[Weapon]\n*frml_incl(L0)|m(1)", {}, {} },
		{ "FormListIncludeNoListKeepsNothing", "[Weapon]\n*frml_incl()|m(1)", {}, {} },
		{ "FormListExcludeNoListRemovesNothing", "[Weapon]\n*frml_excl(W1)|m(1)", { kW1, kW2, kW3 }, { "Found form <W1> type 48 is not equal to category it should be in in>>105" } },

		{ "ListedForms", "[Weapon]\n+W3,W1|m(1)", { kW3, kW1 }, {} },
		{ "ListedFormsSkipEmptyItems", "[Weapon]\n+W1,,W2|m(1)", { kW1, kW2 }, { "Cannot find specified form from line>>" } },
		{ "ListedFormsKeepDuplicates", "[Weapon]\n+W1,W1|m(1)", { kW1, kW1 }, {} },
		{ "ListedFormOfAnotherType", "[Weapon]\n+A1,W2|m(1)", { kW2 }, { "Found form <A1> type 34 is not equal to category it should be in in>>48" } },
		{ "ListedFormsOfAnyTypeInDebug", "[Debug]\n+A1|m(1)", {}, { "Current section is undefined>>255" } },
	};

	// CaseName supplies the last part of each test name. googletest accepts only letters, digits
	// and underscores there and no name twice in one instantiation, so a new row needs a fresh
	// name of that kind.
	INSTANTIATE_TEST_SUITE_P(Table, Targets, testing::ValuesIn(kTargetCases), CaseName);

	TEST_F(Filters, LogShowsTheCollectionAndWhatIsLeft)
	{
		// plugin_excl removes W1 and W2 from the three weapons found and nofilter removes nothing,
		// so the log must go from 3 forms to 1, and that one is W3.
		const auto out = session->RunText("[Weapon]\n*plugin_excl(Starfield.esm)+nofilter(x)|m(1)");
		for (const char* line : { "Looking for all forms, category>>48", "Found forms>>3", "New filter Name>>plugin_excl, Value>>Starfield.esm",
								  "New filter Name>>nofilter, Value>>x", "added mod index of <Starfield.esm> to Filter array.",
								  "Forms left after filters>>>1", "Forms>>>01000803" }) {
			// The added line break pins the end of the log line, so "Found forms>>3" is not
			// satisfied by a count such as 31.
			EXPECT_TRUE(Contains(out.log, std::string(line) + "\n")) << line << "\n"
																	 << out.log;
		}
		// The forms are collected before the first filter is parsed. The loop above has already
		// looked for both texts, so this check is about their order alone.
		EXPECT_LT(At(out.log, "Found forms>>3"), At(out.log, "New filter Name>>plugin_excl"));
		// Every item is logged in stage 1, known or not.
		EXPECT_TRUE(Contains(out.log, fmt::format("NEW FORM FILTER NAME>>>{} VALUE>>x\n", NameHash("nofilter")))) << out.log;
	}

	TEST_F(Filters, TypeWithoutFormsParsesNoFilter)
	{
		const auto out = session->RunText("[Ammo]\n*plugin_incl(Mod.esp)|m(1)");
		EXPECT_TRUE(Contains(out.log, "No forms found.\n")) << out.log;
		// The test above finds this text for a known and an unknown filter name alike, so its
		// absence means that parsing did not start, not that the name was refused.
		EXPECT_FALSE(Contains(out.log, "New filter Name>>")) << out.log;
		EXPECT_TRUE(Contains(out.log, "No forms left after filters.\n")) << out.log;
	}

	TEST_F(Filters, GameArrayLockIsReleased)
	{
		(void)session->RunText("[Weapon]\n*plugin_incl(Mod.esp)|m(1)\n[Armor]\n*|m(1)");
		// The depths are read after RunText has returned, with one line that filters and one that
		// takes all forms. A lock taken for either type and not given back would leave its count
		// above zero.
		EXPECT_EQ(session->game().FormArrayLockDepth(RE::FormType::Weapon), 0);
		EXPECT_EQ(session->game().FormArrayLockDepth(RE::FormType::Armor), 0);
	}

	// [Filters] lines make named lists for the later lines of the same file.
	struct CustomFilterCase
	{
		const char*                name;
		// A whole file text, so a case can put its [Filters] lines above or below the lines that
		// use the names; AboveItsLine depends on that order.
		const char*                text;
		// Order and repeats count: UsedTwice runs two lines on a filter that holds W2 and so
		// expects W2 twice.
		std::vector<std::uint32_t> reached;
		// The report texts in order, without the file and line they start with on the console and
		// without the reports for "m".
		std::vector<std::string>   reports;
	};

	class CustomFilterLines : public Filters, public testing::WithParamInterface<CustomFilterCase>
	{};

	TEST_P(CustomFilterLines, MakeAndUseFilters)
	{
		const auto& c = GetParam();
		const auto  out = session->RunText(c.text);
		// Both checks compare whole vectors, so an extra form or report fails just as a missing
		// one does, and a failure here does not stop the next check.
		EXPECT_EQ(Reached(out), c.reached) << out.log;
		EXPECT_EQ(OtherReports(out), c.reports) << out.log;
	}

	// What follows the pipe after the forms is the name: +W1|B|C makes "B|C", but ^B|C|m(1) ends
	// its target at the first pipe and looks for "B". A filter belongs to the section it was made
	// for. As a target elsewhere it gives the mismatch report alone; as a filter value it gives
	// the not-found report too and counts for nothing, so formid_excl(^Mine) with an armor filter
	// leaves all three weapons. When a name is made twice the first stays, so W1 is reached and
	// not W2.
	const CustomFilterCase kCustomFilterCases[] = {
		{ "AllFormsFilter", "[Filters]\nWeapon|*plugin_incl(Starfield.esm)|Mine\n[Weapon]\n^Mine|m(1)", { kW1, kW2 }, {} },
		{ "ListedFormsFilter", "[Filters]\nWeapon|+W3,W1|Mine\n[Weapon]\n^Mine|m(1)", { kW3, kW1 }, {} },
		{ "UsedTwice", "[Filters]\nWeapon|+W2|Mine\n[Weapon]\n^Mine|m(1)\n^Mine|m(2)", { kW2, kW2 }, {} },
		{ "FormListsFilterAsFormListValue", "[Filters]\nFormList|+L1,L2|Lists\n[Weapon]\n*frml_incl(^Lists)|m(1)", { kW2, kW3 }, {} },
		{ "FilterAsFilterValue", "[Filters]\nWeapon|+W1,W3|Mine\n[Weapon]\n*formid_excl(^Mine)|m(1)", { kW2 }, {} },
		{ "FilterOfAnotherSectionAsFilterValue",
		  "[Filters]\nArmor|+A1|Mine\n[Weapon]\n*formid_excl(^Mine)|m(1)",
		  { kW1, kW2, kW3 },
		  { "Cannot accept filter forms for current section 48. Section in filters>>34", "Cannot find a filter with name>>Mine" } },
		{ "WrongSection", "[Filters]\nWeapon|+W1|Mine\n[Armor]\n^Mine|m(1)", {}, { "Cannot accept filter forms for current section 34. Section in filters>>48" } },
		{ "AboveItsLine", "[Weapon]\n^Mine|m(1)\n[Filters]\nWeapon|+W1|Mine", {}, { "Cannot find a filter with name>>Mine" } },
		{ "UnknownSectionName", "[Filters]\nweapon|+W1|Mine", {}, { "No filter section with that name found>>weapon." } },
		{ "NoNameDelimiter", "[Filters]\nWeapon|*", {}, { "Custom filter:::No delimeter between forms and filter name>>*" } },
		{ "EmptyFormsPart", "[Filters]\nWeapon||Mine", {}, { "Custom filter::between forms and filter name is empty>>|Mine" } },
		{ "FormsPartWithoutMark",
		  "[Filters]\nWeapon|W1,W2|Mine\n[Weapon]\n^Mine|m(1)",
		  {},
		  { "First symbol is not specified(can be * for filters or + for multiple forms),cannot find any forms>>W1,W2|Mine",
			"Cannot find a filter with name>>Mine" } },
		{ "NoFormsMakeNoFilter", "[Filters]\nWeapon|*plugin_incl(Missing.esm)|Mine\n[Weapon]\n^Mine|m(1)", {}, { "Cannot find a filter with name>>Mine" } },
		// Reference lines look their target up as a form, "^" or not.
		{ "ReferencesMakeNoFilter", "[Filters]\nReference|*|Mine\n[Reference]\n^Mine|m(1)", {}, { "Cannot find specified form from line>>^Mine" } },
		{ "SameNameTwice",
		  "[Filters]\nWeapon|+W1|Mine\nWeapon|+W2|Mine\n[Weapon]\n^Mine|m(1)",
		  { kW1 },
		  { "Cannot add another filter with the same name>>Mine" } },
		{ "NameKeepsItsBlank", "[Filters]\nWeapon|+W1|Mine \n[Weapon]\n^Mine|m(1)\n^Mine |m(2)", { kW1 }, { "Cannot find a filter with name>>Mine" } },
		{ "NameKeepsFurtherPipes", "[Filters]\nWeapon|+W1|B|C\n[Weapon]\n^B|C|m(1)", {}, { "Cannot find a filter with name>>B" } },
	};

	INSTANTIATE_TEST_SUITE_P(Table, CustomFilterLines, testing::ValuesIn(kCustomFilterCases), CaseName);

	TEST_F(Filters, CustomFiltersEndWithTheirFile)
	{
		// This text makes and uses the filter. The two checks after it show that Mine really
		// existed; otherwise a filter that was never made would let the last check pass for the
		// wrong reason.
		const auto made = session->RunText("[Filters]\nWeapon|+W1|Mine\n[Weapon]\n^Mine|m(1)");
		EXPECT_EQ(Reached(made), std::vector<std::uint32_t>{ kW1 });
		EXPECT_TRUE(Contains(made.log, "Added new filter>>Mine, forms>>1\n")) << made.log;
		// The same session gets the same using line, now without a [Filters] section. A name kept
		// from the first text would reach W1 here instead of being reported.
		const auto next = session->RunText("[Weapon]\n^Mine|m(1)");
		EXPECT_EQ(OtherReports(next), std::vector<std::string>{ "Cannot find a filter with name>>Mine" });
	}

	// A mistake in a "*" target must not pass unseen: through vessmark-sim, each ignored piece is named
	// on the console at its file and line and in the log, and the line still runs on what the other
	// filters left (stored files may rely on it). Without debug mode nothing is printed.
	TEST(IgnoredFilterPieces, AreReportedAtTheirLineThroughTheHost)
	{
		constexpr std::string_view     kPatch = "[Misc]\n"
												"*keyw_inlc(K1)|val(*10)\n"
												"*keyw_incl(K1) + flt_value(>500)|weight(+1)\n"
												"*of_race(K1)|weight(+10)\n"
												"*plugin_incl(Starfield.esm|val(*1)\n"
												"*flt_value(~5)|val(+1)\n";
		const std::string              world = MakeWorld({ { "Keyword", 0x700, "K1", "" },
														   { "Misc", 0x800, "Cheap", R"("keywords":["K1"],"value":10,"weight":1.0)" },
														   { "Misc", 0x801, "Dear", R"("keywords":["K1"],"value":1000,"weight":1.0)" },
														   { "Misc", 0x802, "Plain", R"("value":20,"weight":1.0)" } });
		const std::vector<std::string> expected{
			"ERROR in file a.txt, line 2 - " + IgnoredPiece("keyw_inlc(K1)", kNoSuchFilter),
			"ERROR in file a.txt, line 3 - " + IgnoredPiece(" flt_value(>500)", kBlankAroundName),
			"ERROR in file a.txt, line 4 - " + IgnoredPiece("of_race(K1)", kNotOfSection),
			"ERROR in file a.txt, line 5 - " + IgnoredPiece("plugin_incl(Starfield.esm", kNotNameValue),
			"ERROR in file a.txt, line 6 - Comparison with that symbol is not supported>>~5",
			"ERROR in file a.txt, line 6 - " + IgnoredPiece("flt_value(~5)", kNoComparison),
		};

		vtest::GameFolder debug;
		debug.WriteIni(kDebugIni);
		debug.WritePatch("a.txt", kPatch);
		const auto run = vtest::RunHost(debug, world);
		ASSERT_EQ(run.exitCode, 0) << run.output;
		std::size_t at = 0;
		for (const auto& report : expected) {
			const auto next = run.output.find("console: " + report, at);
			EXPECT_NE(next, std::string::npos) << "missing or out of order: " << report << "\n"
											   << run.output;
			at = next == std::string::npos ? at : next;
			EXPECT_TRUE(Contains(run.log, ReportText(report) + "\n")) << run.log;
		}
		const auto forms = Json::parse(run.worldOut).at("forms");
		const auto member = [&](std::size_t a_index, const char* a_name) { return forms.at(a_index + 1).at(a_name); };
		EXPECT_EQ(member(0, "value"), 101) << "every Misc: the unknown name and the comparison narrowed nothing";
		EXPECT_EQ(member(1, "value"), 10001);
		EXPECT_EQ(member(2, "value"), 201);
		EXPECT_EQ(member(0, "weight"), 12.0) << "K1 only: the piece after the blank narrowed nothing";
		EXPECT_EQ(member(1, "weight"), 12.0);
		EXPECT_EQ(member(2, "weight"), 11.0);

		vtest::GameFolder quiet;
		quiet.WriteIni(kQuietIni);
		quiet.WritePatch("a.txt", kPatch);
		const auto quietRun = vtest::RunHost(quiet, world);
		ASSERT_EQ(quietRun.exitCode, 0) << quietRun.output;
		EXPECT_FALSE(Contains(quietRun.output, "Filter piece")) << quietRun.output;
		EXPECT_EQ(Json::parse(quietRun.worldOut).at("forms"), forms) << "debug mode changes what is reported, not what is done";
	}
} // namespace
