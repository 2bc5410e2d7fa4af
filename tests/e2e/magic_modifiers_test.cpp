// [Race], [Spell], [MagicEffect], [Ingestible] and [Outfit] lines, seen in the world the game writes
// afterwards: each modifier changes its own member and nothing else, on one form, on "+" lists, on "*"
// selections and on custom filters; numbers and forms are converted once per line and dropped when they
// fail on the first form, while texts, flag names and list entries are converted for every form.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// How the world file names a form of Starfield.esm.
	std::string FormText(std::uint32_t a_id)
	{
		// The ID is padded to six upper-case hex digits, so 0x800 gives Starfield.esm~000800. The
		// results are compared as strings, so the padding and the case have to match the world
		// file exactly.
		return fmt::format("Starfield.esm~{:06X}", a_id);
	}

	// One effect item as the world file writes it.
	Json Effect(std::uint32_t a_effect, double a_magnitude, double a_area, int a_duration, Json a_magGlobal = nullptr, Json a_areaGlobal = nullptr,
				Json a_durationGlobal = nullptr, double a_rawCost = 0)
	{
		// The nested braces of name and value pairs become one JSON object. A global left out is
		// expected as null and a raw cost left out as 0. Whole numbers passed as doubles still
		// match integers in the world, because the JSON library compares numbers by value.
		return { { "effectSetting", FormText(a_effect) }, { "magnitude", a_magnitude }, { "area", a_area }, { "duration", a_duration }, { "magGlobal", a_magGlobal }, { "areaGlobal", a_areaGlobal }, { "durationGlobal", a_durationGlobal }, { "rawCost", a_rawCost } };
	}

	// Every member of the first form of each type starts with a value of its own, so a write that
	// strays, or is too wide, shows.
	std::string World()
	{
		// Each row holds type, form ID, editor ID and further members as JSON text. The forms
		// after the first of a type are sparse for a reason: RC2 has no property list and OT3 no
		// items, which the cases of missing lists need, and all three spells hold PK1, so a perk
		// that was wrongly written shows on each. The fractions, such as 0.125 and 0.375, are
		// exact in binary, which lets the tests compare results with plain equality.
		return MakeWorld({
			{ "Keyword", 0x800, "K1", "" },
			{ "Keyword", 0x801, "K2", "" },
			{ "Perk", 0x802, "PK1", "" },
			{ "Perk", 0x803, "PK2", "" },
			{ "Global", 0x804, "G1", "" },
			{ "Global", 0x805, "G2", "" },
			{ "Weapon", 0x806, "W1", "" },
			{ "ActorValue", 0x807, "V1", "" },
			{ "MagicEffect", 0x810, "ME1", R"("fullName":"<ID=0000E001>Burn","keywords":["K1"],"flags":17)" },
			{ "MagicEffect", 0x811, "ME2", R"("flags":0)" },
			{ "MagicEffect", 0x812, "ME3", R"("flags":2)" },
			{ "Spell", 0x820, "SP1",
			  R"("keywords":["K1"],"effects":[{"effectSetting":"ME1","magnitude":5,"area":1,"duration":10,"rawCost":3.5},)"
			  R"({"effectSetting":"ME2","magnitude":2,"area":0,"duration":4,"magGlobal":"G1"}],)"
			  R"("spellType":1,"chargeTime":0.5,"castingType":2,"delivery":3,"castDuration":1.5,"range":100,"castingPerk":"PK1")" },
			{ "Spell", 0x821, "SP2", R"("range":10,"spellType":4,"castingPerk":"PK1")" },
			{ "Spell", 0x822, "SP3", R"("range":20,"spellType":5,"castingPerk":"PK1")" },
			{ "Ingestible", 0x830, "AL1",
			  R"("fullName":"<ID=0000F001>Med","keywords":["K1"],"effects":[{"effectSetting":"ME1","magnitude":5,"area":1,"duration":10}],)"
			  R"("model":"al1.nif","weight":0.5,"flags":65538,"addiction":"SP1","addictionChance":0.25)" },
			{ "Ingestible", 0x831, "AL2", R"("weight":1,"addiction":"SP1")" },
			{ "Ingestible", 0x832, "AL3", R"("weight":2,"addiction":"SP1")" },
			{ "Race", 0x840, "RC1",
			  R"("fullName":"<ID=0000A101>Human","keywords":["K1"],"properties":[{"form1":"K1","value":1,"form2":"V1"}],)"
			  R"("maleHeight":1,"femaleHeight":0.75,"maleWeight":{"thin":0.125,"muscular":0.25,"fat":0.375},)"
			  R"("femaleWeight":{"thin":0.5,"muscular":0.625,"fat":0.875})" },
			{ "Race", 0x841, "RC2", R"("maleHeight":2)" },
			{ "Race", 0x842, "RC3", R"("maleHeight":4)" },
			{ "Outfit", 0x850, "OT1", R"("items":["W1","K1"])" },
			{ "Outfit", 0x851, "OT2", R"("items":["W1"])" },
			{ "Outfit", 0x852, "OT3", "" },
		});
	}

	// The five tables below all feed this one suite, each under a prefix of its own. The prefix is
	// what allows a case name such as KeywordAdded to appear in several tables.
	PTEST_MEMBER_CASES(MagicMembers, World)

	const Json kK1K2 = Json::array({ FormText(0x800), FormText(0x801) });

	// A row gives the line, the form, the path of the member, its new value and the reports
	// expected. An empty path means that nothing may change. A number with a sign in front works
	// on the old value: +0.25 takes 0.75 to 1.0, -0.125 takes 0.25 to 0.125, and /3 takes 0.375 to
	// 0.125; a bare number replaces it. A text without quotes is reported, but a height that is no
	// number changes nothing and gives no report. Only prop_add creates a missing property list.
	const MemberCase kRaceCases[] = {
		{ "NameKeepsTag", "[Race]\nRC1|name(\"Elf\")", "RC1", "/fullName", "<ID=0000A101>Elf", {} },
		{ "NameNeedsQuotes", "[Race]\nRC1|name(Elf)", "RC1", "", {}, { "String is not put in quotes" } },
		{ "MaleHeight", "[Race]\nRC1|m_hgt(*1.5)", "RC1", "/maleHeight", 1.5, {} },
		{ "FemaleHeight", "[Race]\nRC1|f_hgt(+0.25)", "RC1", "/femaleHeight", 1.0, {} },
		{ "MaleThin", "[Race]\nRC1|m_wgt_thn(2)", "RC1", "/maleWeight/thin", 2.0, {} },
		{ "MaleMuscular", "[Race]\nRC1|m_wgt_msc(-0.125)", "RC1", "/maleWeight/muscular", 0.125, {} },
		{ "MaleFat", "[Race]\nRC1|m_wgt_fat(/3)", "RC1", "/maleWeight/fat", 0.125, {} },
		{ "FemaleThin", "[Race]\nRC1|f_wgt_thn(*2)", "RC1", "/femaleWeight/thin", 1.0, {} },
		{ "FemaleMuscular", "[Race]\nRC1|f_wgt_msc(3.5)", "RC1", "/femaleWeight/muscular", 3.5, {} },
		{ "FemaleFat", "[Race]\nRC1|f_wgt_fat(+1)", "RC1", "/femaleWeight/fat", 1.875, {} },
		{ "HeightNotANumber", "[Race]\nRC1|m_hgt(tall)", "RC1", "", {}, {} },
		{ "KeywordAdded", "[Race]\nRC1|kwd_add(K2)", "RC1", "/keywords", kK1K2, {} },
		{ "KeywordRemoved", "[Race]\nRC1|kwd_rmv(K1)", "RC1", "/keywords", Json::array(), {} },
		{ "KeywordReplaced", "[Race]\nRC1|kwd_rpl(K1,K2)", "RC1", "/keywords", Json::array({ FormText(0x801) }), {} },
		{ "KeywordsCleared", "[Race]\nRC1|kwd_clr()", "RC1", "/keywords", Json::array(), {} },
		{ "PropertyAdded", "[Race]\nRC1|prop_add(K2:2.5:~)", "RC1", "/properties", Json::parse(R"([{"form1":"Starfield.esm~000800","form2":"Starfield.esm~000807","value":1.0},)"
																							   R"({"form1":"Starfield.esm~000801","form2":null,"value":2.5}])"),
		  {} },
		{ "PropertyAddCreatesTheList", "[Race]\nRC2|prop_add(K2:2.5:V1)", "RC2", "/properties", Json::parse(R"([{"form1":"Starfield.esm~000801","form2":"Starfield.esm~000807","value":2.5}])"), {} },
		{ "PropertyRemoved", "[Race]\nRC1|prop_rmv(K1:1:V1)", "RC1", "/properties", Json::array(), {} },
		{ "PropertyReplaced", "[Race]\nRC1|prop_rpl(K1:1:V1,K2:3:~)", "RC1", "/properties", Json::parse(R"([{"form1":"Starfield.esm~000801","form2":null,"value":3.0}])"), {} },
		{ "PropertiesCleared", "[Race]\nRC1|prop_clr()", "RC1", "/properties", Json::array(), {} },
		{ "PropertyRemoveWithoutList", "[Race]\nRC2|prop_rmv(K1:1:V1)", "RC2", "", {}, {} },
		{ "PropertyReplaceWithoutList", "[Race]\nRC2|prop_rpl(K1:1:V1,K2:3:~)", "RC2", "", {}, {} },
		{ "PropertyClearWithoutList", "[Race]\nRC2|prop_clr()", "RC2", "", {}, {} },
		{ "NoNPCMembers", "[Race]\nRC1|hgt_min(1)", "RC1", "", {}, { UnknownModifierReport("RACE", 0x840) } },
	};
	// The value lists in the tables use the IDs given in World, so moving a form there means
	// changing the rows as well.
	INSTANTIATE_TEST_SUITE_P(Race, MagicMembers, testing::ValuesIn(kRaceCases), CaseName);

	// The type is stored in eight bits: -2 on the old 1 gives -1, kept as 255, while 256 does not
	// fit and leaves the member alone. An effect is written effect:magnitude:area:duration and
	// then the magnitude, area and duration globals, with ~ for none. Remove and replace find the
	// entry by its effect alone, so ME1:0:0:0 removes the ME1 entry of magnitude 5. A replacement
	// takes nothing over: the new ME3 entry has no magnitude global, though the ME2 entry had G1.
	// The clear modifiers ignore their argument.
	const MemberCase kSpellCases[] = {
		{ "Type", "[Spell]\nSP1|type(7)", "SP1", "/spellType", 7, {} },
		{ "TypeWrapsAsUnsigned8Bits", "[Spell]\nSP1|type(-2)", "SP1", "/spellType", 255, {} },
		{ "TypeBeyond8BitsIsRefused", "[Spell]\nSP1|type(256)", "SP1", "", {}, {} },
		{ "ChargeTime", "[Spell]\nSP1|chrg_time(*4)", "SP1", "/chargeTime", 2.0, {} },
		{ "CastingType", "[Spell]\nSP1|cast_type(+1)", "SP1", "/castingType", 3, {} },
		{ "TargetType", "[Spell]\nSP1|trg_type(9)", "SP1", "/delivery", 9, {} },
		{ "CastDuration", "[Spell]\nSP1|cast_dur(/2)", "SP1", "/castDuration", 0.75, {} },
		{ "Range", "[Spell]\nSP1|range(-25)", "SP1", "/range", 75.0, {} },
		{ "CastingPerk", "[Spell]\nSP1|cast_perk(PK2)", "SP1", "/castingPerk", FormText(0x803), {} },
		{ "CastingPerkByFormID", "[Spell]\nSP1|cast_perk(Starfield.esm~803)", "SP1", "/castingPerk", FormText(0x803), {} },
		{ "CastingPerkNone", "[Spell]\nSP1|cast_perk(~)", "SP1", "/castingPerk", nullptr, {} },
		{ "CastingPerkOfAnotherType", "[Spell]\nSP1|cast_perk(W1)", "SP1", "", {}, { "Found form <W1> type 48 is not equal to category it should be in in>>106" } },
		{ "KeywordAdded", "[Spell]\nSP1|kwd_add(K2)", "SP1", "/keywords", kK1K2, {} },
		{ "KeywordRemoved", "[Spell]\nSP1|kwd_rmv(K1)", "SP1", "/keywords", Json::array(), {} },
		{ "KeywordReplaced", "[Spell]\nSP1|kwd_rpl(K1,K2)", "SP1", "/keywords", Json::array({ FormText(0x801) }), {} },
		{ "KeywordsCleared", "[Spell]\nSP1|kwd_clr(x)", "SP1", "/keywords", Json::array(), {} },
		{ "EffectAdded", "[Spell]\nSP1|add_effect(ME3:2:0.5:-5:G1:~:G2)", "SP1", "/effects", Json::array({ Effect(0x810, 5, 1, 10, nullptr, nullptr, nullptr, 3.5), Effect(0x811, 2, 0, 4, FormText(0x804)), Effect(0x812, 2, 0.5, -5, FormText(0x804), nullptr, FormText(0x805)) }), {} },
		{ "EffectRemoved", "[Spell]\nSP1|rmv_effect(ME1:0:0:0:~:~:~)", "SP1", "/effects", Json::array({ Effect(0x811, 2, 0, 4, FormText(0x804)) }), {} },
		{ "EffectReplaced", "[Spell]\nSP1|rpl_effect(ME2:0:0:0:~:~:~,ME3:1:2:3:~:G2:~)", "SP1", "/effects", Json::array({ Effect(0x810, 5, 1, 10, nullptr, nullptr, nullptr, 3.5), Effect(0x812, 1, 2, 3, nullptr, FormText(0x805)) }), {} },
		{ "EffectsCleared", "[Spell]\nSP1|clr_effect(x)", "SP1", "/effects", Json::array(), {} },
		{ "NoName", "[Spell]\nSP1|name(\"Zap\")", "SP1", "", {}, { UnknownModifierReport("SPEL", 0x820) } },
	};
	INSTANTIATE_TEST_SUITE_P(Spell, MagicMembers, testing::ValuesIn(kSpellCases), CaseName);

	// ME1 starts with 17, that is 0x11. Setting two names adds 0x2 and 0x8000000 and keeps the old
	// bits; clearing hostile takes off 0x1 and leaves 0x10. A name that serves only in filters and
	// a name that is unknown both leave the flags alone without a report, unlike the unknown flag
	// of an ingestible.
	const MemberCase kMagicEffectCases[] = {
		{ "NameKeepsTag", "[MagicEffect]\nME1|name(\"Frost\")", "ME1", "/fullName", "<ID=0000E001>Frost", {} },
		{ "KeywordAdded", "[MagicEffect]\nME1|kwd_add(K2)", "ME1", "/keywords", kK1K2, {} },
		{ "KeywordRemoved", "[MagicEffect]\nME1|kwd_rmv(K1)", "ME1", "/keywords", Json::array(), {} },
		{ "KeywordReplaced", "[MagicEffect]\nME1|kwd_rpl(K1,K2)", "ME1", "/keywords", Json::array({ FormText(0x801) }), {} },
		{ "KeywordsCleared", "[MagicEffect]\nME1|kwd_clr()", "ME1", "/keywords", Json::array(), {} },
		{ "FlagsSet", "[MagicEffect]\nME1|set_flag(recover,no_hit_evn)", "ME1", "/flags", 17 | 0x2 | 0x8000000, {} },
		{ "FlagCleared", "[MagicEffect]\nME1|uns_flag(hostile)", "ME1", "/flags", 0x10, {} },
		{ "FilterOnlyFlagChangesNothing", "[MagicEffect]\nME1|set_flag(hid_in_ui)", "ME1", "", {}, {} },
		{ "UnknownFlagIsIgnoredSilently", "[MagicEffect]\nME1|set_flag(bogus)", "ME1", "", {}, {} },
		{ "NoEffectList", "[MagicEffect]\nME1|clr_effect()", "ME1", "", {}, { UnknownModifierReport("MGEF", 0x810) } },
	};
	INSTANTIATE_TEST_SUITE_P(MagicEffect, MagicMembers, testing::ValuesIn(kMagicEffectCases), CaseName);

	// AL1 starts with 65538, that is 0x10002. The poison bit 0x20000 lies above the low byte, so a
	// write that is too narrow would lose it; with it the result is 0x30002. Clearing food_item
	// and medicine takes off both starting bits and leaves 0. As with spells, effects are matched
	// without their numbers: ME1:1:1:1 removes the entry of magnitude 5 and duration 10. An
	// unknown flag name is reported here.
	const MemberCase kIngestibleCases[] = {
		{ "NameKeepsTag", "[Ingestible]\nAL1|name(\"Stim\")", "AL1", "/fullName", "<ID=0000F001>Stim", {} },
		{ "Model", "[Ingestible]\nAL1|model(\"al2.nif\")", "AL1", "/model", "al2.nif", {} },
		{ "ModelNeedsQuotes", "[Ingestible]\nAL1|model(al2.nif)", "AL1", "", {}, { "String is not put in quotes" } },
		{ "Weight", "[Ingestible]\nAL1|weight(*3)", "AL1", "/weight", 1.5, {} },
		{ "AddictionChance", "[Ingestible]\nAL1|addict_chance(+0.5)", "AL1", "/addictionChance", 0.75, {} },
		{ "AddictionSpell", "[Ingestible]\nAL1|addict_spell(SP2)", "AL1", "/addiction", FormText(0x821), {} },
		{ "AddictionSpellNone", "[Ingestible]\nAL1|addict_spell(~)", "AL1", "/addiction", nullptr, {} },
		{ "AddictionSpellOfAnotherType", "[Ingestible]\nAL1|addict_spell(ME1)", "AL1", "", {}, { "Found form <ME1> type 23 is not equal to category it should be in in>>28" } },
		{ "FlagSetAboveTheLowByte", "[Ingestible]\nAL1|set_flag(poison)", "AL1", "/flags", 0x30002, {} },
		{ "FlagCleared", "[Ingestible]\nAL1|uns_flag(food_item,medicine)", "AL1", "/flags", 0, {} },
		{ "UnknownFlag", "[Ingestible]\nAL1|set_flag(bogus)", "AL1", "", {}, { "Invalid flag for Ingestibles." } },
		{ "KeywordAdded", "[Ingestible]\nAL1|kwd_add(K2)", "AL1", "/keywords", kK1K2, {} },
		{ "KeywordRemoved", "[Ingestible]\nAL1|kwd_rmv(K1)", "AL1", "/keywords", Json::array(), {} },
		{ "KeywordReplaced", "[Ingestible]\nAL1|kwd_rpl(K1,K2)", "AL1", "/keywords", Json::array({ FormText(0x801) }), {} },
		{ "KeywordsCleared", "[Ingestible]\nAL1|kwd_clr()", "AL1", "/keywords", Json::array(), {} },
		{ "EffectAdded", "[Ingestible]\nAL1|add_effect(ME2:1:2:3:~:~:~)", "AL1", "/effects", Json::array({ Effect(0x810, 5, 1, 10), Effect(0x811, 1, 2, 3) }), {} },
		{ "EffectRemoved", "[Ingestible]\nAL1|rmv_effect(ME1:1:1:1:~:~:~)", "AL1", "/effects", Json::array(), {} },
		{ "EffectReplaced", "[Ingestible]\nAL1|rpl_effect(ME1:1:1:1:~:~:~,ME2:4:0:8:~:~:~)", "AL1", "/effects", Json::array({ Effect(0x811, 4, 0, 8) }), {} },
		{ "EffectsCleared", "[Ingestible]\nAL1|clr_effect()", "AL1", "/effects", Json::array(), {} },
		{ "NoValue", "[Ingestible]\nAL1|val(1)", "AL1", "", {}, { UnknownModifierReport("ALCH", 0x830) } },
	};
	INSTANTIATE_TEST_SUITE_P(Ingestible, MagicMembers, testing::ValuesIn(kIngestibleCases), CaseName);

	// Added items go to the end in the order of the line. A replace removes the old item and
	// appends the new one, so W1 for K2 in W1, K1 gives K1, K2 and not K2, K1. If the old item is
	// absent, the new one is not added either, and nothing is reported; only a missing comma is.
	const MemberCase kOutfitCases[] = {
		{ "ItemsAddedOfAnyType", "[Outfit]\nOT1|add(K2,ME1)", "OT1", "/items", Json::array({ FormText(0x806), FormText(0x800), FormText(0x801), FormText(0x810) }), {} },
		{ "ItemRemoved", "[Outfit]\nOT1|rmv(W1)", "OT1", "/items", Json::array({ FormText(0x800) }), {} },
		{ "ItemReplacedGoesLast", "[Outfit]\nOT1|rpl(W1,K2)", "OT1", "/items", Json::array({ FormText(0x800), FormText(0x801) }), {} },
		{ "ReplaceOfAnAbsentItem", "[Outfit]\nOT1|rpl(K2,W1)", "OT1", "", {}, {} },
		{ "ReplaceWithoutComma", "[Outfit]\nOT1|rpl(W1)", "OT1", "", {}, { "Replace::No comma between entries." } },
		{ "ItemsCleared", "[Outfit]\nOT1|clr()", "OT1", "/items", Json::array(), {} },
		{ "NoKeywords", "[Outfit]\nOT1|kwd_add(K1)", "OT1", "", {}, { UnknownModifierReport("OTFT", 0x850) } },
	};
	INSTANTIATE_TEST_SUITE_P(Outfit, MagicMembers, testing::ValuesIn(kOutfitCases), CaseName);

	// Many forms at once: lists named by form ID (so the only editor-ID lookups are those of the values),
	// "*" selections and custom filters.
	class MagicManyForms : public WorldSession<World>
	{
	protected:
		// Returns how many editor-ID lookups one text costs, which shows whether a value was
		// converted once for the line or again for every form. Pass a_out to look at the log and
		// the reports of the same run; running the text a second time would edit the world twice.
		[[nodiscard]] std::size_t LookupsDuring(std::string_view a_text, Output* a_out = nullptr)
		{
			// The counter also holds the lookups made before this text, such as those of earlier
			// runs, so only the difference counts.
			const std::size_t before = session.game().EditorIDLookups();
			const auto        out = session.RunText(a_text);
			if (a_out) {
				*a_out = out;
			}
			return session.game().EditorIDLookups() - before;
		}
	};

	// A race without a property list says so in the log only; a replace says nothing at all.
	TEST_F(MagicManyForms, RaceWithoutPropertiesLogsRemoveAndClearButReportsNothing)
	{
		// RC2 is the race without a property list, so all three modifiers meet a null list in one
		// run.
		const auto out = session.RunText("[Race]\nRC2|prop_rmv(K1:1:V1)|prop_clr()|prop_rpl(K1:1:V1,K2:3:~)");
		// The log writes the form ID with eight hex digits, not in the plugin~ID form of the world
		// file.
		EXPECT_TRUE(Contains(out.log, "Property array in 00000841 doesn't exist for item to be removed.\n")) << out.log;
		EXPECT_TRUE(Contains(out.log, "Property array in 00000841 doesn't exist to be cleared.\n")) << out.log;
		// Log lines and reports are separate outputs: the two messages above must not reach the
		// reports.
		EXPECT_TRUE(ReportTexts(out).empty()) << out.log;
		// The list must still be null, since none of these three modifiers may create an empty
		// one.
		EXPECT_EQ(Form("RC2")["properties"], nullptr);
	}

	TEST_F(MagicManyForms, SpellsDropAPerkThatFailsOnTheFirstAndTryKeywordsOnEvery)
	{
		Output            out;
		// The spells are named by form ID so that finding them costs no editor-ID lookup; the
		// count then comes from the values alone.
		const std::size_t lookups =
			LookupsDuring("[Spell]\n+Starfield.esm~820,Starfield.esm~821,Starfield.esm~822|cast_perk(NoSuchPerk)|kwd_add(NoSuchKeyword)|range(*2)", &out);
		// The perk fails on SP1 and is dropped, which costs one lookup. The keyword is tried again
		// for each of the three spells, so the sum is 1 + 3 = 4.
		EXPECT_EQ(lookups, 4u) << "the perk once, the keyword for every spell\n"
							   << out.log;
		EXPECT_TRUE(Contains(out.log, "NoSuchPerk is NOT valid - erasing from modifiers.\n")) << out.log;
		const auto reports = ReportTexts(out);
		// One report for each spell, in step with the three lookups of the keyword.
		EXPECT_EQ(std::ranges::count(reports, "Cannot find specified form from line>>NoSuchKeyword"), 3) << out.log;
		// The range stands last in the line, so these values also show that the failures before it
		// do not stop the rest: 100, 10 and 20 each double.
		const std::pair<const char*, double> ranges[]{ { "SP1", 200.0 }, { "SP2", 20.0 }, { "SP3", 40.0 } };
		for (const auto& [spell, range] : ranges) {
			const auto form = Form(spell);
			EXPECT_EQ(form["range"], range) << spell;
			// 0x802 is PK1, the perk each spell started with. A perk that cannot be found must
			// leave the old one in place and not write null.
			EXPECT_EQ(form["castingPerk"], FormText(0x802)) << spell;
		}
	}

	TEST_F(MagicManyForms, SpellsConvertAFormOnceAndAnEffectEntryForEverySpell)
	{
		Output out;
		// The perk is looked up once and reused for the other spells, while the effect entry is
		// read anew for each spell. Its globals are all ~, so ME3 is the only name in it to look
		// up.
		EXPECT_EQ(LookupsDuring("[Spell]\n+Starfield.esm~820,Starfield.esm~821,Starfield.esm~822|cast_perk(PK2)|add_effect(ME3:1:1:1:~:~:~)", &out), 1u + 3u)
			<< out.log;
		for (const char* spell : { "SP1", "SP2", "SP3" }) {
			const auto form = Form(spell);
			EXPECT_EQ(form["castingPerk"], FormText(0x803)) << spell;
			// SP1 already had two effects and the other spells none, so checking the last entry
			// fits all three.
			EXPECT_EQ(form["effects"].back(), Effect(0x812, 1, 1, 1)) << spell;
		}
	}

	TEST_F(MagicManyForms, RacesOfASelectionMultiplyTheirOwnHeight)
	{
		// The operand is converted once, but the product is taken from each race's own height: 1,
		// 2 and 4 become 1.5, 3 and 6. Reusing the first result would give 1.5 everywhere.
		session.RunText("[Race]\n*|m_hgt(*1.5)|name(\"Kin\")");
		EXPECT_EQ(Form("RC1")["maleHeight"], 1.5);
		EXPECT_EQ(Form("RC2")["maleHeight"], 3.0);
		EXPECT_EQ(Form("RC3")["maleHeight"], 6.0);
		// RC3 had no name and so no tag to keep; the new text stands alone, unlike RC1, whose tag
		// stays in front.
		EXPECT_EQ(Form("RC3")["fullName"], "Kin");
	}

	TEST_F(MagicManyForms, IngestiblesOfASelectionLoseTheirAddiction)
	{
		Output out;
		// The selection names no form, ~ stands for none, and numbers and flag names are no forms
		// either, so the whole line must cost no lookup at all.
		EXPECT_EQ(LookupsDuring("[Ingestible]\n*|addict_spell(~)|addict_chance(0.5)|set_flag(poison)", &out), 0u) << out.log;
		for (const char* ingestible : { "AL1", "AL2", "AL3" }) {
			const auto form = Form(ingestible);
			EXPECT_EQ(form["addiction"], nullptr) << ingestible;
			EXPECT_EQ(form["addictionChance"], 0.5) << ingestible;
			// Only the poison bit is tested, because the starting flags differ: AL1 holds 0x10002
			// as well.
			EXPECT_NE(form["flags"].get<std::uint32_t>() & 0x20000, 0u) << ingestible;
		}
	}

	TEST_F(MagicManyForms, MagicEffectsOfAListGetFlagNamesEveryTimeAndUnknownNamesReportedPerForm)
	{
		// ME3 is left out of the list on purpose, as a form that the line must not touch.
		const auto out = session.RunText("[MagicEffect]\n+Starfield.esm~810,Starfield.esm~811|set_flag(painless)|bogus(1)");
		// The bit 0x4000000 is added to what each effect has: 17 stays in ME1, and ME2 starts from
		// 0.
		EXPECT_EQ(Form("ME1")["flags"], 17 | 0x4000000);
		EXPECT_EQ(Form("ME2")["flags"], 0x4000000);
		EXPECT_EQ(Form("ME3")["flags"], 2);
		// The unknown modifier is reported once for each form, in the order of the list, and does
		// not undo the flag set before it.
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ UnknownModifierReport("MGEF", 0x810), UnknownModifierReport("MGEF", 0x811) })) << out.log;
	}

	TEST_F(MagicManyForms, CustomFiltersAsTargetsAndAsOutfitItems)
	{
		// Mine holds SP1 and SP3, and Kin holds RC2. The text uses a filter in both places it may
		// stand: before the first bar as the target of a line, and inside the brackets as a set of
		// items.
		const auto out = session.RunText("[Filters]\nSpell|+SP1,SP3|Mine\nRace|+RC2|Kin\n[Spell]\n^Mine|type(+1)\n[Outfit]\n^Mine|clr()\nOT3|add(^Mine)\nOT2|add(^Kin)|rmv(^Mine)");
		EXPECT_EQ(Form("SP1")["spellType"], 2);
		// SP2 lies between the two members of Mine, so it would show a filter read as a range from
		// SP1 to SP3.
		EXPECT_EQ(Form("SP2")["spellType"], 4);
		EXPECT_EQ(Form("SP3")["spellType"], 6);
		// The filter is replaced by its forms, in the order they have in it, and OT3 gets a list
		// though it had none.
		EXPECT_EQ(Form("OT3")["items"], Json::array({ FormText(0x820), FormText(0x822) })) << out.log;
		// OT2 keeps W1 and gains the race of Kin. Removing Mine does nothing here, because OT2
		// holds neither spell.
		EXPECT_EQ(Form("OT2")["items"], Json::array({ FormText(0x806), FormText(0x841) })) << out.log;
		EXPECT_EQ(Form("OT1")["items"], Json::array({ FormText(0x806), FormText(0x800) })) << "^Mine holds spells, no outfits";
	}

	TEST_F(MagicManyForms, OutfitsOfAListTakeItemsOfAnyType)
	{
		// The modifiers run from left to right on each outfit: OT1 goes from W1, K1 to W1, K1, ME1
		// and then to K1, ME1.
		session.RunText("[Outfit]\n+OT1,OT2,OT3|add(ME1)|rmv(W1)");
		EXPECT_EQ(Form("OT1")["items"], Json::array({ FormText(0x800), FormText(0x810) }));
		EXPECT_EQ(Form("OT2")["items"], Json::array({ FormText(0x810) }));
		// OT3 began without items, so the add creates its list and the remove of W1 finds nothing
		// to take out.
		EXPECT_EQ(Form("OT3")["items"], Json::array({ FormText(0x810) }));
	}
} // namespace
