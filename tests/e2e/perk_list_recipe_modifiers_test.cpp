// [Perk], [FormList] and [Constructible] lines, seen in the world the game writes afterwards: each
// modifier changes its own member and nothing else, every form of a list converts its values again, and
// nothing is dropped after the first form.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// The two perk modifiers known by their hashes only, through texts that have those hashes.
	constexpr std::string_view kPerkReference = "perk_ref_ofiogvp";
	constexpr std::string_view kKeywordReference = "kwd_ref_yeowbcx";
	// Checked at compile time, because a text that no longer had the hash would reach the plugin
	// as an unknown modifier and the reference cases would fail for a misleading reason.
	static_assert(NameHash(kPerkReference) == 0x42B81096);
	static_assert(NameHash(kKeywordReference) == 0xCBEF77B1);

	// How the world file names forms.
	// Every member of every form starts with a value of its own, so a write that strays shows.
	std::string World()
	{
		// PK1 has a tagged name and PK2 a plain one, so both ways of renaming can be tried, and
		// PK3 is a perk that PK1 does not refer to yet. FL2 starts without forms and C2 without
		// components, for the cases that need a missing or empty list. G1 and G2 are the whole
		// content of the filter over all globals.
		return MakeWorld({
			{ "Keyword", 0x800, "K1", "" },
			{ "Keyword", 0x801, "K2", "" },
			{ "Global", 0x802, "G1", R"("value":1.5)" },
			{ "Global", 0x803, "G2", R"("value":2)" },
			{ "Weapon", 0x805, "W1", "" },
			{ "Perk", 0x810, "PK1", R"("fullName":"<ID=0000D001>Ace","perkReference":"PK2","iconPath":"ace.dds","keywordReference":"K1")" },
			{ "Perk", 0x811, "PK2", R"("fullName":"Bold","iconPath":"bold.dds")" },
			{ "Perk", 0x812, "PK3", "" },
			{ "FormList", 0x820, "FL1", R"("forms":["K1","W1"])" },
			{ "FormList", 0x821, "FL2", "" },
			{ "Constructible", 0x830, "C1",
			  R"("fullName":"<ID=0000E001>Stew","benchKeyword":"K1","components":[{"form":"W1","value":2}],"createdObject":"W1",)"
			  R"("menuSortOrder":1.5,"value":10,"categoryKeyword":"K1","buildLimit":"G1")" },
			{ "Constructible", 0x831, "C2", R"("value":20)" },
		});
	}

	// One suite serves the three tables below; each is registered on it under its own prefix.
	PTEST_MEMBER_CASES(PerkListRecipeMembers, World)

	const std::string kPerkReferenceLine = fmt::format("[Perk]\nPK1|{}(PK3)", kPerkReference);
	// These lines are put together at run time because they contain the hash texts. The table
	// takes their c_str(), so they must be defined above it, as variables of one file are
	// initialized in order, and must outlive the tests.
	const std::string kPerkReferenceNoneLine = fmt::format("[Perk]\nPK1|{}(~)", kPerkReference);
	const std::string kPerkReferenceKeywordLine = fmt::format("[Perk]\nPK1|{}(K2)", kPerkReference);
	const std::string kKeywordReferenceLine = fmt::format("[Perk]\nPK1|{}(K2)", kKeywordReference);
	const std::string kKeywordReferenceNoneLine = fmt::format("[Perk]\nPK1|{}(~)", kKeywordReference);
	const std::string kKeywordReferencePerkLine = fmt::format("[Perk]\nPK1|{}(PK2)", kKeywordReference);

	// A leading tag in the old name stays in front of the new text: "<ID=0000D001>Ace" becomes
	// "<ID=0000D001>Brave", while "Bold" simply becomes "Calm". In the type reports the first
	// number is the type of the form that was found and the second the type the member needs: K2
	// is 4 where 106 is wanted, and PK2 is 106 where 4 is wanted.
	const MemberCase kPerkCases[] = {
		{ "NameKeepsTag", "[Perk]\nPK1|name(\"Brave\")", "PK1", "/fullName", "<ID=0000D001>Brave", {} },
		{ "NameWithoutTag", "[Perk]\nPK2|name(\"Calm\")", "PK2", "/fullName", "Calm", {} },
		{ "NameNeedsQuotes", "[Perk]\nPK1|name(Brave)", "PK1", "", {}, { "String is not put in quotes" } },
		{ "Icon", "[Perk]\nPK1|icon(\"brave.dds\")", "PK1", "/iconPath", "brave.dds", {} },
		{ "PerkReference", kPerkReferenceLine.c_str(), "PK1", "/perkReference", Id(0x812), {} },
		{ "PerkReferenceNone", kPerkReferenceNoneLine.c_str(), "PK1", "/perkReference", nullptr, {} },
		{ "PerkReferenceOfAnotherType", kPerkReferenceKeywordLine.c_str(), "PK1", "", {}, { "Found form <K2> type 4 is not equal to category it should be in in>>106" } },
		{ "KeywordReference", kKeywordReferenceLine.c_str(), "PK1", "/keywordReference", Id(0x801), {} },
		{ "KeywordReferenceNone", kKeywordReferenceNoneLine.c_str(), "PK1", "/keywordReference", nullptr, {} },
		{ "KeywordReferenceOfAnotherType", kKeywordReferencePerkLine.c_str(), "PK1", "", {}, { "Found form <PK2> type 106 is not equal to category it should be in in>>4" } },
		// A name next to the hash-only ones is just unknown.
		{ "NoPlainPerkName", "[Perk]\nPK1|perk(PK3)", "PK1", "", {}, { UnknownModifierReport("PERK", 0x810) } },
		{ "NoValue", "[Perk]\nPK1|val(1)", "PK1", "", {}, { UnknownModifierReport("PERK", 0x810) } },
	};
	// The prefix keeps equal case names apart: NameKeepsTag is also in the recipe table, and gtest
	// needs distinct full names.
	INSTANTIATE_TEST_SUITE_P(Perk, PerkListRecipeMembers, testing::ValuesIn(kPerkCases), CaseName);

	// FL1 starts as K1, W1. Adding goes to the end and keeps duplicates, so add(K1) gives K1, W1,
	// K1. A replace takes the old form out and appends the new one, so rpl(K1,K2) gives W1, K2 and
	// not K2, W1. An entry that is not found is reported and the rest of the value still goes in.
	const MemberCase kFormListCases[] = {
		{ "AddAnyType", "[FormList]\nFL1|add(K2,G1)", "FL1", "/forms", Json{ Id(0x800), Id(0x805), Id(0x801), Id(0x802) }, {} },
		{ "AddTwice", "[FormList]\nFL1|add(K1)", "FL1", "/forms", Json{ Id(0x800), Id(0x805), Id(0x800) }, {} },
		{ "AddSkipsWhatIsNotFound", "[FormList]\nFL1|add(Nope,K2)", "FL1", "/forms", Json{ Id(0x800), Id(0x805), Id(0x801) }, { "Cannot find specified form from line>>Nope" } },
		{ "AddACustomFilterOfAnySection", "[Filters]\nGlobal|*|Gs\n[FormList]\nFL2|add(^Gs)", "FL2", "/forms", Json{ Id(0x802), Id(0x803) }, {} },
		{ "Remove", "[FormList]\nFL1|rmv(K1)", "FL1", "/forms", Json{ Id(0x805) }, {} },
		{ "ReplaceAppends", "[FormList]\nFL1|rpl(K1,K2)", "FL1", "/forms", Json{ Id(0x805), Id(0x801) }, {} },
		{ "ReplaceNeedsAComma", "[FormList]\nFL1|rpl(K1)", "FL1", "", {}, { "Replace::No comma between entries." } },
		{ "ClearWhateverTheValue", "[FormList]\nFL1|clr(anything)", "FL1", "/forms", Json::array(), {} },
		{ "ClearThenAdd", "[FormList]\nFL1|clr()|add(K2)", "FL1", "/forms", Json{ Id(0x801) }, {} },
		{ "NoName", "[FormList]\nFL1|name(\"x\")", "FL1", "", {}, { UnknownModifierReport("FLST", 0x820) } },
	};
	INSTANTIATE_TEST_SUITE_P(FormList, PerkListRecipeMembers, testing::ValuesIn(kFormListCases), CaseName);

	// Builds a component as the world file writes it. The curve is expected to be null, and as
	// whole objects are compared, a curve set by mistake would fail the case.
	Json Component(std::uint32_t a_form, unsigned a_value)
	{
		return Json{ { "form", Id(a_form) }, { "curve", nullptr }, { "value", a_value } };
	}

	// Component values read as form:count. Removing needs both to match: C1 holds W1 with 2, so
	// W1:2 empties the list and W1:3 changes nothing, without a report. val(-15) takes 10 to -5,
	// which shows that the member is signed. "~" clears the created object, the workbench keyword
	// and the build limit, but the category refuses it with a report.
	const MemberCase kRecipeCases[] = {
		{ "NameKeepsTag", "[Constructible]\nC1|name(\"Soup\")", "C1", "/fullName", "<ID=0000E001>Soup", {} },
		{ "ValueIsSigned", "[Constructible]\nC1|val(-15)", "C1", "/value", -5, {} },
		{ "ValueSet", "[Constructible]\nC1|val(42)", "C1", "/value", 42, {} },
		{ "MenuSortOrder", "[Constructible]\nC1|menu_srt_ord(*2)", "C1", "/menuSortOrder", 3.0, {} },
		{ "CreatedObjectOfAnyType", "[Constructible]\nC1|created_obj(K2)", "C1", "/createdObject", Id(0x801), {} },
		{ "CreatedObjectNone", "[Constructible]\nC1|created_obj(~)", "C1", "/createdObject", nullptr, {} },
		{ "WorkbenchKeyword", "[Constructible]\nC1|wrkbench_kwd(K2)", "C1", "/benchKeyword", Id(0x801), {} },
		{ "WorkbenchKeywordNone", "[Constructible]\nC1|wrkbench_kwd(~)", "C1", "/benchKeyword", nullptr, {} },
		{ "WorkbenchOfAnotherType", "[Constructible]\nC1|wrkbench_kwd(G1)", "C1", "", {}, { "Found form <G1> type 10 is not equal to category it should be in in>>4" } },
		{ "BuildLimit", "[Constructible]\nC1|build_lmt(G2)", "C1", "/buildLimit", Id(0x803), {} },
		{ "BuildLimitNone", "[Constructible]\nC1|build_lmt(~)", "C1", "/buildLimit", nullptr, {} },
		{ "BuildLimitOfAnotherType", "[Constructible]\nC1|build_lmt(K1)", "C1", "", {}, { "Found form <K1> type 4 is not equal to category it should be in in>>10" } },
		{ "Category", "[Constructible]\nC1|cat(K2)", "C1", "/categoryKeyword", Id(0x801), {} },
		{ "CategoryNoneRefused", "[Constructible]\nC1|cat(~)", "C1", "", {}, { "NULL form is not allowed in this case." } },
		{ "CategoryOfAnotherType", "[Constructible]\nC1|cat(G1)", "C1", "", {}, { "Found form <G1> type 10 is not equal to category it should be in in>>4" } },
		{ "AddComponent", "[Constructible]\nC1|add_comp(K1:3,G1:4)", "C1", "/components", Json{ Component(0x805, 2), Component(0x800, 3), Component(0x802, 4) }, {} },
		{ "AddComponentCreatesTheList", "[Constructible]\nC2|add_comp(K1:3)", "C2", "/components", Json{ Component(0x800, 3) }, {} },
		{ "RemoveComponent", "[Constructible]\nC1|rmv_comp(W1:2)", "C1", "/components", Json::array(), {} },
		{ "RemoveNeedsTheSameCount", "[Constructible]\nC1|rmv_comp(W1:3)", "C1", "", {}, {} },
		{ "RemoveWithoutComponents", "[Constructible]\nC2|rmv_comp(W1:2)", "C2", "", {}, {} },
		{ "ReplaceComponentInPlace", "[Constructible]\nC1|rpl_comp(W1:2,K2:7)", "C1", "/components", Json{ Component(0x801, 7) }, {} },
		{ "ClearComponents", "[Constructible]\nC1|clr_comp()", "C1", "/components", Json::array(), {} },
		{ "ComponentNeedsACount", "[Constructible]\nC1|add_comp(K1)", "C1", "", {}, { "Component data::No properties for form>>K1" } },
		{ "NoWeight", "[Constructible]\nC1|weight(1)", "C1", "", {}, { UnknownModifierReport("COBJ", 0x830) } },
	};
	INSTANTIATE_TEST_SUITE_P(Constructible, PerkListRecipeMembers, testing::ValuesIn(kRecipeCases), CaseName);

	// Tests that need several modifiers, several forms or the log itself; a MemberCase covers one
	// changed member of one form.
	class PlainLists : public WorldSession<World>
	{};

	// Without a component list, remove, replace and clear only say so in the log; add makes the list.
	TEST_F(PlainLists, MissingComponentListIsLoggedAndOnlyAddCreatesIt)
	{
		// add_comp has to come last: the three modifiers before it must still find no list, and an
		// earlier add would have created one.
		const auto out = session.RunText("[Constructible]\nC2|rmv_comp(W1:2)|rpl_comp(W1:2,K1:1)|clr_comp()|add_comp(K1:1)");
		// The log names the recipe by its form ID in eight hex digits, and 00000831 is C2.
		EXPECT_TRUE(Contains(out.log, "Components array in 00000831 doesn't exist for item to be removed.\n")) << out.log;
		EXPECT_TRUE(Contains(out.log, "Components array in 00000831 doesn't exist for item to be replaced\n")) << out.log;
		EXPECT_TRUE(Contains(out.log, "Components array in 00000831 doesn't exist to be cleared.\n")) << out.log;
		// These messages belong in the log alone, so the console must stay empty.
		EXPECT_TRUE(out.console.empty()) << out.log;
		// The replace named K1:1 as its new entry too, so a second equal component here would mean
		// that it had added one without a list.
		EXPECT_EQ(Form("C2")["components"], Json{ Component(0x800, 1) });
	}

	// "category set" and "Done" follow the store, and only a category that was found logs them.
	TEST_F(PlainLists, CategoryLogsOnlyWhenItIsSet)
	{
		// Both ways to get no category are tried at once: the explicit none and a name that is not
		// found. Neither may overwrite K1.
		const auto refused = session.RunText("[Constructible]\nC1|cat(~)|cat(Nope)");
		EXPECT_FALSE(Contains(refused.log, "category set")) << refused.log;
		EXPECT_EQ(Form("C1")["categoryKeyword"], Id(0x800));

		// This runs in the same session, so it also shows that the two refusals left the recipe
		// editable.
		const auto set = session.RunText("[Constructible]\nC1|cat(K2)");
		// Compares positions in the log: the message about the category has to come before the
		// closing "Done".
		EXPECT_LT(At(set.log, "category set\n"), At(set.log, "Done\n")) << set.log;
		EXPECT_EQ(Form("C1")["categoryKeyword"], Id(0x801));
	}

	// Plain switches: a value that fails is tried on every recipe of the list and never dropped.
	TEST_F(PlainLists, ListsConvertEveryValueForEachRecipe)
	{
		// C2 starts without a bench keyword and C1 with K1, so the last modifier is seen both
		// filling and replacing the member.
		const auto out = session.RunText("[Constructible]\n+C1,C2|val(5x)|val(+1)|wrkbench_kwd(K2)");
		// One failure for each of the two recipes; dropping the value after C1 would leave 1.
		EXPECT_EQ(Count(out.log, "Converstion NOT successful>>5x,"), 2u) << out.log;
		EXPECT_FALSE(Contains(out.log, "is NOT valid - erasing")) << out.log;
		// The +1 is added to each recipe's own value: 10 becomes 11 and 20 becomes 21.
		EXPECT_EQ(Form("C1")["value"], 11);
		EXPECT_EQ(Form("C2")["value"], 21);
		EXPECT_EQ(Form("C1")["benchKeyword"], Id(0x801));
		EXPECT_EQ(Form("C2")["benchKeyword"], Id(0x801));
	}

	// Perks have no first-form test: every modifier reaches every perk, failing or unknown.
	TEST_F(PlainLists, PerkListsTryEveryModifierOnEveryPerk)
	{
		// Two modifiers that fail stand before one that works, so the keyword reference also
		// proves that neither failure ends the work on a perk.
		const auto                     out = session.RunText(fmt::format("[Perk]\n+PK1,PK2,PK3|name(Brave)|nope(1)|{}(K2)", kKeywordReference));
		// The order matters: both reports of one perk come before those of the next, so the forms
		// are the outer loop and the modifiers the inner one.
		const std::vector<std::string> expected{
			"String is not put in quotes",
			UnknownModifierReport("PERK", 0x810),
			"String is not put in quotes",
			UnknownModifierReport("PERK", 0x811),
			"String is not put in quotes",
			UnknownModifierReport("PERK", 0x812),
		};
		EXPECT_EQ(ReportTexts(out), expected) << out.log;
		for (const char* perk : { "PK1", "PK2", "PK3" }) {
			EXPECT_EQ(Form(perk)["keywordReference"], Id(0x801)) << perk;
		}
		// The unquoted name was refused as a whole, so PK2 still has its starting name.
		EXPECT_EQ(Form("PK2")["fullName"], "Bold");
	}

	TEST_F(PlainLists, FormListsOfAListEachGetTheEdit)
	{
		// The modifiers run from left to right: FL1 goes from K1, W1 to K1, W1, K2 and then to W1,
		// K2. FL2 gains K2, and removing the K1 it never had is not reported.
		const auto out = session.RunText("[FormList]\n+FL1,FL2|add(K2)|rmv(K1)|bogus()");
		// The unknown modifier is reported once for each list, with that list's own form ID.
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ UnknownModifierReport("FLST", 0x820), UnknownModifierReport("FLST", 0x821) })) << out.log;
		EXPECT_EQ(Form("FL1")["forms"], (Json{ Id(0x805), Id(0x801) }));
		EXPECT_EQ(Form("FL2")["forms"], (Json{ Id(0x801) }));
	}
} // namespace
