// The modifier dispatch frame on its own: the segment grammar, the order in which modifiers reach
// forms, and the first-form test of cached lists. Recording switches for two test form classes stand
// in for a form type's switch, one of the cached kind and one of the plain kind.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <RE/Forms.h>
#include <REL/Relocation.h>

#include "foundation/CachedValues.h"
#include "foundation/Sections.h"

namespace dispatch_test
{
	// The number modifiers change value, so a test can check the converted result as well as the
	// recorded calls. MakeForm copies FORMTYPE into the form's type byte.
	struct CachedForm : RE::TESForm
	{
		static constexpr auto FORMTYPE = RE::FormType::Misc;
		std::int32_t          value{ 0 };
	};
	struct PlainForm : RE::TESForm
	{
		static constexpr auto FORMTYPE = RE::FormType::Armor;
	};

	// One call of a recording switch. The text is an owned copy, since the switches receive views
	// into the modifier text; the defaulted equality lets whole call lists be compared, order
	// included.
	struct Call
	{
		std::uint32_t hash;
		std::string   value;
		std::uint32_t formID;
		bool          operator==(const Call&) const = default;
	};
	// Global because the switches are free functions with no access to the fixture, which clears
	// it before each test.
	inline std::vector<Call> calls;
} // namespace dispatch_test

// The recording switches, declared before the dispatch so that it finds them as a type's switch.
namespace Input::ProcessModifiers
{
	// Serves both forms in which a value can arrive: the cached value, whose text is a member, and
	// plain text. The call is recorded before the conversion, so a modifier that fails to convert
	// still shows up in calls.
	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, dispatch_test::CachedForm* a_form)
	{
		if constexpr (std::is_same_v<Value, CachedModifier::Value>) {
			dispatch_test::calls.push_back({ a_hash, std::string(a_value.text), a_form->GetFormID() });
			if (a_hash != HashName("x")) { // "x" converts nothing, as a text or flag modifier would not
				ApplyMemberNumberMofidier(a_value, a_form->value);
			}
		} else {
			dispatch_test::calls.push_back({ a_hash, std::string(a_value), a_form->GetFormID() });
		}
	}

	// Records and converts nothing, so no modifier can fail here and every call the dispatch makes
	// is visible.
	void ProcessModifier(std::uint32_t a_hash, std::string_view a_value, dispatch_test::PlainForm* a_form)
	{
		dispatch_test::calls.push_back({ a_hash, std::string(a_value), a_form->GetFormID() });
	}
} // namespace Input::ProcessModifiers

#include "foundation/INI.h"
#include "stages/modifiers/Dispatch.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

// An explicit specialisation must be declared before the first use that would instantiate the
// primary template, so both stand ahead of the tests that run the dispatch.
template <>
inline constexpr auto FormTypes::kDispatchOf<dispatch_test::CachedForm> = FormTypes::DispatchKind::Cached;
template <>
inline constexpr auto FormTypes::kDispatchOf<dispatch_test::PlainForm> = FormTypes::DispatchKind::Plain;

namespace
{
	using dispatch_test::Call;
	using dispatch_test::calls;
	using Input::HashName;

	// Builds a form outside the game, so the ID and the type byte, which the game would otherwise
	// fill in, are set by hand.
	template <class T>
	T MakeForm(std::uint32_t a_formID)
	{
		T form{};
		form.formID = a_formID;
		form.formType = static_cast<std::uint8_t>(T::FORMTYPE);
		return form;
	}

	// Members are constructed before the constructor's body and destroyed after the destructor's
	// body. The ID database is therefore reset with this game in place, and reset again before the
	// game goes, so the next test does not inherit its addresses. Debug mode is switched off again
	// for the same reason.
	class Dispatch : public testing::Test
	{
	protected:
		Dispatch()
		{
			REL::IDDatabase::reset(); // reports reach this game's console
			calls.clear();
			INI::bDebugMode = true;
		}
		~Dispatch() override
		{
			INI::bDebugMode = false;
			REL::IDDatabase::reset();
		}

		vtest::InProcessGame game{ vtest::kMinimalWorld };
		vtest::LogCapture    log;
	};

	// An empty report is a check too: such a case must log no bracket line at all.
	struct SegmentCase
	{
		const char*       name;
		std::string_view  modifiers;
		std::vector<Call> applied; // on form 1
		std::string       report;  // the log's report for a malformed segment, or ""
	};

	class Segments : public Dispatch, public testing::WithParamInterface<SegmentCase>
	{};

