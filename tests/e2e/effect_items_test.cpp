// The effect lists of spells and ingestibles as a mod author sees them: which entries are taken and what
// each refusal reports, the record an added item becomes, and what remove, replace and clear do to the
// items and to the game heap, on one form, on lists of forms and across data resets.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <RE/Forms.h>

#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// Pads the ID to six upper-case hex digits, so 0x810 becomes Starfield.esm~000810. Expected
	// values built with it are compared as text, so the padding and the case both count.
	std::string FormText(std::uint32_t a_id)
	{
		return fmt::format("Starfield.esm~{:06X}", a_id);
	}

	// Builds one expected item. A global left at its null default stands for the ~ of an entry,
	// and the raw cost is fixed at 0, so a comparison with this value also demands that the item
	// has no raw cost.
	Json Effect(std::uint32_t a_effect, double a_magnitude, double a_area, int a_duration, Json a_magGlobal = nullptr, Json a_areaGlobal = nullptr,
				Json a_durationGlobal = nullptr)
	{
		return { { "effectSetting", FormText(a_effect) }, { "magnitude", a_magnitude }, { "area", a_area }, { "duration", a_duration }, { "magGlobal", a_magGlobal }, { "areaGlobal", a_areaGlobal }, { "durationGlobal", a_durationGlobal }, { "rawCost", 0.0 } };
	}

	// SP0 has no effects; SP1 has two items of ME1 (magnitudes 5 and 7) and one of ME2; AL1 one item of
	// each effect. Every item of the world is the game's own.
	std::string World()
	{
		// SP0, SP2 and SP3 start empty so that each item found there comes from the test's own
		// text. Only the first item of SP1 has a raw cost, 3.5, which gives the replace test a
		// value that must disappear.
		return MakeWorld({
			{ "Keyword", 0x800, "K1", "" },
			{ "Global", 0x804, "G1", "" },
			{ "Global", 0x805, "G2", "" },
			{ "Global", 0x806, "G3", "" },
			{ "MagicEffect", 0x810, "ME1", "" },
			{ "MagicEffect", 0x811, "ME2", "" },
			{ "MagicEffect", 0x812, "ME3", "" },
			{ "Spell", 0x820, "SP0", "" },
			{ "Spell", 0x821, "SP1",
			  R"("effects":[{"effectSetting":"ME1","magnitude":5,"area":1,"duration":10,"rawCost":3.5},)"
			  R"({"effectSetting":"ME1","magnitude":7,"area":1,"duration":10},{"effectSetting":"ME2","magnitude":2,"area":0,"duration":4}])" },
			{ "Spell", 0x822, "SP2", "" },
			{ "Spell", 0x823, "SP3", "" },
			{ "Ingestible", 0x830, "AL1",
			  R"("effects":[{"effectSetting":"ME1","magnitude":1},{"effectSetting":"ME2","magnitude":2},{"effectSetting":"ME3","magnitude":3}])" },
		});
	}

	// The game's effect list of a spell or an ingestible.
	template <class T = RE::SpellItem>
	RE::BSTArray<RE::EffectItem*>& EffectsOf(const Session& a_session, std::string_view a_editorID)
	{
		// The cast is unchecked, so T has to match the form: the default fits spells, and AL1
		// needs RE::AlchemyItem. The editor ID must exist in the world. The result is the live
		// list, not a copy, so a reference kept by a test shows later changes and can be used to
		// edit the list.
		return static_cast<T*>(a_session.game().FindByEditorID(a_editorID))->effects;
	}

	// Copies the pointers, not the items, so the result still tells which block stood where after
	// the list itself has changed. A pointer in it may outlive its block and should then only be
	// compared or looked up in the heap.
	std::vector<RE::EffectItem*> ItemsOf(const RE::BSTArray<RE::EffectItem*>& a_list)
	{
		return { a_list.begin(), a_list.end() };
	}

	// An entry on a spell without effects: the item it adds (none when refused) and its reports.
	struct EntryCase
	{
		const char*              name;
		// The text between the parentheses of add_effect. Only the pointer is kept, so the
		// characters must live as long as the table.
		const char*              value;
		// Left empty for a refused entry, which makes the test name no changed member at all.
		Json                     effects;
		std::vector<std::string> reports;
	};

	// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
	// EntryCase. A failing case then shows its entry text instead of the bytes of the struct.
	void PrintTo(const EntryCase& a_case, std::ostream* a_out)
	{
		*a_out << a_case.value;
	}

	class EffectEntries : public testing::TestWithParam<EntryCase>
	{};

	TEST_P(EffectEntries, AddWhatIsTakenAndReportTheRest)
	{
		const auto& entry = GetParam();
		// The formatted patch text is a temporary whose c_str() is valid only until the end of
		// this statement, so the call must finish with it before returning.
		ExpectOnlyMemberChanged(World(), { entry.name, fmt::format("[Spell]\nSP0|add_effect({})", entry.value).c_str(), "SP0",
										   entry.effects.empty() ? "" : "/effects", entry.effects, entry.reports });
	}

	// The conversion report quotes the whole entry, so these three texts serve as both input and
	// part of the expected report. They must stay above the table: objects of one source file are
	// initialised in order, and the table takes their c_str().
	const std::string kGlobalNotFound = "ME1:1:2:3:Nope:~:~";
	const std::string kAreaGlobalOfAnotherType = "ME1:1:2:3:~:ME2:~";
	const std::string kDurationGlobalOfAnotherType = "ME1:1:2:3:~:~:K1";

	// An entry has seven fields parted by colons: effect, magnitude, area, duration and the three
	// globals, with ~ for no form. ME2:1.5:2:-3:G1:G2:G3 thus gives 1.5, 2 and -3 with globals
	// 0x804 to 0x806. The Count in a report on an empty field is its index from zero: 2 for the
	// missing area, 6 for the missing last global. A global that cannot be used yields two
	// reports, one from the form lookup and one naming the field, and the whole entry is refused.
	const EntryCase kEntryCases[] = {
		{ "AllFields", "ME1:10:0:30:~:~:~", Json::array({ Effect(0x810, 10, 0, 30) }), {} },
		{ "Globals", "ME2:1.5:2:-3:G1:G2:G3", Json::array({ Effect(0x811, 1.5, 2, -3, FormText(0x804), FormText(0x805), FormText(0x806)) }), {} },
		{ "ByFormID", "Starfield.esm~810:1:2:3:Starfield.esm~804:~:~", Json::array({ Effect(0x810, 1, 2, 3, FormText(0x804)) }), {} },
		{ "EighthFieldIgnored", "ME1:1:2:3:~:~:~:junk", Json::array({ Effect(0x810, 1, 2, 3) }), {} },
		{ "TwoEntries", "ME1:1:2:3:~:~:~,ME3:4:5:6:~:~:~", Json::array({ Effect(0x810, 1, 2, 3), Effect(0x812, 4, 5, 6) }), {} },
		{ "RefusedEntryDoesNotStopTheNext", "bad,ME3:4:5:6:~:~:~", Json::array({ Effect(0x812, 4, 5, 6) }), { "Cannot find specified form from line>>bad" } },
		{ "SixFields", "ME1:1:2:3:~:~", {}, { "Incorrect syntax for effect entry>>ME1:1:2:3:~:~" } },
		{ "EffectOnly", "ME1", {}, { "Incorrect syntax for effect entry>>ME1" } },
		{ "EmptyField", "ME1:1::3:~:~:~", {}, { "Lenght of current part is 0,Count>>2,string>>" } },
		{ "EmptySeventhField", "ME1:1:2:3:~:~:", {}, { "Lenght of current part is 0,Count>>6,string>>" } },
		{ "EmptyEntry", "", {}, { "Lenght of current part is 0,Count>>0,string>>" } },
		{ "NoEffect", "~:1:2:3:~:~:~", {}, { "NULL form is not allowed in this case." } },
		{ "EffectNotFound", "Nope:1:2:3:~:~:~", {}, { "Cannot find specified form from line>>Nope" } },
		{ "EffectOfAnotherType", "G1:1:2:3:~:~:~", {}, { "Found form <G1> type 10 is not equal to category it should be in in>>23" } },
		{ "MagnitudeNotANumber", "ME1:x:2:3:~:~:~", {}, { "Cannot convert to number from your input>>ME1:x:2:3:~:~:~, part>>" } },
		{ "AreaNotANumber", "ME1:1:2a:3:~:~:~", {}, { "Cannot convert to number from your input>>ME1:1:2a:3:~:~:~, part>>" } },
		{ "DurationNotAnInteger", "ME1:1:2:2.5:~:~:~", {}, { "Cannot convert to number from your input>>ME1:1:2:2.5:~:~:~, part>>" } },
		{ "MagnitudeGlobalNotFound", kGlobalNotFound.c_str(), {}, { "Cannot find specified form from line>>Nope", "Cannot convert to Magniture global from your input>>" + kGlobalNotFound + ", part>>" } },
		{ "AreaGlobalOfAnotherType", kAreaGlobalOfAnotherType.c_str(), {}, { "Found form <ME2> type 23 is not equal to category it should be in in>>10", "Cannot convert to Area global from your input>>" + kAreaGlobalOfAnotherType + ", part>>" } },
		{ "DurationGlobalOfAnotherType", kDurationGlobalOfAnotherType.c_str(), {}, { "Found form <K1> type 4 is not equal to category it should be in in>>10", "Cannot convert to Duration global from your input>>" + kDurationGlobalOfAnotherType + ", part>>" } },
	};
	INSTANTIATE_TEST_SUITE_P(Grammar, EffectEntries, testing::ValuesIn(kEntryCases), CaseName);

	TEST(EffectEntryReports, GlobalsThatAreNotBuiltNeedTheirWarningSwitch)
	{
		// Debug mode stays on, so only the second switch can account for the silence. The table
		// expects two reports for the same kind of entry under the default settings.
		Session session("[Settings]\nbDebugMode=1\nbShowWarningsIfFormNotBuilt=0\n");
		session.StartAndPass(World());
		const auto out = session.RunText("[Spell]\nSP0|add_effect(ME1:1:2:3:Nope:~:~)");
		EXPECT_TRUE(ReportTexts(out).empty()) << out.log;
		// The switch silences the reports only; the entry is still refused.
		EXPECT_EQ(EffectsOf(session, "SP0").size(), 0u);
	}

	TEST(EffectEntryReports, AnAcceptedEntryIsDumpedInDebugMode)
	{
		Session session;
		session.StartAndPass(World());
		const auto out = session.RunText("[Spell]\nSP0|add_effect(ME2:1.5:2:-3:G1:~:G3)");
		EXPECT_TRUE(Contains(out.log, "getting EffectItem starts from>>ME2:1.5:2:-3:G1:~:G3\n")) << out.log;
		// Searched as one string, so the lines must follow each other in exactly this order. Form
		// IDs appear here with eight digits and no plugin name, unlike in FormText, and the ~ in
		// the area global's place takes the branch for a missing form.
		EXPECT_TRUE(Contains(out.log, "Outputting EffectItemData start.\n"
									  "data.effectSetting exists,formID>>00000811\n"
									  "data.data.magnitude value>>1.5\n"
									  "data.data.area value>>2\n"
									  "data.data.duration value>>-3\n"
									  "data.magGlobal exists,formID>>00000804\n"
									  "data.areaGlobal doesn't exist(NULL)\n"
									  "data.durationGlobal exists,formID>>00000806\n"
									  "data.rawCost value>>0\n"
									  "Outputting EffectItemData end.\n"
									  "Decoded object found\n"))
			<< out.log;
	}

	TEST(EffectEntryReports, NothingIsLoggedWithDebugModeOff)
	{
		Session session(kQuietIni);
		session.StartAndPass(World());
		// The first entry is good and the second has too few fields, so one text goes through both
		// the accepting and the refusing path.
		const auto out = session.RunText("[Spell]\nSP0|add_effect(ME2:1:2:3:~:~:~,ME1:1)");
		// This word occurs in the line that opens the parsing as well as in the dump, so one
		// search rules out both. The refused entry's report does not contain it; the console check
		// below covers that one.
		EXPECT_FALSE(Contains(out.log, "EffectItem")) << out.log;
		EXPECT_TRUE(out.console.empty());
		EXPECT_EQ(EffectsOf(session, "SP0").size(), 1u);
	}

	// googletest builds a new fixture for each test, so every test begins with a new session and a
	// pass that had no patch file to run. Until a test runs its own text, the lists hold just what
	// World() put there.
	class EffectLists : public testing::Test
	{
	protected:
		void SetUp() override { session.StartAndPass(World()); }

		// Reads the world anew on each call and returns a value of its own, so a result taken
		// before a command can be compared with one taken after it.
		Json Effects(std::string_view a_editorID)
		{
			auto world = WorldNow(session);
			return FormOf(world, a_editorID)["effects"];
		}

		[[nodiscard]] sim::Game& game() const { return session.game(); }

		RE::TESForm* Form(std::string_view a_editorID) const { return game().FindByEditorID(a_editorID); }

		Session session;
	};

	TEST_F(EffectLists, AnAddedItemIsItsOwnZeroFilledRecordOfEightyBytes)
	{
		session.RunText("[Spell]\nSP0|add_effect(ME2:1.5:2:-3:G1:~:G3)");
		const auto& effects = EffectsOf(session, "SP0");
		ASSERT_EQ(effects.size(), 1u);
		const RE::EffectItem* const item = effects[0];
		ASSERT_TRUE(game().IsLiveHeapBlock(item));

		// Fresh heap blocks are not zeroed, so every byte the entry does not set must have been written.
		RE::EffectItem expected;
		// Clears the padding bytes too, which setting the members one by one would not do and
		// which memcmp compares. The area global is never set below, so it stays zero, as the ~ in
		// the entry demands.
		std::memset(static_cast<void*>(&expected), 0, sizeof(expected));
		expected.data = { 1.5f, 2.0f, -3 };
		expected.effectSetting = static_cast<RE::EffectSetting*>(Form("ME2"));
		expected.magGlobal = static_cast<RE::TESGlobal*>(Form("G1"));
		expected.durationGlobal = static_cast<RE::TESGlobal*>(Form("G3"));
		// Ties the size compared on the next line to the eighty bytes in the test's name, so a
		// changed layout stops the build.
		static_assert(sizeof(RE::EffectItem) == 80);
		EXPECT_EQ(std::memcmp(item, &expected, sizeof(RE::EffectItem)), 0);
	}

	TEST_F(EffectLists, RemoveTakesTheFirstItemOfTheEffectWhateverItsNumbersAndKeepsTheGamesBlock)
	{
		const auto before = ItemsOf(EffectsOf(session, "SP1"));
		const auto frees = game().Heap().frees;
		// No item of SP1 has these numbers or globals, so the removal can succeed only by matching
		// the effect alone.
		session.RunText("[Spell]\nSP1|rmv_effect(ME1:999:9:9:G1:G2:G3)");
		EXPECT_EQ(ItemsOf(EffectsOf(session, "SP1")), (std::vector{ before[1], before[2] }));
		// Magnitude 7 belonged to the second ME1 item, which shows that the first one, with 5, was
		// taken.
		EXPECT_EQ(Effects("SP1")[0]["magnitude"], 7.0);
		EXPECT_TRUE(game().IsLiveHeapBlock(before[0])) << "active effects may still point at the game's item";
		EXPECT_EQ(game().Heap().frees, frees);

		// The first entry takes the remaining ME1 item. The second finds no ME1 any more and ME3
		// was never in the list, so both leave the ME2 item alone.
		session.RunText("[Spell]\nSP1|rmv_effect(ME1:0:0:0:~:~:~,ME1:0:0:0:~:~:~,ME3:0:0:0:~:~:~)");
		EXPECT_EQ(ItemsOf(EffectsOf(session, "SP1")), std::vector{ before[2] });
	}

	TEST_F(EffectLists, RemovingAnItemThePluginAddedFreesItsBlockOnce)
	{
		session.RunText("[Spell]\nSP0|add_effect(ME1:1:1:1:~:~:~,ME2:2:2:2:~:~:~)");
		const auto added = ItemsOf(EffectsOf(session, "SP0"));
		const auto frees = game().Heap().frees;
		// The second removal finds no ME1 left. It must neither touch the ME2 item nor free the
		// first block again, hence exactly one free below.
		session.RunText("[Spell]\nSP0|rmv_effect(ME1:0:0:0:~:~:~)|rmv_effect(ME1:0:0:0:~:~:~)");
		EXPECT_EQ(ItemsOf(EffectsOf(session, "SP0")), std::vector{ added[1] });
		EXPECT_FALSE(game().IsLiveHeapBlock(added[0]));
		EXPECT_EQ(game().Heap().frees, frees + 1);
		EXPECT_EQ(game().Heap().badFrees, 0u);
	}

	// The game may free an item the plugin added and its heap may give the same address to an item of
	// another list; taking that item out of the other list must leave it allocated. Here the block
	// moves from one list to the other, as it would after the game freed and reused it.
	TEST_F(EffectLists, ABlockThePluginAddedFoundInAnotherListIsNotFreed)
	{
		session.RunText("[Spell]\nSP0|add_effect(ME2:1:1:1:~:~:~)");
		auto& added = EffectsOf(session, "SP0");
		ASSERT_EQ(added.size(), 1u);
		RE::EffectItem* const block = added[0];
		// Unlinks the pointer without freeing the block, so the heap still counts it as live when
		// it turns up in SP1.
		added.erase(added.begin());
		EffectsOf(session, "SP1")[0] = block;
		const auto frees = game().Heap().frees;

		// SP1 now holds the moved block, its second ME1 item and its own ME2 item. The block comes
		// first among the ME2 items, so it is the one removed.
		session.RunText("[Spell]\nSP1|rmv_effect(ME2:0:0:0:~:~:~)");
		EXPECT_TRUE(game().IsLiveHeapBlock(block));
		EXPECT_EQ(game().Heap().frees, frees);

		// Puts the block back in the first slot. The first clear must free nothing, while the
		// second must free the ME1 item added between them, so the count rises by one in total. An
		// address remembered without its list would fail here.
		EffectsOf(session, "SP1")[0] = block;
		session.RunText("[Spell]\nSP1|clr_effect()|add_effect(ME1:1:1:1:~:~:~)|clr_effect()");
		EXPECT_TRUE(game().IsLiveHeapBlock(block));
		EXPECT_EQ(game().Heap().frees, frees + 1) << "only the item added to SP1 itself";
		EXPECT_EQ(game().Heap().badFrees, 0u);
	}

	TEST_F(EffectLists, ReplaceWritesTheNewEntryIntoTheFirstItemOfTheOldEffectInItsPlace)
	{
		const auto before = ItemsOf(EffectsOf(session, "SP1"));
		// A copy of the counters, not a reference, so the later comparisons are against the state
		// before the replace.
		const auto heap = game().Heap();
		const auto out = session.RunText("[Spell]\nSP1|rpl_effect(ME1:0:0:0:~:~:~,ME3:4:5:6:G1:G2:G3)");
		EXPECT_EQ(ItemsOf(EffectsOf(session, "SP1")), before) << "same blocks, same places";
		// Effect() expects a raw cost of 0, so the 3.5 of the world's first item has to be
		// overwritten as well. The second ME1 item keeps 7, 1 and 10, since one replace changes
		// one item.
		EXPECT_EQ(Effects("SP1"), Json::array({ Effect(0x812, 4, 5, 6, FormText(0x804), FormText(0x805), FormText(0x806)),
												Effect(0x810, 7, 1, 10), Effect(0x811, 2, 0, 4) }))
			<< "all 80 bytes, the game's raw cost included";
		EXPECT_EQ(game().Heap().allocations, heap.allocations);
		EXPECT_EQ(game().Heap().frees, heap.frees);
		EXPECT_FALSE(Contains(out.log, "Replacing.")) << out.log;
		EXPECT_FALSE(Contains(out.log, "Replaced")) << out.log;
	}

	TEST_F(EffectLists, ReplaceOfAnAbsentEffectOrWithoutCommaChangesNothing)
	{
		const Json before = Effects("SP1");
		// An old effect that is not in the list is passed over without a report, whereas a text
		// without a comma cannot be split into old and new and is reported.
		const auto absent = session.RunText("[Spell]\nSP1|rpl_effect(ME3:0:0:0:~:~:~,ME2:1:1:1:~:~:~)");
		const auto noComma = session.RunText("[Spell]\nSP1|rpl_effect(ME1:0:0:0:~:~:~)");
		EXPECT_EQ(Effects("SP1"), before);
		EXPECT_TRUE(ReportTexts(absent).empty()) << absent.log;
		EXPECT_EQ(ReportTexts(noComma), std::vector<std::string>{ "No comma in>>ME1:0:0:0:~:~:~" }) << noComma.log;
	}

	TEST_F(EffectLists, ClearTakesEveryItemOutFreesOnlyThePluginsAndKeepsTheStorage)
	{
		session.RunText("[Ingestible]\nAL1|add_effect(ME1:1:1:1:~:~:~)");
		auto&      effects = EffectsOf<RE::AlchemyItem>(session, "AL1");
		const auto items = ItemsOf(effects);
		ASSERT_EQ(items.size(), 4u);
		// Taken after the add, because growing the list may move its storage.
		const auto* const storage = effects.data();
		const auto        frees = game().Heap().frees;

		session.RunText("[Ingestible]\nAL1|clr_effect()");
		EXPECT_EQ(effects.size(), 0u);
		EXPECT_EQ(effects.data(), storage);
		// The world gave AL1 three items, so indexes 0 to 2 are the game's and index 3 is the one
		// added above.
		for (std::size_t index = 0; index < 3; ++index) {
			EXPECT_TRUE(game().IsLiveHeapBlock(items[index])) << "the game's item " << index;
		}
		EXPECT_FALSE(game().IsLiveHeapBlock(items[3]));
		EXPECT_EQ(game().Heap().frees, frees + 1);

		// The list is already empty here, so this also shows that a second clear does no harm
		// before the add.
		session.RunText("[Ingestible]\nAL1|clr_effect()|add_effect(ME2:1:1:1:~:~:~)");
		EXPECT_EQ(effects.size(), 1u);
		EXPECT_EQ(effects.data(), storage) << "an add after a clear appends at index 0";
		EXPECT_EQ(game().Heap().badFrees, 0u);
	}

	TEST_F(EffectLists, EveryFormOfAListGetsItsOwnBlockForEveryEntry)
	{
		// Three spells times two entries makes six items. The set drops equal pointers, so a block
		// shared between two lists would leave fewer than six.
		session.RunText("[Spell]\n+SP0,SP2,SP3|add_effect(ME1:1:1:1:~:~:~,ME2:2:2:2:~:~:~)");
		std::set<const RE::EffectItem*> blocks;
		for (const char* spell : { "SP0", "SP2", "SP3" }) {
			EXPECT_EQ(Effects(spell), Json::array({ Effect(0x810, 1, 1, 1), Effect(0x811, 2, 2, 2) })) << spell;
			for (const auto* item : EffectsOf(session, spell)) {
				EXPECT_TRUE(game().IsLiveHeapBlock(item)) << spell;
				blocks.insert(item);
			}
		}
		EXPECT_EQ(blocks.size(), 6u);

		session.RunText("[Spell]\n*|clr_effect()");
		// These pointers now refer to freed blocks, so they are only looked up in the heap and
		// never read through.
		for (const auto* item : blocks) {
			EXPECT_FALSE(game().IsLiveHeapBlock(item));
		}
		EXPECT_EQ(game().Heap().badFrees, 0u);
	}

	// Effect lists are not put back before a reset: every pass edits what the last one left. Each pass
	// clears the items the previous pass added (freed), adds and removes its own (freed), and unlinks
	// the game's items once (kept), so the heap stays level and nothing is freed twice.
	TEST(EffectListsAcrossResets, EveryPassFreesWhatThePluginAddedAndNothingTwice)
	{
		Session session;
		session.Patch("effects.txt", "[Spell]\nSP1|clr_effect()\nSP1|add_effect(ME3:1:1:1:~:~:~)\n"
									 "SP0|add_effect(ME1:1:1:1:~:~:~,ME2:1:1:1:~:~:~)|rmv_effect(ME1:0:0:0:~:~:~)|rmv_effect(ME2:0:0:0:~:~:~)\n"
									 "[Ingestible]\nAL1|rmv_effect(ME2:0:0:0:~:~:~)|rpl_effect(ME1:0:0:0:~:~:~,ME3:2:2:2:~:~:~)\n");
		// Starts the plugin without running a pass, so the two snapshots below hold the lists as
		// the game made them. The first pass comes only with DataLoaded().
		auto&      plugin = session.Start(World());
		auto&      game = session.game();
		const auto gameItems = ItemsOf(EffectsOf(session, "SP1"));
		const auto ingestibleItems = ItemsOf(EffectsOf<RE::AlchemyItem>(session, "AL1"));
		plugin.DataLoaded();

		std::size_t liveAfterFirst = 0;
		for (int cycle = 0; cycle < 10; ++cycle) {
			// The single item here was added by the previous pass. The pass that follows the reset
			// frees it and adds its own, which must therefore have another address for the check
			// below to hold.
			const auto added = ItemsOf(EffectsOf(session, "SP1"));
			ASSERT_EQ(added.size(), 1u);
			game.RunDataReset(0);
			EXPECT_FALSE(game.IsLiveHeapBlock(added[0])) << "cycle " << cycle;
			EXPECT_EQ(EffectsOf(session, "SP1").size(), 1u);
			EXPECT_EQ(EffectsOf(session, "SP0").size(), 0u);
			// The level is taken after the first reset, so cycle 0 compares it with itself and the
			// other nine cycles do the real checking. One block lost in each pass would show at
			// cycle 1.
			if (cycle == 0) {
				liveAfterFirst = game.Heap().liveBlocks;
			}
			EXPECT_EQ(game.Heap().liveBlocks, liveAfterFirst) << "cycle " << cycle;
		}
		for (const auto* item : gameItems) {
			EXPECT_TRUE(game.IsLiveHeapBlock(item));
		}
		// The first pass unlinks the ME2 item at index 1 and turns the ME1 item at index 0 into
		// ME3 in place. Later passes find neither effect in the list, so the same two blocks
		// remain after ten resets.
		EXPECT_EQ(ItemsOf(EffectsOf<RE::AlchemyItem>(session, "AL1")), (std::vector{ ingestibleItems[0], ingestibleItems[2] }));
		EXPECT_TRUE(game.IsLiveHeapBlock(ingestibleItems[1]));
		EXPECT_EQ(game.Heap().badFrees, 0u);
		EXPECT_TRUE(game.Faults().empty());
	}
} // namespace
