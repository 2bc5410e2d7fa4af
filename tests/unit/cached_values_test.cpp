/*
 * Checks how one modifier record is applied to a run of members, where the first member pays for
 * the text conversion or form lookup and the later ones reuse the cached result. Text, flags and
 * cached value travel in a Value passed by reference, so separate cases use fresh records.
 * ForEachForm supplies the loop and stops at a failed record; ApplyToList and SetAll build on it
 * for numbers and forms. The number tests compare results, flags and log lines, while the fixture
 * tests run against a simulated game and also count lookups and console reports.
 */
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/FormLookup.h"
#include "foundation/Values.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace
{
	using Value = Input::CachedModifier::Value;

	// A failed record keeps just the tried bit, with no operation bit, whatever operator its text
	// began with.
	constexpr std::uint8_t kFailed = Value::kConversionTried;
	constexpr std::uint8_t kCached = Value::kConversionTried | Value::kCacheValid;

	// One modifier applied to a list of members, first to last, with one record, as the dispatcher
	// does: a modifier that failed on the first form is dropped for the rest.
	template <class Members, class Apply>
	void ForEachForm(Members& a_members, Value& a_value, Apply a_apply)
	{
		for (auto& member : a_members) {
			a_apply(member);
			// The check comes after the call, so a fresh record gets its chance to convert on the
			// first member. After a failure the remaining members keep their start values, which
			// is why the failing cases expect unchanged lists.
			if (a_value.Failed()) {
				return;
			}
		}
	}

	template <class T>
	std::vector<T> ApplyToList(std::string_view a_text, std::vector<T> a_members, Value& a_value)
	{
		a_value.text = a_text;
		ForEachForm(a_members, a_value, [&](T& a_member) { Input::ApplyMemberNumberMofidier(a_value, a_member); });
		return a_members;
	}

	// Plain equality, except that two NaNs count as the same number. 0.0f / 0 gives NaN, which
	// never equals itself, so == alone would reject the expected result.
	template <class T>
	bool SameNumber(T a_left, T a_right)
	{
		if constexpr (std::is_floating_point_v<T>) {
			if (std::isnan(a_left) || std::isnan(a_right)) {
				return std::isnan(a_left) && std::isnan(a_right);
			}
		}
		return a_left == a_right;
	}

	template <class T>
	struct ListCase
	{
		std::string_view text;
		std::vector<T>   members;
		std::vector<T>   expected;
		std::uint8_t     flags;
	};

	template <class T>
	void CheckLists(const std::vector<ListCase<T>>& a_cases)
	{
		for (const auto& c : a_cases) {
			SCOPED_TRACE(fmt::format("\"{}\" on {}", c.text, c.members));
			Value      value;
			const auto result = ApplyToList(c.text, c.members, value);
			ASSERT_EQ(result.size(), c.expected.size());
			for (std::size_t i = 0; i < result.size(); ++i) {
				EXPECT_TRUE(SameNumber(result[i], c.expected[i])) << "form " << i << ": " << result[i];
			}
			EXPECT_EQ(value.flags, c.flags);
		}
	}

	TEST(CachedNumber, IntListsConvertOnceAndApplyToEveryForm)
	{
		// The first character is the operator and the rest is the number: "+-5" adds -5, so 10
		// becomes 5, and "-1" subtracts 1 instead of setting -1. Without an operator the number is
		// set. Integer division truncates toward zero, so -7 / 2 gives -3. "*0.5" is refused
		// because 0.5 is no int; a truncated operand would turn the members into 0.
		CheckLists<int>({
			{ "+10", { 1, 2, 3 }, { 11, 12, 13 }, kCached | Value::kAdd },
			{ "5", { 1, 2 }, { 5, 5 }, kCached | Value::kSet },
			{ "-1", { 1, 2 }, { 0, 1 }, kCached | Value::kSubtract },
			{ "*3", { 1, -2 }, { 3, -6 }, kCached | Value::kMultiply },
			{ "/2", { 7, -7 }, { 3, -3 }, kCached | Value::kDivide },
			{ "+-5", { 10, 20 }, { 5, 15 }, kCached | Value::kAdd },
			{ "*0.5", { 10, 20 }, { 10, 20 }, kFailed },
			{ "/0", { 10, 20 }, { 10, 20 }, kFailed },
			{ "x5", { 10, 20 }, { 10, 20 }, kFailed },
			{ "x", { 10 }, { 10 }, kFailed },
			{ "", { 10 }, { 10 }, kFailed },
		});
	}

	TEST(CachedNumber, FloatListsDivideByZeroInFloatingPoint)
	{
		constexpr float kInf = std::numeric_limits<float>::infinity();
		// A float member accepts the zero divisor that an int refuses: 1 / 0 is infinity and 0 / 0
		// is NaN. A dot is refused as the first character of the text, but not behind an operator.
		CheckLists<float>({
			{ "*0.5", { 10.0f, 3.0f }, { 5.0f, 1.5f }, kCached | Value::kMultiply },
			{ "/0", { 1.0f, -1.0f, 0.0f }, { kInf, -kInf, std::numeric_limits<float>::quiet_NaN() }, kCached | Value::kDivide },
			{ "1e3", { 1.0f, 2.0f }, { 1000.0f, 1000.0f }, kCached | Value::kSet },
			{ "-.5", { 1.0f, 2.0f }, { 0.5f, 1.5f }, kCached | Value::kSubtract },
			{ ".5", { 1.0f }, { 1.0f }, kFailed },
		});
	}

	TEST(CachedNumber, UnsignedListsWrapAndRefuseZeroDivisors)
	{
		// Results wrap modulo 256: 250 + 10 is 260 and becomes 4, and 5 - 10 becomes 251. Only the
		// result may wrap, not the number in the text, so "256" is refused.
		CheckLists<unsigned char>({
			{ "5", { 1, 2, 3 }, { 5, 5, 5 }, kCached | Value::kSet },
			{ "+10", { 1, 2 }, { 11, 12 }, kCached | Value::kAdd },
			{ "+10", { 250, 251 }, { 4, 5 }, kCached | Value::kAdd },
			{ "-10", { 5, 15 }, { 251, 5 }, kCached | Value::kSubtract },
			{ "/0", { 5, 15 }, { 5, 15 }, kFailed },
			{ "256", { 5 }, { 5 }, kFailed },
		});
		// 65537 * 65536 is 2^32 + 65536 and wraps to 65536. "+-1" is refused here although int
		// takes "+-5", since -1 is no unsigned number.
		CheckLists<unsigned int>({
			{ "-1", { 0, 1 }, { UINT_MAX, 0 }, kCached | Value::kSubtract },
			{ "*65536", { 65536, 65537 }, { 0, 65536 }, kCached | Value::kMultiply },
			{ "/0", { 5, 15 }, { 5, 15 }, kFailed },
			{ "+-1", { 5 }, { 5 }, kFailed },
		});
	}

	// Later forms must get exactly what the first form got from the same start value, including where
	// the result wraps (where converting a double result back would be out of range).
	template <class T>
	void CheckLaterFormsMatchTheFirst(T a_start, std::span<const std::string_view> a_texts)
	{
		for (const auto text : a_texts) {
			SCOPED_TRACE(fmt::format("\"{}\" on {}", text, a_start));
			// The overload without a record gives the reference result. When it refuses the text,
			// single stays at a_start and the list has to stay there too.
			T single = a_start;
			Input::ApplyMemberNumberMofidier(text, single);

			Value      value;
			const auto list = ApplyToList(text, std::vector<T>(4, a_start), value);
			for (const auto member : list) {
				EXPECT_TRUE(SameNumber(member, single)) << member << " instead of " << single;
			}
		}
	}

	TEST(CachedNumber, LaterFormsGetWhatTheFirstFormGot)
	{
		// From INT_MIN, "*-1" and "/-1" both have the true result 2147483648, one more than an int
		// holds. The rule tested is agreement between the two paths, so no results are written
		// down.
		constexpr std::string_view kIntTexts[] = { "+1", "-1", "*-1", "/-1", "*2147483647", "-2147483648", "/7", "0" };
		CheckLaterFormsMatchTheFirst<int>(INT_MAX, kIntTexts);
		CheckLaterFormsMatchTheFirst<int>(INT_MIN, kIntTexts);
		CheckLaterFormsMatchTheFirst<int>(-7, kIntTexts);

		// UINT_MAX times 4294967295 is 2^64 - 2^33 + 1, which wraps to 1. A double has 53
		// significant bits and loses that final 1, so a product computed in double would not
		// match.
		constexpr std::string_view kUnsignedTexts[] = { "+1", "-1", "*4294967295", "/3", "+4294967295", "4294967295" };
		CheckLaterFormsMatchTheFirst<unsigned int>(0, kUnsignedTexts);
		CheckLaterFormsMatchTheFirst<unsigned int>(UINT_MAX, kUnsignedTexts);

		constexpr std::string_view kByteTexts[] = { "+255", "-1", "*200", "/3", "255" };
		CheckLaterFormsMatchTheFirst<unsigned char>(0, kByteTexts);
		CheckLaterFormsMatchTheFirst<unsigned char>(200, kByteTexts);

		// 16777216 is 2^24, where adding 1 in float rounds back to 16777216 although a double
		// would hold 16777217. From 3.4e38, "*3" overflows a float but not a double.
		constexpr std::string_view kFloatTexts[] = { "+1", "*3", "/3", "-0.1", "*1e38", "/0", "+-inf" };
		CheckLaterFormsMatchTheFirst<float>(0.1f, kFloatTexts);
		CheckLaterFormsMatchTheFirst<float>(16777216.0f, kFloatTexts);
		CheckLaterFormsMatchTheFirst<float>(3.4e38f, kFloatTexts);
	}

	TEST(CachedNumber, TheCacheHoldsTheConvertedNumber)
	{
		Value value;
		value.text = "+200";
		unsigned char member = 100;
		Input::ApplyMemberNumberMofidier(value, member);
		// The operand is cached, not the result: 100 + 200 wraps to 44 in the byte, while the
		// record keeps 200 for the next member.
		EXPECT_EQ(value.cache.number, 200.0);

		Value floatValue;
		floatValue.text = "*0.1";
		float floatMember = 1.0f;
		Input::ApplyMemberNumberMofidier(floatValue, floatMember);
		// The float nearest to 0.1 is not the double nearest to it. The cache holds the float one,
		// widened, so later members are multiplied by the same number as the first.
		EXPECT_EQ(floatValue.cache.number, static_cast<double>(0.1f));
	}

	TEST(CachedNumber, ACachedRecordWithoutOperationLeavesTheMember)
	{
		Value value;
		value.flags = kCached;
		value.cache.number = 5.0;
		int member = 1;
		Input::ApplyMemberNumberMofidier(value, member);
		EXPECT_EQ(member, 1);
	}

	TEST(CachedNumber, ANumberCachedForAWiderTypeIsNotConvertedOutOfRange)
	{
		Value value;
		value.text = "3e38";
		float first = 0.0f;
		Input::ApplyMemberNumberMofidier(value, first);
		ASSERT_EQ(value.flags, kCached | Value::kSet);

		// 3e38 fits a float but no int, and converting such a double to int is undefined behaviour
		// in C++. A valid cache is therefore not enough: the number also has to fit the type of
		// the member it is applied to.
		int member = 1;
		Input::ApplyMemberNumberMofidier(value, member);
		EXPECT_EQ(member, 1);
	}

	TEST(CachedBool, ConvertsOnceAndSetsEveryForm)
	{
		struct BoolCase
		{
			std::string_view text;
			bool             changes;
			bool             result;
			std::uint8_t     flags;
		};
		// A number without an operator is compared with zero: "2" and "1e0" give true, "0.0" gives
		// false. "-1" is refused, as a bool takes no operations, and "1x" because of the text left
		// over. No operation bit is set for a bool.
		constexpr BoolCase kCases[] = {
			{ "2", true, true, kCached },
			{ "0.0", true, false, kCached },
			{ "1e0", true, true, kCached },
			{ "x", false, false, kFailed },
			{ "-1", false, false, kFailed },
			{ "1x", false, false, kFailed },
			{ "", false, false, kFailed },
		};
		for (const auto& c : kCases) {
			SCOPED_TRACE(c.text);
			Value value;
			value.text = c.text;
			// Mixed start values make a write visible for either result: "2" has to flip the first
			// and last member, "0.0" the middle one.
			bool members[] = { false, true, false };
			ForEachForm(members, value, [&](bool& a_member) { Input::ApplyMemberNumberMofidier(value, a_member); });
			EXPECT_EQ(value.flags, c.flags);
			if (c.changes) {
				EXPECT_EQ(members[0], c.result);
				EXPECT_EQ(members[1], c.result);
				EXPECT_EQ(members[2], c.result);
			} else {
				EXPECT_FALSE(members[0]);
				EXPECT_TRUE(members[1]);
			}
		}
	}

	TEST(CachedNumber, LogsTheFirstConversionAndTheCachedUse)
	{
		const vtest::DebugMode  debug;
		const vtest::LogCapture log;
		Value                   value;
		ApplyToList<int>("+10", { 1, 2 }, value);
		// Two lines per member: both log the start, then the first logs its conversion and the
		// second the cached number. The full vector is compared, so an extra line fails as well.
		EXPECT_EQ(log.Lines(), (std::vector<std::string>{
								   "ApplyMemberModifier ALT starts>>+10",
								   "Value after converting>>10. Setting cached value",
								   "ApplyMemberModifier ALT starts>>+10",
								   "Cached num valid>>10",
							   }));
	}

	// The number converts before the operation is looked at, so the conversion is logged also when
	// the operation is unknown or refused.
	TEST(CachedNumber, LogsTheConversionBeforeTheOperationIsTried)
	{
		struct Case
		{
			std::string_view         text;
			std::vector<std::string> log;
		};
		const Case cases[] = {
			{ "x10", { "ApplyMemberModifier ALT starts>>x10", "Value after converting>>10. Setting cached value", "Operation not supported>>x10" } },
			{ "/0", { "ApplyMemberModifier ALT starts>>/0", "Value after converting>>0. Setting cached value" } },
		};
		vtest::InProcessGame   game; // the console of the report
		const vtest::DebugMode debug;
		for (const auto& c : cases) {
			SCOPED_TRACE(c.text);
			const vtest::LogCapture log;
			Value                   value;
			EXPECT_EQ(ApplyToList<int>(c.text, { 1, 2 }, value), (std::vector<int>{ 1, 2 }));
			EXPECT_EQ(value.flags, kFailed);
			EXPECT_EQ(log.Lines(), c.log);
		}
	}
} // namespace

