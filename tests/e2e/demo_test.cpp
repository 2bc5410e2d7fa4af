// The demo: vessmark-sim on the example game folder (examples/game), as scripts/demo runs it. What
// the host prints of the run's changes must agree with the world it wrote after the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/Harness.h"
#include "support/Text.h"

namespace
{
	using vtest::Contains;
	using vtest::GameFolder;
	using Json = nlohmann::json;

	// One row of the change table: "  Subject  member  before → after" or "  Subject  member  + entry".
	struct Row
	{
		std::string subject;
		std::string member;
		std::string change;

		bool operator==(const Row&) const = default;
	};

	void PrintTo(const Row& a_row, std::ostream* a_out)
	{
		*a_out << a_row.subject << " | " << a_row.member << " | " << a_row.change;
	}

	const std::string kArrow = "\u2192";

	// The rows under the table's heading; the heading's count in a_count.
	std::vector<Row> ChangeRows(const std::string& a_output, std::size_t& a_count)
	{
		std::vector<Row> rows;
		const auto       heading = a_output.find("\nchanges: ");
		if (heading == std::string::npos) {
			return rows;
		}
		a_count = std::stoul(a_output.substr(heading + 10));
		std::istringstream lines(a_output.substr(a_output.find('\n', heading + 1) + 1));
		const std::regex   columns(R"(^  (\S(?:.*?\S)?)  +(?:(\S+)  +)?(\S.*)$)");
		for (std::string line; std::getline(lines, line) && line.starts_with("  ") && !line.starts_with("  ...");) {
			if (line.ends_with('\r')) {
				line.pop_back(); // a Windows console's line end
			}
			std::smatch match;
			EXPECT_TRUE(std::regex_match(line, match, columns)) << line;
			rows.push_back({ match[1], match[2], match[3] });
		}
		return rows;
	}

	// The world after the run as the table shows it: forms by their editor IDs.
	class WorldAfter
	{
	public:
		explicit WorldAfter(const std::string& a_text) :
			_world(Json::parse(a_text))
		{
			for (const auto& form : _world.at("forms")) {
				const std::string key = form.at("plugin").get<std::string>() + "~" + form.at("id").get<std::string>();
				_names[key] = form.value("editorID", key);
			}
		}

		// The value at a row's subject and member: "Weapon X" + "a.b[1].c", or "Setting name".
		[[nodiscard]] const Json& At(const Row& a_row) const
		{
			if (a_row.subject.starts_with("Setting ")) {
				return _world.at("settings").at(a_row.subject.substr(8));
			}
			const std::string name = a_row.subject.substr(a_row.subject.find(' ') + 1);
			for (const auto& form : _world.at("forms")) {
				if (form.value("editorID", "") == name || form.at("plugin").get<std::string>() + "~" + form.at("id").get<std::string>() == name) {
					const Json* value = &form;
					for (const auto& step : Steps(a_row.member)) {
						value = step.index ? &value->at(*step.index) : &value->at(step.key);
					}
					return *value;
				}
			}
			throw std::runtime_error("no form " + name);
		}

		[[nodiscard]] std::string Shown(const Json& a_value) const
		{
			if (a_value.is_string()) {
				const auto name = _names.find(a_value.get<std::string>());
				return name != _names.end() ? name->second : a_value.get<std::string>();
			}
			return a_value.dump();
		}

	private:
		struct Step
		{
			std::string                key;
			std::optional<std::size_t> index;
		};

		static std::vector<Step> Steps(const std::string& a_member)
		{
			std::vector<Step> steps;
			std::regex        piece(R"(([^.\[\]]+)|\[(\d+)\])");
			for (auto it = std::sregex_iterator(a_member.begin(), a_member.end(), piece); it != std::sregex_iterator(); ++it) {
				if ((*it)[1].matched) {
					steps.push_back({ (*it)[1], std::nullopt });
				} else {
					steps.push_back({ {}, std::stoul((*it)[2]) });
				}
			}
			return steps;
		}

		Json                               _world;
		std::map<std::string, std::string> _names;
	};

	// The printed row agrees with the world: a new value is the member's value now, an added entry is
	// in the list now (a record entry by its first field), a removed form is no longer in it.
	void ExpectRowAgreesWithTheWorld(const Row& a_row, const WorldAfter& a_world)
	{
		SCOPED_TRACE(testing::PrintToString(a_row));
		const Json& value = a_world.At(a_row);
		if (const auto arrow = a_row.change.find(" " + kArrow + " "); arrow != std::string::npos) {
			EXPECT_EQ(a_world.Shown(value), a_row.change.substr(arrow + kArrow.size() + 2));
			return;
		}
		ASSERT_TRUE(value.is_array());
		const bool        added = a_row.change.starts_with("+ ");
		std::string       entry = a_row.change.substr(2);
		const std::string times = " times)";
		if (entry.ends_with(times)) {
			entry = entry.substr(0, entry.rfind(" ("));
		}
		const auto field = entry.find('=');
		int        found = 0;
		for (const auto& element : value) {
			if (field == std::string::npos) {
				found += a_world.Shown(element) == entry;
			} else {
				const std::string key = entry.substr(0, field);
				const std::string text = entry.substr(field + 1, entry.find(' ') - field - 1);
				found += element.contains(key) && a_world.Shown(element.at(key)) == text;
			}
		}
		if (added) {
			EXPECT_GT(found, 0) << "an added entry is not in " << value.dump();
		} else if (field == std::string::npos) {
			EXPECT_EQ(found, 0) << "a removed entry is still in " << value.dump();
		}
	}

