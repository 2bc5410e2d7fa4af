// The simulated game's world: read from a world file, refused with the place and the reason when the
// file is wrong, laid out where the plugin reads it, and written back in the same format.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <RE/Forms.h>
#include <RE/GameServices.h>
#include <REL/Relocation.h>
#include <sim/FormLayouts.h>
#include <sim/Game.h>
#include <sim/ScriptFunctions.h>

#include "support/Harness.h"
#include "support/Text.h"

namespace
{
	using Json = nlohmann::ordered_json;

	// Gives the place and the reason as one text with " | " between them, or "loaded" for a world
	// that was accepted. The game is destroyed on return, which makes room for the next call: only
	// one game can exist at a time.
	std::string LoadError(std::string_view a_world)
	{
		sim::WorldError error;
		const auto      game = sim::Game::FromJson(a_world, error, "bad.json");
		return game ? std::string("loaded") : error.where + " | " + error.reason;
	}

	// Wraps form texts in a world with two plugins. Starfield.esm comes first and so has load
	// index 0, Mod.esp has 1: id 1 is form 00000001 in the one and 01000001 in the other. The
	// braces that belong to the JSON are doubled because fmt reads a single one as a placeholder.
	std::string WithForms(std::string_view a_forms)
	{
		return fmt::format(R"({{"plugins": ["Starfield.esm", "Mod.esp"], "forms": [{}]}})", a_forms);
	}