namespace
{
	// Holds a form for each member type tried below, plus OtherAmmo as a start value distinct from
	// Ammo and Rifle as a form of the wrong type. The IDs are hexadecimal: "Starfield.esm~102"
	// finds 000102.
	constexpr std::string_view kFormWorld = R"({
		"plugins": ["Starfield.esm"],
		"settings": {},
		"forms": [
			{ "type": "Projectile", "plugin": "Starfield.esm", "id": "000101", "editorID": "Projectile" },
			{ "type": "Ammo", "plugin": "Starfield.esm", "id": "000102", "editorID": "Ammo" },
			{ "type": "Water", "plugin": "Starfield.esm", "id": "000103", "editorID": "Water" },
			{ "type": "Perk", "plugin": "Starfield.esm", "id": "000104", "editorID": "Perk" },
			{ "type": "Keyword", "plugin": "Starfield.esm", "id": "000105", "editorID": "Keyword" },
			{ "type": "StoryManagerQuestNode", "plugin": "Starfield.esm", "id": "000106", "editorID": "QuestNode" },
			{ "type": "Quest", "plugin": "Starfield.esm", "id": "000107", "editorID": "Quest" },
			{ "type": "Spell", "plugin": "Starfield.esm", "id": "000108", "editorID": "Spell" },
			{ "type": "FormList", "plugin": "Starfield.esm", "id": "000109", "editorID": "FormList" },
			{ "type": "TerminalMenu", "plugin": "Starfield.esm", "id": "00010A", "editorID": "TerminalMenu" },
			{ "type": "Ammo", "plugin": "Starfield.esm", "id": "00010B", "editorID": "OtherAmmo" },
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "00010C", "editorID": "Rifle" }
		]
	})";

	class CachedGameValues : public testing::Test
	{
	protected:
		CachedGameValues() :
			_game(kFormWorld)
		{
			// _debug has turned debug mode on by now; this turns it off for the plugin loading,
			// and it comes back when the constructor ends.
			const vtest::DebugMode quiet(false);
			LoadedPlugins::Get();
		}
		void TearDown() override
		{
			LoadedPlugins::vPlugins.clear();
			EXPECT_EQ(game().Faults(), std::vector<std::string>{});
		}

		sim::Game&                      game() { return _game.game(); }
		const std::vector<std::string>& Console() { return _game.game().ConsoleLines(); }
		RE::TESForm*                    Named(std::string_view a_editorID) { return game().FindByEditorID(a_editorID); }

		// The form value applied to three members, first form first, with one record.
		template <class T>
		std::array<T*, 3> SetAll(std::string_view a_text, T* a_start, Value& a_value)
		{
			std::array<T*, 3> members{ a_start, a_start, a_start };
			a_value.text = a_text;
			ForEachForm(members, a_value, [&](T*& a_member) { Input::SetFormFromModifier(a_member, a_value); });
			return members;
		}

		vtest::DebugMode     _debug;
		vtest::InProcessGame _game;
	};

	TEST_F(CachedGameValues, FormValueIsLookedUpOnceForTheWholeList)
	{
		auto* const other = static_cast<RE::TESAmmo*>(Named("OtherAmmo"));
		struct Case
		{
			std::string_view text;
			std::string_view result; // editor ID the members take; empty for null
			std::uint8_t     flags;
			std::size_t      editorIDLookups;
			std::size_t      formIDLookups;
		};
		// Three members cost at most one lookup. "~" means null and "Starfield.esm~0" is refused,
		// both without a lookup. "Rifle" is found but is a weapon, so the members keep OtherAmmo,
		// which also tells a member left alone from one set to null.
		constexpr Case kCases[] = {
			{ "Ammo", "Ammo", kCached, 1, 0 },
			{ "Starfield.esm~102", "Ammo", kCached, 0, 1 },
			{ "~", "", kCached, 0, 0 },
			{ "Rifle", "OtherAmmo", kFailed, 1, 0 },
			{ "Nope", "OtherAmmo", kFailed, 1, 0 },
			{ "Starfield.esm~0", "OtherAmmo", kFailed, 0, 0 },
		};
		for (const auto& c : kCases) {
			SCOPED_TRACE(c.text);
			// The counters run on across the cases, so differences are compared. The Named calls
			// in the loop below add nothing to them.
			const auto editorIDBefore = game().EditorIDLookups();
			const auto formIDBefore = game().FormIDLookups();
			Value      value;
			const auto members = SetAll<RE::TESAmmo>(c.text, other, value);
			for (auto* member : members) {
				EXPECT_EQ(member, c.result.empty() ? nullptr : Named(c.result));
			}
			EXPECT_EQ(value.flags, c.flags);
			EXPECT_EQ(game().EditorIDLookups() - editorIDBefore, c.editorIDLookups);
			EXPECT_EQ(game().FormIDLookups() - formIDBefore, c.formIDLookups);
		}
		// The wrong type is reported once, on the first form.
		EXPECT_EQ(Console(), std::vector<std::string>{ "ERROR - Found form <Rifle> type 48 is not equal to category it should be in in>>49" });
	}

	TEST_F(CachedGameValues, EveryFormMemberTypeTakesFormsOfItsType)
	{
		// Each member takes forms of its own class's type only.
		const auto check = [&](auto* a_typeTag, std::string_view a_editorID) {
			using T = std::remove_pointer_t<decltype(a_typeTag)>;
			SCOPED_TRACE(a_editorID);
			Value      value;
			const auto members = SetAll<T>(a_editorID, nullptr, value);
			// The last member is checked because it was filled from the cache, not by the lookup.
			EXPECT_EQ(members[2], Named(a_editorID));
			EXPECT_EQ(value.flags, kCached);
		};
		check(static_cast<RE::BGSProjectile*>(nullptr), "Projectile");
		check(static_cast<RE::TESAmmo*>(nullptr), "Ammo");
		check(static_cast<RE::TESWaterForm*>(nullptr), "Water");
		check(static_cast<RE::BGSPerk*>(nullptr), "Perk");
		check(static_cast<RE::BGSKeyword*>(nullptr), "Keyword");
		check(static_cast<BGSStoryManagerQuestNode*>(nullptr), "QuestNode");
		check(static_cast<RE::TESQuest*>(nullptr), "Quest");
		check(static_cast<RE::SpellItem*>(nullptr), "Spell");
		check(static_cast<RE::BGSListForm*>(nullptr), "FormList");
		check(static_cast<RE::BGSTerminalMenu*>(nullptr), "TerminalMenu");
		EXPECT_TRUE(Console().empty());
	}

	TEST_F(CachedGameValues, ProblemsAreReportedOnceOnTheFirstForm)
	{
		Value op;
		ApplyToList<int>("x5", { 1, 2, 3 }, op);
		Value boolValue;
		boolValue.text = "true";
		bool members[] = { false, false };
		ForEachForm(members, boolValue, [&](bool& a_member) { Input::ApplyMemberNumberMofidier(boolValue, a_member); });
		Value noOperation;
		// These two bits are the 3 at the end of the last expected line.
		noOperation.flags = kCached;
		int member = 1;
		Input::ApplyMemberNumberMofidier(noOperation, member);

		EXPECT_EQ(Console(), (std::vector<std::string>{
								 "ERROR - Operation not supported>>x5",
								 "ERROR - Cannot apply mathematical operations on bool modifier>>true",
								 "ERROR - Could not proceed with flags in cached double value>>3",
							 }));
	}
} // namespace
