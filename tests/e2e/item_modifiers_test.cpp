// [Misc], [Book], [Container], [Activator], [Terminal], [Static] and [LoadScreen] lines, seen in the
// world the game writes afterwards: each modifier changes its own member and nothing else; the keyword,
// inventory and property lists hold what the line asked for; and on a list of forms numbers and forms
// are converted once and dropped after the first form when they fail, while texts and list entries are
// converted again for every form.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <RE/Forms.h>

#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// Every member of the first form of each type starts with a value of its own, so a write that strays
	// shows; the second and third forms hold the members the list tests look at.
	std::string World()
	{
		// Forms refer to each other by editor ID here, while the written world names them by
		// plugin and form ID, as in Starfield.esm~00080A for W1. The containers, activators and
		// terminals all start with the first form of the linked type (FL1, WT1, TM1), so a switch
		// to the second one shows on each of them. Only the first form of a type has keywords, and
		// the second and third have no property list.
		return MakeWorld({
			{ "Keyword", 0x800, "K1", "" },
			{ "Keyword", 0x801, "K2", "" },
			{ "Keyword", 0x802, "K3", "" },
			{ "FormList", 0x803, "FL1", "" },
			{ "FormList", 0x804, "FL2", "" },
			{ "Water", 0x805, "WT1", "" },
			{ "Water", 0x806, "WT2", "" },
			{ "TerminalMenu", 0x807, "TM1", "" },
			{ "TerminalMenu", 0x808, "TM2", "" },
			{ "ActorValue", 0x809, "V1", "" },
			{ "Weapon", 0x80A, "W1", "" },
			{ "Misc", 0x810, "MI1", R"("fullName":"<ID=0000A001>Wrench","model":"mi1.nif","value":10,"weight":2.5,"keywords":["K1","K2"])" },
			{ "Misc", 0x811, "MI2", R"("value":20,"weight":4)" },
			{ "Misc", 0x812, "MI3", R"("value":30,"weight":8)" },
			{ "Book", 0x820, "BK1", R"("fullName":"<ID=0000B001>Atlas","model":"bk1.nif","value":11,"weight":1.5,"keywords":["K1","K2"])" },
			{ "Book", 0x821, "BK2", R"("value":21,"weight":3)" },
			{ "Book", 0x822, "BK3", R"("value":31,"weight":6)" },
			{ "Container", 0x830, "C1",
			  R"("inventory":[{"count":2,"obj":"W1"},{"count":1,"obj":"MI2"}],"fullName":"<ID=0000C001>Chest","model":"c1.nif",)"
			  R"("keywords":["K1","K2"],"properties":[{"form1":"W1","value":1.5,"form2":"V1"}],"displayFilter":"FL1")" },
			{ "Container", 0x831, "C2", R"("displayFilter":"FL1")" },
			{ "Container", 0x832, "C3", R"("displayFilter":"FL1")" },
			{ "Activator", 0x840, "AC1",
			  R"("fullName":"<ID=0000D001>Lever","model":"ac1.nif","keywords":["K1","K2"],)"
			  R"("properties":[{"form1":"MI1","value":3,"form2":null}],"waterType":"WT1")" },
			{ "Activator", 0x841, "AC2", R"("waterType":"WT1")" },
			{ "Activator", 0x842, "AC3", R"("waterType":"WT1")" },
			{ "Terminal", 0x850, "T1",
			  R"("fullName":"<ID=0000E001>Console","model":"t1.nif","keywords":["K1","K2"],)"
			  R"("properties":[{"form1":"W1","value":0.5,"form2":"V1"}],"terminalMenu":"TM1")" },
			{ "Terminal", 0x851, "T2", R"("terminalMenu":"TM1")" },
			{ "Terminal", 0x852, "T3", R"("terminalMenu":"TM1")" },
			{ "Static", 0x860, "S1", R"("model":"s1.nif")" },
			{ "Static", 0x861, "S2", R"("model":"s2.nif")" },
			{ "LoadScreen", 0x870, "L1", R"("loadScreenPath":"ls1.dds","description":"<ID=0000F001>Rocks")" },
			{ "LoadScreen", 0x871, "L2", R"("loadScreenPath":"ls2.dds","description":"Sand")" },
		});
	}

	PTEST_MEMBER_CASES(ItemMembers, World)

	const MemberCase kMiscCases[] = {
		{ "Model", "[Misc]\nMI1|model(\"mi9.nif\")", "MI1", "/model", "mi9.nif", {} },
		{ "NameKeepsTag", "[Misc]\nMI1|name(\"Spanner\")", "MI1", "/fullName", "<ID=0000A001>Spanner", {} },
		{ "NameNeedsQuotes", "[Misc]\nMI1|name(Spanner)", "MI1", "", {}, { "String is not put in quotes" } },
		{ "Value", "[Misc]\nMI1|val(+5)", "MI1", "/value", 15, {} },
		{ "ValueIsSigned", "[Misc]\nMI1|val(-25)", "MI1", "/value", -15, {} },
		{ "ValueNotDividedByZero", "[Misc]\nMI1|val(/0)", "MI1", "", {}, {} },
		{ "Weight", "[Misc]\nMI1|weight(*3)", "MI1", "/weight", 7.5, {} },
		{ "NoDescription", "[Misc]\nMI1|descr(\"x\")", "MI1", "", {}, { UnknownModifierReport("MISC", 0x810) } },
	};
	// Each table runs through the same ItemMembers suite. The prefix given here keeps equal case
	// names apart, since "Model" and "NameKeepsTag" occur in several tables.
	INSTANTIATE_TEST_SUITE_P(Misc, ItemMembers, testing::ValuesIn(kMiscCases), CaseName);

	// The weight starts at 1.5, so weight(-0.5) subtracts and leaves 1.0, while val(99) has no
	// operator and replaces the 11. A value that is not a number changes nothing and is expected
	// to give no report, unlike an unknown modifier.
	const MemberCase kBookCases[] = {
		{ "Model", "[Book]\nBK1|model(\"bk9.nif\")", "BK1", "/model", "bk9.nif", {} },
		{ "NameKeepsTag", "[Book]\nBK1|name(\"Almanac\")", "BK1", "/fullName", "<ID=0000B001>Almanac", {} },
		{ "Value", "[Book]\nBK1|val(99)", "BK1", "/value", 99, {} },
		{ "Weight", "[Book]\nBK1|weight(-0.5)", "BK1", "/weight", 1.0, {} },
		{ "ValueNeedsANumber", "[Book]\nBK1|val(ten)", "BK1", "", {}, {} },
		{ "NoDisplayFilter", "[Book]\nBK1|dspl_flt(FL2)", "BK1", "", {}, { UnknownModifierReport("BOOK", 0x820) } },
	};
	INSTANTIATE_TEST_SUITE_P(Book, ItemMembers, testing::ValuesIn(kBookCases), CaseName);

	// A lone "~" stands for no form and clears the member to null. The two numbers in WrongType
	// are the type of the form that was named and the type the member takes: 4 for the keyword K1
	// and 105 for a form list.
	const MemberCase kContainerCases[] = {
		{ "Model", "[Container]\nC1|model(\"c9.nif\")", "C1", "/model", "c9.nif", {} },
		{ "NameKeepsTag", "[Container]\nC1|name(\"Crate\")", "C1", "/fullName", "<ID=0000C001>Crate", {} },
		{ "DisplayFilter", "[Container]\nC1|dspl_flt(FL2)", "C1", "/displayFilter", Id(0x804), {} },
		{ "DisplayFilterByFormID", "[Container]\nC1|dspl_flt(Starfield.esm~804)", "C1", "/displayFilter", Id(0x804), {} },
		{ "DisplayFilterNone", "[Container]\nC1|dspl_flt(~)", "C1", "/displayFilter", nullptr, {} },
		{ "DisplayFilterOfAnotherType", "[Container]\nC1|dspl_flt(K1)", "C1", "", {}, { WrongType("K1", 4, 105) } },
		{ "DisplayFilterNotFound", "[Container]\nC1|dspl_flt(Nope)", "C1", "", {}, { "Cannot find specified form from line>>Nope" } },
		{ "NoValue", "[Container]\nC1|val(1)", "C1", "", {}, { UnknownModifierReport("CONT", 0x830) } },
	};
	INSTANTIATE_TEST_SUITE_P(Container, ItemMembers, testing::ValuesIn(kContainerCases), CaseName);

	const MemberCase kActivatorCases[] = {
		{ "Model", "[Activator]\nAC1|model(\"ac9.nif\")", "AC1", "/model", "ac9.nif", {} },
		{ "NameKeepsTag", "[Activator]\nAC1|name(\"Switch\")", "AC1", "/fullName", "<ID=0000D001>Switch", {} },
		{ "Water", "[Activator]\nAC1|water(WT2)", "AC1", "/waterType", Id(0x806), {} },
		{ "WaterNone", "[Activator]\nAC1|water(~)", "AC1", "/waterType", nullptr, {} },
		{ "WaterOfAnotherType", "[Activator]\nAC1|water(K1)", "AC1", "", {}, { WrongType("K1", 4, 98) } },
		{ "NoWeight", "[Activator]\nAC1|weight(1)", "AC1", "", {}, { UnknownModifierReport("ACTI", 0x840) } },
	};
	INSTANTIATE_TEST_SUITE_P(Activator, ItemMembers, testing::ValuesIn(kActivatorCases), CaseName);

	// The refused menu is a water form this time, so the reported type changes from 4 to 98 with
	// the form that was named, while 200 is the type the member needs.
	const MemberCase kTerminalCases[] = {
		{ "Model", "[Terminal]\nT1|model(\"t9.nif\")", "T1", "/model", "t9.nif", {} },
		{ "NameKeepsTag", "[Terminal]\nT1|name(\"Desk\")", "T1", "/fullName", "<ID=0000E001>Desk", {} },
		{ "Menu", "[Terminal]\nT1|tmlm(TM2)", "T1", "/terminalMenu", Id(0x808), {} },
		{ "MenuNone", "[Terminal]\nT1|tmlm(~)", "T1", "/terminalMenu", nullptr, {} },
		{ "MenuOfAnotherType", "[Terminal]\nT1|tmlm(WT2)", "T1", "", {}, { WrongType("WT2", 98, 200) } },
		{ "NoWater", "[Terminal]\nT1|water(WT2)", "T1", "", {}, { UnknownModifierReport("TERM", 0x850) } },
	};
	INSTANTIATE_TEST_SUITE_P(Terminal, ItemMembers, testing::ValuesIn(kTerminalCases), CaseName);

	// A static takes none of the modifiers shared by the other item types except the model, so
	// both the name and the keyword edit end as unknown modifiers.
	const MemberCase kStaticCases[] = {
		{ "Model", "[Static]\nS1|model(\"s9.nif\")", "S1", "/model", "s9.nif", {} },
		{ "ModelNeedsQuotes", "[Static]\nS1|model(s9.nif)", "S1", "", {}, { "String is not put in quotes" } },
		{ "NoName", "[Static]\nS1|name(\"x\")", "S1", "", {}, { UnknownModifierReport("STAT", 0x860) } },
		{ "NoKeywords", "[Static]\nS1|kwd_add(K1)", "S1", "", {}, { UnknownModifierReport("STAT", 0x860) } },
	};
	INSTANTIATE_TEST_SUITE_P(Static, ItemMembers, testing::ValuesIn(kStaticCases), CaseName);

	// The tag is carried over from the old text, not made up: L1 starts with one and keeps it in
	// front of the new words, while L2 starts without one and gets the bare text.
	const MemberCase kLoadScreenCases[] = {
		{ "Path", "[LoadScreen]\nL1|load_screen(\"ls9.dds\")", "L1", "/loadScreenPath", "ls9.dds", {} },
		{ "DescriptionKeepsTag", "[LoadScreen]\nL1|descr(\"Dunes\")", "L1", "/description", "<ID=0000F001>Dunes", {} },
		{ "DescriptionWithoutTag", "[LoadScreen]\nL2|descr(\"Dust\")", "L2", "/description", "Dust", {} },
		{ "NoName", "[LoadScreen]\nL1|name(\"x\")", "L1", "", {}, { UnknownModifierReport("LSCR", 0x870) } },
		{ "NoModel", "[LoadScreen]\nL1|model(\"x\")", "L1", "", {}, { UnknownModifierReport("LSCR", 0x870) } },
	};
	INSTANTIATE_TEST_SUITE_P(LoadScreen, ItemMembers, testing::ValuesIn(kLoadScreenCases), CaseName);

	// The inventory of a container: entries "form:count" matched by item and count, replaced in place.
	const MemberCase kInventoryCases[] = {
		{ "Add", "[Container]\nC1|item_add(MI3:4)", "C1", "/inventory", Json::parse(R"([{"count":2,"obj":"Starfield.esm~00080A"},{"count":1,"obj":"Starfield.esm~000811"},{"count":4,"obj":"Starfield.esm~000812"}])"), {} },
		{ "AddSkipsABadEntry", "[Container]\nC1|item_add(MI3:4,Nope:1,MI1)", "C1", "/inventory", Json::parse(R"([{"count":2,"obj":"Starfield.esm~00080A"},{"count":1,"obj":"Starfield.esm~000811"},{"count":4,"obj":"Starfield.esm~000812"}])"), { "Cannot find specified form from line>>Nope", "CONT::No properties for form>>MI1" } },
		{ "RemoveMatchesTheCount", "[Container]\nC1|item_rmv(W1:3)", "C1", "", {}, {} },
		{ "Remove", "[Container]\nC1|item_rmv(W1:2)", "C1", "/inventory", Json::parse(R"([{"count":1,"obj":"Starfield.esm~000811"}])"), {} },
		{ "ReplaceKeepsThePlace", "[Container]\nC1|item_rpl(W1:2,MI3:7)", "C1", "/inventory", Json::parse(R"([{"count":7,"obj":"Starfield.esm~000812"},{"count":1,"obj":"Starfield.esm~000811"}])"), {} },
		{ "ReplaceNeedsAComma", "[Container]\nC1|item_rpl(W1:2)", "C1", "", {}, { "No comma in>>W1:2" } },
		{ "Clear", "[Container]\nC1|item_clr()", "C1", "/inventory", Json::array(), {} },
	};
	INSTANTIATE_TEST_SUITE_P(Inventory, ItemMembers, testing::ValuesIn(kInventoryCases), CaseName);

	// A form of each type that has a keyword list, starting with K1, K2.
	struct KeywordForm
	{
		const char* section;
		// The form must start with exactly K1, K2, because the expected lists in the steps are
		// written out in full from there.
		const char* editorID;
	};

	class ItemKeywords : public testing::TestWithParam<KeywordForm>
	{};

	// Each step is one line on the form; only its keyword list may change.
	TEST_P(ItemKeywords, EditTheFormsOwnList)
	{
		const auto& form = GetParam();
		Session     session;
		session.StartAndPass(World());

		struct Step
		{
			const char* modifiers;
			const char* keywords;
		};
		// The steps build on each other, so their order matters. Adding K3 twice keeps both
		// copies, and removing K3 takes away just one. Replacing K1 by K2 in K1, K2, K3 gives K2,
		// K3, K2: the old entry goes and the new one is put at the end, unlike in the inventory
		// and property lists. With K1 gone, the next replace changes nothing. The clear ignores
		// its argument, and the last add shows that an emptied list can be filled again.
		const Step steps[]{
			{ "kwd_add(K3,K3)", R"(["Starfield.esm~000800","Starfield.esm~000801","Starfield.esm~000802","Starfield.esm~000802"])" },
			{ "kwd_rmv(K3)", R"(["Starfield.esm~000800","Starfield.esm~000801","Starfield.esm~000802"])" },
			{ "kwd_rpl(K1,K2)", R"(["Starfield.esm~000801","Starfield.esm~000802","Starfield.esm~000801"])" },
			{ "kwd_rpl(K1,K3)", R"(["Starfield.esm~000801","Starfield.esm~000802","Starfield.esm~000801"])" },
			{ "kwd_clr(anything)", "[]" },
			{ "kwd_add(K1)", R"(["Starfield.esm~000800"])" },
		};
		for (const auto& step : steps) {
			SCOPED_TRACE(step.modifiers);
			// Taken again before each step, so the comparison covers this one line and any change
			// outside the keyword list counts as a difference.
			Json expected = WorldNow(session);
			FormOf(expected, form.editorID)["keywords"] = Json::parse(step.keywords);
			const auto out = session.RunText(fmt::format("[{}]\n{}|{}", form.section, form.editorID, step.modifiers));
			const auto after = WorldNow(session);
			// The worlds are compared inside EXPECT_TRUE so that a failure prints just the
			// difference, not two complete worlds.
			EXPECT_TRUE(after == expected) << Json::diff(expected, after).dump() << "\n"
										   << out.log;
			EXPECT_EQ(ReportTexts(out), std::vector<std::string>{}) << out.log;
		}
		// Checked once after all steps, so that a fault in any of them fails the test even when
		// the lists came out right.
		EXPECT_TRUE(session.game().Faults().empty());
	}

	const KeywordForm kKeywordForms[] = {
		{ "Misc", "MI1" },
		{ "Book", "BK1" },
		{ "Container", "C1" },
		{ "Activator", "AC1" },
		{ "Terminal", "T1" },
	};
	// The section name serves as the test name, so a section may appear only once in the table.
	INSTANTIATE_TEST_SUITE_P(AllTypes, ItemKeywords, testing::ValuesIn(kKeywordForms),
							 [](const testing::TestParamInfo<KeywordForm>& a_info) { return std::string(a_info.param.section); });

	// The forms of each type with a property list: one that has a list and one that has none yet.
	struct PropertyForms
	{
		const char*   section;
		const char*   withList;
		const char*   withoutList;
		// Needed as a number because the log names the form by its ID in eight hex digits: 0x831
		// appears as 00000831.
		std::uint32_t withoutListID;
		// Must describe the same property as listedJson: one is the text a replace uses to find
		// the entry, the other is how the written world shows it.
		const char*   listed; // the entry text of the first form's one property
		Json          listedJson;
	};

	// GoogleTest finds this function by the type of its argument and uses it to describe the
	// parameter. Without it a failure would show the raw bytes of the struct. It has to stay in
	// the same namespace as the type.
	void PrintTo(const PropertyForms& a_forms, std::ostream* a_out)
	{
		*a_out << a_forms.section;
	}

	class ItemProperties : public testing::TestWithParam<PropertyForms>
	{
	protected:
		// GoogleTest makes a new fixture for each test, so each starts from a fresh world and no
		// edit carries over to the next one.
		void SetUp() override { session.StartAndPass(World()); }

		// Runs one line on a form; only its property list may change, to a_after.
		Output Expect(const char* a_editorID, std::string_view a_modifiers, const Json& a_after)
		{
			// The state before the line is the base of the comparison, so calls can follow one
			// another in a test and each is checked for its own change alone.
			Json expected = WorldNow(session);
			FormOf(expected, a_editorID)["properties"] = a_after;
			const auto out = session.RunText(fmt::format("[{}]\n{}|{}", GetParam().section, a_editorID, a_modifiers));
			const auto after = WorldNow(session);
			EXPECT_TRUE(after == expected) << a_modifiers << ": " << Json::diff(expected, after).dump() << "\n"
										   << out.log;
			// The output is handed back because what belongs in the log differs from call to call,
			// while the check of the world is the same for all.
			return out;
		}

		Session session;
	};

	// What the entry MI3:2.5:V1 becomes in the written world. The one below is MI2:-1:~, where "~"
	// leaves the second form null.
	const Json kAdded = Json::parse(R"({"form1":"Starfield.esm~000812","value":2.5,"form2":"Starfield.esm~000809"})");
	const Json kReplacement = Json::parse(R"({"form1":"Starfield.esm~000811","value":-1,"form2":null})");

	TEST_P(ItemProperties, EditAnExistingList)
	{
		const auto& forms = GetParam();
		// An added entry goes after the ones already there.
		const auto  add = Expect(forms.withList, "prop_add(MI3:2.5:V1)", Json::array({ forms.listedJson, kAdded }));
		EXPECT_EQ(ReportTexts(add), std::vector<std::string>{}) << add.log;
		// The new entry takes the place of the old one, so the replacement stays first and the
		// added entry second.
		Expect(forms.withList, fmt::format("prop_rpl({},MI2:-1:~)", forms.listed), Json::array({ kReplacement, kAdded }));
		// Form and value match the added entry but the second form does not: "~" is no form, and
		// the entry has V1. Nothing is removed, so all three parts take part in the match. The
		// next line names V1 and does remove it.
		Expect(forms.withList, "prop_rmv(MI3:2.5:~)", Json::array({ kReplacement, kAdded }));
		Expect(forms.withList, "prop_rmv(MI3:2.5:V1)", Json::array({ kReplacement }));
		// A cleared list is written as an empty array, not as null, which is what a form without
		// any list shows.
		Expect(forms.withList, "prop_clr()", Json::array());
		EXPECT_TRUE(session.game().Faults().empty());
	}

	TEST_P(ItemProperties, EntriesAreReportedOneByOne)
	{
		const auto& forms = GetParam();
		// The first entry is good, the second lacks its last part and the third has x where the
		// number belongs. The good one is added all the same, and the bad ones are reported in the
		// order they stand.
		const auto  out = Expect(forms.withList, "prop_add(MI3:2.5:V1,MI3:2.5,MI2:x:~)", Json::array({ forms.listedJson, kAdded }));
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ "Component data::No value for form>>MI3:2.5", "Component data::Cannot convert cound to a number>>MI2:x:~" }))
			<< out.log;
	}

	// Only an add makes the list; remove and clear log that there is none, replace says nothing.
	TEST_P(ItemProperties, OnlyAnAddCreatesAMissingList)
	{
		const auto& forms = GetParam();
		// Counted before the three lines that must not create a list. An empty list allocated by
		// one of them might not show in the world, but it would raise this count.
		const auto  blocks = session.game().Heap().liveBlocks;

		const auto remove = Expect(forms.withoutList, "prop_rmv(MI3:2.5:V1)", nullptr);
		EXPECT_TRUE(Contains(remove.log, fmt::format("Property array in {:08X} doesn't exist for item to be removed.\n", forms.withoutListID))) << remove.log;
		const auto clear = Expect(forms.withoutList, "prop_clr()", nullptr);
		EXPECT_TRUE(Contains(clear.log, fmt::format("Property array in {:08X} doesn't exist to be cleared.\n", forms.withoutListID))) << clear.log;
		const auto replace = Expect(forms.withoutList, "prop_rpl(MI3:2.5:V1,MI2:1:~)", nullptr);
		EXPECT_FALSE(Contains(replace.log, "doesn't exist")) << replace.log;
		// Goes over pointers so that the outputs, with their logs, are not copied.
		for (const auto* out : { &remove, &clear, &replace }) {
			EXPECT_EQ(ReportTexts(*out), std::vector<std::string>{}) << out->log;
		}
		EXPECT_EQ(session.game().Heap().liveBlocks, blocks);

		// The first add has to make the list, and the second has to extend that same list rather
		// than start another, so both entries are expected afterwards.
		Expect(forms.withoutList, "prop_add(MI3:2.5:V1)", Json::array({ kAdded }));
		Expect(forms.withoutList, "prop_add(MI2:-1:~)", Json::array({ kAdded, kReplacement }));
		EXPECT_TRUE(session.game().Faults().empty());
	}

	// Activator's listed property has no second form, so its text ends in "~" and its JSON in
	// null. The other two name V1, which lets the replace be tried with and without a second form.
	const PropertyForms kPropertyForms[] = {
		{ "Container", "C1", "C2", 0x831, "W1:1.5:V1", Json::parse(R"({"form1":"Starfield.esm~00080A","value":1.5,"form2":"Starfield.esm~000809"})") },
		{ "Activator", "AC1", "AC2", 0x841, "MI1:3:~", Json::parse(R"({"form1":"Starfield.esm~000810","value":3,"form2":null})") },
		{ "Terminal", "T1", "T2", 0x851, "W1:0.5:V1", Json::parse(R"({"form1":"Starfield.esm~00080A","value":0.5,"form2":"Starfield.esm~000809"})") },
	};
	INSTANTIATE_TEST_SUITE_P(AllTypes, ItemProperties, testing::ValuesIn(kPropertyForms),
							 [](const testing::TestParamInfo<PropertyForms>& a_info) { return std::string(a_info.param.section); });

	// item_clr sets the count to 0 and keeps the inventory's storage, where the next add goes.
	TEST(ItemInventory, ClearKeepsTheStorage)
	{
		Session session;
		session.StartAndPass(World());
		// The cast is valid because C1 is declared as a Container in World.
		const auto* chest = static_cast<const RE::TESObjectCONT*>(session.game().FindByEditorID("C1"));
		ASSERT_NE(chest, nullptr);
		// The address is kept to be compared later. Equal contents would not show whether the
		// storage was freed and allocated again.
		const auto* storage = chest->inventory.data();
		const auto  blocks = session.game().Heap().liveBlocks;

		session.RunText("[Container]\nC1|item_clr()");
		EXPECT_EQ(chest->inventory.size(), 0u);
		EXPECT_EQ(chest->inventory.data(), storage);
		// The address alone could belong to a block already freed, so the heap is asked whether it
		// is still in use.
		EXPECT_TRUE(session.game().IsLiveHeapBlock(storage));
		EXPECT_EQ(session.game().Heap().liveBlocks, blocks);

		// C1 started with two entries, so the storage has room for this one and there is no reason
		// to allocate. The new entry is the only one written out: the two cleared ones do not come
		// back.
		session.RunText("[Container]\nC1|item_add(MI1:1)");
		EXPECT_EQ(chest->inventory.data(), storage);
		auto world = WorldNow(session);
		EXPECT_EQ(FormOf(world, "C1")["inventory"], Json::parse(R"([{"count":1,"obj":"Starfield.esm~000810"}])"));
	}

	// A line on a list of forms and the same modifiers on each form alone leave the same world: the
	// cached values reused for the later forms are the values the text gives.
	struct ListLine
	{
		const char* section;
		const char* forms; // editor IDs, comma-separated
		// Several modifiers joined by "|". One may appear twice, as val does for Misc and Book,
		// and each has a converted value of its own to keep.
		const char* modifiers;
	};

	void PrintTo(const ListLine& a_line, std::ostream* a_out)
	{
		*a_out << a_line.section << " " << a_line.modifiers;
	}

	class ItemLists : public testing::TestWithParam<ListLine>
	{};

	// One game at a time: the line runs on a fresh world, once on the list and once form by form.
	struct LineRun
	{
		Json   before;
		Json   after;
		Output out;
		bool   faultless;
	};

	// The session lives only as long as this call, so its game has ended before the next run
	// starts one. That is why the worlds are copied into the result.
	LineRun RunOnFreshWorld(const std::string& a_text)
	{
		Session session;
		session.StartAndPass(World());
		// Members in a braced list are initialised from left to right, so the world is read before
		// the line runs. Putting out ahead of before in the struct would break this. The remaining
		// two members are filled in below, once the line has run.
		LineRun run{ WorldNow(session), {}, session.RunText(a_text), false };
		run.after = WorldNow(session);
		run.faultless = session.game().Faults().empty();
		return run;
	}

	TEST_P(ItemLists, ListAndSingleFormsAgree)
	{
		const auto&   line = GetParam();
		const LineRun onList = RunOnFreshWorld(fmt::format("[{}]\n+{}|{}", line.section, line.forms, line.modifiers));

		std::string text = fmt::format("[{}]\n", line.section);
		// Splits the list at its commas and writes one line for each form: "S1,S2" gives a line
		// for S1 and a line for S2. When no comma is left, substr takes the whole rest and the
		// empty view ends the loop.
		for (std::string_view rest = line.forms; !rest.empty();) {
			const auto comma = rest.find(',');
			text += fmt::format("{}|{}\n", rest.substr(0, comma), line.modifiers);
			rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
		}
		const LineRun onEach = RunOnFreshWorld(text);

		// Two runs that both did nothing would agree as well, so the list run must first be shown
		// to change the world.
		EXPECT_NE(onList.after, onList.before) << onList.out.log;
		// The run on single forms is the reference, so the printed difference tells what the list
		// run did otherwise.
		EXPECT_TRUE(onList.after == onEach.after) << Json::diff(onEach.after, onList.after).dump() << "\n"
												  << onList.out.log;
		EXPECT_EQ(ReportTexts(onList.out), std::vector<std::string>{}) << onList.out.log;
		EXPECT_FALSE(Contains(onList.out.log, "is NOT valid")) << onList.out.log;
		EXPECT_TRUE(onList.faultless);
		EXPECT_TRUE(onEach.faultless);
	}

	// The forms of a line start with different values, so a result carried over from the first
	// form would show. For Misc, weight(*1.5) must give 3.75, 6 and 12 from 2.5, 4 and 8. The
	// lines also mix cases within a list: C1 has a property list that prop_add extends, while C2
	// and C3 need a new one, and prop_clr finds a list on T1 only.
	const ListLine kListLines[] = {
		{ "Misc", "MI1,MI2,MI3", "val(+5)|weight(*1.5)|val(/2)|name(\"Bolt\")|model(\"m.nif\")|kwd_add(K3)" },
		{ "Book", "BK1,BK2,BK3", "val(7)|weight(-0.25)|val(*3)|name(\"Tome\")|kwd_rpl(K1,K3)" },
		{ "Container", "C1,C2,C3", "dspl_flt(FL2)|item_add(MI1:3)|prop_add(W1:2:~)|name(\"Box\")|kwd_clr()" },
		{ "Activator", "AC1,AC2,AC3", "water(WT2)|prop_add(MI2:4:V1)|model(\"a.nif\")|kwd_add(K3)" },
		{ "Terminal", "T1,T2,T3", "tmlm(TM2)|prop_clr()|name(\"Pad\")|kwd_rmv(K1)" },
		{ "Static", "S1,S2", "model(\"rock.nif\")" },
		{ "LoadScreen", "L1,L2", "load_screen(\"ls.dds\")|descr(\"Dusk\")" },
	};
	INSTANTIATE_TEST_SUITE_P(AllTypes, ItemLists, testing::ValuesIn(kListLines),
							 [](const testing::TestParamInfo<ListLine>& a_info) { return std::string(a_info.param.section); });

	class ItemListConversions : public WorldSession<World>
	{
	protected:
		[[nodiscard]] Json Member(std::string_view a_editorID, const char* a_member) const { return Form(a_editorID)[a_member]; }
	};

	// Number modifiers convert once: one that fails on the first form is dropped for the rest, while a
	// text that fails is tried, and reported, on every form.
	TEST_F(ItemListConversions, NumbersAreDroppedAfterTheFirstFormTextsAreNot)
	{
		for (const char* section : { "Misc", "Book" }) {
			SCOPED_TRACE(section);
			// The leading "+" selects the named forms, here all three of the section.
			const char* const list = std::string_view(section) == "Misc" ? "+MI1,MI2,MI3" : "+BK1,BK2,BK3";
			const Json        before = WorldNow(session);
			// The good weight stands between the two bad modifiers, so it also shows that neither
			// of them stops the rest of the line.
			const auto        out = session.RunText(fmt::format("[{}]\n{}|val(5x)|weight(*2)|name(Cap)", section, list));
			EXPECT_EQ(Count(out.log, "Converstion NOT successful>>5x,"), 1u) << out.log;
			EXPECT_EQ(Count(out.log, "5x is NOT valid - erasing from modifiers.\n"), 1u) << out.log;
			EXPECT_EQ(ReportTexts(out), std::vector<std::string>(3, "String is not put in quotes")) << out.log;
			Json expected = before;
			for (auto& form : expected.at("forms")) {
				// The section and the type in the written world have the same name, so the section
				// text picks the forms. Doubling each form's own weight gives 5, 8 and 16 for
				// Misc. Names and values are left as they were, which covers both bad modifiers.
				if (form.at("type") == section) {
					form["weight"] = form.at("weight").get<double>() * 2;
				}
			}
			const Json after = WorldNow(session);
			EXPECT_TRUE(after == expected) << Json::diff(expected, after).dump();
		}
	}

	// The form modifiers look their form up once per line; list entries are looked up for every form.
	TEST_F(ItemListConversions, FormsAreLookedUpOnceEntriesOnEveryForm)
	{
		struct Case
		{
			const char* section;
			const char* list;
			const char* modifier;
			const char* value;
			const char* member;
			std::string set;
			int         type; // of the member's forms
		};
		// The forms are selected by plugin and form ID, not by editor ID, so the selection adds no
		// editor ID lookups and the counts below come from the modifiers alone.
		const Case cases[]{
			{ "Container", "+Starfield.esm~830,Starfield.esm~831,Starfield.esm~832", "dspl_flt", "FL2", "displayFilter", Id(0x804), 105 },
			{ "Activator", "+Starfield.esm~840,Starfield.esm~841,Starfield.esm~842", "water", "WT2", "waterType", Id(0x806), 98 },
			{ "Terminal", "+Starfield.esm~850,Starfield.esm~851,Starfield.esm~852", "tmlm", "TM2", "terminalMenu", Id(0x808), 200 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.section);
			std::size_t lookups = session.game().EditorIDLookups();
			auto        out = session.RunText(fmt::format("[{}]\n{}|{}({})|prop_add(Nope:1:~)", c.section, c.list, c.modifier, c.value));
			// One lookup for the member's form plus three for the property entry, which is tried
			// again on each form although it was not found the first time.
			EXPECT_EQ(session.game().EditorIDLookups() - lookups, 4u) << "the form once, the entry on each form\n"
																	  << out.log;
			EXPECT_EQ(ReportTexts(out), std::vector<std::string>(3, "Cannot find specified form from line>>Nope")) << out.log;
			auto        world = WorldNow(session);
			std::size_t set = 0;
			for (const auto& form : world.at("forms")) {
				// Only forms of this section have the member, so its presence picks them out
				// without comparing types.
				if (form.contains(c.member)) {
					EXPECT_EQ(form.at(c.member), c.set) << form.dump();
					++set;
				}
			}
			// Guards the loop above: if the member were absent from the written world, nothing
			// would have been compared and the loop would pass.
			EXPECT_EQ(set, 3u);

			// A new starting point, so that the lookups of the first line are not counted with
			// those of the second.
			lookups = session.game().EditorIDLookups();
			out = session.RunText(fmt::format("[{}]\n{}|{}(K1)|kwd_add(K3)", c.section, c.list, c.modifier));
			EXPECT_EQ(ReportTexts(out), std::vector<std::string>{ WrongType("K1", 4, c.type) })
				<< out.log;
			EXPECT_EQ(Count(out.log, "K1 is NOT valid - erasing from modifiers.\n"), 1u) << out.log;
			// Again 1 + 3: K1 is found once, refused for its type and dropped, and K3 is looked up
			// for each of the three forms.
			EXPECT_EQ(session.game().EditorIDLookups() - lookups, 4u) << out.log;
			world = WorldNow(session);
			for (const auto& form : world.at("forms")) {
				if (form.contains(c.member)) {
					// The refused form must leave the value set by the first line, not clear it.
					EXPECT_EQ(form.at(c.member), c.set) << form.dump();
					// The keyword that follows the refused modifier still reaches each form,
					// including the two that had no keywords before.
					EXPECT_EQ(form.at("keywords").back(), Id(0x802)) << form.dump();
				}
			}
		}
	}

	// "*" selections and custom filters reach the same switches.
	TEST_F(ItemListConversions, SelectionsAndCustomFilters)
	{
		auto out = session.RunText("[Misc]\n*|val(+1)");
		EXPECT_EQ(Member("MI1", "value"), 11);
		EXPECT_EQ(Member("MI2", "value"), 21);
		EXPECT_EQ(Member("MI3", "value"), 31);

		// The filter takes terminals that have the keyword K1. T1 has it and changes to TM2; T2
		// has no keywords and keeps TM1.
		out = session.RunText("[Terminal]\n*keyw_incl(K1)|tmlm(TM2)");
		EXPECT_EQ(Member("T1", "terminalMenu"), Id(0x808)) << out.log;
		EXPECT_EQ(Member("T2", "terminalMenu"), Id(0x807)) << out.log;

		// The first section names a selection and the second uses it through "^". AC2 is left out
		// of the selection between two forms that are in it, so it must keep its old water.
		out = session.RunText("[Filters]\nActivator|+AC1,AC3|Levers\n[Activator]\n^Levers|water(WT2)");
		EXPECT_EQ(Member("AC1", "waterType"), Id(0x806)) << out.log;
		EXPECT_EQ(Member("AC2", "waterType"), Id(0x805)) << out.log;
		EXPECT_EQ(Member("AC3", "waterType"), Id(0x806)) << out.log;

		// A filter can hold "*" as well as a list of names. The text is applied to each form on
		// its own: L1 keeps its tag in front of the new words, and L2 has none to keep.
		out = session.RunText("[Filters]\nLoadScreen|*|Screens\n[LoadScreen]\n^Screens|descr(\"Night\")");
		EXPECT_EQ(Member("L1", "description"), "<ID=0000F001>Night") << out.log;
		EXPECT_EQ(Member("L2", "description"), "Night") << out.log;
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>{}) << out.log;
	}
} // namespace
