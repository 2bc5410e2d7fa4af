// [NPC] lines, seen in the world the game writes afterwards: each modifier changes its own member of
// the actor base form and nothing else, and on a list of NPCs every value is converted again for each
// NPC and nothing is dropped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// The modifier is known by its hash, and legn_chance is a name that gives it. Should NameHash
	// change, the build stops here instead of the legend chance cases failing for no visible
	// reason.
	static_assert(NameHash("legn_chance") == 0x1F1D5478);

	// Every member of N1 starts with a value of its own, so a write that strays, or is too wide, shows.
	std::string World()
	{
		// The three NPCs have levels 3, 4 and 5, so a relative change gives each a different
		// result and a value carried over from one NPC to the next shows. N3 has no outfit of its
		// own. The weights and heights are binary fractions such as 0.125, so sums and products of
		// them compare exactly.
		return MakeWorld({
			{ "Keyword", 0x800, "K1", "" },
			{ "Weapon", 0x801, "W1", "" },
			{ "Faction", 0x802, "F1", "" },
			{ "Faction", 0x803, "F2", "" },
			{ "Global", 0x804, "G1", "" },
			{ "Global", 0x805, "G2", "" },
			{ "LVLLItem", 0x806, "LI1", "" },
			{ "LVLLItem", 0x807, "LI2", "" },
			{ "Outfit", 0x808, "OUT1", "" },
			{ "Outfit", 0x809, "OUT2", "" },
			{ "HeadPart", 0x80A, "HP1", "" },
			{ "Race", 0x80B, "RC1", "" },
			{ "NPC", 0x810, "N1",
			  R"("actorFlags":1073742336,"xpValueOffset":7,"level":3,"calcLevelMin":2,"calcLevelMax":40,"baseDisposition":35,)"
			  R"("factions":[{"faction":"F1","rank":1}],"deathItem":"LI1","legendChance":"G1","inventory":[{"count":2,"obj":"W1"}],)"
			  R"("fullName":"<ID=0000D001>Sam","keywords":["K1"],"race":"RC1","morphWeight":{"thin":0.5,"muscular":0.25,"fat":0.125},)"
			  R"("height":1,"heightMax":1.25,"shortName":"Sammy","defaultOutfit":"OUT1","sleepOutfit":"OUT2","crimeFaction":"F1",)"
			  R"("headParts":["HP1"])" },
			{ "NPC", 0x811, "N2", R"("level":4,"defaultOutfit":"OUT1")" },
			{ "NPC", 0x812, "N3", R"("level":5)" },
		});
	}

	// Makes the NPCMembers suite, which runs each case below on this world. A number with a sign
	// or operator works on the value N1 has: lvl(+5) gives 3 + 5 = 8, calc_max_lvl(+10) gives 50
	// and disp_base(/5) gives 35 / 5 = 7. lvl(-4) gives -1, which wraps to 65535 in an unsigned
	// 16-bit level, while xp_val_offs(-9) gives 7 - 9 = -2 and keeps its sign. Cases with an empty
	// path expect no change, and the last column holds the reports they must give.
	PTEST_MEMBER_CASES(NPCMembers, World)

	const MemberCase kCases[] = {
		{ "NameKeepsTag", "[NPC]\nN1|name(\"Al\")", "N1", "/fullName", "<ID=0000D001>Al", {} },
		{ "ShortName", "[NPC]\nN1|short_name(\"Bo\")", "N1", "/shortName", "Bo", {} },
		{ "ShortNameNeedsQuotes", "[NPC]\nN1|short_name(Bo)", "N1", "", {}, { "String is not put in quotes" } },

		{ "Level", "[NPC]\nN1|lvl(12)", "N1", "/level", 12, {} },
		{ "LevelAdds", "[NPC]\nN1|lvl(+5)", "N1", "/level", 8, {} },
		{ "LevelWrapsAsUnsigned16Bits", "[NPC]\nN1|lvl(-4)", "N1", "/level", 65535, {} },
		{ "LevelBeyond16BitsIsRefused", "[NPC]\nN1|lvl(70000)", "N1", "", {}, {} },
		{ "XPValueOffsetIsSigned", "[NPC]\nN1|xp_val_offs(-9)", "N1", "/xpValueOffset", -2, {} },
		{ "CalculatedMinimumLevel", "[NPC]\nN1|calc_min_lvl(5)", "N1", "/calcLevelMin", 5, {} },
		{ "CalculatedMaximumLevel", "[NPC]\nN1|calc_max_lvl(+10)", "N1", "/calcLevelMax", 50, {} },
		{ "BaseDisposition", "[NPC]\nN1|disp_base(/5)", "N1", "/baseDisposition", 7, {} },
		{ "BaseDispositionNotDividedByZero", "[NPC]\nN1|disp_base(/0)", "N1", "", {}, {} },
		{ "ThinWeight", "[NPC]\nN1|wgt_thn(0.75)", "N1", "/morphWeight/thin", 0.75, {} },
		{ "MuscularWeight", "[NPC]\nN1|wgt_msc(*2)", "N1", "/morphWeight/muscular", 0.5, {} },
		{ "FatWeight", "[NPC]\nN1|wgt_fat(+0.125)", "N1", "/morphWeight/fat", 0.25, {} },
		{ "Height", "[NPC]\nN1|hgt_min(1.5)", "N1", "/height", 1.5, {} },
		{ "HeightMax", "[NPC]\nN1|hgt_max(-0.25)", "N1", "/heightMax", 1.0, {} },

		{ "DeathItem", "[NPC]\nN1|death_item(LI2)", "N1", "/deathItem", "Starfield.esm~000807", {} },
		{ "DeathItemNone", "[NPC]\nN1|death_item(~)", "N1", "/deathItem", nullptr, {} },
		{ "LegendChanceByItsHash", "[NPC]\nN1|legn_chance(G2)", "N1", "/legendChance", "Starfield.esm~000805", {} },
		{ "LegendChanceOfAnotherType", "[NPC]\nN1|legn_chance(F2)", "N1", "", {}, { "Found form <F2> type 13 is not equal to category it should be in in>>10" } },
		{ "DefaultOutfit", "[NPC]\nN1|def_outfit(OUT2)", "N1", "/defaultOutfit", "Starfield.esm~000809", {} },
		{ "DefaultOutfitOfAnotherType", "[NPC]\nN1|def_outfit(W1)", "N1", "", {}, { "Found form <W1> type 48 is not equal to category it should be in in>>138" } },
		{ "DefaultOutfitNotFound", "[NPC]\nN1|def_outfit(Nope)", "N1", "", {}, { "Cannot find specified form from line>>Nope" } },
		{ "SleepOutfit", "[NPC]\nN1|spc_outfit(OUT1)", "N1", "/sleepOutfit", "Starfield.esm~000808", {} },
		{ "CrimeFaction", "[NPC]\nN1|crm_fact(F2)", "N1", "/crimeFaction", "Starfield.esm~000803", {} },
		{ "CrimeFactionNone", "[NPC]\nN1|crm_fact(~)", "N1", "/crimeFaction", nullptr, {} },

		{ "KeywordsClearedWhateverTheValue", "[NPC]\nN1|kwd_clr(anything)", "N1", "/keywords", Json::array(), {} },
		{ "HeadPartsCleared", "[NPC]\nN1|clr_hdpt()", "N1", "/headParts", Json::array(), {} },

		{ "SetFlagIsNoNPCModifier", "[NPC]\nN1|set_flag(essential)", "N1", "", {}, { UnknownModifierReport("NPC_", 0x810) } },
		{ "LegendChanceOnlyByItsHash", "[NPC]\nN1|legend_chance(G2)", "N1", "", {}, { UnknownModifierReport("NPC_", 0x810) } },
	};
	INSTANTIATE_TEST_SUITE_P(NPC, NPCMembers, testing::ValuesIn(kCases), CaseName);

	// Named by form ID, so that the only editor-ID lookups are those of the modifier values.
	constexpr const char* kNPCList = "+Starfield.esm~810,Starfield.esm~811,Starfield.esm~812";

	// GoogleTest builds the fixture anew for each test, so the level and outfit changes of one do
	// not reach the next.
	class NPCLists : public WorldSession<World>
	{};

	// A bad value, a form and a relative number on one line: the bad one must neither stop the two
	// after it nor be taken out of the line for the later NPCs.
	TEST_F(NPCLists, EveryValueIsConvertedForEachNPCAndNothingIsDropped)
	{
		// The counter belongs to the session and may already have counted, so only the difference
		// is tested.
		const std::size_t lookups = session.game().EditorIDLookups();
		const auto        out = session.RunText(fmt::format("[NPC]\n{}|lvl(5x)|def_outfit(OUT2)|lvl(+1)", kNPCList));
		// Three lookups are OUT2 once for each of the three NPCs; converting it once for the whole
		// list would give 1.
		EXPECT_EQ(session.game().EditorIDLookups() - lookups, 3u) << out.log;
		// The spelling is that of the log message and has to be matched as it is.
		EXPECT_EQ(Count(out.log, "Converstion NOT successful>>5x,"), 3u) << out.log;
		EXPECT_FALSE(Contains(out.log, "is NOT valid - erasing")) << out.log;
		// lvl(5x) leaves the levels at 3, 4 and 5, and lvl(+1) then adds one to each.
		const std::pair<const char*, int> levels[]{ { "N1", 4 }, { "N2", 5 }, { "N3", 6 } };
		for (const auto& [npc, level] : levels) {
			const auto form = Form(npc);
			EXPECT_EQ(form["defaultOutfit"], "Starfield.esm~000809") << npc;
			EXPECT_EQ(form["level"], level) << npc;
		}
	}

	TEST_F(NPCLists, AFormThatIsNotFoundIsReportedForEachNPC)
	{
		const auto out = session.RunText(fmt::format("[NPC]\n{}|def_outfit(Nope)|lvl(+1)", kNPCList));
		// One report for each of the three NPCs, and no other report beside them.
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>(3, "Cannot find specified form from line>>Nope")) << out.log;
		// A form that is not found leaves the old outfit, OUT1, in place; it does not clear it.
		EXPECT_EQ(Form("N1")["defaultOutfit"], "Starfield.esm~000808");
		EXPECT_EQ(Form("N2")["defaultOutfit"], "Starfield.esm~000808");
		// lvl(+1) still ran after the failed outfit: 5 + 1.
		EXPECT_EQ(Form("N3")["level"], 6);
	}

	// Out of debug mode a list's value is converted on the first NPC and reused for the others: every
	// line still gets its own number, also when the next line's value has the same length, and when
	// another plugin runs lines from one buffer that it rewrites between calls.
	TEST(NPCListLines, EachLineGetsItsOwnNumberOutOfDebugMode)
	{
		Session session(kQuietIni);
		// The values 11 and 33 have the same length, so a kept number that was told apart by
		// length alone would turn up in the wrong member. The pass runs these lines from the patch
		// file.
		session.Patch("a.txt", fmt::format("[NPC]\n{0}|lvl(11)\n{0}|lvl(+2)|xp_val_offs(22)\n{0}|calc_min_lvl(33)", kNPCList));
		session.StartAndPass(World());
		const auto execute = session.Export<ExecuteLines>("fn_ext_ExecuteLines");
		// Kept in a named string because both calls below must get the same buffer.
		std::string lines = fmt::format("[NPC]\n{}|calc_max_lvl(44)\n", kNPCList);
		constexpr unsigned kRunNow = 1;
		// A result below zero counts as failure here.
		EXPECT_GE(execute(lines.c_str(), kRunNow), 0.0);
		// Two characters replace two, so the string keeps its length and its buffer. The second
		// call gets the same address with a new number in it, and a number remembered by address
		// would still be 44.
		lines.replace(lines.find("44"), 2, "55");
		EXPECT_GE(execute(lines.c_str(), kRunNow), 0.0);

		auto world = WorldNow(session);
		for (const char* npc : { "N1", "N2", "N3" }) {
			const auto& form = FormOf(world, npc);
			// lvl(11) sets each NPC to 11 whatever its level was, and lvl(+2) on the next line
			// makes it 13.
			EXPECT_EQ(form["level"], 13) << npc;
			EXPECT_EQ(form["xpValueOffset"], 22) << npc;
			EXPECT_EQ(form["calcLevelMin"], 33) << npc;
			// The second call's number; 44 here would mean that the first one had been reused.
			EXPECT_EQ(form["calcLevelMax"], 55) << npc;
		}
	}
} // namespace