	class DemoGame : public testing::Test
	{
	protected:
		// The example folder, run in a copy so that the example stays as it is written.
		vtest::HostRun Run(const std::vector<std::string>& a_arguments = {})
		{
			const std::filesystem::path example = VESSMARK_EXAMPLES_DIR "/game";
			std::filesystem::copy(example / "Data", folder.root() / "Data",
								  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
			return vtest::RunHost(folder, vtest::ReadFile(example / "world.json"), a_arguments);
		}

		GameFolder folder;
	};

	TEST_F(DemoGame, AppliesItsPatchFilesAndWarnsOfTheTwoItRefuses)
	{
		const auto run = Run();
		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(Contains(run.output, "console: VSMK V.120 - processed files>>5")) << run.output;
		EXPECT_TRUE(Contains(run.output, "message box: Vessmark V.1.20 - WARNING")) << run.output;
		EXPECT_TRUE(Contains(run.output, "  File NewerVessmark.txt requires VSMK - V.1.50")) << run.output;
		EXPECT_TRUE(Contains(run.output, "  File NeedsMissingPlugin.txt requires Missing.esm to be loaded.")) << run.output;
		// The one line the example gets wrong on purpose, and no other.
		EXPECT_EQ(vtest::Count(run.output, "console: ERROR"), 1u) << run.output;
		EXPECT_TRUE(Contains(run.output, "console: ERROR in file Settings.txt, line 13 - After calculations value has become less than zero")) << run.output;

		const auto settings = Json::parse(run.worldOut).at("settings");
		EXPECT_EQ(settings.at("fJumpHeightSim"), 3.25);    // 1.5 * 2 + 0.25; the refused file's 100 never applies
		EXPECT_EQ(settings.at("iCompanionLimitSim"), 2);   // the file needing Missing.esm did not run
		EXPECT_EQ(settings.at("uShipModuleLimitSim"), 40); // below zero is refused
		EXPECT_EQ(settings.at("sDefaultShipNameSim"), "Frontier");
	}

	TEST_F(DemoGame, PrintedChangesAgreeWithTheWorldAfterTheRun)
	{
		const auto run = Run();
		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(Contains(run.output, "world after the run: " + (folder.root() / "world-out.json").string())) << run.output;

		std::size_t count = 0;
		const auto  rows = ChangeRows(run.output, count);
		EXPECT_EQ(rows.size(), count) << run.output;
		const WorldAfter world(run.worldOut);
		for (const Row& row : rows) {
			ExpectRowAgreesWithTheWorld(row, world);
		}

		// What each kind of line of the example did.
		const Row kExpected[]{
			{ "Weapon RifleLongshotSim", "weaponData.WeaponDamage.attackDamage", "10.0 " + kArrow + " 20.0" },
			{ "Weapon RifleLongshotSim", "fullName", "Longshot " + kArrow + " Longshot Mk II" },
			{ "Weapon RifleLongshotSim", "weaponData.WeaponGeneral.value", "1200 " + kArrow + " 1300" },
			{ "Weapon RifleLongshotSim", "attachParents", "+ ap_gun_MuzzleSim" },
			{ "Weapon PistolEclipseSim", "keywords", "+ WeaponTypeHeavySim" },
			{ "Weapon RifleGrendelSim", "weaponData.WeaponReload.reloadSpeed", "1.0 " + kArrow + " 1.25" },
			{ "Armor SpacesuitHeavySim", "weight", "35.0 " + kArrow + " 17.5" },
			{ "NPC PirateCaptainSim", "perks", "- perk=PerkMarksmanSim rank=1" },
			{ "NPC PirateCaptainSim", "factions", "+ faction=LodgeCrewFactionSim rank=0" },
			{ "FormList RiflesListSim", "forms", "+ RifleGrendelSim" },
			{ "LVLLItem LLI_Loot_RiflesSim", "entries", "+ form=PistolEclipseSim count=1 level=3 chanceNone=0" },
			{ "LVLLItem LLI_Loot_RiflesSim", "conditions", "+ runOn=0 function=IsInCombat() flags=0 value=0.0" },
			{ "Reference LodgeStatueRef", "scale", "100 " + kArrow + " 150" },
			{ "Setting fJumpHeightSim", "", "1.5 " + kArrow + " 3.25" },
		};
		for (const Row& expected : kExpected) {
			EXPECT_NE(std::ranges::find(rows, expected), rows.end()) << testing::PrintToString(expected) << "\n"
																	 << run.output;
		}
		// Forms no line touched have no row.
		EXPECT_FALSE(Contains(run.output, "Keyword WeaponTypeRifleSim")) << run.output;
	}