	TEST_P(Segments, SingleFormGetsEachWellFormedSegment)
	{
		const auto&      c = GetParam();
		auto             form = MakeForm<dispatch_test::CachedForm>(1);
		std::string_view modifiers = c.modifiers;
		Input::ProcessModifiersForForm(&form, modifiers);
		EXPECT_EQ(calls, c.applied);
		if (!c.report.empty()) {
			EXPECT_TRUE(log.Contains(c.report)) << log.Text();
		}
		// Compares two truths, so it fails both when a malformed segment goes unreported and when
		// a well-formed one is reported.
		EXPECT_EQ(log.Text().find(" bracket for ") != std::string::npos, !c.report.empty()) << log.Text();
	}

	// The name ends at the first left bracket and the value at the last right one: "val(5))" gives
	// "5)". In "a)b(c" the only right bracket stands before the left one, and the value is the
	// rest of the text, "c". The split at "|" ignores quotes, so n("a|b") becomes two malformed
	// halves and nothing is applied.
	const SegmentCase kSegmentCases[] = {
		{ "OneModifier", "val(5)", { { HashName("val"), "5", 1 } }, "" },
		{ "InTextOrder", "b(2)|a(1)", { { HashName("b"), "2", 1 }, { HashName("a"), "1", 1 } }, "" },
		{ "TrailingPipeIsAnEmptySegment", "val(5)|", { { HashName("val"), "5", 1 } }, "No left bracket for " },
		{ "NoRightBracket", "val(5", {}, "No right bracket for val(5" },
		{ "NoLeftBracket", "val 5)", {}, "No left bracket for val 5)" },
		{ "ValueEndsAtLastBracket", "val(5))", { { HashName("val"), "5)", 1 } }, "" },
		{ "NestedBracketsKept", "v(f(1))", { { HashName("v"), "f(1)", 1 } }, "" },
		{ "RightBracketBeforeLeft", "a)b(c", { { HashName("a)b"), "c", 1 } }, "" },
		{ "CarriageReturnAfterValue", "val(5)\r", { { HashName("val"), "5", 1 } }, "" },
		{ "QuotedPipeSplits", "n(\"a|b\")", {}, "No right bracket for n(\"a" },
		{ "EmptyText", "", {}, "No left bracket for " },
		{ "EmptyNameAndValue", "()", { { 5381u, "", 1 } }, "" },
		{ "BlankBeforeNameIsPartOfIt", " val(5)", { { HashName(" val"), "5", 1 } }, "" },
		{ "EmptyValue", "val()", { { HashName("val"), "", 1 } }, "" },
	};

	// The case name becomes the test name, so it must be unique in the table and hold only
	// letters, digits and underscores.
	INSTANTIATE_TEST_SUITE_P(Table, Segments, testing::ValuesIn(kSegmentCases),
							 [](const testing::TestParamInfo<SegmentCase>& a_info) { return std::string(a_info.param.name); });

	TEST_F(Dispatch, CachedListDropsWhatFailsOnTheFirstFormAndReusesTheRest)
	{
		auto                                    forms = std::vector{ MakeForm<dispatch_test::CachedForm>(1), MakeForm<dispatch_test::CachedForm>(2), MakeForm<dispatch_test::CachedForm>(3) };
		std::vector<dispatch_test::CachedForm*> list{ &forms[0], &forms[1], &forms[2] };
		// Both val modifiers share a hash, so 0 + 10 + 1 = 11 on each form shows that their values
		// are kept apart. The first form gets four calls and the other two get three each, ten in
		// all.
		std::string_view                        modifiers = "val(+10)|dam(abc)|x(1)|val(+1)";
		Input::ProcessModifiersForFormsCached(list, modifiers);

		const auto val = HashName("val");
		const auto x = HashName("x");
		// Form by form; dam(abc) is tried on the first form only.
		const std::vector<Call> expected{ { val, "+10", 1 }, { HashName("dam"), "abc", 1 }, { x, "1", 1 }, { val, "+1", 1 }, { val, "+10", 2 }, { x, "1", 2 }, { val, "+1", 2 }, { val, "+10", 3 }, { x, "1", 3 }, { val, "+1", 3 } };
		EXPECT_EQ(calls, expected);
		for (const auto& form : forms) {
			EXPECT_EQ(form.value, 11) << "each occurrence with its own converted value";
		}
		EXPECT_TRUE(log.Contains("abc is NOT valid - erasing from modifiers.")) << log.Text();
		EXPECT_TRUE(log.Contains("+10 is valid - continuing.")) << log.Text();
		EXPECT_TRUE(log.Contains(" Testing Modifiers HASH>>" + std::to_string(val) + ",Value>>+10,form>>00000001")) << log.Text();
		EXPECT_TRUE(log.Contains("ProcessModifier HASH>>" + std::to_string(val) + ",Value>>+1,form>>00000003")) << log.Text();
	}

