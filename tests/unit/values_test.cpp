/*
 * Checks how text becomes a number, how a modifier text changes a number or bool member, and how
 * quoted text replaces a pooled string or a display name. Most number tests are tables of cases
 * run through a shared template, which applies each text and compares the result; for conversions
 * it compares the log as well. The tests that read the console or use pooled strings share a
 * fixture with a simulated game, which gives the strings back and checks for faults at the end.
 * Expected log lines depend on debug mode being on.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <RE/GameServices.h>

#include "foundation/Values.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace
{
	// Not 0, because 0 is a logged error number itself: it stands for a number that was read with
	// text left over behind it.
	constexpr int kNoError = -1; // the conversion succeeds

	// In the tables, 22 goes with text that does not begin with a number of the type, 34 with a
	// number outside its range, and 0 with leftover text, as in "12abc", where 12 is read and
	// "abc" remains.
	template <class T>
	struct ParseCase
	{
		std::string_view text;
		T                value; // for a failure: what the conversion had read, which is not returned
		int              error; // the logged error number, or kNoError
	};

	template <class T>
	void ExpectSameNumber(T a_actual, T a_expected)
	{
		if constexpr (std::is_floating_point_v<T>) {
			// NaN is unequal to itself, so a plain comparison would fail on the right answer.
			if (std::isnan(a_expected)) {
				EXPECT_TRUE(std::isnan(a_actual)) << a_actual;
				return;
			}
		}
		EXPECT_EQ(a_actual, a_expected);
	}

	template <class T>
	void CheckConversions(std::span<const ParseCase<T>> a_cases)
	{
		// Failed conversions are logged only in debug mode. Without this the log would stay empty
		// and each refused case would fail.
		const vtest::DebugMode debug;
		vtest::LogCapture      log;
		for (const auto& expected : a_cases) {
			SCOPED_TRACE(fmt::format("\"{}\"", expected.text));
			log.Clear();
			const auto result = GetNumberFromString<T>(expected.text);
			// Ends the check before an empty result could be dereferenced below. The remaining
			// cases of that table are then skipped.
			ASSERT_EQ(result.has_value(), expected.error == kNoError);
			if (expected.error == kNoError) {
				ExpectSameNumber(*result, expected.value);
				EXPECT_TRUE(log.Lines().empty());
			} else {
				// The whole log is compared, so a second line or another wording fails too.
				EXPECT_EQ(log.Lines(), std::vector<std::string>{ fmt::format("Converstion NOT successful>>{}, error>> {}", expected.text, expected.error) });
			}
		}
	}

	// Words and separators no number type accepts, with the error the conversion gives.
	template <class T>
	constexpr ParseCase<T> kRefusedEverywhere[] = {
		{ "", 0, 22 },
		{ "+5", 0, 22 },
		{ " 5", 0, 22 },
		{ "5 ", 5, 0 },
		{ "0x10", 0, 0 },
		{ "1,5", 1, 0 },
		{ "x", 0, 22 },
		{ "12abc", 12, 0 },
	};

	// One table serves all eight types, so its values are kept small enough for the narrowest,
	// signed char.
	TEST(NumberFromText, AnyTypeRefusesSignsSpacesPrefixesAndCommas)
	{
		// The type has to be named: a span parameter cannot be deduced from an array.
		CheckConversions<int>(kRefusedEverywhere<int>);
		CheckConversions<short>(kRefusedEverywhere<short>);
		CheckConversions<signed char>(kRefusedEverywhere<signed char>);
		CheckConversions<unsigned int>(kRefusedEverywhere<unsigned int>);
		CheckConversions<unsigned short>(kRefusedEverywhere<unsigned short>);
		CheckConversions<unsigned char>(kRefusedEverywhere<unsigned char>);
		CheckConversions<float>(kRefusedEverywhere<float>);
		CheckConversions<double>(kRefusedEverywhere<double>);
	}

	TEST(NumberFromText, SignedIntegersTakeAMinusAndTheirRange)
	{
		// Each limit is tested together with its neighbour: 2147483647 is taken and 2147483648 is
		// out of range. "5.5" and "1e3" are read up to the first character that is no digit and
		// refused for the rest.
		constexpr ParseCase<int> kInt[] = {
			{ "0", 0, kNoError },
			{ "007", 7, kNoError },
			{ "-5", -5, kNoError },
			{ "-0", 0, kNoError },
			{ "-", 0, 22 },
			{ "--5", 0, 22 },
			{ "2147483647", INT_MAX, kNoError },
			{ "-2147483648", INT_MIN, kNoError },
			{ "2147483648", 0, 34 },
			{ "-2147483649", 0, 34 },
			{ "99999999999999999999", 0, 34 },
			{ "5.5", 5, 0 },
			{ "1e3", 1, 0 },
		};
		CheckConversions<int>(kInt);

		constexpr ParseCase<short> kShort[] = {
			{ "32767", 32767, kNoError },
			{ "-32768", -32768, kNoError },
			{ "32768", 0, 34 },
			{ "-32769", 0, 34 },
			{ "-", 0, 22 },
		};
		CheckConversions<short>(kShort);

		constexpr ParseCase<signed char> kSignedChar[] = {
			{ "127", 127, kNoError },
			{ "-128", -128, kNoError },
			{ "128", 0, 34 },
			{ "-129", 0, 34 },
		};
		CheckConversions<signed char>(kSignedChar);
	}

	TEST(NumberFromText, UnsignedIntegersTakeNoSignAtAll)
	{
		// Even "-0" is refused, though its value would fit: the minus itself is not accepted for
		// an unsigned type.
		constexpr ParseCase<unsigned int> kUnsignedInt[] = {
			{ "4294967295", UINT_MAX, kNoError },
			{ "4294967296", 0, 34 },
			{ "-1", 0, 22 },
			{ "-0", 0, 22 },
		};
		CheckConversions<unsigned int>(kUnsignedInt);

		constexpr ParseCase<unsigned short> kUnsignedShort[] = {
			{ "65535", 65535, kNoError },
			{ "65536", 0, 34 },
			{ "-1", 0, 22 },
		};
		CheckConversions<unsigned short>(kUnsignedShort);

		constexpr ParseCase<unsigned char> kUnsignedChar[] = {
			{ "0", 0, kNoError },
			{ "255", 255, kNoError },
			{ "256", 0, 34 },
			{ "-1", 0, 22 },
		};
		CheckConversions<unsigned char>(kUnsignedChar);
	}

	TEST(NumberFromText, FloatingPointTakesDecimalsExponentsAndWords)
	{
		constexpr float            kInf = std::numeric_limits<float>::infinity();
		constexpr float            kNaN = std::numeric_limits<float>::quiet_NaN();
		// "1e" has no exponent digits, so 1 is read and the "e" is left over. "0x1p3" stops in the
		// same way after its 0. "3.5e38" is above the largest float and "1e-50" too small for one,
		// and both count as out of range.
		constexpr ParseCase<float> kFloat[] = {
			{ "1e3", 1000.0f, kNoError },
			{ "1E3", 1000.0f, kNoError },
			{ "2.5e-1", 0.25f, kNoError },
			{ "1e+2", 100.0f, kNoError },
			{ ".5", 0.5f, kNoError },
			{ "-.5", -0.5f, kNoError },
			{ "5.", 5.0f, kNoError },
			{ "inf", kInf, kNoError },
			{ "INF", kInf, kNoError },
			{ "Infinity", kInf, kNoError },
			{ "-inf", -kInf, kNoError },
			{ "nan", kNaN, kNoError },
			{ "NaN", kNaN, kNoError },
			{ "nf", 0.0f, 22 },
			{ "-", 0.0f, 22 },
			{ ".", 0.0f, 22 },
			{ "e5", 0.0f, 22 },
			{ "1e", 1.0f, 0 },
			{ "infx", kInf, 0 },
			{ "0x1p3", 0.0f, 0 },
			{ "3.5e38", 0.0f, 34 },
			{ "1e-50", 0.0f, 34 },
		};
		CheckConversions<float>(kFloat);

		// The first text is the one float refuses, so the range follows the type asked for.
		constexpr ParseCase<double> kDouble[] = {
			{ "3.5e38", 3.5e38, kNoError },
			{ "1.7976931348623157e308", 1.7976931348623157e308, kNoError },
			{ "1e400", 0.0, 34 },
			{ "0.0", 0.0, kNoError },
		};
		CheckConversions<double>(kDouble);
	}

	TEST(NumberFromText, FailuresAreLoggedOnlyInDebugMode)
	{
		const vtest::DebugMode  debugOff(false);
		const vtest::LogCapture log;
		// The conversion fails as before; only its log line is missing.
		EXPECT_FALSE(GetNumberFromString<int>("x"));
		EXPECT_TRUE(log.Lines().empty());
	}

	template <class T>
	struct ModifierCase
	{
		T                member;
		std::string_view value;
		T                expected;
	};

	template <class T>
	void CheckModifiers(std::span<const ModifierCase<T>> a_cases)
	{
		for (const auto& c : a_cases) {
			SCOPED_TRACE(fmt::format("{} with \"{}\"", c.member, c.value));
			// The modifier works in place, so it gets a copy and the table stays constant.
			T member = c.member;
			Input::ApplyMemberNumberMofidier(c.value, member);
			ExpectSameNumber(member, c.expected);
		}
	}

	TEST(NumberModifier, IntSetsAndChangesInWrappingArithmetic)
	{
		// A leading sign is an operation, so "-5" takes 5 from 10 and does not set -5. In "+-5"
		// the plus is the operation and -5 the operand, which gives 5. Text that does not convert
		// and a division by zero leave the member alone. Overflow wraps: 100000 * 100000 is
		// 10000000000, less twice 4294967296, which is 1410065408.
		constexpr ModifierCase<int> kCases[] = {
			{ 10, "5", 5 },
			{ 10, "+5", 15 },
			{ 10, "-5", 5 },
			{ 10, "*3", 30 },
			{ 10, "/3", 3 },
			{ 10, "/-3", -3 },
			{ -7, "/2", -3 },
			{ 10, "+-5", 5 },
			{ 10, "-15", -5 },
			{ 10, "5.5", 10 },
			{ 10, "x5", 10 },
			{ 10, "x", 10 },
			{ 10, "", 10 },
			{ 10, "-", 10 },
			{ 10, "+ 5", 10 },
			{ 10, "/0", 10 },
			{ 0, "/0", 0 },
			{ INT_MAX, "+1", INT_MIN },
			{ INT_MIN, "-1", INT_MAX },
			{ INT_MIN, "/-1", INT_MIN },
			{ INT_MIN, "*-1", INT_MIN },
			{ 65536, "*65536", 0 },
			{ 100000, "*100000", 1410065408 },
			{ 10, "2147483648", 10 },
		};
		CheckModifiers<int>(kCases);
	}

	TEST(NumberModifier, ShortIsComputedWideAndStoredIn16Bits)
	{
		// 300 * 300 is 90000, less 65536, which leaves 24464. Only results wrap: the operand
		// itself has to fit, so setting "32768" changes nothing.
		constexpr ModifierCase<short> kCases[] = {
			{ 10, "5", 5 },
			{ 10, "+-5", 5 },
			{ -32768, "*-1", -32768 },
			{ -32768, "/-1", -32768 },
			{ 32767, "+1", -32768 },
			{ -32768, "-1", 32767 },
			{ 300, "*300", 24464 },
			{ 10, "/0", 10 },
			{ 10, "/-4", -2 },
			{ 10, "32768", 10 },
		};
		CheckModifiers<short>(kCases);
	}

	TEST(NumberModifier, UnsignedTypesWrapModuloTheirWidth)
	{
		// Results wrap at 256: 100 + 200 is 300, stored as 44, and 5 - 10 becomes 251. "+-5" does
		// nothing here, because the operand "-5" is no unsigned number.
		constexpr ModifierCase<unsigned char> kUnsignedChar[] = {
			{ 100, "256", 100 },
			{ 100, "+200", 44 },
			{ 100, "-101", 255 },
			{ 5, "-10", 251 },
			{ 16, "*16", 0 },
			{ 100, "/3", 33 },
			{ 100, "/0", 100 },
			{ 100, "+-5", 100 },
			{ 100, "255", 255 },
		};
		CheckModifiers<unsigned char>(kUnsignedChar);

		constexpr ModifierCase<unsigned short> kUnsignedShort[] = {
			{ 0, "-1", 65535 },
			{ 65535, "+1", 0 },
			{ 300, "*300", 24464 },
			{ 10, "/0", 10 },
			{ 10, "+-5", 10 },
			{ 10, "65536", 10 },
		};
		CheckModifiers<unsigned short>(kUnsignedShort);

		// 3 - 5 is two below zero, which wraps to UINT_MAX - 1.
		constexpr ModifierCase<unsigned int> kUnsignedInt[] = {
			{ 0, "-1", UINT_MAX },
			{ 3, "-5", UINT_MAX - 1 },
			{ UINT_MAX, "+1", 0 },
			{ 65536, "*65536", 0 },
			{ UINT_MAX, "*2", UINT_MAX - 1 },
			{ UINT_MAX, "/2", UINT_MAX / 2 },
			{ 7, "/2", 3 },
			{ 10, "/0", 10 },
			{ 10, "+-5", 10 },
			{ 10, "4294967295", UINT_MAX },
		};
		CheckModifiers<unsigned int>(kUnsignedInt);
	}

	TEST(NumberModifier, FloatUsesSinglePrecision)
	{
		constexpr float               kInf = std::numeric_limits<float>::infinity();
		// A value that does not start with a digit is split into operation and operand. ".5"
		// therefore does not set 0.5, and "inf" is split into "i" and "nf", which does not
		// convert. Unlike the integers, a division by zero is carried out and gives infinity, or
		// NaN for 0 / 0. An operand beyond float, such as 1e39, is refused, while a result beyond
		// it becomes infinity.
		constexpr ModifierCase<float> kCases[] = {
			{ 10.0f, "1e3", 1000.0f },
			{ 10.0f, ".5", 10.0f },
			{ 10.0f, "-.5", 9.5f },
			{ 10.0f, "inf", 10.0f },
			{ 10.0f, "*0.5", 5.0f },
			{ 10.0f, "+-inf", -kInf },
			{ 10.0f, "/0", kInf },
			{ -10.0f, "/0", -kInf },
			{ 0.0f, "/0", std::numeric_limits<float>::quiet_NaN() },
			{ 10.0f, "-1e39", 10.0f },
			{ 3.4e38f, "*10", kInf },
			{ 10.0f, "+5,5", 10.0f },
			{ 0.1f, "+0.2", 0.1f + 0.2f },
		};
		CheckModifiers<float>(kCases);
	}

	TEST(NumberModifier, BoolTakesANumberAndNoOperation)
	{
		struct BoolCase
		{
			std::string_view value;
			// False when the text is refused; the member then keeps its initial value and result
			// is not looked at.
			bool             changes;
			bool             result;
		};
		constexpr BoolCase kCases[] = {
			{ "1", true, true },
			{ "2.5", true, true },
			{ "1e0", true, true },
			{ "0", true, false },
			{ "0.0", true, false },
			{ "-1", false, false },
			{ "true", false, false },
			{ "", false, false },
			{ "1x", false, false },
			{ "0x1", false, false },
		};
		for (const auto& c : kCases) {
			// Both starting values are needed: writing true over true would look the same as
			// writing nothing.
			for (const bool initial : { false, true }) {
				SCOPED_TRACE(fmt::format("{} with \"{}\"", initial, c.value));
				bool member = initial;
				Input::ApplyMemberNumberMofidier(c.value, member);
				EXPECT_EQ(member, c.changes ? c.result : initial);
			}
		}
	}

	TEST(NumberModifier, LogsTheValueAndTheBoolResultInDebugMode)
	{
		const vtest::DebugMode  debug;
		const vtest::LogCapture log;
		int                     number = 1;
		Input::ApplyMemberNumberMofidier("+2", number);
		bool flag = false;
		// "2.5" shows that the text for a bool is read as a floating-point number, where an int
		// conversion would refuse it. Any number but zero gives true.
		Input::ApplyMemberNumberMofidier("2.5", flag);
		EXPECT_EQ(log.Lines(), (std::vector<std::string>{ "ApplyMemberFloatMofidier +2", "ApplyMemberFloatMofidier for BOOL 2.5", "Bool result>>2.5" }));
	}
} // namespace

namespace
{
	class GameValues : public testing::Test
	{
	protected:
		// Runs while the members still exist, so the strings can be given back to the living game.
		void TearDown() override
		{
			for (auto* string : { &_string, &_name._text }) {
				// A null pointer means that no text was ever set, so there is no reference to
				// release.
				if (string->data()) {
					RE::GameFixedStringRelease(*string);
				}
			}
			// Asked after the releases, so a fault caused by them is reported too.
			EXPECT_EQ(game().Faults(), std::vector<std::string>{});
		}

		sim::Game&                      game() { return _game.game(); }
		const std::vector<std::string>& Console() { return _game.game().ConsoleLines(); }

		vtest::DebugMode       _debug;
		// Declared before the strings, so the game is built first and destroyed after them.
		vtest::InProcessGame   _game;
		RE::BSFixedString      _string{ nullptr };
		RE::BGSLocalizedString _name{ { nullptr } };
	};

	TEST_F(GameValues, NumberModifierReportsAnUnknownOperationOnlyWhenTheRestConverts)
	{
		int member = 10;
		// The rest, "5", converts, so the unknown operation is reported. For "x" alone the rest is
		// empty and nothing is printed, which is why four calls give three lines.
		Input::ApplyMemberNumberMofidier("x5", member);
		Input::ApplyMemberNumberMofidier("x", member);
		Input::ApplyMemberNumberMofidier(".5", member);
		float real = 1.0f;
		Input::ApplyMemberNumberMofidier(".5", real);
		EXPECT_EQ(member, 10);
		EXPECT_EQ(real, 1.0f);
		EXPECT_EQ(Console(), (std::vector<std::string>{ "ERROR - Operation not supported>>x5", "ERROR - Operation not supported>>.5",
														"ERROR - Operation not supported>>.5" }));
	}

	TEST_F(GameValues, BoolModifierReportsOperations)
	{
		bool member = false;
		// Anything that does not start with a digit counts as an operation here, even "true", and
		// is reported with its full text.
		for (const std::string_view value : { "-1", "true", "+1" }) {
			Input::ApplyMemberNumberMofidier(value, member);
		}
		EXPECT_FALSE(member);
		EXPECT_EQ(Console(), (std::vector<std::string>{
								 "ERROR - Cannot apply mathematical operations on bool modifier>>-1",
								 "ERROR - Cannot apply mathematical operations on bool modifier>>true",
								 "ERROR - Cannot apply mathematical operations on bool modifier>>+1",
							 }));
	}

	TEST_F(GameValues, QuotedTextSetsAPooledString)
	{
		// Filled in place: GCC 12 warns (wrongly) about a char added to a long string.
		const auto quoted = [](std::size_t a_length) {
			// a_length counts the text without its two quotes, so quoted(253) is 255 characters
			// long.
			std::string text(a_length + 2, 'x');
			text.front() = text.back() = '"';
			return text;
		};
		const std::string longest = quoted(253);
		const std::string tooLong = quoted(254);
		const std::string kept = longest.substr(1, 253);
		struct Case
		{
			std::string_view value;
			std::string_view text;   // the member afterwards
			std::string      report; // the console line, empty for none
		};
		// The order of the rows matters, since each starts with the string the row before it left.
		// The refused rows expect the text of the longest accepted one to be still there. Only the
		// outer quotes are taken off, so quotes inside the text stay.
		const Case kCases[] = {
			{ R"("abc")", "abc", "" },
			{ R"("")", "", "" },
			{ R"("a")", "a", "" },
			{ R"("say "hi"")", R"(say "hi")", "" },
			{ longest, kept, "" },
			{ tooLong, kept, "ERROR - Maximum lenght is exceeded for model>>>>" + tooLong },
			{ R"(")", kept, "ERROR - Lenght of string is less than 2(it must be enclosed in quotes)" },
			{ "", kept, "ERROR - Lenght of string is less than 2(it must be enclosed in quotes)" },
			{ "abc", kept, "ERROR - String is not put in quotes" },
			{ R"("abc)", kept, "ERROR - String is not put in quotes" },
			{ R"(abc")", kept, "ERROR - String is not put in quotes" },
			{ R"('abc')", kept, "ERROR - String is not put in quotes" },
			{ R"("next")", "next", "" },
		};
		for (const auto& c : kCases) {
			SCOPED_TRACE(c.value.substr(0, 20));
			const bool        held = _string.data() != nullptr;
			// A copy of its own, so the old text can still be looked up after Set has given its
			// reference back.
			const std::string old(_string.view());
			const auto        oldReferences = game().StringReferences(old);
			const auto        consoleBefore = Console().size();
			Input::SFString::Set(_string, c.value);
			EXPECT_EQ(_string.view(), c.text);
			EXPECT_EQ(game().StringReferences(c.text), 1u);
			// Where the text stays the same, as in the refused rows, the reference has to stay as
			// well, so no drop is expected.
			if (held && c.text != old) {
				EXPECT_EQ(game().StringReferences(old), oldReferences - 1) << "the old text was not given back";
			}
			// The console keeps the lines of all rows, so only those added by this one are
			// compared.
			const std::vector<std::string> printed(Console().begin() + static_cast<std::ptrdiff_t>(consoleBefore), Console().end());
			EXPECT_EQ(printed, c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{ c.report });
		}
	}

	TEST_F(GameValues, DisplayNameKeepsItsLocalizationTag)
	{
		struct Case
		{
			std::string_view old;
			std::string_view result;
		};
		// Only a name that starts with "<ID=" keeps its tag. From the first row the 13 characters
		// up to ">" are kept and "New" follows; "<ID" lacks the equals sign and is replaced whole.
		constexpr Case kCases[] = {
			{ "<ID=0001A2B3>Old Name", "<ID=0001A2B3>New" },
			{ "<ID=0001A2B3>", "<ID=0001A2B3>New" },
			{ "<ID=12>", "<ID=12>New" }, // a tag shorter than 13 characters is copied no further than it goes
			{ "<ID=", "<ID=New" },
			{ "<ID", "New" },
			{ "Plain", "New" },
			{ "", "New" },
		};
		Input::SFString::Set(_name, R"("First")"); // a name that holds no string yet
		EXPECT_EQ(_name.view(), "First");
		for (const auto& c : kCases) {
			SCOPED_TRACE(c.old);
			// Released first, because the old text is then set without SFString::Set, whose tag
			// handling would otherwise act on the setup too. A reference left here would also
			// upset the count of 0 checked below.
			if (_name._text.data()) {
				RE::GameFixedStringRelease(_name._text);
			}
			// A string_view need not end in a null character, so a temporary string supplies one;
			// it lives until the call has returned.
			RE::GameFixedStringSet(_name._text, std::string(c.old).c_str(), 1);
			Input::SFString::Set(_name, R"("New")");
			EXPECT_EQ(_name.view(), c.result);
			EXPECT_EQ(game().StringReferences(c.old), 0u);
		}
		// The last row already left "New" in the name, so the console line, not the text, is what
		// shows that a value without quotes is refused.
		Input::SFString::Set(_name, "New");
		EXPECT_EQ(_name.view(), "New");
		EXPECT_EQ(Console(), std::vector<std::string>{ "ERROR - String is not put in quotes" });
	}
} // namespace
