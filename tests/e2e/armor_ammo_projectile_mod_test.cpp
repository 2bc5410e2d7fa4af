// [Armor], [Ammo], [Projectile] and [ObjectModification] lines, seen in the world the game writes
// afterwards: each modifier changes its own member and nothing else; armors convert every value again
// for each armor of a list, while ammunition converts it once and drops what fails on the first.

#include <gtest/gtest.h>

#include <string>

#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// Every member of every form starts with a value of its own, so a write that strays shows.
	std::string World()
	{
		// The twelve numbers of P1 run from 1 to 12 and the weights and values of the armors and
		// ammunition differ from form to form, so a result shows which member of which form it was
		// worked out from. The IDs matter too: P2 is 0x831, which the expected text
		// Starfield.esm~000831 names further down.
		return MakeWorld({
			{ "Keyword", 0x800, "K1", "" },
			{ "Keyword", 0x801, "K2", "" },
			{ "Weapon", 0x802, "W1", "" },
			{ "Armor", 0x810, "A1", R"("fullName":"<ID=0000A001>Helm","keywords":["K1","K2"],"weight":2.5,"value":10,"attachParents":["K2"])" },
			{ "Armor", 0x811, "A2", R"("fullName":"Boots","keywords":["K2"],"weight":4,"value":20)" },
			{ "Armor", 0x812, "A3", R"("weight":8,"value":30)" },
			{ "Ammo", 0x820, "AM1", R"("fullName":"<ID=0000B001>Round","model":"am1.nif","value":5,"keywords":["K1"],"weight":0.25,"projectile":"P1")" },
			{ "Ammo", 0x821, "AM2", R"("value":6,"weight":0.5,"projectile":"P1")" },
			{ "Ammo", 0x822, "AM3", R"("value":7,"weight":1,"projectile":"P1")" },
			{ "Projectile", 0x830, "P1",
			  R"("model":"p1.nif","gravity":1,"speed":2,"range":3,"explosionProximity":4,"explosionTimer":5,"muzzleFlashDuration":6,)"
			  R"("fadeDuration":7,"impactForce":8,"coneSpread":9,"collisionRadius":10,"lifetime":11,"relaunchInterval":12)" },
			{ "Projectile", 0x831, "P2", R"("model":"p2.nif")" },
			{ "ObjectModification", 0x840, "O1", R"("fullName":"<ID=0000C001>Scope","model":"o1.nif","includes":[{"mod":"O2","level":1,"flags":2}])" },
			{ "ObjectModification", 0x841, "O2", "" },
		});
	}

	// Sets up the parameterized suite Members over World(), which the four tables below share. A
	// case with an empty path expects no member to change, and its last column holds the reports
	// the line must give.
	PTEST_MEMBER_CASES(Members, World)

	const MemberCase kArmorCases[] = {
		{ "NameKeepsTag", "[Armor]\nA1|name(\"Hat\")", "A1", "/fullName", "<ID=0000A001>Hat", {} },
		{ "NameWithoutTag", "[Armor]\nA2|name(\"Shoes\")", "A2", "/fullName", "Shoes", {} },
		{ "NameNeedsQuotes", "[Armor]\nA1|name(Hat)", "A1", "", {}, { "String is not put in quotes" } },
		{ "Value", "[Armor]\nA1|val(77)", "A1", "/value", 77, {} },
		{ "ValueIsSigned", "[Armor]\nA1|val(-20)", "A1", "/value", -10, {} },
		{ "Weight", "[Armor]\nA1|weight(*2)", "A1", "/weight", 5.0, {} },
		{ "KeywordsClearedWhateverTheValue", "[Armor]\nA1|kwd_clr(anything)", "A1", "/keywords", Json::array(), {} },
		{ "NoModel", "[Armor]\nA1|model(\"x.nif\")", "A1", "", {}, { UnknownModifierReport("ARMO", 0x810) } },
	};
	// A sign or operator works on the value in place, while a bare number replaces it. For A1,
	// val(77) gives 77, val(-20) gives 10 - 20 = -10 without stopping at zero, and weight(*2)
	// gives 2.5 * 2 = 5.
	INSTANTIATE_TEST_SUITE_P(Armor, Members, testing::ValuesIn(kArmorCases), CaseName);

	// A tilde writes null to the projectile, whereas a name that is not found, or that belongs to
	// a form of another type such as the weapon W1, leaves the old projectile and gives a report.
	// The numbers start from AM1: 5 + 1 = 6 and 0.25 * 3 = 0.75.
	const MemberCase kAmmoCases[] = {
		{ "Model", "[Ammo]\nAM1|model(\"am2.nif\")", "AM1", "/model", "am2.nif", {} },
		{ "NameKeepsTag", "[Ammo]\nAM1|name(\"Slug\")", "AM1", "/fullName", "<ID=0000B001>Slug", {} },
		{ "Value", "[Ammo]\nAM1|val(+1)", "AM1", "/value", 6, {} },
		{ "Weight", "[Ammo]\nAM1|weight(*3)", "AM1", "/weight", 0.75, {} },
		{ "Projectile", "[Ammo]\nAM1|proj(P2)", "AM1", "/projectile", "Starfield.esm~000831", {} },
		{ "ProjectileNone", "[Ammo]\nAM1|proj(~)", "AM1", "/projectile", nullptr, {} },
		{ "ProjectileOfAnotherType", "[Ammo]\nAM1|proj(W1)", "AM1", "", {}, { "Found form <W1> type 48 is not equal to category it should be in in>>58" } },
		{ "ProjectileNotFound", "[Ammo]\nAM1|proj(Nope)", "AM1", "", {}, { "Cannot find specified form from line>>Nope" } },
		{ "KeywordsCleared", "[Ammo]\nAM1|kwd_clr()", "AM1", "/keywords", Json::array(), {} },
		{ "NoProjectileMembers", "[Ammo]\nAM1|grav(1)", "AM1", "", {}, { UnknownModifierReport("AMMO", 0x820) } },
	};
	INSTANTIATE_TEST_SUITE_P(Ammo, Members, testing::ValuesIn(kAmmoCases), CaseName);

	// Results may go below zero: cone_spr(-9.5) on 9 gives -0.5. Division keeps the fraction, so 3
	// / 2 is 1.5 and 11 / 4 is 2.75. The expected values are sums of powers of two, so they
	// compare exactly even when held as floats; a new case with a value such as 0.1 would not.
	const MemberCase kProjectileCases[] = {
		{ "Model", "[Projectile]\nP1|model(\"p3.nif\")", "P1", "/model", "p3.nif", {} },
		{ "GravityMinusSubtracts", "[Projectile]\nP1|grav(-1)", "P1", "/gravity", 0.0, {} },
		{ "Speed", "[Projectile]\nP1|speed(*4)", "P1", "/speed", 8.0, {} },
		{ "Range", "[Projectile]\nP1|range(/2)", "P1", "/range", 1.5, {} },
		{ "ExplosionProximity", "[Projectile]\nP1|expl_prox(+0.5)", "P1", "/explosionProximity", 4.5, {} },
		{ "ExplosionTimer", "[Projectile]\nP1|expl_timer(2.25)", "P1", "/explosionTimer", 2.25, {} },
		{ "MuzzleFlashDuration", "[Projectile]\nP1|muzz_fldur(0.5)", "P1", "/muzzleFlashDuration", 0.5, {} },
		{ "FadeOutDuration", "[Projectile]\nP1|fdout_dur(*0.5)", "P1", "/fadeDuration", 3.5, {} },
		{ "ImpactForce", "[Projectile]\nP1|imp_force(100)", "P1", "/impactForce", 100.0, {} },
		{ "ConeSpread", "[Projectile]\nP1|cone_spr(-9.5)", "P1", "/coneSpread", -0.5, {} },
		{ "CollisionRadius", "[Projectile]\nP1|coll_rad(+0.25)", "P1", "/collisionRadius", 10.25, {} },
		{ "Lifetime", "[Projectile]\nP1|lifetime(/4)", "P1", "/lifetime", 2.75, {} },
		{ "RelaunchInterval", "[Projectile]\nP1|rel_int(0.125)", "P1", "/relaunchInterval", 0.125, {} },
		{ "NoName", "[Projectile]\nP1|name(\"x\")", "P1", "", {}, { UnknownModifierReport("PROJ", 0x830) } },
	};
	INSTANTIATE_TEST_SUITE_P(Projectile, Members, testing::ValuesIn(kProjectileCases), CaseName);

	// The name case replaces only the text after the ID tag, as for armors and ammunition.
	const MemberCase kObjectModificationCases[] = {
		{ "Model", "[ObjectModification]\nO1|model(\"o2.nif\")", "O1", "/model", "o2.nif", {} },
		{ "NameKeepsTag", "[ObjectModification]\nO1|name(\"Sight\")", "O1", "/fullName", "<ID=0000C001>Sight", {} },
		{ "NoNumbers", "[ObjectModification]\nO1|val(1)", "O1", "", {}, { UnknownModifierReport("OMOD", 0x840) } },
	};
	INSTANTIATE_TEST_SUITE_P(ObjectModification, Members, testing::ValuesIn(kObjectModificationCases), CaseName);

	// Lists named by form ID, so that the only editor-ID lookups are those of the modifier values.
	constexpr const char* kArmorList = "+Starfield.esm~810,Starfield.esm~811,Starfield.esm~812";
	// The order counts here: AM1 comes first, so it is the form on which a bad value is found and
	// dropped for the other two.
	constexpr const char* kAmmoList = "+Starfield.esm~820,Starfield.esm~821,Starfield.esm~822";

	// Each test starts from the untouched world: the last one expects projectile P1 again,
	// although the one before it sets P2.
	class Lists : public WorldSession<World>
	{};

	TEST_F(Lists, ArmorsConvertEveryValueForEachArmorAndDropNothing)
	{
		// Two of the three modifiers are bad on purpose, 5x as a number and Cap for its missing
		// quotes, with a good one between them to show that a failure does not stop the rest of
		// the line.
		const auto out = session.RunText(fmt::format("[Armor]\n{}|val(5x)|weight(*2)|name(Cap)", kArmorList));
		// One bad value tried on three armors gives three messages; a conversion shared by the
		// list would give one.
		EXPECT_EQ(Count(out.log, "Converstion NOT successful>>5x,"), 3u) << out.log;
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>(3, "String is not put in quotes")) << out.log;
		EXPECT_FALSE(Contains(out.log, "is NOT valid - erasing")) << out.log;
		// The doubled weights come from each armor's own start: 2.5, 4 and 8 become 5, 8 and 16.
		EXPECT_EQ(Form("A1")["weight"], 5.0);
		EXPECT_EQ(Form("A2")["weight"], 8.0);
		EXPECT_EQ(Form("A3")["weight"], 16.0);
		// A failed conversion writes nothing, so the last armor keeps its 30.
		EXPECT_EQ(Form("A3")["value"], 30);
	}

	TEST_F(Lists, AmmunitionConvertsOnceAndDropsWhatFailsOnTheFirst)
	{
		// The counter has been running since the session was created, so only its growth during
		// this run is compared.
		const std::size_t lookups = session.game().EditorIDLookups();
		const auto        out = session.RunText(fmt::format("[Ammo]\n{}|val(5x)|proj(P2)|weight(*2)", kAmmoList));
		// The single lookup is that of P2. Resolving it again for every form of the list would
		// make it three.
		EXPECT_EQ(session.game().EditorIDLookups() - lookups, 1u) << out.log;
		EXPECT_EQ(Count(out.log, "Converstion NOT successful>>5x,"), 1u) << out.log;
		EXPECT_TRUE(Contains(out.log, "5x is NOT valid - erasing from modifiers.\n")) << out.log;
		// Twice the starting weights 0.25, 0.5 and 1. All three are checked because the modifiers
		// after the dropped one must still reach the whole list.
		const std::pair<const char*, double> weights[]{ { "AM1", 0.5 }, { "AM2", 1.0 }, { "AM3", 2.0 } };
		for (const auto& [ammo, weight] : weights) {
			const auto form = Form(ammo);
			EXPECT_EQ(form["projectile"], "Starfield.esm~000831") << ammo;
			EXPECT_EQ(form["weight"], weight) << ammo;
		}
		// Checked on the last form, which is handled after 5x has been dropped.
		EXPECT_EQ(Form("AM3")["value"], 7);
	}

	TEST_F(Lists, AmmunitionReportsAFormThatIsNotFoundOnce)
	{
		// The failing modifier stands first, so the val(+1) behind it also shows that dropping one
		// does not skip the next.
		const auto out = session.RunText(fmt::format("[Ammo]\n{}|proj(Nope)|val(+1)", kAmmoList));
		// The whole list of reports is compared, so a second report for AM2 or AM3 would fail the
		// test.
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>{ "Cannot find specified form from line>>Nope" }) << out.log;
		EXPECT_EQ(Form("AM1")["projectile"], "Starfield.esm~000830");
		EXPECT_EQ(Form("AM3")["projectile"], "Starfield.esm~000830");
		// 7 + 1 = 8: the good modifier still reaches the last form.
		EXPECT_EQ(Form("AM3")["value"], 8);
	}
} // namespace
