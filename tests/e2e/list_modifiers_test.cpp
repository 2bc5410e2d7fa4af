// Every list modifier of the NPC, armor, ammunition and object-modification sections, one case each,
// seen in the world the game writes after the pass: the list the line names holds what the mod author
// asked for, and nothing else of the world changed. The list tables of the list operations carry the
// rest of the grammar.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <RE/Forms.h>

#include "MemberChanges.h"
#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// One starting world serves the table, the damage-type test and the star line. Each list that
	// is edited here starts with exactly one entry (K1, P1 at rank 1, F1 at rank 2, H1, three of
	// I1), so an add shows its order after the old entry and a remove leaves nothing behind. N1
	// has no property list on purpose: the prop_ cases must create one or leave it null. Expected
	// values spell these form IDs out as plugin~id, so an ID changed here must be changed in the
	// tables too.
	constexpr const char* kWorld = R"({"plugins":["Starfield.esm"],"settings":{},"forms":[
		{"type":"Keyword","plugin":"Starfield.esm","id":"000700","editorID":"K1"},
		{"type":"Keyword","plugin":"Starfield.esm","id":"000701","editorID":"K2"},
		{"type":"Perk","plugin":"Starfield.esm","id":"000710","editorID":"P1"},
		{"type":"Perk","plugin":"Starfield.esm","id":"000711","editorID":"P2"},
		{"type":"Faction","plugin":"Starfield.esm","id":"000720","editorID":"F1"},
		{"type":"Faction","plugin":"Starfield.esm","id":"000721","editorID":"F2"},
		{"type":"HeadPart","plugin":"Starfield.esm","id":"000730","editorID":"H1"},
		{"type":"HeadPart","plugin":"Starfield.esm","id":"000731","editorID":"H2"},
		{"type":"Misc","plugin":"Starfield.esm","id":"000740","editorID":"I1"},
		{"type":"Misc","plugin":"Starfield.esm","id":"000741","editorID":"I2"},
		{"type":"ActorValue","plugin":"Starfield.esm","id":"000750","editorID":"V1"},
		{"type":"ObjectModification","plugin":"Starfield.esm","id":"000760","editorID":"M1"},
		{"type":"ObjectModification","plugin":"Starfield.esm","id":"000761","editorID":"M2",
		 "includes":[{"mod":"M1","level":1,"flags":0}]},
		{"type":"NPC","plugin":"Starfield.esm","id":"000800","editorID":"N1",
		 "keywords":["K1"], "perks":[{"perk":"P1","rank":1}], "factions":[{"faction":"F1","rank":2}],
		 "headParts":["H1"], "inventory":[{"obj":"I1","count":3}]},
		{"type":"Armor","plugin":"Starfield.esm","id":"000810","editorID":"A1","keywords":["K1"]},
		{"type":"Ammo","plugin":"Starfield.esm","id":"000820","editorID":"B1","keywords":["K1"]},
		{"type":"Weapon","plugin":"Starfield.esm","id":"000830","editorID":"W1","keywords":["K1"],"attachParents":["K1"],
		 "weaponData":{"WeaponDamage":{"damageTypes":[{"form":"V1","value":4}]}}},
		{"type":"NPC","plugin":"Starfield.esm","id":"000840","editorID":"N2","actorFlags":48}]})";

	// One row of the table: the patch line to run and the single member it may change.
	struct ListCase
	{
		const char* name;
		const char* line;
		const char* form;   // the form whose member the line changes
		const char* member; // that member
		// Parsed as JSON, where "[]" is a list that exists but is empty and "null" is no list at
		// all; the two do not compare equal.
		const char* after;  // its JSON after the pass
	};

	class ListModifiers : public testing::TestWithParam<ListCase>
	{};

	// Compares the whole world and not just the named list, so a stray write to any other form or
	// member that the world JSON holds fails the case as well.
	TEST_P(ListModifiers, ChangeExactlyTheirList)
	{
		const auto& c = GetParam();
		Session     session;
		// The patch file has to be in place before DataLoaded, which runs the pass that reads it.
		session.Patch("l.txt", c.line);
		session.Start(kWorld);
		// Taken after the start but before the pass, so whatever the start itself does to the
		// forms is part of the baseline and not counted as a change.
		auto expected = WorldNow(session);
		session.plugin->DataLoaded();
		// The expected world is the baseline with one member overwritten, which is why FormOf has
		// to give a reference into it and not a copy.
		FormOf(expected, c.form)[c.member] = Json::parse(c.after);

		const auto after = WorldNow(session);
		// The diff lists the steps from the expected world to the real one, which is far shorter
		// to read than two full worlds.
		EXPECT_EQ(after, expected) << "diff: " << Json::diff(expected, after).dump() << "\n"
								   << session.Log();
		// Checked apart from the data, since a pass can end with the right lists and still have
		// made the game record a fault.
		EXPECT_TRUE(session.game().Faults().empty());
	}

	// The quotes are part of the text, so these can be joined into a JSON array as they stand.
	constexpr const char* K1 = R"("Starfield.esm~000700")";
	constexpr const char* K2 = R"("Starfield.esm~000701")";

	// Removes and replaces give the whole entry, such as P1:1 or I1:3, with the rank or count it
	// has in kWorld. Emptied keywords read back as [], while emptied attach parents read back as
	// null. The flag rows start from 48, which is 32 + 16: setting essential and female adds 3 and
	// gives 51, clearing unique takes 32 away and leaves 16, and clearing apbiwcm takes 16 away
	// and leaves 32. In incl_add(M1:2:1:0) the 2 becomes the level and the 1:0 pair becomes flags
	// 1.
	const ListCase kListCases[] = {
		{ "NpcKeywordAdd", "[NPC]\nN1|kwd_add(K2)", "N1", "keywords", R"(["Starfield.esm~000700","Starfield.esm~000701"])" },
		{ "NpcKeywordRemove", "[NPC]\nN1|kwd_rmv(K1)", "N1", "keywords", "[]" },
		{ "NpcKeywordReplace", "[NPC]\nN1|kwd_rpl(K1,K2)", "N1", "keywords", R"(["Starfield.esm~000701"])" },
		{ "NpcKeywordClear", "[NPC]\nN1|kwd_clr()", "N1", "keywords", "[]" },
		{ "NpcPerkAdd", "[NPC]\nN1|add_perk(P2:3)", "N1", "perks",
		  R"([{"perk":"Starfield.esm~000710","rank":1},{"perk":"Starfield.esm~000711","rank":3}])" },
		{ "NpcPerkRemove", "[NPC]\nN1|rmv_perk(P1:1)", "N1", "perks", "[]" },
		{ "NpcPerkReplace", "[NPC]\nN1|rpl_perk(P1:1,P2:2)", "N1", "perks", R"([{"perk":"Starfield.esm~000711","rank":2}])" },
		{ "NpcPerkClear", "[NPC]\nN1|clr_perk()", "N1", "perks", "[]" },
		{ "NpcFactionAdd", "[NPC]\nN1|add_fact(F2:0)", "N1", "factions",
		  R"([{"faction":"Starfield.esm~000720","rank":2},{"faction":"Starfield.esm~000721","rank":0}])" },
		{ "NpcFactionRemove", "[NPC]\nN1|rmv_fact(F1:2)", "N1", "factions", "[]" },
		{ "NpcFactionReplace", "[NPC]\nN1|rpl_fact(F1:2,F2:1)", "N1", "factions", R"([{"faction":"Starfield.esm~000721","rank":1}])" },
		{ "NpcFactionClear", "[NPC]\nN1|clr_fact()", "N1", "factions", "[]" },
		{ "NpcHeadPartAdd", "[NPC]\nN1|add_hdpt(H2)", "N1", "headParts", R"(["Starfield.esm~000730","Starfield.esm~000731"])" },
		{ "NpcHeadPartRemove", "[NPC]\nN1|rmv_hdpt(H1)", "N1", "headParts", "[]" },
		{ "NpcHeadPartReplace", "[NPC]\nN1|rpl_hdpt(H1,H2)", "N1", "headParts", R"(["Starfield.esm~000731"])" },
		{ "NpcHeadPartClear", "[NPC]\nN1|clr_hdpt()", "N1", "headParts", "[]" },
		{ "NpcItemAdd", "[NPC]\nN1|item_add(I2:5)", "N1", "inventory",
		  R"([{"count":3,"obj":"Starfield.esm~000740"},{"count":5,"obj":"Starfield.esm~000741"}])" },
		{ "NpcItemRemove", "[NPC]\nN1|item_rmv(I1:3)", "N1", "inventory", "[]" },
		{ "NpcItemReplace", "[NPC]\nN1|item_rpl(I1:3,I2:1)", "N1", "inventory", R"([{"count":1,"obj":"Starfield.esm~000741"}])" },
		{ "NpcItemClear", "[NPC]\nN1|item_clr()", "N1", "inventory", "[]" },
		{ "NpcPropertyAddCreatesTheList", "[NPC]\nN1|prop_add(I1:2.5:V1)", "N1", "properties",
		  R"([{"form1":"Starfield.esm~000740","form2":"Starfield.esm~000750","value":2.5}])" },
		{ "NpcPropertyAddThenRemove", "[NPC]\nN1|prop_add(I1:2.5:V1)|prop_rmv(I1:2.5:V1)", "N1", "properties", "[]" },
		{ "NpcPropertyAddThenReplace", "[NPC]\nN1|prop_add(I1:2.5:V1)|prop_rpl(I1:2.5:V1,I2:1:~)", "N1", "properties",
		  R"([{"form1":"Starfield.esm~000741","form2":null,"value":1.0}])" },
		{ "NpcPropertyAddThenClear", "[NPC]\nN1|prop_add(I1:2.5:V1)|prop_clr()", "N1", "properties", "[]" },
		{ "NpcPropertyRemoveWithoutList", "[NPC]\nN1|prop_rmv(I1:2.5:V1)", "N1", "properties", "null" },
		{ "ArmorKeywordAdd", "[Armor]\nA1|kwd_add(K2)", "A1", "keywords", R"(["Starfield.esm~000700","Starfield.esm~000701"])" },
		{ "ArmorKeywordRemove", "[Armor]\nA1|kwd_rmv(K1)", "A1", "keywords", "[]" },
		{ "ArmorKeywordReplace", "[Armor]\nA1|kwd_rpl(K1,K2)", "A1", "keywords", R"(["Starfield.esm~000701"])" },
		{ "AmmoKeywordAdd", "[Ammo]\nB1|kwd_add(K2)", "B1", "keywords", R"(["Starfield.esm~000700","Starfield.esm~000701"])" },
		{ "AmmoKeywordRemove", "[Ammo]\nB1|kwd_rmv(K1)", "B1", "keywords", "[]" },
		{ "AmmoKeywordReplace", "[Ammo]\nB1|kwd_rpl(K1,K2)", "B1", "keywords", R"(["Starfield.esm~000701"])" },
		{ "WeaponKeywordAdd", "[Weapon]\nW1|kwd_add(K2)", "W1", "keywords", R"(["Starfield.esm~000700","Starfield.esm~000701"])" },
		{ "WeaponKeywordRemove", "[Weapon]\nW1|kwd_rmv(K1)", "W1", "keywords", "[]" },
		{ "WeaponKeywordReplace", "[Weapon]\nW1|kwd_rpl(K1,K2)", "W1", "keywords", R"(["Starfield.esm~000701"])" },
		{ "WeaponAttachParentAdd", "[Weapon]\nW1|add_APPR(K2)", "W1", "attachParents", R"(["Starfield.esm~000700","Starfield.esm~000701"])" },
		{ "WeaponAttachParentRemove", "[Weapon]\nW1|rmv_APPR(K1)", "W1", "attachParents", "null" },
		{ "WeaponAttachParentReplace", "[Weapon]\nW1|rpl_APPR(K1,K2)", "W1", "attachParents", R"(["Starfield.esm~000701"])" },
		{ "WeaponAttachParentClear", "[Weapon]\nW1|clr_APPR()", "W1", "attachParents", "null" },
		{ "NpcFlagSet", "[NPC]\nN2|set_flag_ab(essential,female)", "N2", "actorFlags", "51" },
		{ "NpcFlagClearKeepsUnnamedBits", "[NPC]\nN2|uns_flag_ab(unique)", "N2", "actorFlags", "16" },
		{ "NpcFlagKnownByItsHashOnly", "[NPC]\nN2|uns_flag_ab(apbiwcm)", "N2", "actorFlags", "32" },
		{ "ModIncludeAdd", "[ObjectModification]\nM2|incl_add(M1:2:1:0)", "M2", "includes",
		  R"([{"mod":"Starfield.esm~000760","level":1,"flags":0},{"mod":"Starfield.esm~000760","level":2,"flags":1}])" },
		{ "ModIncludeRemove", "[ObjectModification]\nM2|incl_rmv(M1:1:0:0)", "M2", "includes", "[]" },
		{ "ModIncludeReplace", "[ObjectModification]\nM2|incl_rpl(M1:1:0:0,M1:5:0:0)", "M2", "includes",
		  R"([{"mod":"Starfield.esm~000760","level":5,"flags":0}])" },
		{ "ModIncludeClear", "[ObjectModification]\nM2|incl_clr()", "M2", "includes", "[]" },
	};

	// CaseName turns a row into its test name; GoogleTest needs these unique within the suite and
	// made of letters, digits and underscores.
	INSTANTIATE_TEST_SUITE_P(Table, ListModifiers, testing::ValuesIn(kListCases), CaseName);

	// The damage types of a weapon lie in its damage block, a list held through a pointer.
	TEST(WeaponDamageTypes, EditTheDamageBlocksList)
	{
		// Holds only the modifier; the section and form in front of it are the same for each case
		// and are added when the patch is written.
		struct Case
		{
			const char* line;
			const char* after;
		};
		// W1 starts with V1 at 4. The add keeps that entry first and puts I1 at 7 behind it; the
		// replace matches V1:4 and leaves I1 at 2. The starting entry names no curve, and it is
		// read back with curve null, so the expected entries must carry that key.
		for (const Case c : { Case{ "add_dmgt(I1:7)", R"([{"form":"Starfield.esm~000750","curve":null,"value":4},{"form":"Starfield.esm~000740","curve":null,"value":7}])" },
							  Case{ "rmv_dmgt(V1:4)", "[]" },
							  Case{ "rpl_dmgt(V1:4,I1:2)", R"([{"form":"Starfield.esm~000740","curve":null,"value":2}])" },
							  Case{ "clr_dmgt()", "[]" } }) {
			SCOPED_TRACE(c.line);
			// A new session for each case, as the edits would otherwise build on one another:
			// after rmv_dmgt there would be no V1:4 left for rpl_dmgt to match.
			Session session;
			session.Patch("w.txt", std::string("[Weapon]\nW1|") + c.line);
			session.StartAndPass(kWorld);
			auto world = WorldNow(session);
			EXPECT_EQ(FormOf(world, "W1")["weaponData"]["WeaponDamage"]["damageTypes"], Json::parse(c.after)) << session.Log();
		}
	}

	// A list line on a list of forms: the same edit on each, and nothing tried once only.
	TEST(ListModifiersOnLists, EveryFormGetsTheEdit)
	{
		Session session;
		// The star stands where a form's name would; B1 is the Ammo form of kWorld.
		session.Patch("l.txt", "[Ammo]\n*|kwd_add(K2)");
		session.StartAndPass(kWorld);
		auto world = WorldNow(session);
		EXPECT_EQ(FormOf(world, "B1")["keywords"], Json::parse(std::string("[") + K1 + "," + K2 + "]"));
	}

	// prop_rpl tests the property pointer before it reads its value, as prop_rmv and prop_clr do: on a
	// form without a property list nothing changes and nothing is reported, even for entries that would
	// not parse or name no form.
	TEST(PropertyReplaceWithoutList, ChangesAndReportsNothing)
	{
		// The same null list on five form types, each reached through its own section.
		const std::string world = MakeWorld({ { "ActorValue", 0x750, "V1", "" },
											  { "NPC", 0x800, "NpcE", R"("properties":null)" },
											  { "Race", 0x801, "RaceE", R"("properties":null)" },
											  { "Container", 0x802, "ContE", R"("properties":null)" },
											  { "Activator", 0x803, "ActiE", R"("properties":null)" },
											  { "Terminal", 0x804, "TermE", R"("properties":null)" } });
		for (const auto& [section, form] : { std::pair{ "NPC", "NpcE" }, std::pair{ "Race", "RaceE" }, std::pair{ "Container", "ContE" },
											 std::pair{ "Activator", "ActiE" }, std::pair{ "Terminal", "TermE" } }) {
			SCOPED_TRACE(form);
			Session session;
			// No patch is given, so this pass only brings the plugin to the state in which RunText
			// can run lines.
			session.StartAndPass(world);
			const auto before = WorldNow(session);
			// The first line would fail twice over if it were read: AvA is no form of this world,
			// and AvA:1 has two parts where an entry has three. The second is well formed, so it
			// shows that a good entry does not create the list either.
			const auto out = session.RunText(fmt::format("[{}]\n{}|prop_rpl(AvA:1,AvA:2:~)\n{}|prop_rpl(V1:1:~,V1:2:~)", section, form, form));
			EXPECT_EQ(WorldNow(session), before);
			EXPECT_TRUE(Reports(out.console).empty()) << out.log;
			// This text in the log would mean that the replace had got past the pointer test, even
			// if it then changed nothing.
			EXPECT_FALSE(Contains(out.log, "Replacing.")) << out.log;
		}
	}

	// A game list with a capacity but no storage and a count of 0 has no room to write into: every kind
	// of append (form pointers, entries, effect items, message buttons) gives it storage of its own
	// on the game heap.
	template <class Form, auto Member>
	struct ListWithoutStorage
	{
		// Gives the live list inside the form, not a copy, so Strip can alter it. The cast is
		// unchecked: Form must be the real type of the form that the editor ID names.
		static auto& Of(const Session& a_session, std::string_view a_editorID)
		{
			return static_cast<Form*>(a_session.game().FindByEditorID(a_editorID))->*Member;
		}
		// Makes the state under test by hand: a count of 0 against a capacity of 4 looks like four
		// free places, so an append that compares only those two numbers would write through the
		// null data pointer.
		static void Strip(const Session& a_session, std::string_view a_editorID)
		{
			auto& list = Of(a_session, a_editorID);
			// Overwriting the capacity of a list that owned a block would lose track of that
			// block. A failed assertion leaves only this function; the calling test goes on.
			ASSERT_EQ(list.data(), nullptr);
			list._size = 0;
			list._capacity = 4;
		}
		// A count of 1 alone would not do, since an append could raise it without storage; the
		// block must also be one the game heap knows as live.
		static bool HoldsOneElementInAHeapBlock(const Session& a_session, std::string_view a_editorID)
		{
			const auto& list = Of(a_session, a_editorID);
			return list.size() == 1 && list.data() && a_session.game().IsLiveHeapBlock(list.data());
		}
	};

	// The form types differ from row to row, so the typed helpers are kept as plain function
	// pointers and one test body can serve them all.
	struct StoragelessCase
	{
		const char* name;
		const char* line;
		const char* form;
		void (*strip)(const Session&, std::string_view);
		bool (*appended)(const Session&, std::string_view);
	};

	// Builds a row and picks the two helpers for this form type and member, so that a row cannot
	// strip one list and check another.
	template <class Form, auto Member>
	constexpr StoragelessCase StoragelessList(const char* a_name, const char* a_line, const char* a_form)
	{
		using List = ListWithoutStorage<Form, Member>;
		return { a_name, a_line, a_form, List::Strip, List::HoldsOneElementInAHeapBlock };
	}

	class AppendToListWithoutStorage : public testing::TestWithParam<StoragelessCase>
	{};

	// The list is stripped after DataLoaded and right before the line runs, so neither loading nor
	// the pass can give it storage in between.
	TEST_P(AppendToListWithoutStorage, GrowsTheListInsteadOfWritingThroughNull)
	{
		const auto& c = GetParam();
		Session     session;
		session.Start(MakeWorld({ { "Keyword", 0x700, "K1", "" },
								  { "Misc", 0x740, "I1", "" },
								  { "MagicEffect", 0x750, "ME1", "" },
								  { "NPC", 0x800, "N1", "" },
								  { "Spell", 0x810, "SP1", "" },
								  { "Message", 0x820, "MS1", "" } }));
		session.plugin->DataLoaded();
		c.strip(session, c.form);
		const auto out = session.RunText(c.line);
		EXPECT_TRUE(c.appended(session, c.form)) << out.log;
		EXPECT_TRUE(Reports(out.console).empty()) << out.log;
		EXPECT_TRUE(session.game().Faults().empty());
	}

	// One row for each kind of element, as listed above. The form type in the angle brackets must
	// fit the form the line names, because the helpers cast to it unchecked.
	const StoragelessCase kStoragelessCases[] = {
		StoragelessList<RE::TESNPC, &RE::TESNPC::keywords>("FormPointers", "[NPC]\nN1|kwd_add(K1)", "N1"),
		StoragelessList<RE::TESNPC, &RE::TESNPC::inventory>("Entries", "[NPC]\nN1|item_add(I1:2)", "N1"),
		StoragelessList<RE::SpellItem, &RE::SpellItem::effects>("EffectItems", "[Spell]\nSP1|add_effect(ME1:1:2:3:~:~:~)", "SP1"),
		StoragelessList<RE::BGSMessage, &RE::BGSMessage::buttons>("MessageButtons", "[Message]\nMS1|add_but(\"Yes\":~)", "MS1"),
	};

	INSTANTIATE_TEST_SUITE_P(Table, AppendToListWithoutStorage, testing::ValuesIn(kStoragelessCases), CaseName);
} // namespace
