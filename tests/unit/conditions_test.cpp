// Named conditions against the simulated game: the tables the parser reads, what each item text
// becomes once attached to a game condition list (read back from the world), the attachment itself,
// and the copy of items between condition forms.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <RE/Forms.h>
#include <RE/GameServices.h>

#include "foundation/FormLookup.h"
#include "stages/lists/ConditionForms.h"
#include "stages/lists/ConditionItems.h"
#include "stages/lists/Conditions.h"
#include "stages/lists/StagedArrays.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace
{
	using Json = nlohmann::json;
	namespace Condition = Input::Condition;

	// Function rows of the simulated game's table (sim/src/Tables.cpp).
	enum Function : std::uint16_t
	{
		// Expected items carry these values as functionIndex, which is a row number in the
		// function table, so a row moved there has to be moved here as well.
		kAlwaysTrue = 0,
		kCompareNumber = 2,
		kHasTestKeyword = 3,
		kIsFormOfType = 4,
		kRollDice = 5,
		kIsNamedForm = 6,
		kTestFlagWord = 7,
		kReadsOddParameter = 8,
		kHidesItsParameter = 9,
		kComparesNames = 10,
		kScalesForm = 11,
	};

	// The full spelling used when the world is written back, with six ID digits. Condition texts
	// may be shorter: "Starfield.esm~700" and "KW" both lead to kKW.
	constexpr const char* kKW = "Starfield.esm~000700";
	constexpr const char* kG = "Starfield.esm~000701";
	constexpr const char* kW = "Starfield.esm~000702";

	// Source offers an item for each kind of content that copying has to handle: a form parameter,
	// a global as compared value (flag 4), and a string parameter with a reference handle. Empty
	// and One cover appending to a list without and with items, and List keeps its conditions in a
	// leveled list instead of a condition form.
	constexpr std::string_view kWorld = R"({ "plugins": ["Starfield.esm"], "settings": {}, "forms": [
		{ "type": "Keyword", "plugin": "Starfield.esm", "id": "000700", "editorID": "KW" },
		{ "type": "Global", "plugin": "Starfield.esm", "id": "000701", "editorID": "G", "value": 3 },
		{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000702", "editorID": "W" },
		{ "type": "ConditionForm", "plugin": "Starfield.esm", "id": "000800", "editorID": "Empty", "conditions": [] },
		{ "type": "ConditionForm", "plugin": "Starfield.esm", "id": "000801", "editorID": "One", "conditions": [
			{ "runOn": 1, "functionIndex": 1, "flags": 0, "value": 9.0 } ] },
		{ "type": "ConditionForm", "plugin": "Starfield.esm", "id": "000802", "editorID": "Source", "conditions": [
			{ "runOn": 0, "functionIndex": 3, "flags": 0, "value": 1.0, "param1": "KW" },
			{ "runOn": 0, "functionIndex": 5, "flags": 4, "value": "G", "param1": 6 },
			{ "runOn": 3, "functionIndex": 6, "flags": 96, "value": 2.0, "param1": "Wrench: the big one", "objectRefHandle": 7 } ] },
		{ "type": "LVLLItem", "plugin": "Starfield.esm", "id": "000900", "editorID": "List", "conditions": [
			{ "runOn": 0, "functionIndex": 0, "flags": 0, "value": 1.0 } ] }
	] })";

	// A condition item as the world writes it back.
	Json Item(int a_runOn, int a_function, int a_flags, Json a_value, Json a_param1 = nullptr, Json a_param2 = nullptr, int a_handle = 0)
	{
		return { { "runOn", a_runOn }, { "functionIndex", a_function }, { "flags", a_flags }, { "value", std::move(a_value) }, { "param1", std::move(a_param1) }, { "param2", std::move(a_param2) }, { "objectRefHandle", a_handle } };
	}

	// Runs named conditions through a simulated game: Define fills the store, an attachment copies
	// from it to a form's list, and ItemsOf reads the result back from the serialized world. The
	// store and the plugin list outlive a test, which is why TearDown empties both; the game
	// itself is a member and is built anew for each test.
	class Conditions : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// Keeps the debug lines of plugin loading out of _log; debug mode is on again when
			// SetUp returns.
			const vtest::DebugMode quiet(false);
			LoadedPlugins::Get();
		}
		void TearDown() override
		{
			Condition::vStoredConditions.clear();
			LoadedPlugins::vPlugins.clear();
			EXPECT_EQ(game().Faults(), std::vector<std::string>{});
		}

		sim::Game&                      game() { return _game.game(); }
		const std::vector<std::string>& Console() { return game().ConsoleLines(); }

		template <class T>
		T& Form(std::string_view a_editorID)
		{
			RE::TESForm* const form = game().FindByEditorID(a_editorID);
			EXPECT_TRUE(form && form->Is(T::FORMTYPE)) << a_editorID;
			return *static_cast<T*>(form);
		}
		RE::TESCondition& ListOf(std::string_view a_conditionForm) { return Form<RE::BGSConditionForm>(a_conditionForm).conditions; }

		// The condition items of a form in the world written back.
		Json ItemsOf(std::string_view a_editorID)
		{
			// The whole world is serialized and parsed again on each call, so the result is a
			// snapshot: later changes to the game do not show in it. Tests rely on that when they
			// keep the items from before a change.
			const Json world = Json::parse(game().ToJson());
			for (const auto& form : world["forms"]) {
				if (form.value("editorID", "") == a_editorID) {
					return form["conditions"];
				}
			}
			// ADD_FAILURE records the failure and goes on, so a value still has to be returned;
			// null differs from the item arrays the tests expect.
			ADD_FAILURE() << "no form " << a_editorID;
			return nullptr;
		}

		// Defines a named condition as a Condition line does; false when the line stores nothing.
		bool Define(std::string_view a_name, std::string_view a_items)
		{
			const auto before = Condition::vStoredConditions.size();
			Condition::ProcessConditionLine(a_name, a_items);
			return Condition::vStoredConditions.size() == before + 1;
		}

		std::vector<const RE::TESConditionItem*> Chain(const RE::TESCondition& a_list)
		{
			std::vector<const RE::TESConditionItem*> items;
			// The limit of 100 ends the walk on a chain that loops back to itself.
			for (const RE::TESConditionItem* item = a_list.head; item && items.size() < 100; item = item->next) {
				items.push_back(item);
			}
			return items;
		}

		// Declaration order matters: debug mode and the log capture exist before the game is built
		// and are destroyed after it, so both cover its whole lifetime.
		vtest::DebugMode     _debug;
		vtest::LogCapture    _log;
		vtest::InProcessGame _game{ kWorld };
	};

	TEST_F(Conditions, ParameterTypeCodesMapToTheirKinds)
	{
		// Codes up to 103 that are in none of these lists are forms, apart from 2, which is a
		// float. kNotTaken holds the codes in that range that have no kind.
		constexpr std::uint32_t kStrings[]{ 0, 73 };
		constexpr std::uint32_t kIntegers[]{ 1, 8, 23, 28, 32, 46, 53, 62, 66, 89, 93, 98, 101, 102 };
		constexpr std::uint32_t kNotTaken[]{ 12, 22, 34, 38, 44, 45, 61, 64, 65, 71, 72, 75, 76, 84, 85 };
		const auto              in = [](const auto& a_codes, std::uint32_t a_code) { return std::ranges::find(a_codes, a_code) != std::end(a_codes); };

		RE::ScriptParameter parameter{};
		RE::ScriptFunction  function{};
		function.numParameters = 1;
		// One parameter object serves the whole loop. The function points at it, so changing
		// typeCode is enough to present the next code.
		function.parameters = &parameter;
		std::size_t known = 0;
		for (std::uint32_t code = 0; code < 300; ++code) {
			SCOPED_TRACE(code);
			parameter.typeCode = code;
			std::uint8_t expected = Condition::kParamForm;
			if (in(kStrings, code)) {
				expected = Condition::kParamString;
			} else if (in(kIntegers, code)) {
				expected = Condition::kParamInteger;
			} else if (code == 2) {
				expected = Condition::kParamFloat;
			} else if (in(kNotTaken, code) || code > 103) {
				expected = Condition::kParamUndetermined;
			}
			known += expected != Condition::kParamUndetermined;
			EXPECT_EQ(Condition::GetParamTypeFromFunction(&function, 0), expected);
		}
		// The 104 codes from 0 to 103 less the 15 in kNotTaken leave 89. The other 211 of the 300,
		// those 15 and the 196 above 103, must each report once on the console.
		EXPECT_EQ(known, 89u);
		EXPECT_EQ(std::ranges::count(Console(), "ERROR - CANNOT FIND PARAMETER type in the array"), 300 - 89);
	}

	TEST_F(Conditions, RunOnObjectsByExactName)
	{
		// Matching is exact in case and spacing: "Player Ship" is 14, but "PlayerShip", "subject"
		// and "Subject " with its trailing space give 255, the answer for an unknown name. The
		// codes have gaps, so a position in this list is not a code.
		const std::pair<std::string_view, int> kNames[]{
			{ "Subject", 0 },
			{ "Target", 1 },
			{ "CombatTarget", 3 },
			{ "LinkedReference", 4 },
			{ "QuestAlias", 5 },
			{ "PackageData", 6 },
			{ "EventData", 7 },
			{ "CommandTarget", 9 },
			{ "EventCameraRef", 10 },
			{ "MyKiller", 11 },
			{ "Player Ship", 14 },
			{ "subject", 255 },
			{ "PlayerShip", 255 },
			{ "Subject ", 255 },
			{ "", 255 },
		};
		for (const auto& [name, code] : kNames) {
			EXPECT_EQ(Condition::GetRunOnObject(name), code) << name;
		}
		// Checked before "Reference" is tried: an unknown name gives 255 silently, whereas
		// "Reference" gives 255 together with a console error.
		EXPECT_TRUE(Console().empty());
		EXPECT_EQ(Condition::GetRunOnObject("Reference"), 255);
		EXPECT_EQ(Console(), std::vector<std::string>{ "ERROR - References are not supported atm." });
	}

	// The names come from the game's table: rows without a name are left out and a name met again
	// keeps its first row.
	TEST_F(Conditions, ScriptFunctionsComeFromTheGamesTable)
	{
		// The map outlives a test and a filled one is not read again, so it is emptied to make the
		// next call go through the table whichever tests ran before.
		Condition::ScriptFunctions.clear();
		Condition::GetScriptFunctions();
		// Two rows get no entry, so 959 of 961 remain. Row 951 is one of them: it repeats
		// "SimRollDice", and the lookup has to give row 5.
		EXPECT_EQ(Condition::ScriptFunctions.size(), RE::kScriptFunctionCount - 2);
		EXPECT_TRUE(_log.Contains("Found 959 script functions")) << _log.Text();
		const RE::ScriptFunction* const                  table = RE::GetScriptFunctionTable();
		const std::pair<std::string_view, std::uint16_t> kRows[]{ { "SimAlwaysTrue", 0 }, { "SimRollDice", 5 }, { "SimFunction960", 960 } };
		for (const auto& [name, index] : kRows) {
			const auto found = Condition::ScriptFunctions.find(name);
			ASSERT_NE(found, Condition::ScriptFunctions.end()) << name;
			EXPECT_EQ(found->second.index, index);
			EXPECT_EQ(found->second.function, &table[index]);
		}
		EXPECT_FALSE(Condition::ScriptFunctions.contains(""));
		EXPECT_STREQ(table[951].name, "SimRollDice");

		// Filled once: a second call reads nothing.
		_log.Clear();
		Condition::GetScriptFunctions();
		EXPECT_TRUE(_log.Lines().empty());
	}

	TEST_F(Conditions, ParameterKindsOfTheGamesFunctions)
	{
		Condition::GetScriptFunctions();
		struct Case
		{
			const char*  function;
			std::size_t  index;
			std::uint8_t kind;
			const char*  logLine; // or ""
		};
		// The index counts from 0. SimHasTestKeyword has a single parameter, so index 1 is past
		// its count and gives kParamNone, which is not the same as kParamUndetermined for a
		// parameter that exists but has an unknown type code.
		const Case kCases[]{
			{ "SimAlwaysTrue", 0, Condition::kParamNone, "" },
			{ "SimHasTestKeyword", 0, Condition::kParamForm, "Param type is>>4" },
			{ "SimHasTestKeyword", 1, Condition::kParamNone, "param exceeds NumParams of the function>>1" },
			{ "SimIsFormOfType", 1, Condition::kParamInteger, "Param type from script>>1" },
			{ "SimCompareNumber", 0, Condition::kParamFloat, "" },
			{ "SimComparesNames", 1, Condition::kParamString, "" },
			{ "SimReadsOddParameter", 0, Condition::kParamUndetermined, "CANNOT FIND PARAMETER type in the array" },
			{ "SimHidesItsParameter", 0, Condition::kParamNone, "Params are NULL" },
		};
		for (const auto& c : kCases) {
			SCOPED_TRACE(fmt::format("{} {}", c.function, c.index));
			// Without this, a line logged by an earlier case could satisfy the Contains below.
			_log.Clear();
			EXPECT_EQ(Condition::GetParamTypeFromFunction(Condition::ScriptFunctions.at(c.function).function, c.index), c.kind);
			if (*c.logLine) {
				EXPECT_TRUE(_log.Contains(c.logLine)) << _log.Text();
			}
		}
	}

	struct ParsedCase
	{
		const char* items;
		Json        item; // as the world writes it back once attached
	};

	// What the game gets from each item text: one line defines it, the attachment writes it to an
	// empty condition list, and the world written back shows it.
	TEST_F(Conditions, ItemsTextsBecomeTheseGameItems)
	{
		const std::string longText(255, 'x');
		// An item text is run-on object, function, operator, value, two parameters and then
		// optional flag words, split at colons. The flags byte combines the operator code shifted
		// left by 5, 0x04 for a global as value, and one bit per flag word. ">=" is code 3, so
		// 0x60. ">" with G and all four words gives 0x40 | 0x04 | 0x01 | 0x02 | 0x08 | 0x10 =
		// 0x5F.
		const ParsedCase  kCases[]{
			 { "Subject:SimAlwaysTrue:=:1:0:0", Item(0, kAlwaysTrue, 0x00, 1.0) },
			 // Operators: bits 5-7; any other text, the empty one included, is code 7.
			 { "Subject:SimAlwaysTrue:!:1:0:0", Item(0, kAlwaysTrue, 0x20, 1.0) },
			 { "Subject:SimAlwaysTrue:>:1:0:0", Item(0, kAlwaysTrue, 0x40, 1.0) },
			 { "Subject:SimAlwaysTrue:>=:1:0:0", Item(0, kAlwaysTrue, 0x60, 1.0) },
			 { "Subject:SimAlwaysTrue:<:1:0:0", Item(0, kAlwaysTrue, 0x80, 1.0) },
			 { "Subject:SimAlwaysTrue:<=:1:0:0", Item(0, kAlwaysTrue, 0xA0, 1.0) },
			 { "Subject:SimAlwaysTrue:!=:1:0:0", Item(0, kAlwaysTrue, 0xE0, 1.0) },
			 { "Subject:SimAlwaysTrue::1:0:0", Item(0, kAlwaysTrue, 0xE0, 1.0) },
			 { "Subject:SimAlwaysTrue:==:1:0:0", Item(0, kAlwaysTrue, 0xE0, 1.0) },
			 // Values: a number when the first character is a digit, else a global's text.
			 { "Subject:SimAlwaysTrue:=:0.5:0:0", Item(0, kAlwaysTrue, 0x00, 0.5) },
			 { "Subject:SimAlwaysTrue:=:1e3:0:0", Item(0, kAlwaysTrue, 0x00, 1000.0) },
			 { "Subject:SimAlwaysTrue:=:007:0:0", Item(0, kAlwaysTrue, 0x00, 7.0) },
			 { "Subject:SimAlwaysTrue:=:G:0:0", Item(0, kAlwaysTrue, 0x04, kG) },
			 { "Subject:SimAlwaysTrue:>:Starfield.esm~701:0:0", Item(0, kAlwaysTrue, 0x44, kG) },
			 // Run-on objects.
			 { "Target:SimAlwaysTrue:=:1:0:0", Item(1, kAlwaysTrue, 0x00, 1.0) },
			 { "Player Ship:SimAlwaysTrue:=:1:0:0", Item(14, kAlwaysTrue, 0x00, 1.0) },
			 { "MyKiller:SimAlwaysTrue:=:1:0:0", Item(11, kAlwaysTrue, 0x00, 1.0) },
			 // Parameters by the function's kinds; a parameter the function does not take is ignored
			 // (but not empty).
			 { "Subject:SimAlwaysTrue:=:1:x:y", Item(0, kAlwaysTrue, 0x00, 1.0) },
			 { "Subject:SimHasTestKeyword:=:1:KW:0", Item(0, kHasTestKeyword, 0x00, 1.0, kKW) },
			 { "Subject:SimHasTestKeyword:=:1:Starfield.esm~700:anything", Item(0, kHasTestKeyword, 0x00, 1.0, kKW) },
			 { "Subject:SimHasTestKeyword:=:1:W:0", Item(0, kHasTestKeyword, 0x00, 1.0, kW) }, // a form of any type
			 { "Subject:SimHasTestKeyword:=:1:~:0", Item(0, kHasTestKeyword, 0x00, 1.0, nullptr) },
			 { "Target:SimIsFormOfType:=:1:W:48", Item(1, kIsFormOfType, 0x00, 1.0, kW, 48) },
			 { "Subject:SimRollDice:>:3:-4:0", Item(0, kRollDice, 0x40, 3.0, -4) },
			 { "Subject:SimTestFlagWord:=:1:2147483647:-2147483648", Item(0, kTestFlagWord, 0x00, 1.0, 2147483647, -2147483648LL) },
			 { "Subject:SimCompareNumber:<:2:2.5:0", Item(0, kCompareNumber, 0x80, 2.0, 2.5) },
			 { "Subject:SimScalesForm:=:1:KW:0.25", Item(0, kScalesForm, 0x00, 1.0, kKW, 0.25) },
			 { "Subject:SimHidesItsParameter:=:1:x:0", Item(0, kHidesItsParameter, 0x00, 1.0) },
			 // Quoted strings: the text between the quotes, colons included.
			 { R"(Subject:SimIsNamedForm:=:1:"Wrench: the big one":0)", Item(0, kIsNamedForm, 0x00, 1.0, "Wrench: the big one") },
			 { R"(Subject:SimIsNamedForm:=:1:"":0)", Item(0, kIsNamedForm, 0x00, 1.0, "") },
			 { R"(Subject:SimComparesNames:=:1:"a:b":"c:d")", Item(0, kComparesNames, 0x00, 1.0, "a:b", "c:d") },
			 { R"(Subject:SimComparesNames:=:1:"a:b":"c":or:swap_subtar)", Item(0, kComparesNames, 0x00 | 0x11, 1.0, "a:b", "c") },
			 // Flag words after parameter 2; empty pieces and unknown words change nothing.
			 { "Subject:SimAlwaysTrue:=:1:0:0:or", Item(0, kAlwaysTrue, 0x01, 1.0) },
			 { "Subject:SimAlwaysTrue:=:1:0:0:use_alias", Item(0, kAlwaysTrue, 0x02, 1.0) },
			 { "Subject:SimAlwaysTrue:=:1:0:0:use_pdata", Item(0, kAlwaysTrue, 0x08, 1.0) },
			 { "Subject:SimAlwaysTrue:=:1:0:0:swap_subtar", Item(0, kAlwaysTrue, 0x10, 1.0) },
			 { "Subject:SimAlwaysTrue:>:G:0:0:or:use_alias:use_pdata:swap_subtar", Item(0, kAlwaysTrue, 0x5F, kG) },
			 { "Subject:SimAlwaysTrue:=:1:0:0::or:", Item(0, kAlwaysTrue, 0x01, 1.0) },
			 { "Subject:SimAlwaysTrue:=:1:0:0:OR", Item(0, kAlwaysTrue, 0x00, 1.0) },
		};
		for (const auto& c : kCases) {
			SCOPED_TRACE(c.items);
			ASSERT_TRUE(Define("N", c.items)) << _log.Text();
			ASSERT_TRUE(Condition::AddConditionsToConditionArray(ListOf("Empty"), "N"));
			EXPECT_EQ(ItemsOf("Empty"), Json::array({ c.item }));
			// Unhooks the item so the next case starts with an empty list again. The store is
			// emptied next because every case uses the name N, and a name already stored is
			// refused.
			ListOf("Empty").head = nullptr;
			Condition::vStoredConditions.clear();
		}

		// The longest text a quoted parameter takes.
		ASSERT_TRUE(Define("Long", fmt::format(R"(Subject:SimIsNamedForm:=:1:"{}":0)", longText)));
		ASSERT_TRUE(Condition::AddConditionsToConditionArray(ListOf("Empty"), "Long"));
		EXPECT_EQ(ItemsOf("Empty"), Json::array({ Item(0, kIsNamedForm, 0x00, 1.0, longText) }));
	}

	TEST_F(Conditions, LogShowsTheParameterScan)
	{
		ASSERT_TRUE(Define("N", R"(Subject:SimComparesNames:=:1:"a:b":"c")"));
		// In this text the opening quote is at 29 and the next colon, at 31, lies inside "a:b".
		// The scan therefore looks for the closing quote, finds it at 33, and takes the colon
		// after it, at 34, as the delimiter. Cutting at 31 would leave half a string as parameter
		// 1.
		for (const char* line : { "New modifier pos>>31,QuotesOpenPos>>29", "Detected opening quotes at>>29.", "Detected closing quotes at>>33. : pos is >>31",
								  "Next modifier is in quotes - looking for the next one.", "Next : delimeter>>>34", "no more properties.",
								  "No more properties - returning conditon", "Added new condition with name>>N, entries count>>1" }) {
			EXPECT_TRUE(_log.Contains(line)) << line << "\n"
											 << _log.Text();
		}
	}

	TEST_F(Conditions, AttachedOntoAnEmptyAndANonEmptyList)
	{
		ASSERT_TRUE(Define("A", "Subject:SimHasTestKeyword:=:1:KW:0|Target:SimRollDice:>=:G:2:0:or"));
		const Json a0 = Item(0, kHasTestKeyword, 0x00, 1.0, kKW);
		// 0x65 is 0x60 for ">=", 0x04 for the global and 0x01 for "or".
		const Json a1 = Item(1, kRollDice, 0x65, kG, 2);

		const auto liveBefore = game().Heap().liveBlocks;
		EXPECT_TRUE(Condition::AddConditionsToConditionArray(ListOf("Empty"), "A"));
		EXPECT_EQ(ItemsOf("Empty"), Json::array({ a0, a1 }));
		// Neither item has a string parameter, which would bring a block of its own, so two items
		// mean exactly two new blocks.
		EXPECT_EQ(game().Heap().liveBlocks, liveBefore + 2) << "one game-heap block per item";
		for (const auto* item : Chain(ListOf("Empty"))) {
			EXPECT_TRUE(game().IsLiveHeapBlock(item));
		}

		// A leveled list's own condition: after the items it has.
		auto&             list = Form<RE::TESLevItem>("List").leveledList.conditions;
		const auto* const first = list.head;
		EXPECT_TRUE(Condition::AddConditionsToConditionArray(list, "A"));
		EXPECT_EQ(ItemsOf("List"), Json::array({ Item(0, kAlwaysTrue, 0x00, 1.0), a0, a1 }));
		// An unchanged head shows that the new items went behind the old one, not in front or in
		// place of it.
		EXPECT_EQ(list.head, first);
	}

	TEST_F(Conditions, EachAttachmentIsItsOwnCopy)
	{
		ASSERT_TRUE(Define("A", R"(Subject:SimIsNamedForm:=:1:"Wrench":0)"));
		EXPECT_TRUE(Condition::AddConditionsToConditionArray(ListOf("Empty"), "A,A"));
		const auto items = Chain(ListOf("Empty"));
		ASSERT_EQ(items.size(), 2u);
		EXPECT_NE(items[0], items[1]);
		EXPECT_TRUE(game().IsLiveHeapBlock(items[0]) && game().IsLiveHeapBlock(items[1]));
		// Each string parameter is a pooled string of its own, in a block of its own.
		ASSERT_NE(items[0]->params[0].vString, nullptr);
		EXPECT_NE(items[0]->params[0].vString, items[1]->params[0].vString);
		EXPECT_TRUE(game().IsLiveHeapBlock(items[0]->params[0].vString));
		// Two references for two copies: the stored definition holds none.
		EXPECT_EQ(game().StringReferences("Wrench"), 2u);
		// The store keeps its own image: attaching did not link it to the game's items.
		EXPECT_EQ(Condition::GetStoredCondition("A")->items.front().item.next, nullptr);
		// The stored image leaves the string pointer null. The pooled string is put into the copy
		// on attachment, so each game item has a reference of its own.
		EXPECT_EQ(Condition::GetStoredCondition("A")->items.front().item.params[0].vString, nullptr);
	}

	TEST_F(Conditions, UnknownNamesAppendNothingAndTheOthersStillDo)
	{
		ASSERT_TRUE(Define("A", "Subject:SimAlwaysTrue:=:1:0:0"));
		ASSERT_TRUE(Define("B", "Target:SimAlwaysTrue:=:2:0:0"));
		EXPECT_FALSE(Condition::AddConditionsToConditionArray(ListOf("Empty"), "Nope"));
		EXPECT_TRUE(_log.Contains("Condition with specified name not found>>Nope"));
		EXPECT_EQ(ListOf("Empty").head, nullptr);

		// The result is the last name's; empty pieces and names differing in case match nothing.
		EXPECT_FALSE(Condition::AddConditionsToConditionArray(ListOf("Empty"), "A,,a,B,Nope"));
		EXPECT_TRUE(Condition::AddConditionsToConditionArray(ListOf("One"), "Nope,B"));
		EXPECT_EQ(ItemsOf("Empty"), Json::array({ Item(0, kAlwaysTrue, 0, 1.0), Item(1, kAlwaysTrue, 0, 2.0) }));
		EXPECT_EQ(ItemsOf("One"), Json::array({ Item(1, 1, 0, 9.0), Item(1, kAlwaysTrue, 0, 2.0) }));
		EXPECT_TRUE(Console().empty()) << "a missing name goes to the log only";
	}

	TEST_F(Conditions, TheFirstDefinitionOfANameStays)
	{
		ASSERT_TRUE(Define("A", "Subject:SimAlwaysTrue:=:1:0:0"));
		// The refused line differs in run-on object and value, so the item read back below shows
		// which definition was kept.
		EXPECT_FALSE(Define("A", "Target:SimAlwaysTrue:=:2:0:0"));
		EXPECT_EQ(Console(), std::vector<std::string>{ "ERROR - Condition with that name already exists>>A" });
		EXPECT_TRUE(Condition::AddConditionsToConditionArray(ListOf("Empty"), "A"));
		EXPECT_EQ(ItemsOf("Empty"), Json::array({ Item(0, kAlwaysTrue, 0, 1.0) }));
	}

	// A chain that loops back is not walked forever: nothing is appended and the log says why.
	TEST_F(Conditions, AListThatDoesNotEndGetsNothing)
	{
		ASSERT_TRUE(Define("A", "Subject:SimAlwaysTrue:=:1:0:0"));
		auto&       source = ListOf("Source");
		// Chain hands out const pointers, but the test has to relink the game's own last item.
		auto* const last = const_cast<RE::TESConditionItem*>(Chain(source).back());
		// Source now runs 0, 1, 2, 0 and so on, so a search for its tail never meets a null next.
		last->next = source.head;
		const auto liveBefore = game().Heap().liveBlocks;

		const vtest::DebugMode quiet(false); // a line per item walked otherwise
		EXPECT_FALSE(Condition::AddConditionsToConditionArray(source, "A"));
		// The loop is met from both sides. Here Source is the target, whose end has to be found
		// before anything is appended; in the next call it is the source, searched for item
		// 100000, which a circular chain would otherwise supply.
		Input::ArrayNonForm::ApplyToEntries(&Form<RE::BGSConditionForm>("Source"), "One:0");
		Input::ArrayNonForm::ApplyToEntries(&Form<RE::BGSConditionForm>("Empty"), "Source:100000");
		// The loop is opened again so that the world can be written back below with Source's three
		// items.
		last->next = nullptr;

		EXPECT_EQ(game().Heap().liveBlocks, liveBefore);
		EXPECT_NE(_log.Text().find("does not end within 100000 items; it is left as it is."), std::string::npos) << _log.Text();
		EXPECT_EQ(std::ranges::count_if(_log.Lines(), [](const std::string& a_line) { return a_line.find("does not end within") != std::string::npos; }), 3);
		EXPECT_EQ(ItemsOf("Source").size(), 3u);
		EXPECT_EQ(ListOf("Empty").head, nullptr);
	}

	// What a pass appends to the game's own lists stays there through the restore before a data
	// reset, so the pass after the reset appends it once more.
	TEST_F(Conditions, AppendedItemsAreNotTakenBackBeforeAReset)
	{
		for (int pass = 1; pass <= 2; ++pass) {
			// Each pass defines A anew: ApplyAndClearStoredArrays empties the store, so the name
			// is free again on the second pass.
			ASSERT_TRUE(Define("A", "Subject:SimAlwaysTrue:=:1:0:0"));
			EXPECT_TRUE(Condition::AddConditionsToConditionArray(ListOf("One"), "A"));
			Input::ApplyAndClearStoredArrays();
			EXPECT_EQ(Condition::GetStoredCondition("A"), nullptr) << "the end of the pass empties the store";
			Input::RestoreOldEnries();
		}
		EXPECT_EQ(ItemsOf("One"), Json::array({ Item(1, 1, 0, 9.0), Item(0, kAlwaysTrue, 0, 1.0), Item(0, kAlwaysTrue, 0, 1.0) }));
	}

	struct CopyCase
	{
		const char*              name;
		const char*              value;
		const char*              target;
		std::vector<int>         copied;  // the items of Source appended, in order
		std::vector<std::string> reports; // console lines
	};

	// "add_entry_from": items of Source copied onto a condition form by number.
	TEST_F(Conditions, EntriesCopiedFromConditionForms)
	{
		// Taken before the cases run, as the last one changes Source itself.
		const Json     source = ItemsOf("Source");
		// The order matters because the cases share one world. "Empty:0" has to come before
		// "OntoAnEmptyList" gives Empty an item, and "OntoItself" has to stay last: it appends a
		// fourth item to Source, after which "Source:3" would be found. A number that does not
		// parse puts nothing on the console, while an index past the end is reported.
		const CopyCase kCases[]{
			{ "First", "Source:0", "One", { 0 }, {} },
			{ "Last", "Source:2", "One", { 2 }, {} },
			{ "FromAnEmptyList", "Empty:0", "One", {}, { "ERROR - Could not find the item in source COND form" } },
			{ "OntoAnEmptyList", "Source:1", "Empty", { 1 }, {} },
			{ "SeveralInOrder", "Source:2,Source:0", "One", { 2, 0 }, {} },
			{ "PastTheEnd", "Source:3", "One", {}, { "ERROR - Could not find the item in source COND form" } },
			{ "Negative", "Source:-1", "One", {}, {} },
			{ "NotANumber", "Source:first", "One", {}, {} },
			{ "WrongType", "KW:0", "One", {}, { "ERROR - Found form <KW> type 4 is not equal to category it should be in in>>188" } },
			{ "NoForm", "~:0", "One", {}, { "ERROR - NULL form is not allowed in this case." } },
			{ "NoColon", "Source", "One", {}, { "ERROR - COND form::No properties for form>>Source" } },
			{ "BadPieceSkipped", "Source,Source:1", "One", { 1 }, { "ERROR - COND form::No properties for form>>Source" } },
			{ "OntoItself", "Source:0", "Source", { 0 }, {} },
		};
		for (const auto& c : kCases) {
			SCOPED_TRACE(c.name);
			// One collects the copies of earlier cases, so the expectation is built from its
			// present items plus the copied ones.
			const Json before = ItemsOf(c.target);
			const auto consoleBefore = Console().size();
			Input::ArrayNonForm::ApplyToEntries(&Form<RE::BGSConditionForm>(c.target), c.value);

			Json expected = before;
			for (const int index : c.copied) {
				expected.push_back(source[index]);
			}
			EXPECT_EQ(ItemsOf(c.target), expected);
			EXPECT_EQ(std::vector<std::string>(Console().begin() + static_cast<std::ptrdiff_t>(consoleBefore), Console().end()), c.reports);
		}
	}

	TEST_F(Conditions, ACopiedItemIsABlockOfItsOwnWithItsOwnStringReference)
	{
		const auto sourceItems = Chain(ListOf("Source"));
		ASSERT_EQ(game().StringReferences("Wrench: the big one"), 1u);
		// Item 2 carries the string and item 1 the global, so the two copies show a reference that
		// is duplicated and one that is shared.
		Input::ArrayNonForm::ApplyToEntries(&Form<RE::BGSConditionForm>("Empty"), "Source:2,Source:1");

		const auto copies = Chain(ListOf("Empty"));
		ASSERT_EQ(copies.size(), 2u);
		for (const auto* copy : copies) {
			EXPECT_TRUE(game().IsLiveHeapBlock(copy));
		}
		EXPECT_NE(copies[0], sourceItems[2]);
		EXPECT_EQ(copies[0]->next, copies[1]);
		EXPECT_EQ(copies[1]->next, nullptr);
		EXPECT_EQ(sourceItems[2]->next, nullptr) << "the source's chain is left as it was";
		EXPECT_EQ(copies[1]->global, sourceItems[1]->global) << "a global is shared";
		ASSERT_NE(copies[0]->params[0].vString, nullptr);
		EXPECT_NE(copies[0]->params[0].vString, sourceItems[2]->params[0].vString);
		EXPECT_TRUE(game().IsLiveHeapBlock(copies[0]->params[0].vString));
		EXPECT_EQ(game().StringReferences("Wrench: the big one"), 2u);
		EXPECT_EQ(copies[0]->objectRefHandle, 7u);
		EXPECT_TRUE(_log.Contains("Added at pos 0")) << _log.Text();
	}

	TEST_F(Conditions, EntryTextsDecoded)
	{
		// Decoding reads the number without looking at the list: Source has three items, yet the
		// largest 32-bit number is accepted. An item that does not exist is reported when the
		// entry is applied.
		const auto entry = Input::ConditionForm::GetFromString("Starfield.esm~802:4294967295");
		ASSERT_TRUE(entry);
		EXPECT_EQ(entry->data.source, &Form<RE::BGSConditionForm>("Source"));
		EXPECT_EQ(entry->data.item, 4294967295u);
		// Refused are a missing form or number, a number one above the 32-bit range, a space
		// before the number and a third part.
		for (const char* text : { "", ":0", "Source:", "Source:4294967296", "Source: 1", "Source:1:2" }) {
			EXPECT_FALSE(Input::ConditionForm::GetFromString(text)) << text;
		}
	}
} // namespace
