// [Global] and [Reference] lines, seen in the world the game writes afterwards: a global's value is
// converted once for a whole list; a reference line names one placed object or actor, by editor ID or
// by plugin and form ID, and changes its position, rotation or scale.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// Each axis starts from a different number, so a modifier that wrote to the wrong axis would
	// give a value its case does not expect. Whole numbers and halves are exact in binary, which
	// lets the results be compared without a tolerance.
	constexpr const char* kPoints = R"("location":{"x":1,"y":2,"z":3},"angle":{"x":0.5,"y":1.5,"z":2.5},"scale":50)";

	std::string World()
	{
		return MakeWorld({
			{ "Keyword", 0x800, "K1", "" },
			{ "Global", 0x802, "G1", R"("value":1.5)" },
			{ "Global", 0x803, "G2", R"("value":2)" },
			{ "Global", 0x804, "G3", R"("value":-4)" },
			{ "Reference", 0x901, "PlacedA", kPoints },
			{ "Actor", 0x902, "ActorA", kPoints },
		});
	}

	PTEST_MEMBER_CASES(GlobalReferenceMembers, World)

	const MemberCase kGlobalCases[] = {
		{ "ValueSet", "[Global]\nG1|val(7.25)", "G1", "/value", 7.25, {} },
		{ "ValueMultiplied", "[Global]\nG1|val(*2)", "G1", "/value", 3.0, {} },
		{ "ValueMinusSubtracts", "[Global]\nG2|val(-0.5)", "G2", "/value", 1.5, {} },
		{ "ValueNotANumber", "[Global]\nG1|val(abc)", "G1", "", {}, {} },
		{ "NoName", "[Global]\nG1|name(\"x\")", "G1", "", {}, { UnknownModifierReport("GLOB", 0x802) } },
	};
	INSTANTIATE_TEST_SUITE_P(Global, GlobalReferenceMembers, testing::ValuesIn(kGlobalCases), CaseName);

	// An operator works on the starting value and a bare number replaces it: y starts at 2, so
	// pos_y(-2.5) gives -0.5, and rotation y starts at 1.5, so rot_y(/3) gives 0.5. The 65536 case
	// is one more than 16 unsigned bits can hold (65535), and it names no changed member.
	const MemberCase kReferenceCases[] = {
		{ "PositionX", "[Reference]\nPlacedA|pos_x(+16)", "PlacedA", "/location/x", 17.0, {} },
		{ "PositionY", "[Reference]\nPlacedA|pos_y(-2.5)", "PlacedA", "/location/y", -0.5, {} },
		{ "PositionZ", "[Reference]\nPlacedA|pos_z(*3)", "PlacedA", "/location/z", 9.0, {} },
		{ "RotationX", "[Reference]\nPlacedA|rot_x(0.25)", "PlacedA", "/angle/x", 0.25, {} },
		{ "RotationY", "[Reference]\nPlacedA|rot_y(/3)", "PlacedA", "/angle/y", 0.5, {} },
		{ "RotationZ", "[Reference]\nPlacedA|rot_z(+1)", "PlacedA", "/angle/z", 3.5, {} },
		{ "Scale", "[Reference]\nPlacedA|scale(100)", "PlacedA", "/scale", 100, {} },
		{ "ScaleIsUnsigned16Bit", "[Reference]\nPlacedA|scale(65536)", "PlacedA", "", {}, {} },
		{ "ByPluginAndFormID", "[Reference]\nStarfield.esm~901|scale(7)", "PlacedA", "/scale", 7, {} },
		{ "ActorByEditorID", "[Reference]\nActorA|pos_x(5)", "ActorA", "/location/x", 5.0, {} },
		{ "ActorByPluginAndFormID", "[Reference]\nStarfield.esm~902|rot_z(-0.5)", "ActorA", "/angle/z", 2.0, {} },
		{ "OtherTypeRefused", "[Reference]\nK1|scale(3)", "K1", "", {}, { "This forms has type of >>4 - not actor or ref" } },
		{ "GlobalRefused", "[Reference]\nStarfield.esm~802|pos_x(3)", "G1", "", {}, { "This forms has type of >>10 - not actor or ref" } },
		{ "NotFound", "[Reference]\nNope|pos_x(3)", "PlacedA", "", {}, { "Cannot find specified form from line>>Nope" } },
		{ "NoValue", "[Reference]\nPlacedA|val(1)", "PlacedA", "", {}, { UnknownModifierReport("REFR", 0x901) } },
		{ "ActorNoValue", "[Reference]\nActorA|val(1)", "ActorA", "", {}, { UnknownModifierReport("ACHR", 0x902) } },
	};
	INSTANTIATE_TEST_SUITE_P(Reference, GlobalReferenceMembers, testing::ValuesIn(kReferenceCases), CaseName);

	class Globals : public WorldSession<World>
	{
	protected:
		[[nodiscard]] Json Value(std::string_view a_editorID) const { return Form(a_editorID)["value"]; }
	};

	TEST_F(Globals, ListConvertsTheNumberOnceForEveryGlobal)
	{
		// The converted 2 is applied to each global's own value: 1.5 becomes 3, 2 becomes 4 and -4
		// becomes -8. Converting again for each global would leave the same values, so only the
		// count of log lines can tell the two apart.
		const auto out = session.RunText("[Global]\n+G1,G2,G3|val(*2)");
		EXPECT_EQ(Count(out.log, "Value after converting>>2."), 1u) << out.log;
		EXPECT_EQ(Value("G1"), 3.0);
		EXPECT_EQ(Value("G2"), 4.0);
		EXPECT_EQ(Value("G3"), -8.0);
	}

	TEST_F(Globals, ListDropsAValueThatFailsOnTheFirstGlobal)
	{
		// The bad number comes first and an unknown modifier follows it. The unknown one is
		// reported for all three globals, which shows that the line still went through the whole
		// list after 2x had been dropped at G1.
		const auto out = session.RunText("[Global]\n+G1,G2,G3|val(2x)|bogus(1)");
		EXPECT_EQ(Count(out.log, "Converstion NOT successful>>2x,"), 1u) << out.log;
		EXPECT_TRUE(Contains(out.log, "2x is NOT valid - erasing from modifiers.\n")) << out.log;
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ UnknownModifierReport("GLOB", 0x802), UnknownModifierReport("GLOB", 0x803),
															   UnknownModifierReport("GLOB", 0x804) }))
			<< out.log;
		// G3 is the last of the list and keeps its starting value, so the failed number was not
		// applied as 2 either.
		EXPECT_EQ(Value("G3"), -4.0);
	}
} // namespace
