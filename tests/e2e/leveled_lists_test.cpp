// Leveled-list lines as a mod author sees them through the loaded plugin: the entries the world holds
// after the pass (sorted by level unless the list is marked not to be), the console reports of refused
// entries, the list flags, the entry conditions, and what the game holds across data resets.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <RE/Forms.h>

#include "MemberChanges.h"
#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// One entry as the tests write it: "form:level:count:chanceNone", with "+N" for N condition items.
	std::string EntryText(const Json& a_entry)
	{
		static const std::map<std::string, std::string> kNames{ { "Starfield.esm~000700", "M1" }, { "Starfield.esm~000701", "M2" }, { "Starfield.esm~000702", "M3" } };
		const auto                                      form = a_entry.at("form").get<std::string>();
		const auto                                      name = kNames.contains(form) ? kNames.at(form) : form;
		auto                                            text = fmt::format("{}:{}:{}:{}", name, a_entry.at("level").get<int>(), a_entry.at("count").get<int>(), a_entry.at("chanceNone").get<int>());
		if (const auto& conditions = a_entry.value("conditions", Json()); conditions.is_array() && !conditions.empty()) {
			text += fmt::format("+{}", conditions.size());
		}
		return text;
	}

	std::string EntryJson(std::string_view a_form, int a_level, int a_count, int a_chance)
	{
		return fmt::format(R"({{"form":"{}","level":{},"count":{},"chanceNone":{}}})", a_form, a_level, a_count, a_chance);
	}

	std::string ListMembers(const std::vector<std::string>& a_entries, int a_flags = 1)
	{
		std::string entries;
		for (const auto& entry : a_entries) {
			entries += (entries.empty() ? "" : ",") + entry;
		}
		return fmt::format(R"("flags":{},"entries":[{}])", a_flags, entries);
	}

	// Entry forms M1 to M3, a global and a keyword; L1 and L2 with M1:1:1:0 and M2:5:2:50 (flags 0x01);
	// L3 with a third entry M3:9:1:0; a leveled NPC list N1 like L1; Bare without an entry array; Full
	// with 254 entries and Nearly with 253; Equal with 40 entries of levels 5 and 3 in turn, counted
	// 1 to 40.
	std::string World()
	{
		const std::vector<std::string> two{ EntryJson("M1", 1, 1, 0), EntryJson("M2", 5, 2, 50) };
		auto                           three = two;
		three.push_back(EntryJson("M3", 9, 1, 0));
		std::vector<std::string> full(254, EntryJson("M3", 2, 1, 0));
		std::vector<std::string> nearly(253, EntryJson("M3", 2, 1, 0));
		std::vector<std::string> equal;
		for (int count = 1; count <= 40; ++count) {
			equal.push_back(EntryJson("M1", count % 2 ? 5 : 3, count, 0));
		}
		return MakeWorld({
			{ "Misc", 0x700, "M1", "" },
			{ "Misc", 0x701, "M2", "" },
			{ "Misc", 0x702, "M3", "" },
			{ "Global", 0x703, "G", R"("value":3)" },
			{ "Keyword", 0x704, "KW", "" },
			{ "LVLLItem", 0x800, "L1", ListMembers(two) },
			{ "LVLLItem", 0x801, "L2", ListMembers(two) },
			{ "LVLLItem", 0x802, "L3", ListMembers(three) },
			{ "LVLLNPC", 0x803, "N1", ListMembers(two) },
			{ "LVLLItem", 0x804, "Bare", "" },
			{ "LVLLItem", 0x805, "Full", ListMembers(full) },
			{ "LVLLItem", 0x806, "Nearly", ListMembers(nearly) },
			{ "LVLLItem", 0x807, "Equal", ListMembers(equal) },
		});
	}

	const std::vector<std::string> kL1{ "M1:1:1:0", "M2:5:2:50" };

	std::vector<std::string> EntriesOf(const Session& a_session, std::string_view a_editorID)
	{
		auto                     world = WorldNow(a_session);
		std::vector<std::string> entries;
		const auto&              list = FormOf(world, a_editorID).value("entries", Json());
		if (list.is_array()) {
			for (const auto& entry : list) {
				entries.push_back(EntryText(entry));
			}
		}
		return entries;
	}

	RE::TESLeveledListForm& List(const Session& a_session, std::string_view a_editorID)
	{
		return *static_cast<RE::TESLeveledListForm*>(a_session.game().FindByEditorID(a_editorID));
	}

	// A patch text run at once on a fresh world: its reports and the entries of one list afterwards.
	struct LineCase
	{
		const char*              name;
		const char*              text; // the patch text after "[LVLLItem]\n"
		std::vector<std::string> reports;
		std::vector<std::string> entries; // of L3 when the text names it, else of L1
	};

	class LeveledLines : public testing::TestWithParam<LineCase>
	{};

	TEST_P(LeveledLines, ChangeTheStagedEntriesAndReportRefusals)
	{
		const auto& c = GetParam();
		Session     session;
		session.StartAndPass(World());
		const std::string text = c.text;
		const auto        out = session.RunText("[LVLLItem]\n" + text);
		EXPECT_EQ(ReportTexts(out), c.reports) << out.log;
		EXPECT_EQ(EntriesOf(session, text.find("L3|") != std::string::npos ? "L3" : "L1"), c.entries) << out.log;
		EXPECT_TRUE(session.game().Faults().empty());
	}

	const LineCase kEntryTextCases[] = {
		{ "AddSortsByLevel", "L1|add(M3:2:1:0)", {}, { "M1:1:1:0", "M3:2:1:0", "M2:5:2:50" } },
		{ "AddSkipsBadPieces", "L1|add(M3:7:1:0,,M3:3:1:0)", { "LVL Object::No properties for form>>" }, { "M1:1:1:0", "M3:3:1:0", "M2:5:2:50", "M3:7:1:0" } },
		{ "NoColon", "L1|add(M3)", { "LVL Object::No properties for form>>M3" }, kL1 },
		{ "UnknownForm", "L1|add(Nope:1:1:0)", { "Cannot find specified form from line>>Nope" }, kL1 },
		{ "NoneRefused", "L1|add(~:1:1:0)", { "NULL form is not allowed in this case." }, kL1 },
		{ "NoLevelField", "L1|add(M3:1)", { "LVL Object:::No properties for level>>M3:1" }, kL1 },
		{ "EmptyLevel", "L1|add(M3::1:0)", { "LVL Object::Property for level is empty>>M3::1:0" }, kL1 },
		{ "LevelNotANumber", "L1|add(M3:x:1:0)", { "LVL Object::Cannot convert Level to float>>M3:x:1:0" }, kL1 },
		{ "LevelOver16Bits", "L1|add(M3:65536:1:0)", { "LVL Object::Cannot convert Level to float>>M3:65536:1:0" }, kL1 },
		{ "NoCountField", "L1|add(M3:1:1)", { "LVL Object:::No properties for count>>M3:1:1" }, kL1 },
		{ "EmptyCount", "L1|add(M3:1::0)", { "LVL Object::Property for count is empty>>M3:1::0" }, kL1 },
		{ "NegativeCount", "L1|add(M3:1:-1:0)", { "LVL Object::Cannot convert count to float>>M3:1:-1:0" }, kL1 },
		{ "EmptyChance", "L1|add(M3:1:1:)", { "LVL Object::Cannot convert chance to float>>, Modifier>>M3:1:1:" }, kL1 },
		{ "ChanceHoldsTheRest", "L1|add(M3:1:1:0:9)", { "LVL Object::Cannot convert chance to float>>0:9, Modifier>>M3:1:1:0:9" }, kL1 },
		{ "ChanceOver8Bits", "L1|add(M3:1:1:256)", { "LVL Object::Cannot convert chance to float>>256, Modifier>>M3:1:1:256" }, kL1 },
		{ "LargestFields", "L1|add(M3:65535:65535:255)", {}, { "M1:1:1:0", "M2:5:2:50", "M3:65535:65535:255" } },
		{ "RemoveTheSameEntry", "L1|rmv(M2:5:2:50)", {}, { "M1:1:1:0" } },
		{ "RemoveNeedsEveryField", "L1|rmv(M2:5:2:49,M2:5:1:50,M2:4:2:50,M1:5:2:50)", {}, kL1 },
		{ "RemoveOnlyTheFirstOfTwins", "L1|add(M1:1:1:0)\nL1|rmv(M1:1:1:0)", {}, kL1 },
		{ "RemoveRefusesBadEntry", "L1|rmv(M2:5:2)", { "LVL Object:::No properties for count>>M2:5:2" }, kL1 },
		{ "UnknownModifier", "L1|nope(1)", { "Modifier is not valid for LVLI, formID>>00000800" }, kL1 },
		{ "MalformedSegmentSkippedSilently", "L1|add(M3:2:1:0", {}, kL1 },
	};
	INSTANTIATE_TEST_SUITE_P(EntryTexts, LeveledLines, testing::ValuesIn(kEntryTextCases), CaseName);

	// Positions refer to the staged order; dontsort keeps them in the written list.
	const LineCase kInsertCases[] = {
		{ "First", "L1|dontsort()|ins(M3:9:1:0_0)", {}, { "M3:9:1:0", "M1:1:1:0", "M2:5:2:50" } },
		{ "Second", "L1|dontsort()|ins(M3:9:1:0_1)", {}, { "M1:1:1:0", "M3:9:1:0", "M2:5:2:50" } },
		{ "TruncatedTowardZero", "L1|dontsort()|ins(M3:9:1:0_1.9)", {}, { "M1:1:1:0", "M3:9:1:0", "M2:5:2:50" } },
		{ "SortedAfterTheLine", "L1|ins(M3:9:1:0_0)", {}, { "M1:1:1:0", "M2:5:2:50", "M3:9:1:0" } },
		{ "TheCountIsPastTheEnd", "L1|ins(M3:9:1:0_2)", { "Insert LVL List::Cannot insert to pos>>2 because size of array is>> 2" }, kL1 },
		{ "Negative", "L1|ins(M3:9:1:0_-1)", { "Insert LVL List::Cannot insert to pos>>-1 because size of array is>> 2" }, kL1 },
		{ "BeyondAnyInteger", "L1|ins(M3:9:1:0_1e10)", { "Insert LVL List::Cannot insert to pos>>1e10 because size of array is>> 2" }, kL1 },
		{ "NotANumber", "L1|ins(M3:9:1:0_nan)", { "Insert LVL List::Cannot insert to pos>>nan because size of array is>> 2" }, kL1 },
		{ "Infinite", "L1|ins(M3:9:1:0_inf,M3:9:1:0_-inf)", { "Insert LVL List::Cannot insert to pos>>inf because size of array is>> 2", "Insert LVL List::Cannot insert to pos>>-inf because size of array is>> 2" }, kL1 },
		{ "Text", "L1|ins(M3:9:1:0_x)", { "Insert LVL List::Cannot convert Position to float>>x, Modifier>>M3:9:1:0_x" }, kL1 },
		{ "NoPosition", "L1|ins(M3:9:1:0,)", { "Insert LVL List::No parameters in>>M3:9:1:0", "Insert LVL List::No parameters in>>" }, kL1 },
		{ "BadEntry", "L1|ins(M3:9:1_0)", { "LVL Object:::No properties for count>>M3:9:1" }, kL1 },
		{ "EachPieceOnTheOrderBeforeIt", "L1|dontsort()|ins(M3:9:1:0_0,M3:8:1:0_3,M3:7:1:0_2)", { "Insert LVL List::Cannot insert to pos>>3 because size of array is>> 3" }, { "M3:9:1:0", "M1:1:1:0", "M3:7:1:0", "M2:5:2:50" } },
	};
	INSTANTIATE_TEST_SUITE_P(InsertPositions, LeveledLines, testing::ValuesIn(kInsertCases), CaseName);

	// rpl overwrites the whole entry in its place; dontsort shows the place.
	const LineCase kReplaceCases[] = {
		{ "KeepsThePlace", "L3|dontsort()|rpl(M2:5:2:50,M3:20:4:10)", {}, { "M1:1:1:0", "M3:20:4:10", "M3:9:1:0" } },
		{ "ThenSorted", "L3|rpl(M2:5:2:50,M3:20:4:10)", {}, { "M1:1:1:0", "M3:9:1:0", "M3:20:4:10" } },
		{ "NoMatch", "L3|rpl(M2:5:2:51,M3:20:4:10)", {}, { "M1:1:1:0", "M2:5:2:50", "M3:9:1:0" } },
		{ "NoComma", "L3|rpl(M2:5:2:50)", { "No comma in>>M2:5:2:50" }, { "M1:1:1:0", "M2:5:2:50", "M3:9:1:0" } },
		{ "Empty", "L3|rpl()", { "No comma in>>" }, { "M1:1:1:0", "M2:5:2:50", "M3:9:1:0" } },
		{ "BadNewEntry", "L3|rpl(M2:5:2:50,M3)", { "LVL Object::No properties for form>>M3" }, { "M1:1:1:0", "M2:5:2:50", "M3:9:1:0" } },
	};
	INSTANTIATE_TEST_SUITE_P(Replace, LeveledLines, testing::ValuesIn(kReplaceCases), CaseName);

	constexpr const char* kMaxEntries = "Max entry count exceeded- cannot add.";

	// A list holds 255 entries at most; a full list stops the rest of the value, each report once.
	TEST(LeveledListLimit, TheTwoHundredFiftyFifthEntryIsTheLast)
	{
		Session session;
		session.StartAndPass(World());
		const auto fits = session.RunText("[LVLLItem]\nNearly|add(M1:1:1:0,M2:5:2:50)");
		EXPECT_TRUE(ReportTexts(fits).empty()) << fits.log;
		EXPECT_EQ(List(session, "Nearly").leveledList.numEntries, 255);

		const auto out = session.RunText("[LVLLItem]\nFull|add(M1:1:1:0,M2:1:1:0,M3:1:1:0)\nFull|ins(M1:0:1:0_0,M2:0:1:0_0)\nFull|rmv(M1:1:1:0)|add(M2:1:1:0,M3:1:1:0)");
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ kMaxEntries, "Cannot add new item to LVLed List - max count exceeded.", kMaxEntries,
															   "Cannot insert new item to LVLed List - max count exceeded.", kMaxEntries,
															   "Cannot add new item to LVLed List - max count exceeded." }))
			<< out.log;
		const auto entries = EntriesOf(session, "Full");
		ASSERT_EQ(entries.size(), 255u);
		EXPECT_EQ(entries.front(), "M2:1:1:0") << "the removed first entry made room for one more";
		EXPECT_EQ(std::count(entries.begin(), entries.end(), "M3:2:1:0"), 254);
	}

	// dontsort holds for every later line of the pass, wherever it stands in its line.
	TEST(LeveledListSort, DontsortHoldsForTheRestOfThePass)
	{
		Session session;
		session.Patch("a.txt", "[LVLLItem]\nL1|ins(M3:0:1:0_0)|dontsort()\nL1|add(M3:3:1:0)\nL2|ins(M3:9:1:0_0)\nL2|add(M3:0:1:0)");
		session.StartAndPass(World());
		EXPECT_EQ(EntriesOf(session, "L1"), (std::vector<std::string>{ "M3:0:1:0", "M1:1:1:0", "M2:5:2:50", "M3:3:1:0" }));
		EXPECT_EQ(EntriesOf(session, "L2"), (std::vector<std::string>{ "M3:0:1:0", "M1:1:1:0", "M2:5:2:50", "M3:9:1:0" })) << "sorted after each line";
	}

	// Entries of equal level keep the order the line left them in (40 entries: past any small-array
	// shortcut of a sort).
	TEST(LeveledListSort, EqualLevelsKeepTheirOrder)
	{
		Session session;
		session.StartAndPass(World());
		const auto               out = session.RunText("[LVLLItem]\nEqual|ins(M2:5:99:0_0)|add(M2:3:98:0)");
		std::vector<std::string> expected;
		for (int count = 2; count <= 40; count += 2) {
			expected.push_back(fmt::format("M1:3:{}:0", count));
		}
		expected.push_back("M2:3:98:0");
		expected.push_back("M2:5:99:0");
		for (int count = 1; count <= 40; count += 2) {
			expected.push_back(fmt::format("M1:5:{}:0", count));
		}
		EXPECT_EQ(EntriesOf(session, "Equal"), expected) << out.log;
	}

	// Flags by name are written at once; a line of flags only writes no entries and leaves nothing to
	// restore.
	TEST(LeveledListFlags, FlagsOnlyLineWritesNoEntries)
	{
		Session session;
		session.Patch("a.txt", "[LVLLItem]\nL1|set_flag(calc_all, calc_for_each_item)\nL2|uns_flag(calc_from_all_levels,calc_all,)|set_flag(calc_for_each_item)");
		auto&             plugin = session.Start(World());
		const auto* const original = List(session, "L1").leveledList.entries;
		const auto        pass = session.Capture([&] { plugin.DataLoaded(); });
		EXPECT_EQ(ReportTexts(pass), (std::vector<std::string>{ "Invalid flag for LVLed Lists.", "Invalid flag for LVLed Lists." })) << pass.log;
		EXPECT_EQ(List(session, "L1").leveledList.flags, 0x05);
		EXPECT_EQ(List(session, "L2").leveledList.flags, 0x02);
		EXPECT_EQ(List(session, "L1").leveledList.entries, original);
		EXPECT_EQ(Count(pass.log, "List was not affected.\n"), 2u) << pass.log;
		EXPECT_FALSE(Contains(pass.log, "Sorting lvlList.")) << pass.log;

		const auto reset = session.Capture([&] { session.game().RunDataReset(0); });
		EXPECT_TRUE(Contains(reset.log, "Restoring old entries before reset,count>>0\n")) << reset.log;
	}

	// global takes a global or "~"; any other form, or none, leaves it.
	TEST(LeveledListGlobal, GlobalOnlyTakesAGlobal)
	{
		Session session;
		session.StartAndPass(World());
		auto&             list = List(session, "L1").leveledList;
		const auto* const global = session.game().FindByEditorID("G");
		session.RunText("[LVLLItem]\nL1|global(G)");
		EXPECT_EQ(static_cast<const void*>(list.chanceGlobal), global);
		session.RunText("[LVLLItem]\nL1|global(KW)\nL1|global(Nope)");
		EXPECT_EQ(static_cast<const void*>(list.chanceGlobal), global);
		session.RunText("[LVLLItem]\nL1|global(~)");
		EXPECT_EQ(list.chanceGlobal, nullptr);
	}

	// A line on several lists runs on each with its own staged record; a list without an entry array
	// takes no entry edits.
	TEST(LeveledListTargets, SeveralListsInOneLine)
	{
		Session session;
		session.StartAndPass(World());
		const auto out = session.RunText("[LVLLItem]\n+L1,L3,Bare|rmv(M1:1:1:0)|add(M3:2:1:0)\n[LVLLNPC]\nN1|add(M2:0:1:0)");
		EXPECT_TRUE(ReportTexts(out).empty()) << out.log;
		EXPECT_EQ(EntriesOf(session, "L1"), (std::vector<std::string>{ "M3:2:1:0", "M2:5:2:50" }));
		EXPECT_EQ(EntriesOf(session, "L3"), (std::vector<std::string>{ "M3:2:1:0", "M2:5:2:50", "M3:9:1:0" }));
		EXPECT_EQ(EntriesOf(session, "L2"), kL1);
		EXPECT_TRUE(EntriesOf(session, "Bare").empty());
		EXPECT_EQ(List(session, "Bare").leveledList.entries, nullptr);
		EXPECT_EQ(EntriesOf(session, "N1"), (std::vector<std::string>{ "M2:0:1:0", "M1:1:1:0", "M2:5:2:50" }));
	}

	// Out of debug mode a line decodes its entries once for all the lists it selects: each list still gets
	// what its own decoding gives, with two values alternating list by list and a piece that names
	// nothing, and a list that fills up stops the rest of the value as before.
	TEST(LeveledListTargets, EveryListOfALineGetsItsOwnEntriesOutOfDebugMode)
	{
		Session session(kQuietIni);
		session.StartAndPass(World());
		session.RunText("[LVLLItem]\n+L1,L3,Bare,Nearly|rmv(M1:1:1:0)|add(M3:2:1:0,Nope:1:1:0,M3:4:1:0)\n+L1,Nearly|add(M2:3:1:0)|rmv(M3:4:1:0)");
		EXPECT_EQ(EntriesOf(session, "L1"), (std::vector<std::string>{ "M3:2:1:0", "M2:3:1:0", "M2:5:2:50" }));
		EXPECT_EQ(EntriesOf(session, "L3"), (std::vector<std::string>{ "M3:2:1:0", "M3:4:1:0", "M2:5:2:50", "M3:9:1:0" }));
		EXPECT_TRUE(EntriesOf(session, "Bare").empty());
		const auto nearly = EntriesOf(session, "Nearly");
		EXPECT_EQ(nearly.size(), 254u) << "full after the first line: the second adds nothing and removes M3:4";
		EXPECT_EQ(std::count(nearly.begin(), nearly.end(), "M3:2:1:0"), 254);
		EXPECT_TRUE(session.game().Faults().empty());
	}

	constexpr const char* kConditions = "[Condition]\nC|Subject:SimAlwaysTrue:=:1:0:0|Subject:SimAlwaysFalse:=:0:0:0\nS|Subject:SimIsNamedForm:=:1:\"abc\":0\n";

	// A named condition on one entry: a list of its own for an entry without one, appended to one it
	// has; refused for an unknown name or an entry the list does not hold. rpl drops it.
	TEST(LeveledListEntryConditions, AttachedToTheMatchingEntry)
	{
		Session session;
		session.StartAndPass(World());
		const auto out = session.RunText(std::string(kConditions) +
										 "[LVLLItem]\nL3|cnd_add_to_entr(M1:1:1:0_C)|cnd_add_to_entr(M2:5:2:50_Nope)|cnd_add_to_entr(M3:1:1:0_C)|cnd_add_to_entr(M1:1:1:0)\n"
										 "L3|cnd_add_to_entr(M1:1:1:0_S)|cnd_add_to_entr(M3:9:1:0_S)");
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ "Condition with specified name not found>>Nope", "no specified LVL list object in the LVLed list." }))
			<< out.log;
		EXPECT_EQ(EntriesOf(session, "L3"), (std::vector<std::string>{ "M1:1:1:0+3", "M2:5:2:50", "M3:9:1:0+1" }));
		auto        world = WorldNow(session);
		const auto& first = FormOf(world, "L3").at("entries").at(0).at("conditions");
		EXPECT_EQ(first.at(2).at("param1"), "abc") << first.dump();

		// A later run stages the written entries with their lists; rpl and rmv drop them, a list made
		// in the same run is freed at once.
		const std::size_t live = session.game().Heap().liveBlocks;
		const auto        again = session.RunText(std::string(kConditions) + "[LVLLItem]\nL3|rpl(M1:1:1:0,M1:1:1:0)|cnd_add_to_entr(M2:5:2:50_C)|rmv(M2:5:2:50)");
		EXPECT_TRUE(ReportTexts(again).empty()) << again.log;
		EXPECT_EQ(EntriesOf(session, "L3"), (std::vector<std::string>{ "M1:1:1:0", "M3:9:1:0+1" }));
		EXPECT_EQ(session.game().Heap().liveBlocks, live + 1) << "only the new entry array";
		EXPECT_EQ(session.game().Heap().badFrees, 0u);
	}

	// cnd_add appends to the list's own condition at once, each name its own items; nothing is staged,
	// so a line of it alone writes no entries. The items stay in the game's list: the pass after a data
	// reset appends them once more.
	TEST(LeveledListConditions, AppendedToTheListsOwnConditionAndKeptAcrossResets)
	{
		Session session;
		session.Patch("a.txt", std::string(kConditions) + "[LVLLItem]\nL1|cnd_add(C,S)\nL1|cnd_add(Nope)");
		auto&             plugin = session.Start(World());
		const auto* const original = List(session, "L1").leveledList.entries;
		const auto        pass = session.Capture([&] { plugin.DataLoaded(); });
		EXPECT_TRUE(ReportTexts(pass).empty()) << pass.log;
		auto        world = WorldNow(session);
		const auto& conditions = FormOf(world, "L1").at("conditions");
		ASSERT_EQ(conditions.size(), 3u) << conditions.dump();
		EXPECT_EQ(conditions.at(2).at("param1"), "abc") << conditions.dump();
		EXPECT_EQ(List(session, "L1").leveledList.entries, original);
		EXPECT_EQ(EntriesOf(session, "L1"), kL1);

		session.game().RunDataReset(0);
		auto after = WorldNow(session);
		EXPECT_EQ(FormOf(after, "L1").at("conditions").size(), 6u);
	}

	// Edits of every kind on two lists, run on every data reset: before each reset the game gets its
	// own arrays back at their own addresses, after it the same edits; the plugin's blocks (entry
	// arrays, entry condition lists with their items and strings) are all given back.
	TEST(LeveledListsAcrossResets, GameArraysBackBeforeEachResetAndBlocksStable)
	{
		Session session;
		session.Patch("a.txt", std::string(kConditions) +
								   "[LVLLItem]\nL1|add(M3:2:1:0)|cnd_add_to_entr(M3:2:1:0_C)|cnd_add_to_entr(M1:1:1:0_S)\nL1|rpl(M2:5:2:50,M2:6:2:0)\n"
								   "L3|dontsort()|ins(M3:0:1:0_1)|rmv(M3:9:1:0)\nL3|add(M1:4:1:0)\n[LVLLNPC]\nN1|rmv(M1:1:1:0,M2:5:2:50)");
		auto&             plugin = session.Start(World());
		auto&             game = session.game();
		const auto* const l1 = List(session, "L1").leveledList.entries;
		const auto* const l3 = List(session, "L3").leveledList.entries;
		const auto* const n1 = List(session, "N1").leveledList.entries;
		const auto        worldBefore = WorldNow(session);
		plugin.DataLoaded();

		const std::vector<std::string> editedL1{ "M1:1:1:0+1", "M3:2:1:0+2", "M2:6:2:0" };
		const std::vector<std::string> editedL3{ "M1:1:1:0", "M3:0:1:0", "M2:5:2:50", "M1:4:1:0" };
		EXPECT_EQ(EntriesOf(session, "L1"), editedL1);
		EXPECT_EQ(EntriesOf(session, "L3"), editedL3);
		EXPECT_TRUE(EntriesOf(session, "N1").empty());
		EXPECT_NE(List(session, "N1").leveledList.entries, nullptr) << "an emptied list keeps an array";

		int resets = 0;
		game.DuringGameCall(sim::CallSite::BeforeDataReset, [&] {
			++resets;
			EXPECT_EQ(List(session, "L1").leveledList.entries, l1);
			EXPECT_EQ(List(session, "L3").leveledList.entries, l3);
			EXPECT_EQ(List(session, "N1").leveledList.entries, n1);
			EXPECT_EQ(WorldNow(session), worldBefore) << "reset " << resets;
		});
		std::size_t liveAfterFirst = 0;
		for (int cycle = 0; cycle < 100; ++cycle) {
			game.RunDataReset(0);
			ASSERT_EQ(EntriesOf(session, "L1"), editedL1) << "cycle " << cycle;
			ASSERT_EQ(EntriesOf(session, "L3"), editedL3) << "cycle " << cycle;
			if (cycle == 0) {
				liveAfterFirst = game.Heap().liveBlocks;
			}
			ASSERT_EQ(game.Heap().liveBlocks, liveAfterFirst) << "cycle " << cycle;
		}
		EXPECT_EQ(resets, 100);
		EXPECT_EQ(game.Heap().badFrees, 0u);
		EXPECT_TRUE(game.Faults().empty());
	}

	// An emptied list for which the game heap refuses even the one-entry block still loses its entries:
	// count 0 on the game's own array, and the restore before a data reset gives the count back.
	TEST(LeveledListsAcrossResets, EmptiedListTheHeapRefusesIsCountZeroOnItsOwnArrayAndRestored)
	{
		Session session;
		session.Patch("a.txt", "[LVLLNPC]\nN1|rmv(M1:1:1:0,M2:5:2:50)");
		auto&             plugin = session.Start(World());
		auto&             game = session.game();
		const auto* const array = List(session, "N1").leveledList.entries;
		const auto        live = game.Heap().liveBlocks;
		game.RefuseAllocations(1);
		plugin.DataLoaded();

		EXPECT_EQ(game.Heap().refused, 1u);
		EXPECT_TRUE(EntriesOf(session, "N1").empty());
		EXPECT_EQ(List(session, "N1").leveledList.entries, array);
		EXPECT_EQ(game.Heap().liveBlocks, live);
		EXPECT_TRUE(Reports(game.ConsoleLines()).empty()) << session.Log();

		game.DuringGameCall(sim::CallSite::BeforeDataReset, [&] {
			EXPECT_EQ(EntriesOf(session, "N1"), (std::vector<std::string>{ "M1:1:1:0", "M2:5:2:50" }));
			EXPECT_EQ(List(session, "N1").leveledList.entries, array);
		});
		game.RunDataReset(0);
		EXPECT_TRUE(EntriesOf(session, "N1").empty()) << "the pass after the reset empties it again";
		EXPECT_EQ(game.Heap().badFrees, 0u);
		EXPECT_TRUE(game.Faults().empty());
	}
} // namespace