	// One modifier converts and one fails, with debug mode off: the test line for the failing one
	// is still logged, its verdict is not.
	TEST_F(Dispatch, FirstFormTestIsLoggedOutsideDebugMode)
	{
		INI::bDebugMode = false;
		auto                                    form = MakeForm<dispatch_test::CachedForm>(7);
		std::vector<dispatch_test::CachedForm*> list{ &form };
		std::string_view                        modifiers = "val(2)|val(x)";
		Input::ProcessModifiersForFormsCached(list, modifiers);
		EXPECT_TRUE(log.Contains(" Testing Modifiers HASH>>" + std::to_string(HashName("val")) + ",Value>>x,form>>00000007")) << log.Text();
		EXPECT_EQ(log.Text().find("is NOT valid"), std::string::npos) << "the rest of the trace is debug-only";
	}

	TEST_F(Dispatch, EveryModifierFailingLeavesTheRestOfTheListAlone)
	{
		auto                                    forms = std::vector{ MakeForm<dispatch_test::CachedForm>(1), MakeForm<dispatch_test::CachedForm>(2) };
		std::vector<dispatch_test::CachedForm*> list{ &forms[0], &forms[1] };
		// Neither "x" nor "/0" gives a usable number. Two calls in total means that both were
		// tried on form 1 and form 2 was not reached.
		std::string_view                        modifiers = "val(x)|val(/0)";
		Input::ProcessModifiersForFormsCached(list, modifiers);
		EXPECT_EQ(calls.size(), 2u);
		EXPECT_TRUE(log.Contains("No modifiers left after checking first form for them>>val(x)|val(/0)")) << log.Text();
	}

	TEST_F(Dispatch, ListWithoutWellFormedSegmentsChangesNothing)
	{
		// No segment at all, a segment without brackets, and an empty segment followed by one
		// without a right bracket. The calls are checked once after the loop, which covers the
		// three texts together.
		for (std::string_view text : { "", "val", "|val(" }) {
			auto                                    form = MakeForm<dispatch_test::CachedForm>(1);
			std::vector<dispatch_test::CachedForm*> list{ &form };
			std::string_view                        modifiers = text;
			Input::ProcessModifiersForFormsCached(list, modifiers);
			EXPECT_TRUE(log.Contains("No modifiers found in " + std::string(text))) << text;
		}
		EXPECT_TRUE(calls.empty());
		EXPECT_EQ(log.Text().find("bracket"), std::string::npos) << "malformed segments of a list are skipped silently";
	}

	TEST_F(Dispatch, PlainListTriesEverythingOnEveryForm)
	{
		auto                                   forms = std::vector{ MakeForm<dispatch_test::PlainForm>(1), MakeForm<dispatch_test::PlainForm>(2) };
		std::vector<dispatch_test::PlainForm*> list{ &forms[0], &forms[1] };
		// "abc" would be dropped after the first form in a cached list; here it reaches form 2 as
		// well. The empty segment after the last pipe adds no call.
		std::string_view                       modifiers = "val(abc)|val(+1)|";
		Input::ProcessModifiersForFormsCached(list, modifiers);
		const auto val = HashName("val");
		EXPECT_EQ(calls, (std::vector<Call>{ { val, "abc", 1 }, { val, "+1", 1 }, { val, "abc", 2 }, { val, "+1", 2 } }));
	}

	// The perk entry point is run with the plain test form, since only the order of calls and the
	// missing test line matter here.
	TEST_F(Dispatch, PerkStyleListHasNoFirstFormTest)
	{
		auto                                   forms = std::vector{ MakeForm<dispatch_test::PlainForm>(1), MakeForm<dispatch_test::PlainForm>(2) };
		std::vector<dispatch_test::PlainForm*> list{ &forms[0], &forms[1] };
		std::string_view                       modifiers = "a(1)|b(2)";
		Input::ProcessModifiersForPerks(list, modifiers);
		const auto a = HashName("a");
		const auto b = HashName("b");
		EXPECT_EQ(calls, (std::vector<Call>{ { a, "1", 1 }, { b, "2", 1 }, { a, "1", 2 }, { b, "2", 2 } }));
		EXPECT_EQ(log.Text().find(" Testing Modifiers"), std::string::npos) << log.Text();
	}
} // namespace
