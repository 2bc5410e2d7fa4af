// The simulated game's world: read from a world file, refused with the place and the reason when the
// file is wrong, laid out where the plugin reads it, and written back in the same format.

#include <cstring>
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

#include "support/Harness.h"

namespace
{
	using Json = nlohmann::ordered_json;

	std::string LoadError(std::string_view a_world)
	{
		sim::WorldError error;
		const auto      game = sim::Game::FromJson(a_world, error, "bad.json");
		return game ? std::string("loaded") : error.where + " | " + error.reason;
	}

	std::string WithForms(std::string_view a_forms)
	{
		return fmt::format(R"({{"plugins": ["Starfield.esm", "Mod.esp"], "forms": [{}]}})", a_forms);
	}

	TEST(SimWorld, MalformedWorldsAreRefusedWithThePlaceAndTheReason)
	{
		const std::string weapon = R"({"type": "Weapon", "plugin": "Starfield.esm", "id": "000001", "editorID": "Gun"})";
		const std::string global = R"({"type": "Global", "plugin": "Starfield.esm", "id": "000002", "editorID": "Glob")";
		struct Case
		{
			std::string world;
			std::string where;
			std::string reason; // the start of the reason
		};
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
			{ R"({"plugins": [], "settings": {"fScale": "big"}})", "settings.fScale", "wrong value kind: expected a number" },
			{ R"({"plugins": [], "settings": {"iCount": 1.5}})", "settings.iCount", "wrong value kind: expected an integer" },
			{ R"({"plugins": [], "settings": {"uCount": -1}})", "settings.uCount", "wrong value kind: -1 is out of range" },
			{ R"({"plugins": [], "settings": {"bFlag": 1}})", "settings.bFlag", "wrong value kind: expected a bool" },
			{ R"({"plugins": [], "settings": {"sName": false}})", "settings.sName", "wrong value kind: expected a string" },
			{ R"({"plugins": [], "settings": {"rColor": 1}})", "settings.rColor", "a setting name must begin with" },
			{ R"({"plugins": [], "settings": []})", "settings", "wrong value kind: expected an object" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.world);
			const std::string result = LoadError(c.world);
			EXPECT_EQ(result.substr(0, result.find(" | ")), c.where);
			EXPECT_EQ(result.substr(result.find(" | ") + 3, c.reason.size()), c.reason);
		}
	}

	TEST(SimWorld, ErrorTextNamesTheFileThePlaceAndTheReason)
	{
		sim::WorldError error;
		EXPECT_EQ(sim::Game::FromJson(R"({"plugins": [1]})", error, "w.json"), nullptr);
		EXPECT_EQ(error.ToString(), "w.json: plugins[0]: wrong value kind: expected a string, found an integer");
		EXPECT_EQ(sim::Game::Load("/nonexistent/world.json", error), nullptr);
		EXPECT_EQ(error.ToString(), "/nonexistent/world.json: cannot read the world file");
	}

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
			{ "type": "Reference", "plugin": "Mod.esp", "id": "000800", "editorID": "CrateRef" },
			{ "type": "Actor", "plugin": "Mod.esp", "id": "000801" },
			{ "type": "Cell", "plugin": "Starfield.esm", "id": "000020",
				"references": ["Mod.esp~000800", "Mod.esp~000801", null] },
			{ "type": "Misc", "plugin": "Mod.esp", "id": "ABCDEF", "editorID": "Wrench",
				"fullName": "<ID=000123AB>Wrench", "model": "Props\\Wrench.nif", "value": -12, "weight": 0.25 },
			{ "type": "Constructible", "plugin": "Mod.esp", "id": "000005", "buildLimit": "Starfield.esm~000010" },
			{ "type": "NPC", "plugin": "Starfield.esm", "id": "000030", "actorFlags": 4294967295, "xpValueOffset": -5, "level": 65535 },
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000031", "editorID": "Gun" }
		]
	})";

	TEST(SimWorld, WritesTheWorldBackInTheSameFormat)
	{
		sim::WorldError error;
		auto            game = sim::Game::FromJson(kCanonicalWorld, error);
		ASSERT_NE(game, nullptr) << error.ToString();
		const std::string written = game->ToJson();
		EXPECT_EQ(nlohmann::json::parse(written), nlohmann::json::parse(kCanonicalWorld));
		EXPECT_EQ(Json::parse(written), Json::parse(kCanonicalWorld)) << "the same order of fields and settings";
		game.reset();

		auto again = sim::Game::FromJson(written, error);
		ASSERT_NE(again, nullptr) << error.ToString();
		EXPECT_EQ(again->ToJson(), written);
	}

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
			"fullName": null, "model": null, "value": 0, "weight": 0.0 })"));
	}

	// A value of each kind that differs from a zeroed member, and the form text of a target.
	Json ValueOf(const sim::MemberLayout& a_member, const std::string& a_target)
	{
		switch (a_member.kind) {
		case sim::MemberKind::Int32:
			return -7;
		case sim::MemberKind::UInt32:
			return 4000000000u;
		case sim::MemberKind::Int16:
			return -300;
		case sim::MemberKind::UInt16:
			return 60000;
		case sim::MemberKind::UInt8:
			return 200;
		case sim::MemberKind::Float:
			return 1.5;
		case sim::MemberKind::Bool:
			return true;
		case sim::MemberKind::Form:
			return a_target;
		case sim::MemberKind::PooledString:
		case sim::MemberKind::LocalizedString:
			return "text of " + std::string(a_member.name);
		case sim::MemberKind::FormArray:
			return Json::array({ a_target, nullptr });
		}
		return nullptr;
	}

	// Every member row of every form type: set from the world file, found at its offset in the
	// record, and written back unchanged. New rows are covered without a new test.
	TEST(SimWorld, EveryMemberRowIsReadAtItsOffsetAndWrittenBack)
	{
		for (const sim::FormLayout& layout : sim::FormLayouts()) {
			if (layout.members.empty()) {
				continue;
			}
			SCOPED_TRACE(std::string(layout.name));
			Json                       world = Json::parse(R"({ "plugins": ["Starfield.esm"], "forms": [] })");
			Json                       form = { { "type", layout.name }, { "plugin", "Starfield.esm" }, { "id", "000001" } };
			std::uint32_t              nextID = 0x100;
			std::vector<std::uint32_t> targets;
			for (const sim::MemberLayout& member : layout.members) {
				const auto  targetType = member.accepts[0] == RE::FormType{} ? RE::FormType::Global : member.accepts[0];
				const auto* targetLayout = sim::FindFormLayout(targetType);
				ASSERT_NE(targetLayout, nullptr);
				const std::string targetID = fmt::format("{:06X}", nextID);
				world["forms"].push_back({ { "type", targetLayout->name }, { "plugin", "Starfield.esm" }, { "id", targetID } });
				targets.push_back(nextID++);
				form[std::string(member.name)] = ValueOf(member, "Starfield.esm~" + targetID);
			}
			world["forms"].push_back(form);

			sim::WorldError error;
			auto            game = sim::Game::FromJson(world.dump(), error);
			ASSERT_NE(game, nullptr) << error.ToString();
			EXPECT_EQ(Json::parse(game->ToJson())["forms"].back(), form);

			const auto* record = reinterpret_cast<const std::byte*>(game->FindByFormID(1));
			ASSERT_NE(record, nullptr);
			EXPECT_EQ(game->FindByFormID(1)->formType, static_cast<std::uint8_t>(layout.type));
			for (std::size_t i = 0; i < layout.members.size(); ++i) {
				const auto& member = layout.members[i];
				SCOPED_TRACE(std::string(member.name));
				const std::byte* place = record + member.offset;
				const auto*      target = game->FindByFormID(targets[i]);
				switch (member.kind) {
				case sim::MemberKind::Form:
					EXPECT_EQ(*reinterpret_cast<RE::TESForm* const*>(place), target);
					break;
				case sim::MemberKind::FormArray: {
					const auto& array = *reinterpret_cast<const RE::BSTArray<RE::TESForm*>*>(place);
					ASSERT_EQ(array.size(), 2u);
					EXPECT_EQ(array[0], target);
					EXPECT_EQ(array[1], nullptr);
					EXPECT_TRUE(game->IsLiveHeapBlock(array.data())) << "a game array lives on the game heap";
					break;
				}
				case sim::MemberKind::PooledString:
				case sim::MemberKind::LocalizedString: {
					const auto& text = *reinterpret_cast<const RE::BSFixedString*>(place);
					EXPECT_EQ(text.view(), form[std::string(member.name)].get<std::string>());
					EXPECT_EQ(game->StringReferences(text.view()), 1u);
					break;
				}
				default: {
					Json            value;
					sim::WorldError ignored;
					if (member.kind == sim::MemberKind::Float) {
						float f;
						std::memcpy(&f, place, sizeof(f));
						value = f;
					} else if (member.kind == sim::MemberKind::Bool) {
						value = *reinterpret_cast<const std::uint8_t*>(place) == 1;
					} else {
						std::int64_t number = 0;
						std::memcpy(&number, place, sim::MemberSize(member.kind));
						const auto bits = 8 * sim::MemberSize(member.kind);
						const bool isSigned = member.kind == sim::MemberKind::Int32 || member.kind == sim::MemberKind::Int16;
						if (isSigned && bits < 64 && (number >> (bits - 1)) & 1) {
							number -= std::int64_t{ 1 } << bits;
						}
						value = number;
					}
					EXPECT_EQ(value, form[std::string(member.name)]);
				}
				}
			}
			EXPECT_TRUE(game->Faults().empty());
		}
	}

	// The data handler as the plugin's platform reads it through the published address table.
	TEST(SimWorld, DataHandlerHoldsFilesAndFormsInLoadOrder)
	{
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
		RE::LockFormArray(entry);
		RE::LockFormArray(entry);
		EXPECT_EQ(game.FormArrayLockDepth(RE::FormType::Weapon), 2);
		RE::UnlockFormArray(entry);
		RE::UnlockFormArray(entry);
		EXPECT_EQ(game.FormArrayLockDepth(RE::FormType::Weapon), 0);
		EXPECT_TRUE(game.Faults().empty());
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
		EXPECT_EQ(game.EditorIDLookups(), 1u);
		EXPECT_EQ(game.FormIDLookups(), 2u);
	}
} // namespace
