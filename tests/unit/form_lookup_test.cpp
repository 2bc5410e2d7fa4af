// Forms named in patch text: by editor ID or by "Plugin.esm~hexid", checked against the form type the
// caller expects, against a simulated game that counts what it is asked.

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "foundation/FormLookup.h"
#include "foundation/INI.h"
#include "foundation/PooledString.h"
#include "foundation/Sections.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace
{
	// The order of the plugins sets their indexes: 0, 1 and 2. The index is the top byte of a form
	// ID, so ModRifle is 02000ABC. One plugin name has a space, to show that names are not split
	// or trimmed there.
	constexpr std::string_view kWorld = R"({
		"plugins": ["Starfield.esm", "Mod A.esp", "Second.esm"],
		"settings": {},
		"forms": [
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "001234", "editorID": "Rifle" },
			{ "type": "Ammo", "plugin": "Starfield.esm", "id": "001235", "editorID": "Bullet" },
			{ "type": "PCBN", "plugin": "Starfield.esm", "id": "002000", "editorID": "Branch" },
			{ "type": "PlanetContentNode", "plugin": "Starfield.esm", "id": "002001", "editorID": "Content" },
			{ "type": "Misc", "plugin": "Mod A.esp", "id": "000800", "editorID": "Wrench" },
			{ "type": "Weapon", "plugin": "Second.esm", "id": "000ABC", "editorID": "ModRifle" }
		]
	})";

	// How often the plugin asked the game for a form since the counter was made.
	class LookupCounter
	{
	public:
		// Remembers the totals at this moment, so lookups made earlier do not count. It keeps a
		// reference to the game and must not outlive it.
		explicit LookupCounter(const sim::Game& a_game) :
			_game(a_game), _editorID(a_game.EditorIDLookups()), _formID(a_game.FormIDLookups())
		{}
		[[nodiscard]] std::size_t ByEditorID() const { return _game.EditorIDLookups() - _editorID; }
		[[nodiscard]] std::size_t ByFormID() const { return _game.FormIDLookups() - _formID; }

	private:
		const sim::Game& _game;
		std::size_t      _editorID;
		std::size_t      _formID;
	};

	class FormLookupTest : public testing::Test
	{
	protected:
		// The default world lets the test framework build the fixture without arguments; derived
		// fixtures pass their own. The view has to stay valid just while the game is built from
		// it.
		explicit FormLookupTest(std::string_view a_world = kWorld) :
			_game(a_world) {}

		void SetUp() override
		{
			// In debug mode the pass below prints a line per plugin, and many tests expect an
			// empty console. This object turns the mode off until SetUp ends.
			const vtest::DebugMode quiet(false);
			// Has to run before a text with a plugin name is looked up, since such names are
			// searched in the list this fills.
			LoadedPlugins::Get();
		}
		void TearDown() override
		{
			// The flag and the plugin list are globals, so they would carry over into the next
			// test.
			INI::bShowWarningsIfFormNotBuilt = false;
			LoadedPlugins::vPlugins.clear();
			// Ends each test of this fixture with a check that the simulated game recorded no
			// faults.
			EXPECT_EQ(game().Faults(), std::vector<std::string>{});
		}

		sim::Game&                      game() { return _game.game(); }
		const std::vector<std::string>& Console() { return _game.game().ConsoleLines(); }
		RE::TESForm*                    Named(std::string_view a_editorID) { return game().FindByEditorID(a_editorID); }

		// Declared before the game, so it is built first and destroyed last, and the mode covers
		// the game's whole life.
		vtest::DebugMode     _debug;
		vtest::InProcessGame _game;
	};

	TEST_F(FormLookupTest, TextNamesAFormByEditorIDOrByPluginAndHexID)
	{
		struct Case
		{
			std::string_view text;
			std::string_view form; // editor ID of the form found; empty for none
			// A text without "~" asks the game once by editor ID, even when it is empty; a text
			// with "~" never does.
			std::size_t      editorIDLookups;
			// Zero where the text is turned down before the game is asked: an unknown plugin, an
			// ID that is not wholly hexadecimal, or an ID of zero.
			std::size_t      formIDLookups;
		};
		// "Starfield.esm~FF001234" reads as FF001234, loses its top byte and gives 001234, the
		// Rifle. "999999" is a well-formed ID that no form has, so it costs one lookup;
		// "1FF001234" does not fit in 32 bits and costs none. Spaces and case count in a plugin
		// name, but case does not in the digits.
		constexpr Case kCases[] = {
			{ "Rifle", "Rifle", 1, 0 },
			{ "Nope", "", 1, 0 },
			{ "Rifle ", "", 1, 0 },
			{ "", "", 1, 0 },
			{ "Starfield.esm~1234", "Rifle", 0, 1 },
			{ "Starfield.esm~001234", "Rifle", 0, 1 },
			{ "Second.esm~abc", "ModRifle", 0, 1 },
			{ "Second.esm~ABC", "ModRifle", 0, 1 },
			{ "Second.esm~000aBc", "ModRifle", 0, 1 },
			{ "Mod A.esp~800", "Wrench", 0, 1 },
			{ "Starfield.esm~FF001234", "Rifle", 0, 1 },  // only the low 24 bits count
			{ "Starfield.esm~000001234", "Rifle", 0, 1 }, // nine digits, but 32 bits
			{ "Starfield.esm~999999", "", 0, 1 },
			{ "Starfield.esm~1FF001234", "", 0, 0 }, // nine significant digits
			{ "Starfield.esm~0x1234", "", 0, 0 },
			{ "Starfield.esm~0", "", 0, 0 },
			{ "Starfield.esm~000", "", 0, 0 },
			{ "Starfield.esm~", "", 0, 0 },
			{ "Starfield.esm~12~34", "", 0, 0 },
			{ "Starfield.esm~ 1234", "", 0, 0 },
			{ "Starfield.esm~1234 ", "", 0, 0 },
			{ "Starfield.esm~-1234", "", 0, 0 },
			{ "Starfield.esm~+1234", "", 0, 0 },
			{ "Starfield.esm~g", "", 0, 0 },
			{ "starfield.esm~1234", "", 0, 0 },
			{ "Starfield.esm ~1234", "", 0, 0 },
			{ " ~1234", "", 0, 0 },
			{ "~1234", "", 0, 0 },
			{ "~", "", 0, 0 },
			{ "Nope.esm~1234", "", 0, 0 },
		};
		for (const auto& c : kCases) {
			SCOPED_TRACE(fmt::format("\"{}\"", c.text));
			const LookupCounter lookups(game());
			const auto*         form = Input::GetFormFromString(c.text);
			// Named searches the game before the counts are read below, so that search must not be
			// among the lookups the game counts.
			EXPECT_EQ(form, c.form.empty() ? nullptr : Named(c.form));
			EXPECT_EQ(lookups.ByEditorID(), c.editorIDLookups);
			EXPECT_EQ(lookups.ByFormID(), c.formIDLookups);
		}
		// Debug mode is on here, yet a text that finds nothing prints nothing on the console.
		EXPECT_TRUE(Console().empty());
	}

	TEST_F(FormLookupTest, EditorIDLookupGivesItsPooledStringBack)
	{
		// A form found, a form not found and the empty text: the string must be released on all
		// three ways out.
		for (const std::string_view text : { "Rifle", "Nope", "" }) {
			// The count is compared with its earlier value and not with zero, because the game may
			// hold references of its own, such as for the name of an existing form.
			const auto before = game().StringReferences(text);
			static_cast<void>(Input::GetFormFromString(text));
			EXPECT_EQ(game().StringReferences(text), before) << text;
		}
	}

	// Short texts are terminated in a buffer on the stack, longer ones on the heap: both hold the whole
	// text, also at the lengths around the buffer's size.
	TEST_F(FormLookupTest, PooledStringHoldsTheWholeTextAtEveryLength)
	{
		// The four lengths from 62 to 65 go up by one, so a terminator that overwrites or drops
		// the last character would show; 1 and 300 are clearly short and clearly long.
		for (const std::size_t length : { 1u, 62u, 63u, 64u, 65u, 300u }) {
			const std::string         text(length, 'k');
			const Input::PooledString pooled{ std::string_view(text) };
			EXPECT_EQ(pooled.view(), text) << length;
		}
	}

	TEST_F(FormLookupTest, FormIDsAreBuiltWithoutAskingTheGame)
	{
		struct Case
		{
			std::string_view text;
			unsigned int     formID;
		};
		// The plugin's index is shifted to the top byte and the low 24 bits of the number are
		// added: "Mod A.esp~FFFFFFFF" gives 01000000 + 00FFFFFF. "Starfield.esm~999999" has a
		// result although no form has that ID. 0 stands for every failure, which is unambiguous
		// because an ID of zero is refused.
		constexpr Case kCases[] = {
			{ "Starfield.esm~1234", 0x00001234 },
			{ "Second.esm~ABC", 0x02000ABC },
			{ "Mod A.esp~FFFFFFFF", 0x01FFFFFF },
			{ "Starfield.esm~999999", 0x00999999 },
			{ "", 0 },
			{ "Rifle", 0 },
			{ "Nope.esm~1", 0 },
			{ "Second.esm~0", 0 },
			{ "Second.esm~0x1", 0 },
			{ "Second.esm~100000000", 0 },
		};
		// One counter for the whole table: no row may ask the game.
		const LookupCounter lookups(game());
		for (const auto& c : kCases) {
			EXPECT_EQ(Input::GetFormIDFromString(c.text), c.formID) << c.text;
		}
		EXPECT_EQ(lookups.ByEditorID(), 0u);
		EXPECT_EQ(lookups.ByFormID(), 0u);
	}

	using CheckedLookup = std::function<Input::TESFormResult(std::string_view)>;

	struct CheckedCase
	{
		std::string_view label;
		CheckedLookup    lookup;
		std::string_view text;
		// Has to be read apart from the form: an allowed "~" is ok without a form, and a form of
		// the wrong type is not ok although the result holds it.
		bool             ok;
		std::string_view form;   // editor ID of the form in the result; empty for none
		std::string_view report; // the console line, empty for none
	};

	using Input::NoForm;

	// Captures by value, because the returned function is called after these parameters are gone.
	CheckedLookup Checking(NoForm a_noForm, std::optional<RE::FormType> a_type)
	{
		return [=](std::string_view a_text) { return Input::LookUpForm(a_text, a_noForm, a_type); };
	}

	// Lets the table use the numbers that the reports print. An int does not convert to the enum
	// by itself, so the overload above would not take one.
	CheckedLookup Checking(NoForm a_noForm, int a_type)
	{
		return Checking(a_noForm, static_cast<RE::FormType>(a_type));
	}

	// A section's lookup: its form type, any type for the pseudo-sections.
	CheckedLookup InSection(NoForm a_noForm, Input::Section a_section)
	{
		return Checking(a_noForm, Input::FormTypeOf(a_section));
	}

	// For values that accept two types; a form passes if it has either of them.
	CheckedLookup EitherOf(NoForm a_noForm, int a_first, int a_second)
	{
		return [=](std::string_view a_text) {
			return Input::LookUpForm(a_text, a_noForm, static_cast<RE::FormType>(a_first), static_cast<RE::FormType>(a_second));
		};
	}

	CheckedLookup Unchecked(NoForm a_noForm)
	{
		return Checking(a_noForm, Input::kAnyFormType);
	}

	// The one report for a refused "~", the same whichever types the caller accepts.
	constexpr std::string_view kNoneRefused = "ERROR - NULL form is not allowed in this case.";

	std::vector<CheckedCase> CheckedCases()
	{
		using Input::Section;
		constexpr auto refused = NoForm::kRefused;
		constexpr auto allowed = NoForm::kAllowed;
		const auto     section = [](int a_id) { return static_cast<Section>(a_id); };
		// Only the exact text "~" stands for no form: "~~" fails even where no form is allowed.
		// The rows for "Nope" expect no report, because the flag for missing forms is off unless a
		// test sets it. A wrong type is reported with the form's editor ID, its type and the
		// expected one: 48 against 49 for the Rifle.
		return {
			{ "refused, type", Checking(refused, 48), "Rifle", true, "Rifle", "" },
			{ "refused, type", Checking(refused, 48), "Starfield.esm~1234", true, "Rifle", "" },
			{ "refused, type", Checking(refused, 49), "Rifle", false, "Rifle", "ERROR - Found form <Rifle> type 48 is not equal to category it should be in in>>49" },
			{ "refused, type", Checking(refused, 48), "Bullet", false, "Bullet", "ERROR - Found form <Bullet> type 49 is not equal to category it should be in in>>48" },
			{ "refused, type", Checking(refused, 73), "Wrench", false, "Wrench", "ERROR - Found form <Wrench> type 40 is not equal to category it should be in in>>73" },
			{ "refused, type", Checking(refused, 48), "~", false, "", kNoneRefused },
			{ "refused, type", Checking(refused, 48), "Nope", false, "", "" },
			{ "allowed, type", Checking(allowed, 48), "~", true, "", "" },
			{ "allowed, type", Checking(allowed, 48), "Rifle", true, "Rifle", "" },
			{ "allowed, type", Checking(allowed, 49), "Bullet", true, "Bullet", "" },
			{ "allowed, type", Checking(allowed, 49), "Rifle", false, "Rifle", "ERROR - Found form <Rifle> type 48 is not equal to category it should be in in>>49" },
			{ "allowed, type", Checking(allowed, 48), "~~", false, "", "" },
			{ "refused, section", InSection(refused, section(48)), "Rifle", true, "Rifle", "" },
			{ "refused, section", InSection(refused, Section::kDebug), "Bullet", true, "Bullet", "" },
			{ "refused, section", InSection(refused, section(49)), "Rifle", false, "Rifle", "ERROR - Found form <Rifle> type 48 is not equal to category it should be in in>>49" },
			{ "refused, section", InSection(refused, section(48)), "~", false, "", kNoneRefused },
			{ "allowed, section", InSection(allowed, section(48)), "~", true, "", "" },
			{ "allowed, section", InSection(allowed, section(40)), "Mod A.esp~800", true, "Wrench", "" },
			{ "allowed, section", InSection(allowed, section(41)), "Wrench", false, "Wrench", "ERROR - Found form <Wrench> type 40 is not equal to category it should be in in>>41" },
			{ "refused, two types", EitherOf(refused, 190, 189), "Content", true, "Content", "" },
			{ "refused, two types", EitherOf(refused, 190, 189), "Branch", true, "Branch", "" },
			{ "refused, two types", EitherOf(refused, 190, 189), "Rifle", false, "Rifle", "ERROR - Found form <Rifle> type 48 is not equal to any categories supported for this values." },
			{ "refused, two types", EitherOf(refused, 190, 189), "~", false, "", kNoneRefused },
			{ "refused, two types", EitherOf(refused, 190, 189), "Nope", false, "", "" },
			{ "refused, any type", Unchecked(refused), "Rifle", true, "Rifle", "" },
			{ "refused, any type", Unchecked(refused), "Wrench", true, "Wrench", "" },
			{ "refused, any type", Unchecked(refused), "~", false, "", kNoneRefused },
			{ "refused, any type", Unchecked(refused), "Nope", false, "", "" },
			{ "allowed, any type", Unchecked(allowed), "~", true, "", "" },
			{ "allowed, any type", Unchecked(allowed), "Second.esm~ABC", true, "ModRifle", "" },
		};
	}

	TEST_F(FormLookupTest, CheckedLookupsAcceptTheirCategoriesAndReportTheRest)
	{
		for (const auto& c : CheckedCases()) {
			SCOPED_TRACE(fmt::format("{} \"{}\"", c.label, c.text));
			// The console keeps growing over the rows, so the lines before this point belong to
			// earlier rows and are left out below.
			const auto consoleBefore = Console().size();
			const auto result = c.lookup(c.text);
			EXPECT_EQ(result.ok, c.ok);
			// A refused "Bullet" is still expected in the result, with ok false, so a caller must
			// not take a form as proof of success.
			EXPECT_EQ(result.form, c.form.empty() ? nullptr : Named(c.form));
			const std::vector<std::string> printed(Console().begin() + static_cast<std::ptrdiff_t>(consoleBefore), Console().end());
			EXPECT_EQ(printed, c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{ std::string(c.report) });
		}
	}

	TEST_F(FormLookupTest, NoFormTextNeverAsksTheGame)
	{
		const LookupCounter lookups(game());
		for (const auto& c : CheckedCases()) {
			// Covers the refusing and the allowing lookups alike: "~" is decided before any search
			// by editor ID or form ID.
			if (c.text == "~") {
				static_cast<void>(c.lookup(c.text));
			}
		}
		EXPECT_EQ(lookups.ByEditorID(), 0u);
		EXPECT_EQ(lookups.ByFormID(), 0u);
	}

	TEST_F(FormLookupTest, MissingFormsAreReportedOnlyWhenAskedFor)
	{
		// Put back by TearDown.
		INI::bShowWarningsIfFormNotBuilt = true;
		EXPECT_FALSE(Input::LookUpForm("Nope", NoForm::kAllowed, RE::FormType::Weapon).ok);
		// This text is well formed and its plugin is loaded, but no form has the ID. It gets the
		// same report as an unknown editor ID, with the whole text in it.
		EXPECT_FALSE(Input::LookUpForm("Starfield.esm~999999", NoForm::kRefused, Input::kAnyFormType).ok);
		EXPECT_EQ(Console(), (std::vector<std::string>{
								 "ERROR - Cannot find specified form from line>>Nope",
								 "ERROR - Cannot find specified form from line>>Starfield.esm~999999",
							 }));
	}

	TEST_F(FormLookupTest, ReportsAndLogLinesOnlyInDebugMode)
	{
		// Turns off the mode that the fixture's own object turned on, until the end of this test.
		const vtest::DebugMode  debugOff(false);
		const vtest::LogCapture log;
		// With the flag on, missing forms would be reported too, so an empty console shows that
		// debug mode decides over the flag.
		INI::bShowWarningsIfFormNotBuilt = true;
		for (const auto& c : CheckedCases()) {
			static_cast<void>(c.lookup(c.text));
		}
		// The pass over the plugins prints as well in debug mode, so it is held to the same rule.
		LoadedPlugins::Get();
		EXPECT_TRUE(Console().empty());
		EXPECT_TRUE(log.Lines().empty());
	}

	TEST_F(FormLookupTest, LogsHowATextWasRead)
	{
		const vtest::LogCapture log;
		static_cast<void>(Input::GetFormFromString("Rifle"));
		static_cast<void>(Input::GetFormFromString("Second.esm~ABC"));
		static_cast<void>(Input::GetFormFromString("Other.esm~1"));
		static_cast<void>(Input::GetFormFromString("Second.esm~0x1"));
		// The lines show the order of the steps: the plugin name is read and searched first, and
		// the ID is converted after that. "Other.esm" therefore stops before its ID is touched,
		// while "Second.esm~0x1" gets as far as the conversion, whose line ends with the text and
		// the error number.
		EXPECT_EQ(log.Lines(), (std::vector<std::string>{
								   "Looking by Editor ID>>Rifle",
								   "Mod name>>Second.esm",
								   "BuiltFormID for Second.esm~ABC is 02000ABC",
								   "Mod name>>Other.esm",
								   "Plugin <Other.esm> is not loaded",
								   "Mod name>>Second.esm",
								   "Converstion FormID NOT successful>>0x1 0",
							   }));
	}

	TEST_F(FormLookupTest, LoadedPluginsFollowTheGamesOrder)
	{
		LoadedPlugins::Get(); // a second pass refills, it does not append
		// Stops the test here if the size is wrong, because the loop below indexes three entries.
		ASSERT_EQ(LoadedPlugins::vPlugins.size(), 3u);
		constexpr std::string_view kNames[] = { "Starfield.esm", "Mod A.esp", "Second.esm" };
		for (std::size_t i = 0; i < 3; ++i) {
			EXPECT_EQ(std::string_view(LoadedPlugins::vPlugins[i].name), kNames[i]);
			EXPECT_EQ(LoadedPlugins::vPlugins[i].modIndex, i);
			EXPECT_EQ(LoadedPlugins::GetModIndex(kNames[i]), i);
		}
		// Near misses of a loaded name: another case, a shorter name, spaces around it. 255 is the
		// answer for a name that is not in the list.
		for (const std::string_view name : { "second.esm", "Second.es", "Second.esm ", " Second.esm", "", "Second" }) {
			EXPECT_EQ(LoadedPlugins::GetModIndex(name), 255) << '"' << name << '"';
		}
	}

	TEST_F(FormLookupTest, LoadedPluginsAreShownOnTheConsoleInDebugMode)
	{
		const auto before = Console().size();
		// SetUp has already filled the list, but quietly; this second pass runs with debug mode
		// on.
		LoadedPlugins::Get();
		const std::vector<std::string> printed(Console().begin() + static_cast<std::ptrdiff_t>(before), Console().end());
		EXPECT_EQ(printed, (std::vector<std::string>{
							   "Mod Name>>Starfield.esm,ModIndex>>0",
							   "Mod Name>>Mod A.esp,ModIndex>>1",
							   "Mod Name>>Second.esm,ModIndex>>2",
						   }));
	}

	std::string ManyPluginsWorld()
	{
		std::string plugins;
		// Names from P000 to P256, 257 in all: one more than a byte can number.
		for (int i = 0; i < 257; ++i) {
			plugins += fmt::format("{}\"P{:03}.esm\"", i ? "," : "", i);
		}
		// Doubled braces come out as single ones in the formatted text; the lone {} takes the
		// plugin list.
		return fmt::format(R"({{"plugins":[{}],"settings":{{}},"forms":[
			{{ "type": "Misc", "plugin": "P000.esm", "id": "000800", "editorID": "First" }},
			{{ "type": "Misc", "plugin": "P001.esm", "id": "000800", "editorID": "Second" }}
		]}})",
						   plugins);
	}

	class ManyPlugins : public FormLookupTest
	{
	protected:
		// The temporary string lives until the base constructor has returned, which is long enough
		// for the view it takes.
		ManyPlugins() :
			FormLookupTest(ManyPluginsWorld()) {}
	};

	TEST_F(ManyPlugins, TheIndexIsAByteSoThe256thFileIsNotLoadedAndThe257thWraps)
	{
		ASSERT_EQ(LoadedPlugins::vPlugins.size(), 257u);
		EXPECT_EQ(LoadedPlugins::GetModIndex("P001.esm"), 1);
		EXPECT_EQ(LoadedPlugins::GetModIndex("P254.esm"), 254);
		// The 256th file really has index 255, but that is also the answer for an unknown name, so
		// the two cannot be told apart.
		EXPECT_EQ(LoadedPlugins::GetModIndex("P255.esm"), 255);
		// 256 does not fit in a byte and becomes 0, the index of P000.esm.
		EXPECT_EQ(LoadedPlugins::GetModIndex("P256.esm"), 0);

		const LookupCounter lookups(game());
		EXPECT_EQ(Input::GetFormFromString("P255.esm~800"), nullptr);
		// The index 255 ends the lookup before the game is asked.
		EXPECT_EQ(lookups.ByFormID(), 0u);

		// Index 0 and ID 800 give 00000800, which is the ID of the form in P000.esm. That is why
		// the next line finds "First", although P256.esm has no forms.
		EXPECT_EQ(Input::GetFormIDFromString("P256.esm~800"), 0x00000800u);
		EXPECT_EQ(Input::GetFormFromString("P256.esm~800"), Named("First"));
		EXPECT_EQ(Input::GetFormFromString("P001.esm~800"), Named("Second"));
	}

	// 304 characters, more than the 260 that a kept name may have at most.
	const std::string kLongName = std::string(300, 'n') + ".esm";

	class LongPluginName : public FormLookupTest
	{
	protected:
		LongPluginName() :
			FormLookupTest(fmt::format(R"({{"plugins":["Starfield.esm","{}"],"settings":{{}},"forms":[
				{{ "type": "Misc", "plugin": "{}", "id": "000800", "editorID": "Far" }}]}})",
									   kLongName, kLongName))
		{}
	};

	TEST_F(LongPluginName, IsCutAndSoNeverMatchesTheFullName)
	{
		ASSERT_EQ(LoadedPlugins::vPlugins.size(), 2u);
		// A view into the list's own entry: a new pass or a change of the list would leave it
		// dangling.
		const std::string_view kept = LoadedPlugins::vPlugins[1].name;
		EXPECT_LE(kept.size(), 260u);
		EXPECT_TRUE(std::string_view(kLongName).starts_with(kept));
		// The full name is compared with the shortened one and differs in length, so it counts as
		// not loaded.
		EXPECT_EQ(LoadedPlugins::GetModIndex(kLongName), 255);
		EXPECT_EQ(Input::GetFormFromString(kLongName + "~800"), nullptr);
		// The form is still reachable, by the name as it was cut.
		EXPECT_EQ(Input::GetFormFromString(std::string(kept) + "~800"), Named("Far"));
	}

	// Two plugin names that are the same once cut to the game's name buffer: the first of them is the
	// one a name finds, as a search from the front finds it.
	class PluginsCutToOneName : public FormLookupTest
	{
	protected:
		// The names first differ at character 301, behind the cut, so both are kept as the same
		// run of "n".
		PluginsCutToOneName() :
			FormLookupTest(fmt::format(R"({{"plugins":["Starfield.esm","{0}A.esm","{0}B.esm"],"settings":{{}},"forms":[
				{{ "type": "Misc", "plugin": "{0}A.esm", "id": "000800", "editorID": "InFirst" }},
				{{ "type": "Misc", "plugin": "{0}B.esm", "id": "000800", "editorID": "InSecond" }}]}})",
									   std::string(300, 'n')))
		{}
	};

	TEST_F(PluginsCutToOneName, TheFirstPluginOfANameWins)
	{
		ASSERT_EQ(LoadedPlugins::vPlugins.size(), 3u);
		// A copy, to be joined with the ID below.
		const std::string cut = LoadedPlugins::vPlugins[1].name;
		ASSERT_EQ(cut, LoadedPlugins::vPlugins[2].name);
		// Index 2 would mean that a later plugin of the same name replaced the earlier one.
		EXPECT_EQ(LoadedPlugins::GetModIndex(cut), 1);
		EXPECT_EQ(Input::GetFormFromString(cut + "~800"), Named("InFirst"));
	}

	// The name lookup answers for the list as it stands, also when the list changed after the pass
	// filled it.
	TEST_F(FormLookupTest, AListChangedAfterTheFillIsSearchedAsItStands)
	{
		// Looks the name up once before the change, so an answer remembered from this call would
		// show up below as a stale 2.
		ASSERT_EQ(LoadedPlugins::GetModIndex("Second.esm"), 2);
		LoadedPlugins::vPlugins.pop_back();
		EXPECT_EQ(LoadedPlugins::GetModIndex("Second.esm"), 255);
		// The entries that remain must still be found at their old places.
		EXPECT_EQ(LoadedPlugins::GetModIndex("Mod A.esp"), 1);
		LoadedPlugins::vPlugins.clear();
		EXPECT_EQ(LoadedPlugins::GetModIndex("Starfield.esm"), 255);
		LoadedPlugins::Get();
		// A new pass brings the removed plugins back under the same indexes.
		EXPECT_EQ(LoadedPlugins::GetModIndex("Second.esm"), 2);
	}

	TEST(HexFormID, WholeTextMustBeHexadecimal)
	{
		struct Case
		{
			std::string_view text;
			unsigned int     value;
			// The table shows three kinds of failure: 0 when digits were read but text is left
			// over, 22 when the text does not start with a digit, and 34 when the number does not
			// fit in 32 bits.
			int              error; // logged error number, -1 for success
		};
		// "0x10" reads its 0 and stops at the x, so it fails like "12g". Leading zeros do not
		// count towards the size: "000000001" is 1, while "100000000" is one more than FFFFFFFF.
		// "0" succeeds with the value that failures also give, so the log line is what tells them
		// apart.
		constexpr Case kCases[] = {
			{ "1234", 0x1234, -1 },
			{ "abcdef", 0xABCDEF, -1 },
			{ "ABCDEF", 0xABCDEF, -1 },
			{ "FFFFFFFF", 0xFFFFFFFF, -1 },
			{ "000000001", 1, -1 },
			{ "0", 0, -1 },
			{ "100000000", 0, 34 },
			{ "0x10", 0, 0 },
			{ "12 ", 0, 0 },
			{ "12g", 0, 0 },
			{ "", 0, 22 },
			{ " 12", 0, 22 },
			{ "-1", 0, 22 },
			{ "+1", 0, 22 },
			{ "g", 0, 22 },
		};
		// This test has no fixture, so it turns debug mode on itself; without it no conversion
		// error would be logged.
		const vtest::DebugMode debug;
		vtest::LogCapture      log;
		for (const auto& c : kCases) {
			SCOPED_TRACE(fmt::format("\"{}\"", c.text));
			// Drops the lines of the row before, as the whole log is compared.
			log.Clear();
			EXPECT_EQ(GetDECFromHEX(c.text), c.value);
			const auto expectedLog = c.error < 0 ? std::vector<std::string>{} : std::vector<std::string>{ fmt::format("Converstion FormID NOT successful>>{} {}", c.text, c.error) };
			EXPECT_EQ(log.Lines(), expectedLog);
		}
	}
} // namespace