	// The table compares the world file with the world at the end, so a reset's pass counts too.
	TEST_F(DemoGame, ResetsShowTheChangesOfTheWholeRun)
	{
		const auto run = Run({ "--resets", "1" });
		ASSERT_EQ(run.exitCode, 0) << run.output;
		std::size_t count = 0;
		const auto  rows = ChangeRows(run.output, count);
		const Row   kExpected[]{
			  { "Weapon RifleLongshotSim", "weaponData.WeaponDamage.attackDamage", "10.0 " + kArrow + " 40.0" },
			  { "Weapon PistolEclipseSim", "keywords", "+ WeaponTypeHeavySim (2 times)" },
			  { "Weapon RifleLongshotSim", "attachParents", "+ ap_gun_MuzzleSim" }, // put back before the reset, added again
		};
		for (const Row& expected : kExpected) {
			EXPECT_NE(std::ranges::find(rows, expected), rows.end()) << testing::PrintToString(expected) << "\n"
																	 << run.output;
		}
		const WorldAfter world(run.worldOut);
		for (const Row& row : rows) {
			ExpectRowAgreesWithTheWorld(row, world);
		}
	}

	TEST_F(DemoGame, NoChangesLeavesTheTableOutAndStillSaysWhereTheWorldWent)
	{
		const auto run = Run({ "--no-changes" });
		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_FALSE(Contains(run.output, "changes:")) << run.output;
		EXPECT_TRUE(Contains(run.output, "world after the run: ")) << run.output;
	}
} // namespace

namespace
{
	// How the table shows each kind of change, on a world made for it: a list whose entries only moved,
	// a record edited in place, a list the game had no array for, an entry added twice, a text that is
	// too long for a row, and more rows than the table holds.
	TEST(HostChangeTable, ShowsEachKindOfChangeOnOneReadableRow)
	{
		GameFolder  folder;
		std::string forms = R"({ "type": "Keyword", "plugin": "Starfield.esm", "id": "000101", "editorID": "KwA" },
			{ "type": "Keyword", "plugin": "Starfield.esm", "id": "000102", "editorID": "KwB" },
			{ "type": "Misc", "plugin": "Starfield.esm", "id": "000103", "editorID": "Wrench", "value": 5 },
			{ "type": "FormList", "plugin": "Starfield.esm", "id": "000104", "editorID": "Moved", "forms": ["KwA", "KwB"] },
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000106", "editorID": "Gun", "weaponData": { "WeaponDamage": {} } },
			{ "type": "LVLLItem", "plugin": "Starfield.esm", "id": "000105", "editorID": "Loot",
				"entries": [{ "form": "Wrench", "level": 10, "count": 1, "chanceNone": 0 }] })";
		std::string lines = "[FormList]\nMoved|rmv(KwA)|add(KwA)\n[LVLLItem]\nLoot|rpl(Wrench:10:1:0,Wrench:20:3:0)\n[Weapon]\nGun|add_dmgt(KwA:10)\n[Misc]\n";
		lines += "Wrench|kwd_add(KwB,KwB)|name(\"" + std::string(150, 'x') + "\")\n";
		// Forty-five more forms, each changed once: more rows than the table shows.
		for (int i = 0; i < 45; ++i) {
			forms += fmt::format(R"(, {{ "type": "Misc", "plugin": "Starfield.esm", "id": "{:06X}", "value": 1 }})", 0x200 + i);
			lines += fmt::format("Starfield.esm~{:06X}|val(2)\n", 0x200 + i);
		}
		folder.WritePatch("Table.txt", lines);
		const auto run = vtest::RunHost(folder, R"({"plugins": ["Starfield.esm"], "settings": {}, "forms": [)" + forms + "]}");
		ASSERT_EQ(run.exitCode, 0) << run.output;

		std::size_t count = 0;
		const auto  rows = ChangeRows(run.output, count);
		EXPECT_EQ(count, 51u) << run.output;
		EXPECT_EQ(rows.size(), 40u) << run.output;
		EXPECT_TRUE(Contains(run.output, "  ... and 11 more (the world after the run holds them all)")) << run.output;
		const Row kExpected[]{
			{ "FormList Moved", "forms", "the same entries in another order" },
			{ "LVLLItem Loot", "entries[0].count", "1 " + kArrow + " 3" },
			{ "LVLLItem Loot", "entries[0].level", "10 " + kArrow + " 20" },
			{ "Misc Wrench", "keywords", "+ KwB (2 times)" },
			{ "Weapon Gun", "weaponData.WeaponDamage.damageTypes", "+ form=KwA value=10" },
			{ "Misc Wrench", "fullName", "null " + kArrow + " " + std::string(97, 'x') + "..." },
			{ "Misc Starfield.esm~000200", "value", "1 " + kArrow + " 2" },
		};
		for (const Row& expected : kExpected) {
			EXPECT_NE(std::ranges::find(rows, expected), rows.end()) << testing::PrintToString(expected) << "\n"
																	 << run.output;
		}
	}
} // namespace