	// Pairs each world with the place where it must be refused and the start of the reason. Only
	// the start is compared, so a reason may go on with details; the place must match to its end.
	TEST(SimWorld, MalformedWorldsAreRefusedWithThePlaceAndTheReason)
	{
		const std::string weapon = R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "000001", "editorID": "Gun"})";
		// Left open on purpose, like npc and checks below: a case adds the member under test and
		// closes the object itself. The weapon above is closed and stands as a whole form in front
		// of others.
		const std::string global = R"({"type": "Global", "plugin": "Starfield.esm", "id": "000002", "editorID": "Glob")";
		const std::string npc = R"({"type": "NPC", "plugin": "Starfield.esm", "id": "000003")";
		const std::string checks = R"({"type": "ConditionForm", "plugin": "Starfield.esm", "id": "000005", "conditions": )";
		// One entry here and 255 from the loop make 256, one more than a leveled list can hold, as
		// its count of entries is a single byte.
		std::string       tooMany = R"({"type": "LVLLItem", "plugin": "Starfield.esm", "id": "6", "entries": [{})";
		for (int entry = 1; entry < 256; ++entry) {
			tooMany += ", {}";
		}
		tooMany += "]}";
		struct Case
		{
			std::string world;
			std::string where;
			std::string reason; // the start of the reason
		};
		// Trouble in the JSON text is placed by line and column, trouble in its content by the
		// path of members and indexes. Columns count from 1: in the first case two blanks, the
		// key, the colon, a blank and the bracket take columns 1 to 14, so the stray comma is
		// column 15. In the nesting cases the world and settings objects are levels 1 and 2, so 62
		// brackets reach level 64 and 63 reach 65. The brackets start at column 24, which puts the
		// 63rd at column 86.
		const Case cases[] = {
			{ "{\n  \"plugins\": [,]\n}", "line 2, column 15", "not valid JSON: syntax error" },
			{ R"({"plugins": ["A.esm"])", "line 1, column 21", "not valid JSON" },
			{ "[]", "", "wrong value kind: expected an object" },
			{ R"({"forms": []})", "plugins", "missing field" },
			{ R"({"plugins": [], "extra": 1})", "extra", "unknown field" },
			{ R"({"plugins": ["A.esm", "A.esm"]})", "plugins[1]", "duplicate plugin \"A.esm\"" },
			{ R"({"plugins": ["A~B.esm"]})", "plugins[0]", "a plugin file name must not" },
			{ R"({"plugins": [3]})", "plugins[0]", "wrong value kind: expected a string, found an integer" },
			{ R"({"plugins": {}})", "plugins", "wrong value kind: expected an array" },
			{ WithForms(R"({"plugin": "Starfield.esm", "id": "1"})"), "forms[0].type", "missing field" },
			{ WithForms(R"({"type": "Weapon", "id": "1"})"), "forms[0].plugin", "missing field" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm"})"), "forms[0].id", "missing field" },
			{ WithForms(R"({"type": "Wepon", "plugin": "Starfield.esm", "id": "1"})"), "forms[0].type", "unknown form type \"Wepon\"" },
			{ WithForms(R"({"type": "Weapon", "plugin": "starfield.esm", "id": "1"})"), "forms[0].plugin", "unknown plugin \"starfield.esm\"" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "12G"})"), "forms[0].id", "bad hex" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "0x12"})"), "forms[0].id", "bad hex" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "1234567"})"), "forms[0].id", "bad hex" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "-1"})"), "forms[0].id", "bad hex" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "0"})"), "forms[0].id", "bad hex" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": ""})"), "forms[0].id", "bad hex" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": 5})"), "forms[0].id", "wrong value kind" },
			{ WithForms(weapon + R"(, {"type": "Armor", "plugin": "Starfield.esm", "id": "01"})"), "forms[1].id",
			  "duplicate form id 00000001 (also forms[0])" },
			{ WithForms(weapon + R"(, {"type": "Armor", "plugin": "Mod.esp", "id": "2", "editorID": "Gun"})"), "forms[1].editorID",
			  "duplicate editor ID \"Gun\" (also forms[0])" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "1", "editorID": "A~B"})"), "forms[0].editorID",
			  "an editor ID must not" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "1", "damage": 5})"), "forms[0].damage",
			  "unknown member of Weapon" },
			{ WithForms(global + R"(, "value": "high"})"), "forms[0].value", "wrong value kind: expected a number, found a string" },
			{ WithForms(global + R"(, "value": 1e39})"), "forms[0].value", "wrong value kind: 1e+39 is out of range" },
			{ WithForms(R"({"type": "Misc", "plugin": "Starfield.esm", "id": "3", "value": 2147483648})"), "forms[0].value",
			  "wrong value kind: 2147483648 is out of range" },
			{ WithForms(R"({"type": "Misc", "plugin": "Starfield.esm", "id": "3", "value": 1.5})"), "forms[0].value",
			  "wrong value kind: expected an integer" },
			{ WithForms(R"({"type": "NPC", "plugin": "Starfield.esm", "id": "3", "level": -1})"), "forms[0].level", "wrong value kind" },
			{ WithForms(R"({"type": "Misc", "plugin": "Starfield.esm", "id": "3", "model": 7})"), "forms[0].model", "wrong value kind" },
			{ WithForms(R"({"type": "Cell", "plugin": "Starfield.esm", "id": "3", "references": ["Nowhere"]})"), "forms[0].references[0]",
			  "dangling reference: no form \"Nowhere\"" },
			{ WithForms(R"({"type": "Cell", "plugin": "Starfield.esm", "id": "3", "references": ["Mod.esp~000009"]})"),
			  "forms[0].references[0]", "dangling reference" },
			{ WithForms(weapon + R"(, {"type": "Cell", "plugin": "Starfield.esm", "id": "3", "references": [null, "Gun"]})"),
			  "forms[1].references[1]", "wrong form type: \"Gun\" is a Weapon, expected Reference or Actor" },
			{ WithForms(R"({"type": "Cell", "plugin": "Starfield.esm", "id": "3", "references": "Gun"})"), "forms[0].references",
			  "wrong value kind: expected an array" },
			{ WithForms(weapon + R"(, {"type": "Constructible", "plugin": "Starfield.esm", "id": "3", "buildLimit": "Gun"})"),
			  "forms[1].buildLimit", "wrong form type" },
			{ WithForms("7"), "forms[0]", "wrong value kind: expected an object" },
			// Records inside forms: every field is checked where it stands.
			{ WithForms(npc + R"(, "perks": [{"perk": null, "rnak": 1}]})"), "forms[0].perks[0].rnak", "unknown field of perk rank" },
			{ WithForms(npc + R"(, "perks": [5]})"), "forms[0].perks[0]", "wrong value kind: expected an object (perk rank), found an integer" },
			{ WithForms(npc + R"(, "perks": {}})"), "forms[0].perks", "wrong value kind: expected an array of perk rank, found an object" },
			{ WithForms(npc + R"(, "perks": [{"rank": 128}]})"), "forms[0].perks[0].rank", "wrong value kind: 128 is out of range -128 to 127" },
			{ WithForms(npc + R"(, "factions": [{"rank": -129}]})"), "forms[0].factions[0].rank", "wrong value kind: -129 is out of range" },
			{ WithForms(weapon + "," + npc + R"(, "perks": [{"perk": "Gun"}]})"), "forms[1].perks[0].perk",
			  "wrong form type: \"Gun\" is a Weapon, expected Perk" },
			{ WithForms(weapon + "," + npc + R"(, "headParts": ["Gun"]})"), "forms[1].headParts[0]", "wrong form type: \"Gun\" is a Weapon, expected HeadPart" },
			{ WithForms(weapon + "," + npc + R"(, "properties": [{"form1": "Gun", "form2": "Gun"}]})"), "forms[1].properties[0].form2",
			  "wrong form type: \"Gun\" is a Weapon, expected ActorValue" },
			{ WithForms(npc + R"(, "properties": 0})"), "forms[0].properties", "wrong value kind: expected an array of property" },
			{ WithForms(npc + R"(, "morphWeight": [1, 2, 3]})"), "forms[0].morphWeight", "wrong value kind: expected an object (morph weight), found an array" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "1", "weaponData": {"WeaponDamage": {"damageTypes": [{"value": 1, "bogus": 2}]}}})"),
			  "forms[0].weaponData.WeaponDamage.damageTypes[0].bogus", "unknown field of curve tuple" },
			{ WithForms(R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "1", "weaponData": {"WeaponSight": {}}})"), "forms[0].weaponData.WeaponSight",
			  "unknown field of weapon data" },
			{ WithForms(weapon + R"(, {"type": "Armor", "plugin": "Starfield.esm", "id": "2", "attachParents": [null, "Gun"]})"), "forms[1].attachParents[1]",
			  "wrong form type: \"Gun\" is a Weapon, expected Keyword" },
			{ WithForms(R"({"type": "AVMData", "plugin": "Starfield.esm", "id": "1", "entries": [{"color": {"red": 256}}]})"), "forms[0].entries[0].color.red",
			  "wrong value kind: 256 is out of range 0 to 255" },
			{ WithForms(R"({"type": "Spell", "plugin": "Starfield.esm", "id": "1", "effects": [null, {"effect": 1}]})"), "forms[0].effects[1].effect",
			  "unknown field of effect item" },
			{ WithForms(tooMany), "forms[0].entries", "a leveled list holds at most 255 entries, found 256" },
			{ WithForms(R"({"type": "LVLLItem", "plugin": "Starfield.esm", "id": "1", "entries": [{"conditions": [{"flag": 1}]}]})"),
			  "forms[0].entries[0].conditions[0].flag", "unknown field of condition item" },
			{ WithForms(global + "}," + checks + R"([{"value": "Glob"}]})"), "forms[1].conditions[0].value", "a global's form text needs the item's flag 0x04" },
			{ WithForms(global + "}," + checks + R"([{"flags": 4, "value": 1.5}]})"), "forms[1].conditions[0].value", "wrong value kind: expected a string" },
			{ WithForms(weapon + "," + checks + R"([{"flags": 4, "value": "Gun"}]})"), "forms[1].conditions[0].value", "wrong form type: \"Gun\" is a Weapon, expected Global" },
			{ WithForms(checks + R"([{"functionIndex": 0, "param1": 5}]})"), "forms[0].conditions[0].param1", "SimAlwaysTrue takes no parameter 1" },
			{ WithForms(checks + R"([{"functionIndex": 3, "param2": "Gun"}]})"), "forms[0].conditions[0].param2", "SimHasTestKeyword takes no parameter 2" },
			{ WithForms(checks + R"([{"functionIndex": 5, "param1": "six"}]})"), "forms[0].conditions[0].param1", "wrong value kind: expected an integer, found a string" },
			{ WithForms(checks + R"([{"functionIndex": 3, "param1": "Nowhere"}]})"), "forms[0].conditions[0].param1", "dangling reference: no form \"Nowhere\"" },
			{ WithForms(checks + R"([{"functionIndex": 6, "param1": 6}]})"), "forms[0].conditions[0].param1", "wrong value kind: expected a string, found an integer" },
			{ WithForms(checks + R"({"functionIndex": 6}})"), "forms[0].conditions", "wrong value kind: expected an array of condition item, found an object" },
			// A function by name: the game's names, exact; its parameters then follow its row.
			{ WithForms(checks + R"([{"functionIndex": "getLevel"}]})"), "forms[0].conditions[0].functionIndex", "no script function \"getLevel\" in the game's table" },
			{ WithForms(checks + R"([{"functionIndex": "GetLevel", "param1": "Gun"}]})"), "forms[0].conditions[0].param1", "GetLevel takes no parameter 1" },
			{ WithForms(checks + R"([{"functionIndex": "GetStageDone", "param2": "ten"}]})"), "forms[0].conditions[0].param2", "wrong value kind: expected an integer" },
			{ WithForms(checks + R"([{"functionIndex": 70000}]})"), "forms[0].conditions[0].functionIndex", "wrong value kind: 70000 is out of range" },
			{ R"({"plugins": [], "settings": {"fScale": "big"}})", "settings.fScale", "wrong value kind: expected a number" },
			{ R"({"plugins": [], "settings": {"iCount": 1.5}})", "settings.iCount", "wrong value kind: expected an integer" },
			{ R"({"plugins": [], "settings": {"uCount": -1}})", "settings.uCount", "wrong value kind: -1 is out of range" },
			{ R"({"plugins": [], "settings": {"bFlag": 1}})", "settings.bFlag", "wrong value kind: expected a bool" },
			{ R"({"plugins": [], "settings": {"sName": false}})", "settings.sName", "wrong value kind: expected a string" },
			{ R"({"plugins": [], "settings": {"rColor": 1}})", "settings.rColor", "a setting name must begin with" },
			{ R"({"plugins": [], "settings": []})", "settings", "wrong value kind: expected an object" },
			// A text that is not UTF-8, as the writer gives it, and what is not that form.
			{ R"({"plugins": [], "settings": {"sName": {"bytes": "F"}}})", "settings.sName.bytes", "1 hexadecimal digits: two make each byte" },
			{ R"({"plugins": [], "settings": {"sName": {"bytes": "4G"}}})", "settings.sName.bytes", "not a hexadecimal byte: \"4G\"" },
			{ R"({"plugins": [], "settings": {"sName": {"bytes": "41", "more": 1}}})", "settings.sName", "a text as an object is a text that is not UTF-8" },
			// The reader's own limits: 64 levels are read (and the value refused where it stands), 65 are not.
			{ R"({"plugins": [], "settings": {"fDeep": )" + std::string(62, '[') + std::string(62, ']') + "}}", "settings.fDeep",
			  "wrong value kind: expected a number, found an array" },
			{ "{\"plugins\": [],\n \"settings\": {\"fDeep\": " + std::string(63, '[') + std::string(63, ']') + "}}", "line 2, column 86",
			  "nested too deep: more than 64 levels" },
			{ "{\n  \"plugins\": [-1E+400]\n}", "line 2, column 15", "number out of range: -1E+400 does not fit in a double" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.world);
			const std::string result = LoadError(c.world);
			EXPECT_EQ(result.substr(0, result.find(" | ")), c.where);
			// For a world that was accepted against expectation the text is "loaded" and find
			// gives npos; npos + 3 wraps round to 2, so substr stays within the text and the case
			// fails on the comparison instead of throwing.
			EXPECT_EQ(result.substr(result.find(" | ") + 3, c.reason.size()), c.reason);
		}
	}

	// An object's members are kept in the order of the file, however many, and the world is written
	// back in it; of a key given twice the last value counts, at the place of the first (as before the
	// reader stopped searching the keys at every insert).
	TEST(SimWorld, SettingsKeepTheFileOrderAndTheLastValueOfARepeatedKey)
	{
		std::vector<std::string> names;
		std::string              settings;
		// 7919 leaves 39 when divided by 40, so the names run i0, i39, i38 and so on down to i1.
		// Each number from 0 to 39 comes up once, and the two keys added after the loop are
		// therefore the only repeats.
		for (int i = 0; i < 40; ++i) {
			names.push_back(fmt::format("i{}", (i * 7919) % 40)); // not in sorted order
			settings += fmt::format("{}\"{}\": {}", i ? ", " : "", names.back(), i);
		}
		settings += R"(, "i3": -1, "i0": -2)"; // repeats of a later key and of the first
		sim::WorldError error;
		const auto      game = sim::Game::FromJson(R"({"plugins": [], "settings": {)" + settings + "}}", error);
		ASSERT_NE(game, nullptr) << error.ToString();

		// An ordered parse is needed here: plain nlohmann::json sorts its keys, which would hide
		// the order that the writer chose.
		const auto               written = Json::parse(game->ToJson()).at("settings");
		std::vector<std::string> order;
		for (const auto& [name, value] : written.items()) {
			order.push_back(name);
		}
		// i0 stays first and i3 keeps its place near the end: a repeat that moved its key behind
		// the others would break this order.
		EXPECT_EQ(order, names);
		EXPECT_EQ(written.at("i0"), -2);
		EXPECT_EQ(written.at("i3"), -1);
		EXPECT_EQ(written.at(names[39]), 39);
	}

	// Shows the whole error text: source, place and reason joined by colons. For FromJson the
	// source is the name passed in, for Load it is the path; a file that cannot be read has no
	// place, so the reason follows the path directly.
	TEST(SimWorld, ErrorTextNamesTheFileThePlaceAndTheReason)
	{
		sim::WorldError error;
		EXPECT_EQ(sim::Game::FromJson(R"({"plugins": [1]})", error, "w.json"), nullptr);
		EXPECT_EQ(error.ToString(), "w.json: plugins[0]: wrong value kind: expected a string, found an integer");
		EXPECT_EQ(sim::Game::Load("/nonexistent/world.json", error), nullptr);
		// With the system's reason, in the system's words (which differ between systems).
		const std::string prefix = "/nonexistent/world.json: cannot read the world file: ";
		EXPECT_TRUE(error.ToString().starts_with(prefix) && error.ToString().size() > prefix.size() + 4) << error.ToString();
	}

	// The second world is valid, so only the running game can be why it is refused. Once reset
	// destroys the first game, Current gives null and the same world loads.
	TEST(SimWorld, OneGameAtATime)
	{
		sim::WorldError error;
		auto            first = sim::Game::FromJson(vtest::kMinimalWorld, error);
		ASSERT_NE(first, nullptr);
		EXPECT_EQ(sim::Game::Current(), first.get());
		EXPECT_EQ(sim::Game::FromJson(vtest::kMinimalWorld, error), nullptr);
		EXPECT_EQ(error.reason, "another game is running; only one game exists at a time");
		first.reset();
		EXPECT_EQ(sim::Game::Current(), nullptr);
		EXPECT_NE(sim::Game::FromJson(vtest::kMinimalWorld, error), nullptr);
	}

	// A world in the writer's own form: members in table order, every member shown, ids of six digits,
	// forms named "Plugin~hex".
	constexpr std::string_view kCanonicalWorld = R"({
		"plugins": ["Starfield.esm", "Mod.esp"],
		"settings": { "fScale": 0.1, "iCount": -3, "uLimit": 4000000000, "bEnabled": true, "sGreeting": "Hello %s" },
		"forms": [
			{ "type": "Global", "plugin": "Starfield.esm", "id": "000010", "editorID": "SomeGlobal", "value": 2.5 },
			{ "type": "Reference", "plugin": "Mod.esp", "id": "000800", "editorID": "CrateRef",
				"angle": { "x": 0.0, "y": 0.0, "z": 1.5 }, "location": { "x": -3.0, "y": 4.0, "z": 1000.0 }, "scale": 100 },
			{ "type": "Actor", "plugin": "Mod.esp", "id": "000801",
				"angle": { "x": 0.0, "y": 0.0, "z": 0.0 }, "location": { "x": 0.0, "y": 0.0, "z": 0.0 }, "scale": 0 },
			{ "type": "Cell", "plugin": "Starfield.esm", "id": "000020", "flags": 36,
				"references": ["Mod.esp~000800", "Mod.esp~000801", null] },
			{ "type": "Misc", "plugin": "Mod.esp", "id": "ABCDEF", "editorID": "Wrench",
				"fullName": "<ID=000123AB>Wrench", "model": "Props\\Wrench.nif", "value": -12, "weight": 0.25, "keywords": [] },
			{ "type": "Constructible", "plugin": "Mod.esp", "id": "000005", "fullName": null, "benchKeyword": null, "components": null,
				"createdObject": "Mod.esp~ABCDEF", "menuSortOrder": 0.0, "value": 0, "categoryKeyword": null,
				"buildLimit": "Starfield.esm~000010" },
			{ "type": "NPC", "plugin": "Starfield.esm", "id": "000030", "actorFlags": 4294967295, "xpValueOffset": -5, "level": 65535,
				"calcLevelMin": 1, "calcLevelMax": 50, "baseDisposition": 0, "factions": [], "deathItem": null, "legendChance": null,
				"inventory": [], "fullName": null, "keywords": [], "perks": [], "properties": null, "race": null,
				"morphWeight": { "thin": 0.0, "muscular": 0.0, "fat": 0.0 }, "height": 1.0, "heightMax": 1.0, "shortName": null,
				"defaultOutfit": null, "sleepOutfit": null, "crimeFaction": null, "headParts": [] },
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000031", "editorID": "Gun",
				"templates": { "items": [], "name": null }, "fullName": null, "model": null, "keywords": [], "weaponData": null,
				"attachParents": null }
		]
	})";

	// Reads the canonical world, writes it, and reads what was written: the first text must hold
	// the same data, and the second must equal the first byte for byte.
	TEST(SimWorld, WritesTheWorldBackInTheSameFormat)
	{
		sim::WorldError error;
		auto            game = sim::Game::FromJson(kCanonicalWorld, error);
		ASSERT_NE(game, nullptr) << error.ToString();
		const std::string written = game->ToJson();
		// Compared twice because the two types disagree about order: nlohmann::json ignores it and
		// fails on a wrong or missing value, while the ordered type below fails on order as well.
		// If only the second check fails, the order alone is wrong.
		EXPECT_EQ(nlohmann::json::parse(written), nlohmann::json::parse(kCanonicalWorld));
		EXPECT_EQ(Json::parse(written), Json::parse(kCanonicalWorld)) << "the same order of fields and settings";
		// Must come before the next FromJson, which refuses to load while a game is running.
		game.reset();

		auto again = sim::Game::FromJson(written, error);
		ASSERT_NE(again, nullptr) << error.ToString();
		EXPECT_EQ(again->ToJson(), written);
	}

	// An id may be given short ("800") and a reference by editor ID, but the writer uses its own
	// form: six digits and "Plugin~hex". The Misc form gives no members and comes back with the
	// zeroed value of each: null texts, 0 and an empty keyword array.
	TEST(SimWorld, WriterShowsEditorIDsAsFormTextsAndFillsMissingMembers)
	{
		sim::WorldError error;
		auto            game = sim::Game::FromJson(WithForms(R"(
			{ "type": "Reference", "plugin": "Mod.esp", "id": "800", "editorID": "CrateRef" },
			{ "type": "Cell", "plugin": "Starfield.esm", "id": "20", "references": ["CrateRef"] },
			{ "type": "Misc", "plugin": "Mod.esp", "id": "7" })"),
												   error);
		ASSERT_NE(game, nullptr) << error.ToString();
		const auto forms = Json::parse(game->ToJson())["forms"];
		EXPECT_EQ(forms[1]["references"], Json::parse(R"(["Mod.esp~000800"])"));
		EXPECT_EQ(forms[2], Json::parse(R"({ "type": "Misc", "plugin": "Mod.esp", "id": "000007",
			"fullName": null, "model": null, "value": 0, "weight": 0.0, "keywords": [] })"));
	}

	// A value of each kind that differs from a zeroed member, recursively for nested records; a_target
	// gives the form text of a form that a member accepts.
	class ValueMaker
	{
	public:
		// The function is called while values are being made, so whatever it captures by reference
		// must live as long as the maker is used.
		explicit ValueMaker(std::function<std::string(const sim::MemberLayout&)> a_target) :
			_target(std::move(a_target)) {}

		// Makes an object with a value for each member of the layout, in the layout's order; the
		// order counts because the test compares ordered objects. Of calls back here for nested
		// layouts, without a depth limit, so a layout must not contain itself.
		Json Record(const sim::RecordLayout& a_record) const
		{
			Json object = Json::object();
			for (const sim::MemberLayout& member : a_record.members) {
				object[std::string(member.name)] = Of(member);
			}
			return object;
		}

		// Picks the value by the member's kind. Numbers are chosen so that a wrong width or sign
		// shows: 200 and 60000 turn negative when read as signed 8 or 16 bits, 4000000000 does so
		// at 32 bits, and 1.5 is exact in a float, so it survives the trip to text and back. Form
		// arrays, pointer arrays and ranges of forms get a null element next to a real one.
		Json Of(const sim::MemberLayout& a_member) const
		{
			using Kind = sim::MemberKind;
			switch (a_member.kind) {
			case Kind::Int8:
				return -100;
			case Kind::UInt8:
				return 200; // as a condition item's flags: no global value
			case Kind::Int16:
				return -300;
			case Kind::UInt16:
				return 60000;
			case Kind::ScriptFunction:
				return 60000; // no such function, so no parameters
			case Kind::Int32:
				return -7;
			case Kind::UInt32:
				return 4000000000u;
			case Kind::Float:
				return 1.5;
			case Kind::Bool:
				return true;
			case Kind::Form:
				return _target(a_member);
			case Kind::PooledString:
			case Kind::LocalizedString:
				return "text of " + std::string(a_member.name);
			case Kind::FormArray:
				return Json::array({ _target(a_member), nullptr });
			case Kind::Record:
				return Record(*a_member.record);
			case Kind::RecordArray:
			case Kind::LeveledEntries:
			case Kind::Conditions:
				return Json::array({ Record(*a_member.record) });
			case Kind::RecordPointerArray:
				return Json::array({ Record(*a_member.record), nullptr });
			case Kind::Range:
				return a_member.record ? Json::array({ Record(*a_member.record) }) : Json::array({ _target(a_member), nullptr });
			// A number is right here because the same item gets 200 as its flags, binary 11001000,
			// where bit 0x04 is clear. With that bit set the value would have to be a global's
			// form text or null.
			case Kind::ConditionValue:
				return 1.5;
			// Function 60000 has no row in the game's table, so it takes no parameters and null is
			// what the writer gives back.
			case Kind::ConditionParameter:
				return nullptr;
			case Kind::ModPropertyValue:
				return Json::array({ 7, 8 }); // with value type 200: two raw words
			}
			// Reached only by a kind without a case above. Null could equal what an untouched
			// member writes, so a new kind needs a value of its own before its rows are really
			// tested.
			return nullptr;
		}

	private:
		std::function<std::string(const sim::MemberLayout&)> _target;
	};

	// Every member row of every form type, nested records included: set from the world file and
	// written back unchanged; members of plain kinds found at their offsets in the record. New rows are
	// covered without a new test.
	TEST(SimWorld, EveryMemberRowIsReadAtItsOffsetAndWrittenBack)
	{
		// Builds one world per form type: the targets its members point to, then the form itself
		// with a value in each member. The game made from it is checked in two ways, through the
		// writer and through the raw bytes at the offsets, so that a reader and a writer that
		// agree on a wrong encoding are still caught for the plain kinds.
		for (const sim::FormLayout& layout : sim::FormLayouts()) {
			if (layout.members.empty()) {
				continue;
			}
			SCOPED_TRACE(std::string(layout.name));
			Json                                  world = Json::parse(R"({ "plugins": ["Starfield.esm"], "forms": [] })");
			std::map<RE::FormType, std::uint32_t> targets;
			// A member whose first accepted type is the zero FormType is given a Global; otherwise
			// the first type in its list is used. The check of Form members calls this again to
			// find which target a member was given, so both must use the same rule.
			const auto                            targetType = [](const sim::MemberLayout& a_member) {
                return a_member.accepts[0] == RE::FormType{} ? RE::FormType::Global : a_member.accepts[0];
			};
			// Adds a form of the needed type on first use and reuses it afterwards. Ids start at
			// 0x100, clear of the tested form's id 1: the first target is 000100, the second
			// 000101. It writes into world, so the values must be made before the tested form is
			// added there.
			const auto target = [&](const sim::MemberLayout& a_member) {
				const auto type = targetType(a_member);
				if (!targets.contains(type)) {
					const std::uint32_t id = 0x100 + static_cast<std::uint32_t>(targets.size());
					world["forms"].push_back({ { "type", sim::FindFormLayout(type)->name }, { "plugin", "Starfield.esm" }, { "id", fmt::format("{:06X}", id) } });
					targets.emplace(type, id);
				}
				return fmt::format("Starfield.esm~{:06X}", targets.at(type));
			};
			const ValueMaker values(target);
			Json             form = { { "type", layout.name }, { "plugin", "Starfield.esm" }, { "id", "000001" } };
			for (const sim::MemberLayout& member : layout.members) {
				form[std::string(member.name)] = values.Of(member);
			}
			// Added last, after its targets, so that the last form of the written world is this
			// one.
			world["forms"].push_back(form);

			sim::WorldError error;
			auto            game = sim::Game::FromJson(world.dump(), error);
			ASSERT_NE(game, nullptr) << error.ToString();
			// Whole objects are compared, in order: a member that the writer leaves out, adds or
			// moves fails here.
			EXPECT_EQ(Json::parse(game->ToJson())["forms"].back(), form);

			// The only plugin has load index 0, so id 000001 is form 1. The record is read as
			// bytes because the layout's offsets count in bytes from its start.
			const auto* record = reinterpret_cast<const std::byte*>(game->FindByFormID(1));
			ASSERT_NE(record, nullptr);
			EXPECT_EQ(game->FindByFormID(1)->formType, static_cast<std::uint8_t>(layout.type));
			for (const sim::MemberLayout& member : layout.members) {
				SCOPED_TRACE(std::string(member.name));
				const std::byte* place = record + member.offset;
				const Json&      given = form[std::string(member.name)];
				switch (member.kind) {
				case sim::MemberKind::Form:
					EXPECT_EQ(*reinterpret_cast<RE::TESForm* const*>(place), game->FindByFormID(targets.at(targetType(member))));
					break;
				case sim::MemberKind::FormArray: {
					const auto& array = *reinterpret_cast<const RE::BSTArray<RE::TESForm*>*>(place);
					ASSERT_EQ(array.size(), 2u);
					EXPECT_NE(array[0], nullptr);
					EXPECT_EQ(array[1], nullptr);
					EXPECT_TRUE(game->IsLiveHeapBlock(array.data())) << "a game array lives on the game heap";
					break;
				}
				case sim::MemberKind::PooledString:
				case sim::MemberKind::LocalizedString: {
					const auto& text = *reinterpret_cast<const RE::BSFixedString*>(place);
					EXPECT_EQ(text.view(), given.get<std::string>());
					// The text is built from the member's name, so one reference is expected: the
					// member's own. A higher count could mean a reference that the reader took and
					// did not give back.
					EXPECT_EQ(game->StringReferences(text.view()), 1u);
					break;
				}
				case sim::MemberKind::Float: {
					float value;
					std::memcpy(&value, place, sizeof(value));
					EXPECT_EQ(Json(value), given);
					break;
				}
				case sim::MemberKind::Bool:
					// Read as a byte, since a bool object that holds anything but 0 or 1 may not
					// be read as a bool.
					EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(place), 1);
					break;
				case sim::MemberKind::Int8:
				case sim::MemberKind::UInt8:
				case sim::MemberKind::Int16:
				case sim::MemberKind::UInt16:
				case sim::MemberKind::Int32:
				case sim::MemberKind::UInt32: {
					const auto   size = sim::MemberSize(member);
					// Cleared first because memcpy fills only the low bytes, on a little-endian
					// machine. The result is then the unsigned reading of the member.
					std::int64_t number = 0;
					std::memcpy(&number, place, size);
					const bool isSigned = member.kind == sim::MemberKind::Int8 || member.kind == sim::MemberKind::Int16 || member.kind == sim::MemberKind::Int32;
					// Turns the unsigned reading into the signed one. An Int8 of -100 is stored as
					// 0x9C and read as 156; bit 7 is set, so 256 is taken off and -100 is left.
					// The kinds handled here have at most 32 bits, so the shifts fit in 64.
					if (isSigned && (number >> (8 * size - 1)) & 1) {
						number -= std::int64_t{ 1 } << (8 * size);
					}
					EXPECT_EQ(Json(number), given);
					break;
				}
				default:
					break; // nested kinds: their own tests read them through the game's classes
				}
			}
			EXPECT_TRUE(game->Faults().empty());
		}
	}

	// A game built from a world given as JSON; null (with the error in the test's output) when refused.
	std::unique_ptr<sim::Game> GameOf(const Json& a_world)
	{
		sim::WorldError error;
		auto            game = sim::Game::FromJson(a_world.dump(), error);
		// EXPECT, not ASSERT, because ASSERT returns without a value and this function has one to
		// return. Callers must therefore assert on the pointer before they use it.
		EXPECT_NE(game, nullptr) << error.ToString();
		return game;
	}

	// Every member given, at any depth, is written with the same value; the writer adds the others.
	void ExpectHolds(const Json& a_written, const Json& a_given, const std::string& a_where)
	{
		SCOPED_TRACE(a_where);
		// Objects are compared by the given keys only, so members that the writer fills in pass.
		// Arrays must have the same length, since an element has no key by which to find its
		// partner. If the kinds differ, an object against null for example, the plain comparison
		// at the end fails with both values.
		if (a_given.is_object() && a_written.is_object()) {
			for (const auto& [key, value] : a_given.items()) {
				// Needed before operator[], which on a const object must not be given a missing
				// key. A failure ends only this level of the recursion; the levels above go on
				// with their next member.
				ASSERT_TRUE(a_written.contains(key));
				ExpectHolds(a_written[key], value, a_where + "." + key);
			}
		} else if (a_given.is_array() && a_written.is_array()) {
			ASSERT_EQ(a_written.size(), a_given.size());
			for (std::size_t index = 0; index < a_given.size(); ++index) {
				ExpectHolds(a_written[index], a_given[index], fmt::format("{}[{}]", a_where, index));
			}
		} else {
			EXPECT_EQ(a_written, a_given);
		}
	}

	// The written world holds every member the world file gave, with the same value, and reads back
	// into the same world.
	void ExpectWrittenAsGiven(std::unique_ptr<sim::Game>& a_game, const Json& a_world)
	{
		// Call this last in a test: it destroys the caller's game, because a second one cannot
		// load while the first exists, and references into that game's forms are dead afterwards.
		// The text is taken before the reset. The second text must equal the first exactly, which
		// also covers the members that the writer added and the looser comparison skips.
		const std::string written = a_game->ToJson();
		ExpectHolds(Json::parse(written)["forms"], a_world["forms"], "forms");
		EXPECT_TRUE(a_game->Faults().empty());
		a_game.reset();
		sim::WorldError error;
		auto            again = sim::Game::FromJson(written, error);
		ASSERT_NE(again, nullptr) << error.ToString();
		EXPECT_EQ(again->ToJson(), written);
	}

	// Finds a form of the test world by editor ID, as its class. A missing form or one of another
	// type throws, since a reference cannot be null; GoogleTest reports the exception as a failure
	// of the test. The form is not const even though the game is, and the test of the plugin's
	// writes changes forms through it.
	template <class T>
	T& FormOf(const sim::Game& a_game, std::string_view a_editorID)
	{
		RE::TESForm* const form = a_game.FindByEditorID(a_editorID);
		T* const           typed = form ? form->As<T>() : nullptr;
		if (!typed) {
			throw std::runtime_error("no " + std::string(a_editorID) + " of that type in the test world");
		}
		return *typed;
	}

	// Forms that the worlds below point to, Starfield.esm~000101 onwards.
	const Json kTargets = Json::parse(R"([
		{ "type": "Keyword", "plugin": "Starfield.esm", "id": "000101", "editorID": "KeywordA" },
		{ "type": "Keyword", "plugin": "Starfield.esm", "id": "000102", "editorID": "KeywordB" },
		{ "type": "Faction", "plugin": "Starfield.esm", "id": "000103", "editorID": "Crew" },
		{ "type": "Perk", "plugin": "Starfield.esm", "id": "000104", "editorID": "PerkA" },
		{ "type": "Perk", "plugin": "Starfield.esm", "id": "000105", "editorID": "PerkB" },
		{ "type": "HeadPart", "plugin": "Starfield.esm", "id": "000106", "editorID": "Eyes" },
		{ "type": "ActorValue", "plugin": "Starfield.esm", "id": "000107", "editorID": "Health" },
		{ "type": "Misc", "plugin": "Starfield.esm", "id": "000108", "editorID": "Wrench" },
		{ "type": "Global", "plugin": "Starfield.esm", "id": "000109", "editorID": "Chance" },
		{ "type": "Ammo", "plugin": "Starfield.esm", "id": "00010A", "editorID": "Rounds" },
		{ "type": "ObjectModification", "plugin": "Starfield.esm", "id": "00010B", "editorID": "Scope" },
		{ "type": "MagicEffect", "plugin": "Starfield.esm", "id": "00010C", "editorID": "Burn" },
		{ "type": "Reference", "plugin": "Starfield.esm", "id": "00010D", "editorID": "DoorRef" },
		{ "type": "Quest", "plugin": "Starfield.esm", "id": "00010E", "editorID": "MainQuest" }
	])");

	// Puts the shared targets in front and the test's own forms behind them, so a test's first
	// form stands at index kTargets.size(), which is 14. Tests use ids from 000201 up, since
	// 000101 to 00010E are taken.
	Json WorldWith(const Json& a_forms)
	{
		Json world = { { "plugins", { "Starfield.esm" } }, { "forms", kTargets } };
		for (const Json& form : a_forms) {
			world["forms"].push_back(form);
		}
		return world;
	}

	// A condition item may name its function as the game's table does; the item holds the row, its
	// parameters are read by that function's kinds, and the world is written with the row's number.
	TEST(SimWorldRecords, ConditionFunctionByNameIsItsRowInTheGamesTable)
	{
		// GetInFaction and GetStageDone take a form first and GetStageDone an integer second, so a
		// parameter read by the wrong kind would show as a wrong pointer or number. GetLevel takes
		// none, and its slots must stay zero.
		const Json world = WorldWith(Json::parse(R"([
			{ "type": "ConditionForm", "plugin": "Starfield.esm", "id": "000201", "editorID": "Checks", "conditions": [
				{ "functionIndex": "GetInFaction", "value": 1.0, "param1": "Crew" },
				{ "functionIndex": "GetStageDone", "value": 1.0, "param1": "MainQuest", "param2": 10 },
				{ "functionIndex": "GetLevel", "flags": 96, "value": 10.0 } ] }
		])"));
		auto       game = GameOf(world);
		ASSERT_NE(game, nullptr);
		const auto* item = FormOf<RE::BGSConditionForm>(*game, "Checks").conditions.head;
		const struct
		{
			const char*  function;
			RE::TESForm* param1;
			std::int32_t param2;
		} kExpected[]{ { "GetInFaction(faction)", game->FindByEditorID("Crew"), 0 },
					   { "GetStageDone(quest, quest stage)", game->FindByEditorID("MainQuest"), 10 },
					   { "GetLevel()", nullptr, 0 } };
		for (const auto& expected : kExpected) {
			ASSERT_NE(item, nullptr);
			EXPECT_EQ(sim::DescribeScriptFunction(item->functionIndex), expected.function);
			EXPECT_EQ(item->params[0].vForm, expected.param1);
			EXPECT_EQ(item->params[1].vInt, expected.param2);
			item = item->next;
		}
		// The names given in the file come back as row numbers, which is why this test does not
		// use ExpectWrittenAsGiven: it would compare "GetInFaction" with a number and fail.
		const auto written = Json::parse(game->ToJson());
		EXPECT_EQ(written["forms"].back()["conditions"][0]["functionIndex"], *sim::FindScriptFunction("GetInFaction"));
	}

	// Arrays of records held in the form (perk and faction ranks, inventory), a form array of the new
	// head-part type, a property list behind a pointer with a form of type 32, and a nested record.
	TEST(SimWorldRecords, ActorBaseListsReadThroughTheGameClassAndWrittenBack)
	{
		// Ranks 127 and -128 are the ends of a signed byte, and -0.0 tests that the sign of a zero
		// is kept. The second NPC has a null property list and an empty perk array, and neither
		// may get a block.
		const Json world = WorldWith(Json::parse(R"([
			{ "type": "NPC", "plugin": "Starfield.esm", "id": "000201", "editorID": "Guard",
				"factions": [{ "faction": "Starfield.esm~000103", "rank": 127 }, { "faction": "Starfield.esm~000103", "rank": -128 }],
				"inventory": [{ "count": -2, "obj": "Starfield.esm~000108" }],
				"perks": [{ "perk": "Starfield.esm~000104", "rank": -1 }, { "perk": "Starfield.esm~000105", "rank": 3 }],
				"properties": [{ "form1": "Starfield.esm~000108", "form2": "Starfield.esm~000107", "value": 2.5 },
					{ "form1": "Starfield.esm~000109", "form2": null, "value": -0.0 }],
				"morphWeight": { "thin": 0.25, "muscular": 0.5, "fat": 0.25 },
				"headParts": ["Starfield.esm~000106", null] },
			{ "type": "NPC", "plugin": "Starfield.esm", "id": "000202", "editorID": "Nobody", "properties": null, "perks": [] }
		])"));
		auto       game = GameOf(world);
		ASSERT_NE(game, nullptr);

		const auto& guard = FormOf<RE::TESNPC>(*game, "Guard");
		ASSERT_EQ(guard.factions.size(), 2u);
		EXPECT_EQ(guard.factions[0].faction, game->FindByEditorID("Crew"));
		EXPECT_EQ(guard.factions[0].rank, 127);
		EXPECT_EQ(guard.factions[1].rank, -128);
		ASSERT_EQ(guard.inventory.size(), 1u);
		EXPECT_EQ(guard.inventory[0].count, -2);
		EXPECT_EQ(guard.inventory[0].obj, game->FindByEditorID("Wrench"));
		EXPECT_EQ(guard.inventory[0].itemExtra, nullptr);
		ASSERT_EQ(guard.perks.size(), 2u);
		EXPECT_EQ(guard.perks[0].perk, game->FindByEditorID("PerkA"));
		EXPECT_EQ(guard.perks[0].rank, -1);
		EXPECT_EQ(guard.perks[1].perk, game->FindByEditorID("PerkB"));
		EXPECT_EQ(guard.perks[1].rank, 3);
		ASSERT_NE(guard.properties, nullptr);
		ASSERT_EQ(guard.properties->size(), 2u);
		EXPECT_EQ((*guard.properties)[0].first, game->FindByEditorID("Wrench"));
		EXPECT_EQ((*guard.properties)[0].second, game->FindByEditorID("Health"));
		EXPECT_EQ((*guard.properties)[0].third.f, 2.5f);
		EXPECT_EQ((*guard.properties)[1].second, nullptr);
		// -0.0 == 0.0 holds, so only the sign bit can show that the minus survived.
		EXPECT_TRUE(std::signbit((*guard.properties)[1].third.f));
		EXPECT_EQ(guard.morphWeight.muscular, 0.5f);
		ASSERT_EQ(guard.headParts.size(), 2u);
		EXPECT_EQ(guard.headParts[0], game->FindByEditorID("Eyes"));
		EXPECT_EQ(guard.headParts[1], nullptr);
		// Four separate blocks: the elements of two arrays, the property list object behind its
		// pointer, and that list's own elements. Array growth by the plugin gives the old block
		// back to the game heap, so it has to come from there.
		for (const void* block : { static_cast<const void*>(guard.factions.data()), static_cast<const void*>(guard.perks.data()),
								   static_cast<const void*>(guard.properties), static_cast<const void*>(guard.properties->data()) }) {
			EXPECT_TRUE(game->IsLiveHeapBlock(block)) << "what the world builds lives on the game heap";
		}

		const auto& nobody = FormOf<RE::TESNPC>(*game, "Nobody");
		EXPECT_EQ(nobody.properties, nullptr);
		EXPECT_TRUE(nobody.perks.empty());
		EXPECT_EQ(nobody.perks.data(), nullptr);
		ExpectWrittenAsGiven(game, world);
	}

	// A data record behind a pointer, its blocks behind pointers of their own (one missing), a list
	// behind a pointer inside a block, a three-pointer range of keywords, and an array of pointers to
	// template items holding records of their own.
	TEST(SimWorldRecords, WeaponDataBlocksRangesAndTemplatesReadThroughTheGameClassAndWrittenBack)
	{
		// Rifle fills several blocks, leaves some out and sets one to null; Bare has a weapon data
		// record with nothing in it; Broken has none. The same three states are given to
		// attachParents: two keywords, an empty range and null.
		const Json world = WorldWith(Json::parse(R"([
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000301", "editorID": "Rifle",
				"templates": { "items": [{ "name": "Default", "includes": [{ "mod": "Starfield.esm~00010B", "level": -1, "flags": 2 }],
					"addonIndex": 7, "levelMin": 1, "levelMax": 60, "unk50": 9 }, null], "name": "Rifle templates" },
				"weaponData": {
					"WeaponAmmo": { "ammo": "Starfield.esm~00010A", "capacity": 30 },
					"WeaponDamage": { "attackDamage": 12.5, "critDamageMult": 2.0,
						"damageTypes": [{ "form": "Starfield.esm~000107", "curve": null, "value": 7 }] },
					"WeaponFiringData": { "shotsPerSecond": 2.5, "overrideRateOfFire": true },
					"WeaponFlags": { "NonPlayable": true, "CantDrop": true, "flag12": 7 },
					"WeaponGeneral": { "weight": 4.5, "value": 1200 },
					"WeaponMelee": null,
					"WeaponReload": { "reloadSpeed": 0.75 } },
				"attachParents": ["Starfield.esm~000101", "Starfield.esm~000102"] },
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000302", "editorID": "Bare", "weaponData": {}, "attachParents": [] },
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000303", "editorID": "Broken", "weaponData": null, "attachParents": null }
		])"));
		auto       game = GameOf(world);
		ASSERT_NE(game, nullptr);

		const auto& rifle = FormOf<RE::TESObjectWEAP>(*game, "Rifle");
		ASSERT_NE(rifle.weaponData, nullptr);
		const RE::WeaponData& data = *rifle.weaponData;
		ASSERT_NE(data.WeaponAmmo, nullptr);
		EXPECT_EQ(data.WeaponAmmo->ammo, game->FindByEditorID("Rounds"));
		EXPECT_EQ(data.WeaponAmmo->capacity, 30u);
		ASSERT_NE(data.WeaponDamage, nullptr);
		EXPECT_EQ(data.WeaponDamage->attackDamage, 12.5f);
		EXPECT_EQ(data.WeaponDamage->critDamageMult, 2.0f);
		ASSERT_NE(data.WeaponDamage->damageTypes, nullptr);
		ASSERT_EQ(data.WeaponDamage->damageTypes->size(), 1u);
		EXPECT_EQ((*data.WeaponDamage->damageTypes)[0].first, game->FindByEditorID("Health"));
		// The tuple's third slot can be read as an integer or a float. Damage types use the
		// integer, so 7 must be stored as the integer 7, while the properties of an NPC keep their
		// 2.5 there as a float.
		EXPECT_EQ((*data.WeaponDamage->damageTypes)[0].third.i, 7u);
		EXPECT_TRUE(data.WeaponFiringData->overrideRateOfFire);
		EXPECT_EQ(data.WeaponFiringData->shotsPerSecond, 2.5f);
		EXPECT_EQ(data.WeaponFlags->NonPlayable, 1);
		EXPECT_EQ(data.WeaponFlags->PlayerOnly, 0);
		EXPECT_EQ(data.WeaponFlags->CantDrop, 1);
		EXPECT_EQ(data.WeaponFlags->flag12, 7) << "a flag byte that is not 0 or 1 is kept as its number";
		EXPECT_EQ(data.WeaponGeneral->value, 1200);
		EXPECT_EQ(data.WeaponMelee, nullptr);
		EXPECT_EQ(data.WeaponReload->reloadSpeed, 0.75f);
		EXPECT_EQ(data.WeaponAim, nullptr) << "blocks the world leaves out stay null";
		for (const void* block : { static_cast<const void*>(rifle.weaponData), static_cast<const void*>(data.WeaponAmmo),
								   static_cast<const void*>(data.WeaponDamage->damageTypes), static_cast<const void*>(data.WeaponReload) }) {
			EXPECT_TRUE(game->IsLiveHeapBlock(block));
		}

		ASSERT_EQ(rifle.attachParents.size(), 2u);
		EXPECT_EQ(rifle.attachParents._first[0], game->FindByEditorID("KeywordA"));
		EXPECT_EQ(rifle.attachParents._first[1], game->FindByEditorID("KeywordB"));
		// The range is three pointers: first, last and end of storage. Its block is made to fit,
		// so last and end are equal and there is no room to append in place.
		EXPECT_EQ(rifle.attachParents._storageEnd, rifle.attachParents._last);
		EXPECT_TRUE(game->IsLiveHeapBlock(rifle.attachParents._first));

		EXPECT_EQ(rifle.templates.name.view(), "Rifle templates");
		ASSERT_EQ(rifle.templates.items.size(), 2u);
		EXPECT_EQ(rifle.templates.items[1], nullptr);
		// Only element 0 may be dereferenced: the list has two elements, and the second is the
		// null given in the file.
		const RE::BGSMod::Template::Item& item = *rifle.templates.items[0];
		EXPECT_TRUE(game->IsLiveHeapBlock(&item)) << "each template item is its own block";
		EXPECT_EQ(item.name.view(), "Default");
		EXPECT_EQ(item.levelMax, 60);
		EXPECT_EQ(item.addonIndex, 7);
		ASSERT_EQ(item.includes.size(), 1u);
		EXPECT_EQ(item.includes[0].mod, game->FindByEditorID("Scope"));
		EXPECT_EQ(item.includes[0].level, -1);
		EXPECT_EQ(item.includes[0].flags, 2);

		const auto& bare = FormOf<RE::TESObjectWEAP>(*game, "Bare");
		// An empty object differs from null: it makes the record and leaves its block pointers
		// null. A null, as in Broken, leaves weaponData itself null, so code that reads a block
		// must check both pointers.
		ASSERT_NE(bare.weaponData, nullptr);
		EXPECT_EQ(bare.weaponData->WeaponDamage, nullptr);
		EXPECT_NE(bare.attachParents._first, nullptr) << "an empty range still has its storage";
		EXPECT_TRUE(bare.attachParents.empty());
		const auto& broken = FormOf<RE::TESObjectWEAP>(*game, "Broken");
		EXPECT_EQ(broken.weaponData, nullptr);
		EXPECT_EQ(broken.attachParents._first, nullptr);
		EXPECT_EQ(broken.attachParents._storageEnd, nullptr);
		ExpectWrittenAsGiven(game, world);
	}

	// The four leveled lists read through their common base: the list's condition chain, the chance
	// global, the entries with their count byte (an entry may have a condition list of its own) and
	// the flags; an empty list keeps a block with room for one entry, a list without one has none.
	TEST(SimWorldRecords, LeveledEntriesAndConditionsReadThroughTheCommonBaseAndWrittenBack)
	{
		const Json condition = Json::parse(R"({ "runOn": 0, "functionIndex": 3, "flags": 0, "value": 1.0,
			"param1": "Starfield.esm~000101", "param2": null, "objectRefHandle": 0 })");
		Json       forms = Json::array();
		// The type name serves as editor ID too, so FormOf can ask for "LVLLNPC" below. Braces
		// round a single condition make a one-element array.
		for (const auto& [type, id] : { std::pair{ "LVLLNPC", 0x401 }, std::pair{ "LVLLPackIn", 0x402 }, std::pair{ "LVLLItem", 0x403 }, std::pair{ "LVLLBaseForm", 0x404 } }) {
			forms.push_back({ { "type", type }, { "plugin", "Starfield.esm" }, { "id", fmt::format("{:06X}", id) }, { "editorID", type }, { "conditions", { condition } }, { "chanceGlobal", "Starfield.esm~000109" }, { "flags", 5 }, { "entries", Json::parse(R"([
								  { "form": "Starfield.esm~000108", "conditions": [], "count": 2, "level": 5, "chanceNone": 10, "unk1D": 1 },
								  { "form": "Starfield.esm~000107", "conditions": null, "count": 1, "level": 65535, "chanceNone": 255, "unk1D": 0 }])") } });
		}
		forms.push_back(Json::parse(R"({ "type": "LVLLItem", "plugin": "Starfield.esm", "id": "000405", "editorID": "Emptied", "entries": [] })"));
		forms.push_back(Json::parse(R"({ "type": "LVLLItem", "plugin": "Starfield.esm", "id": "000406", "editorID": "NoArray", "entries": null })"));
		// Replaces the empty list in the first entry of the first form, LVLLNPC, by two
		// conditions. That entry is then the one case of a chain inside an entry; the same entry
		// of the other three types keeps its empty list.
		forms[0]["entries"][0]["conditions"] = { condition, condition };
		const Json world = WorldWith(forms);
		auto       game = GameOf(world);
		ASSERT_NE(game, nullptr);

		// Same order as the forms, so lists[0] is the one with the two entry conditions. The lists
		// are members of four different classes; from here on one loop reads them through the
		// common type.
		const RE::TESLeveledList* lists[]{ &FormOf<RE::TESLevCharacter>(*game, "LVLLNPC").leveledList, &FormOf<RE::TESLevPackIn>(*game, "LVLLPackIn").leveledList,
										   &FormOf<RE::TESLevItem>(*game, "LVLLItem").leveledList, &FormOf<RE::TESLevBaseForm>(*game, "LVLLBaseForm").leveledList };
		for (const RE::TESLeveledList* list : lists) {
			EXPECT_EQ(list->numEntries, 2);
			EXPECT_EQ(list->flags, 5);
			EXPECT_EQ(list->chanceGlobal, game->FindByEditorID("Chance"));
			ASSERT_NE(list->conditions.head, nullptr);
			EXPECT_EQ(list->conditions.head->functionIndex, 3);
			EXPECT_EQ(list->conditions.head->params[0].vForm, game->FindByEditorID("KeywordA"));
			EXPECT_EQ(list->conditions.head->next, nullptr);
			ASSERT_NE(list->entries, nullptr);
			EXPECT_TRUE(game->IsLiveHeapBlock(list->entries));
			EXPECT_EQ(list->entries[0].form, game->FindByEditorID("Wrench"));
			EXPECT_EQ(list->entries[0].level, 5);
			EXPECT_EQ(list->entries[0].count, 2);
			EXPECT_EQ(list->entries[0].chanceNone, 10);
			EXPECT_EQ(list->entries[0].unk1D, 1);
			EXPECT_EQ(list->entries[0].itemExtra, nullptr);
			ASSERT_NE(list->entries[0].conditions, nullptr) << "an empty condition list still has its block";
			EXPECT_TRUE(game->IsLiveHeapBlock(list->entries[0].conditions));
			EXPECT_EQ(list->entries[1].level, 65535);
			EXPECT_EQ(list->entries[1].conditions, nullptr);
		}
		const RE::TESConditionItem* first = lists[0]->entries[0].conditions->head;
		ASSERT_NE(first, nullptr);
		ASSERT_NE(first->next, nullptr);
		EXPECT_EQ(first->next->next, nullptr);
		EXPECT_TRUE(game->IsLiveHeapBlock(first) && game->IsLiveHeapBlock(first->next)) << "each condition item is its own block";

		const auto& emptied = FormOf<RE::TESLevItem>(*game, "Emptied").leveledList;
		// The pointer has to be tested apart from the count: Emptied has a block and no entries,
		// NoArray has no block at all. The written world must keep them apart as [] and null.
		EXPECT_EQ(emptied.numEntries, 0);
		ASSERT_NE(emptied.entries, nullptr);
		EXPECT_TRUE(game->IsLiveHeapBlock(emptied.entries));
		EXPECT_EQ(FormOf<RE::TESLevItem>(*game, "NoArray").leveledList.entries, nullptr);
		ExpectWrittenAsGiven(game, world);
	}

	// A condition form's chain: the value a number or a global, the parameters read as each item's
	// function takes them (a form, an integer, a number, a pooled text).
	TEST(SimWorldRecords, ConditionItemsReadAsTheirFunctionsTakeThemAndWrittenBack)
	{
		// The items cover the ways to read a value and a parameter. With bit 0x04 in the flags the
		// value is a pointer to a global, null allowed; without it, a float, with "-inf" given as
		// text. Parameters follow the function: 3 takes a form, 4 a form and an integer, 2 a
		// float, 6 a text, 7 two integers.
		const Json world = WorldWith(Json::parse(R"([
			{ "type": "ConditionForm", "plugin": "Starfield.esm", "id": "000501", "editorID": "Checks", "conditions": [
				{ "runOn": 0, "functionIndex": 3, "flags": 32, "value": 1.0, "param1": "Starfield.esm~000101", "param2": null, "objectRefHandle": 0 },
				{ "runOn": 1, "functionIndex": 4, "flags": 5, "value": "Starfield.esm~000109", "param1": "Starfield.esm~000108", "param2": 40, "objectRefHandle": 0 },
				{ "runOn": 14, "functionIndex": 2, "flags": 160, "value": "-inf", "param1": 0.25, "param2": null, "objectRefHandle": 7 },
				{ "runOn": 0, "functionIndex": 6, "flags": 4, "value": null, "param1": "Wrench: the big one", "param2": null, "objectRefHandle": 0 },
				{ "runOn": 0, "functionIndex": 7, "flags": 0, "value": 0.0, "param1": -5, "param2": 2147483647, "objectRefHandle": 0 }
			], "package": null },
			{ "type": "ConditionForm", "plugin": "Starfield.esm", "id": "000502", "editorID": "NoChecks", "conditions": [] }
		])"));
		auto       game = GameOf(world);
		ASSERT_NE(game, nullptr);

		const auto&                              checks = FormOf<RE::BGSConditionForm>(*game, "Checks");
		std::vector<const RE::TESConditionItem*> items;
		for (const RE::TESConditionItem* item = checks.conditions.head; item; item = item->next) {
			EXPECT_TRUE(game->IsLiveHeapBlock(item)) << "each condition item is its own block";
			items.push_back(item);
		}
		ASSERT_EQ(items.size(), 5u);
		EXPECT_EQ(items[0]->params[0].vForm, game->FindByEditorID("KeywordA"));
		EXPECT_EQ(items[0]->value, 1.0f);
		EXPECT_EQ(items[0]->flags >> RE::TESConditionItem::kComparisonShift, 1);
		EXPECT_EQ(items[1]->global, game->FindByEditorID("Chance"));
		EXPECT_EQ(items[1]->params[0].vForm, game->FindByEditorID("Wrench"));
		EXPECT_EQ(items[1]->params[1].vInt, 40);
		EXPECT_EQ(items[1]->runOn, 1);
		EXPECT_TRUE(std::isinf(items[2]->value) && items[2]->value < 0);
		EXPECT_EQ(items[2]->params[0].vFloat, 0.25f);
		EXPECT_EQ(items[2]->objectRefHandle, 7u);
		// Bit 0x04 is set and the value is null, so global is the member to read here, not value.
		EXPECT_EQ(items[3]->global, nullptr);
		ASSERT_NE(items[3]->params[0].vString, nullptr);
		EXPECT_EQ(items[3]->params[0].vString->view(), "Wrench: the big one");
		EXPECT_EQ(game->StringReferences("Wrench: the big one"), 1u);
		EXPECT_EQ(items[4]->params[0].vInt, -5);
		EXPECT_EQ(items[4]->params[1].vInt, 2147483647);
		// An empty list needs no block here, unlike the list of an entry in a leveled list: the
		// head pointer is part of the form.
		EXPECT_EQ(FormOf<RE::BGSConditionForm>(*game, "NoChecks").conditions.head, nullptr);
		ExpectWrittenAsGiven(game, world);
	}

	// A chain is written to its end however long it is: a long chain is no loop.
	TEST(SimWorldRecords, LongConditionChainIsWrittenToItsEnd)
	{
		// The writer looks for loops, so a length at which it gave up would cut this chain;
		// ExpectHolds would then find fewer than 20000 elements. Each value is the item's index,
		// which tells items apart, and whole numbers of this size are exact in a float.
		Json items = Json::array();
		for (int i = 0; i < 20000; ++i) {
			// Function 0 takes no parameters, hence the nulls. The value is an integer here and a
			// float in the game; nlohmann compares numbers by value, so the two are equal.
			items.push_back({ { "runOn", 0 }, { "functionIndex", 0 }, { "flags", 0 }, { "value", i }, { "param1", nullptr }, { "param2", nullptr }, { "objectRefHandle", 0 } });
		}
		Json form = Json::parse(R"({ "type": "ConditionForm", "plugin": "Starfield.esm", "id": "000501", "editorID": "Checks", "package": null })");
		form["conditions"] = items;
		const Json world = WorldWith(Json::array({ form }));
		auto       game = GameOf(world);
		ASSERT_NE(game, nullptr);
		ExpectWrittenAsGiven(game, world);
	}

	// Arrays of pointers to records of their own (effect items, message buttons, null elements
	// allowed), a range of 24-byte AVM entries, and arrays of quest entries and includes.
	TEST(SimWorldRecords, RecordPointerArraysAndRecordRangesReadThroughTheGameClassesAndWrittenBack)
	{
		const Json world = WorldWith(Json::parse(R"([
			{ "type": "Spell", "plugin": "Starfield.esm", "id": "000601", "editorID": "Fireball", "effects": [
				{ "magnitude": 10.0, "area": 0.0, "duration": 30, "effectSetting": "Starfield.esm~00010C",
					"magGlobal": "Starfield.esm~000109", "areaGlobal": null, "durationGlobal": null, "rawCost": 0.5 }, null] },
			{ "type": "Ingestible", "plugin": "Starfield.esm", "id": "000602", "editorID": "Medpack", "effects": [] },
			{ "type": "Message", "plugin": "Starfield.esm", "id": "000603", "editorID": "Prompt", "buttons": [
				{ "text": "Yes", "unk08": null, "reference": "Starfield.esm~00010D" }, { "text": "No", "unk08": null, "reference": null }] },
			{ "type": "AVMData", "plugin": "Starfield.esm", "id": "000604", "editorID": "Colours", "avmType": 3, "entries": [
				{ "name": "Red", "texturePath": null, "color": { "red": 255, "green": 0, "blue": 0, "alpha": 128 }, "intensity": 64 },
				{ "name": "Blue", "texturePath": "Textures\\Blue.dds", "color": { "red": 0, "green": 0, "blue": 255, "alpha": 255 }, "intensity": -1 }] },
			{ "type": "StoryManagerQuestNode", "plugin": "Starfield.esm", "id": "000605", "editorID": "Node",
				"quests": [{ "quest": "Starfield.esm~00010E", "hours": 2.5 }], "hoursUntilReset": 24.0 },
			{ "type": "ObjectModification", "plugin": "Starfield.esm", "id": "000606", "editorID": "Barrel",
				"includes": [{ "mod": "Starfield.esm~00010B", "level": 127, "flags": 3 }] }
		])"));
		auto       game = GameOf(world);
		ASSERT_NE(game, nullptr);

		const auto& fireball = FormOf<RE::SpellItem>(*game, "Fireball");
		ASSERT_EQ(fireball.effects.size(), 2u);
		ASSERT_NE(fireball.effects[0], nullptr);
		EXPECT_TRUE(game->IsLiveHeapBlock(fireball.effects[0])) << "each effect item is its own block";
		EXPECT_EQ(fireball.effects[0]->effectSetting, game->FindByEditorID("Burn"));
		EXPECT_EQ(fireball.effects[0]->magGlobal, game->FindByEditorID("Chance"));
		EXPECT_EQ(fireball.effects[0]->data.magnitude, 10.0f);
		EXPECT_EQ(fireball.effects[0]->data.duration, 30);
		EXPECT_EQ(fireball.effects[0]->rawCost, 0.5f);
		// The null element keeps its place. Code that walks effects has to test each pointer, not
		// only the size.
		EXPECT_EQ(fireball.effects[1], nullptr);
		EXPECT_TRUE(FormOf<RE::AlchemyItem>(*game, "Medpack").effects.empty());

		const auto& prompt = FormOf<RE::BGSMessage>(*game, "Prompt");
		ASSERT_EQ(prompt.buttons.size(), 2u);
		EXPECT_TRUE(game->IsLiveHeapBlock(prompt.buttons[0]));
		EXPECT_EQ(prompt.buttons[0]->text.view(), "Yes");
		EXPECT_EQ(static_cast<RE::TESForm*>(prompt.buttons[0]->reference), game->FindByEditorID("DoorRef"));
		EXPECT_EQ(prompt.buttons[1]->text.view(), "No");
		EXPECT_EQ(prompt.buttons[1]->reference, nullptr);

		const auto& colours = FormOf<BGSAVMData>(*game, "Colours");
		EXPECT_EQ(colours.type, 3u);
		ASSERT_EQ(colours.entries.size(), 2u);
		// Entries lie side by side, so the pointer to the first can be indexed like an array, up
		// to the size checked above.
		const RE::AVMData::Entry* entries = colours.entries.begin();
		EXPECT_EQ(entries[0].name.view(), "Red");
		// A null text leaves data() null, so code that passes it on as a C string must check it
		// first.
		EXPECT_EQ(entries[0].texturePath.data(), nullptr);
		EXPECT_EQ(entries[0].color.alpha, 128);
		EXPECT_EQ(entries[1].texturePath.view(), "Textures\\Blue.dds");
		EXPECT_EQ(entries[1].intensity, -1);

		const auto& node = FormOf<BGSStoryManagerQuestNode>(*game, "Node");
		ASSERT_EQ(node.quests.size(), 1u);
		EXPECT_EQ(static_cast<RE::TESForm*>(node.quests[0].quest), game->FindByEditorID("MainQuest"));
		EXPECT_EQ(node.quests[0].hours, 2.5f);
		const auto& barrel = FormOf<RE::BGSMod::Attachment::Mod>(*game, "Barrel");
		ASSERT_EQ(barrel.includes.size(), 1u);
		EXPECT_EQ(barrel.includes[0].level, 127);
		ExpectWrittenAsGiven(game, world);
	}

	// Float members hold what a division by zero gives; the world file writes those as texts.
	TEST(SimWorldRecords, InfiniteAndNaNFloatsAreReadAndWrittenAsTexts)
	{
		// JSON has no way to write an infinity or a NaN as a number, so the texts "inf", "-inf"
		// and "nan" stand for them. 3.4028235e38 rounds to the largest float and must not be taken
		// for an overflow, as 1e39 is in the cases of malformed worlds.
		const Json world = WorldWith(Json::parse(R"([
			{ "type": "Global", "plugin": "Starfield.esm", "id": "000701", "editorID": "Huge", "value": "inf" },
			{ "type": "Projectile", "plugin": "Starfield.esm", "id": "000702", "editorID": "Bolt", "gravity": "-inf", "speed": "nan",
				"range": 3.4028235e38 },
			{ "type": "NPC", "plugin": "Starfield.esm", "id": "000703", "editorID": "Giant", "morphWeight": { "thin": "nan", "muscular": "inf", "fat": -0.0 } }
		])"));
		auto       game = GameOf(world);
		ASSERT_NE(game, nullptr);
		const float huge = FormOf<RE::TESGlobal>(*game, "Huge").value;
		EXPECT_TRUE(std::isinf(huge) && huge > 0);
		const auto& bolt = FormOf<RE::BGSProjectile>(*game, "Bolt");
		EXPECT_TRUE(std::isinf(bolt.gravity) && bolt.gravity < 0);
		EXPECT_TRUE(std::isnan(bolt.speed));
		EXPECT_EQ(bolt.range, std::numeric_limits<float>::max());
		const auto& giant = FormOf<RE::TESNPC>(*game, "Giant");
		EXPECT_TRUE(std::isnan(giant.morphWeight.thin));
		EXPECT_TRUE(std::isinf(giant.morphWeight.muscular));
		// These members are compared as texts, so the NaN, which is unequal to itself as a number,
		// still matches.
		ExpectWrittenAsGiven(game, world);
	}

	// The written world follows the pointers as they are after the plugin's writes: arrays it grew or
	// replaced, blocks it put in, a chain it appended a block of items to. A pointer that leads nowhere
	// readable is named, not followed.
	TEST(SimWorldRecords, WrittenWorldFollowsThePointersThePluginWrote)
	{
		// This test writes to the forms directly and looks at the written world after each step.
		// The steps build on one another: the entry array made for Loot serves again for the bad
		// range, and the chain grown on Checks is later bent into a loop.
		vtest::InProcessGame inProcess(WorldWith(Json::parse(R"([
			{ "type": "NPC", "plugin": "Starfield.esm", "id": "000801", "editorID": "Guard", "perks": [{ "perk": "Starfield.esm~000104", "rank": 1 }] },
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000802", "editorID": "Rifle",
				"weaponData": { "WeaponDamage": { "damageTypes": null } }, "attachParents": ["Starfield.esm~000101"] },
			{ "type": "LVLLItem", "plugin": "Starfield.esm", "id": "000803", "editorID": "Loot",
				"entries": [{ "form": "Starfield.esm~000108", "level": 1, "count": 1 }] },
			{ "type": "ConditionForm", "plugin": "Starfield.esm", "id": "000804", "editorID": "Checks",
				"conditions": [{ "functionIndex": 1 }] },
			{ "type": "Spell", "plugin": "Starfield.esm", "id": "000805", "editorID": "Fireball",
				"effects": [{ "effectSetting": "Starfield.esm~00010C" }] }
		])"))
										   .dump());
		sim::Game&           game = inProcess.game();
		// Writes the world afresh at each call, so a result shows memory as it is at that moment
		// and does not change with later steps.
		const auto           forms = [&] { return Json::parse(game.ToJson())["forms"]; };
		const auto           form = [&](std::size_t a_index) { return forms()[kTargets.size() + a_index]; };

		// The plugin's own array growth: a new block, the old one given back.
		auto&       guard = FormOf<RE::TESNPC>(game, "Guard");
		// Kept only as an address to ask the heap about; after push_back it points to freed
		// memory.
		const void* oldPerks = guard.perks.data();
		guard.perks.push_back({ &FormOf<RE::BGSPerk>(game, "PerkB"), -7, {} });
		EXPECT_FALSE(game.IsLiveHeapBlock(oldPerks));
		EXPECT_EQ(form(0)["perks"], Json::parse(R"([{ "perk": "Starfield.esm~000104", "rank": 1 }, { "perk": "Starfield.esm~000105", "rank": -7 }])"));

		// A list the plugin creates behind a null pointer; a range it empties.
		auto& rifle = FormOf<RE::TESObjectWEAP>(game, "Rifle");
		// The writer follows a pointer only into a live block of the game heap, so the list object
		// is built there with placement new. Its elements get a block of their own from push_back.
		// Nothing frees the list here: the weapon data holds it from the assignment on.
		auto* damageTypes = new (RE::GameHeapAllocate(sizeof(RE::BSTArray<RE::CurveTuple>))) RE::BSTArray<RE::CurveTuple>{};
		damageTypes->push_back({ game.FindByEditorID("Health"), nullptr, { .i = 12 } });
		rifle.weaponData->WeaponDamage->damageTypes = damageTypes;
		// Sets the range's three pointers to null, which the writer shows as null. An empty range
		// that still has storage would be written as [].
		rifle.attachParents = {};
		EXPECT_EQ(form(1)["weaponData"]["WeaponDamage"]["damageTypes"], Json::parse(R"([{ "form": "Starfield.esm~000107", "curve": null, "value": 12 }])"));
		EXPECT_EQ(form(1)["attachParents"], nullptr);

		// A new entry array with its count; then emptied into a block with room for one entry.
		auto& loot = FormOf<RE::TESLevItem>(game, "Loot").leveledList;
		auto* entries = static_cast<RE::LEVELED_OBJECT*>(RE::GameHeapAllocate(2 * sizeof(RE::LEVELED_OBJECT)));
		entries[0] = loot.entries[0];
		entries[1] = { game.FindByEditorID("KeywordA"), nullptr, nullptr, 3, 9, 50, 0, {} };
		loot.entries = entries;
		// The count is a separate field and has to follow the pointer: with the old 1 the second
		// entry would not be written.
		loot.numEntries = 2;
		EXPECT_EQ(form(2)["entries"][1], Json::parse(R"({ "form": "Starfield.esm~000101", "conditions": null, "count": 3, "level": 9, "chanceNone": 50, "unk1D": 0 })"));
		// The block stays in place, so the result is an empty array; null would mean that there is
		// no block.
		loot.numEntries = 0;
		EXPECT_EQ(form(2)["entries"], Json::array());

		// Two items appended in one block: the second is reached by a pointer into the block.
		auto& checks = FormOf<RE::BGSConditionForm>(game, "Checks");
		auto* appended = static_cast<RE::TESConditionItem*>(RE::GameHeapAllocate(2 * sizeof(RE::TESConditionItem)));
		// Zeroes both items, so that fields not set below are valid: the last next is null and
		// ends the chain, and unused parameters are null.
		std::memset(appended, 0, 2 * sizeof(RE::TESConditionItem));
		appended[0].functionIndex = 5;
		appended[0].params[0].vInt = 6;
		// This pointer leads into the middle of a heap block, not to its start, so the writer has
		// to find the block that contains an address rather than look for one that begins there.
		appended[0].next = &appended[1];
		appended[1].functionIndex = 0;
		checks.conditions.head->next = appended;
		const Json conditions = form(3)["conditions"];
		ASSERT_EQ(conditions.size(), 3u);
		EXPECT_EQ(conditions[1]["functionIndex"], 5);
		EXPECT_EQ(conditions[1]["param1"], 6);
		EXPECT_EQ(conditions[2]["functionIndex"], 0);

		// Pointers the writer will not follow.
		auto& fireball = FormOf<RE::SpellItem>(game, "Fireball");
		// The array keeps the pointer to the freed item. The writer must see that no live block
		// lies there and put a text in the item's place; get<std::string> would throw if it had
		// written an object.
		RE::GameHeapFree(fireball.effects[0]);
		EXPECT_TRUE(vtest::Contains(form(4)["effects"][0].get<std::string>(), "no live block of the game heap holds 80 bytes at "));
		// Uses a block that is live, so it is the shape of the range that is refused: its last
		// pointer lies one element before its first.
		rifle.attachParents._first = reinterpret_cast<RE::BGSKeyword**>(entries);
		rifle.attachParents._last = rifle.attachParents._first - 1;
		EXPECT_TRUE(vtest::Contains(form(1)["attachParents"].get<std::string>(), "not a range of 8-byte elements"));
		// Item 0 is the head, 1 and 2 are the appended pair, and 2 now leads back to 1. The writer
		// gives the three items once each and then the text, four elements in all.
		appended[1].next = &appended[0];
		const Json circular = form(3)["conditions"];
		ASSERT_EQ(circular.size(), 4u);
		EXPECT_EQ(circular.back(), "item 2 links back to item 1: the chain does not end");
		appended[1].next = nullptr;
		// Pointers that the writer names in its output do not count as faults of the game; a wrong
		// call, such as the extra unlock in the data handler test, does.
		EXPECT_TRUE(game.Faults().empty());
	}

	// The data handler as the plugin's platform reads it through the published address table.
	TEST(SimWorld, DataHandlerHoldsFilesAndFormsInLoadOrder)
	{
		// With ".esm" the name has 304 characters. The file record keeps 259 of them, so the
		// written name is cut and its extension is lost.
		const std::string    longName(300, 'x');
		vtest::InProcessGame inProcess(fmt::format(R"({{
			"plugins": ["Starfield.esm", "Mod.esp", "{}.esm"],
			"forms": [
				{{ "type": "Weapon", "plugin": "Mod.esp", "id": "1" }},
				{{ "type": "Armor", "plugin": "Starfield.esm", "id": "2" }},
				{{ "type": "Weapon", "plugin": "Starfield.esm", "id": "3" }},
				{{ "type": "Reference", "plugin": "Starfield.esm", "id": "4" }},
				{{ "type": "Cell", "plugin": "Starfield.esm", "id": "5", "references": ["Starfield.esm~4"] }}
			]
		}})",
												   longName));
		// Comes after the game is built and before the first lookup through RE, so that the
		// addresses used from here on are those of this game.
		REL::ReloadAddressLibrary();
		const sim::Game&          game = inProcess.game();
		RE::TESDataHandler* const handler = RE::GetDataHandler();
		ASSERT_NE(handler, nullptr);

		ASSERT_EQ(handler->files.size(), 3u);
		EXPECT_STREQ(handler->files[0]->GetFilename(), "Starfield.esm");
		EXPECT_STREQ(handler->files[1]->GetFilename(), "Mod.esp");
		EXPECT_EQ(std::string(handler->files[2]->GetFilename()), longName.substr(0, 259)) << "cut to the file-name buffer";

		const auto& weapons = handler->GetFormArray(static_cast<std::uint8_t>(RE::FormType::Weapon)).forms;
		ASSERT_EQ(weapons.size(), 2u);
		// Forms of a type stand in the order of the world file, not of their ids. The plugin's
		// load index is the top byte: id 1 of Mod.esp, index 1, is 01000001.
		EXPECT_EQ(weapons[0]->GetFormID(), 0x01000001u);
		EXPECT_EQ(weapons[1]->GetFormID(), 0x00000003u);
		EXPECT_EQ(weapons[0]->formType, 48);
		EXPECT_EQ(weapons[0]->vtable, nullptr);
		EXPECT_EQ(handler->GetFormArray(static_cast<std::uint8_t>(RE::FormType::Armor)).forms.size(), 1u);
		EXPECT_TRUE(handler->GetFormArray(static_cast<std::uint8_t>(RE::FormType::Static)).forms.empty());
		EXPECT_TRUE(game.IsLiveHeapBlock(weapons.data()));
		EXPECT_TRUE(game.IsLiveHeapBlock(handler->files.data()));

		auto* const cell = game.FindByFormID(5)->As<RE::TESObjectCELL>();
		ASSERT_NE(cell, nullptr);
		ASSERT_EQ(cell->references.size(), 1u);
		EXPECT_EQ(cell->references[0], game.FindByFormID(4));

		auto& entry = handler->GetFormArray(static_cast<std::uint8_t>(RE::FormType::Weapon));
		// The lock counts: two locks in a row need two unlocks, and the depth is 2 in between. A
		// lock that did not nest could not be taken a second time here.
		RE::LockFormArray(entry);
		RE::LockFormArray(entry);
		EXPECT_EQ(game.FormArrayLockDepth(RE::FormType::Weapon), 2);
		RE::UnlockFormArray(entry);
		RE::UnlockFormArray(entry);
		EXPECT_EQ(game.FormArrayLockDepth(RE::FormType::Weapon), 0);
		EXPECT_TRUE(game.Faults().empty());
		// One unlock too many, on purpose. The game records a fault that names the type by number,
		// 48 for Weapon, and goes on; the list was checked to be empty just before, so this is its
		// first entry.
		RE::UnlockFormArray(entry);
		ASSERT_EQ(game.Faults().size(), 1u);
		EXPECT_EQ(game.Faults()[0], "form arrays: unlock of type 48, which is not locked");
	}

	TEST(SimWorld, LookupsAreCounted)
	{
		vtest::InProcessGame inProcess(WithForms(R"({ "type": "Weapon", "plugin": "Mod.esp", "id": "1", "editorID": "Gun" })"));
		REL::ReloadAddressLibrary();
		const sim::Game&  game = inProcess.game();
		RE::BSFixedString name{};
		RE::GameFixedStringSet(name, "Gun");
		EXPECT_EQ(RE::LookupFormByEditorID(name), game.FindByEditorID("Gun"));
		RE::GameFixedStringRelease(name);
		EXPECT_EQ(RE::LookupFormByID(0x01000001), game.FindByEditorID("Gun"));
		EXPECT_EQ(RE::LookupFormByID(0x00000001), nullptr);
		// Only calls through RE are counted: FindByEditorID ran twice above without adding to the
		// 1. The lookup of 00000001, which finds nothing because the weapon belongs to Mod.esp,
		// counts among the two by form ID.
		EXPECT_EQ(game.EditorIDLookups(), 1u);
		EXPECT_EQ(game.FormIDLookups(), 2u);
	}
} // namespace
