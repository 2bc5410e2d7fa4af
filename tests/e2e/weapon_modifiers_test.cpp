// [Weapon] lines as a mod author sees them: the world before and after a line (only the members the
// line names change), the console and the log; on one weapon (converted from the text) and on lists
// (converted once on the first weapon, reused for the rest), and on weapons the game left without their
// data record or one of its blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <RE/Forms.h>

#include "PatchSession.h"

namespace
{
	using namespace ptest;
	using Json = nlohmann::json;

	constexpr std::uint32_t kNoData = 0x803;
	constexpr std::uint32_t kNoFlags = 0x805;

	// Every member of the data record, each with its own value, so a write that lands on a neighbour
	// shows. The unnamed flag bytes flag3 and flag12 are set, and so is NonHostile.
	Json FullWeaponData(float a_damage)
	{
		return Json::parse(fmt::format(R"({{
			"WeaponAmmo": {{ "ammo": "AmmoA", "capacity": 10 }},
			"WeaponDamage": {{ "attackDamage": {}, "rangeMin": 2.5, "rangeMax": 3.5, "outOfRangeDamageMult": 4.5, "critDamageMult": 5.5,
				"critChanceIncMult": 6.5, "damageTypes": null }},
			"WeaponFiringData": {{ "burstDelaySeconds": 0.5, "attackSeconds": 7.5, "fireSeconds": 8.5, "attackDelaySec": 9.5,
				"boltChargeSec": 10.5, "shotsPerSecond": 11.5, "overrideRateOfFire": false, "unknown": 12.5,
				"triggerThresholdPrimary": 13.5, "triggerThresholdSecondary": 14.5 }},
			"WeaponFlags": {{ "flag3": true, "NonHostile": true, "flag12": true }},
			"WeaponGeneral": {{ "weight": 15.5, "value": 16, "speed": 17.5, "attackOxygenCost": 18.5 }},
			"WeaponMelee": {{ "bashDamage": 19.5 }},
			"WeaponReload": {{ "reloadSpeed": 20.5 }} }})",
									   a_damage));
	}

	Json Form(std::string_view a_type, std::uint32_t a_id, std::string_view a_editorID)
	{
		return { { "type", a_type }, { "plugin", "Starfield.esm" }, { "id", fmt::format("{:06X}", a_id) }, { "editorID", a_editorID } };
	}

	Json Weapon(std::uint32_t a_id, std::string_view a_editorID, Json a_data)
	{
		Json weapon = Form("Weapon", a_id, a_editorID);
		weapon["fullName"] = "<ID=0001A2B3>Old Rifle";
		weapon["model"] = "Weapons/Old.nif";
		weapon["keywords"] = Json::array({ "KeywordA", "KeywordB" });
		weapon["weaponData"] = std::move(a_data);
		return weapon;
	}

	Json WithoutBlock(std::string_view a_block)
	{
		Json data = FullWeaponData(1.5f);
		data[std::string(a_block)] = nullptr;
		return data;
	}

	// Rifle, Rifle2 and Rifle3 with every block (attack damage 1.5, 2.5, 3.5); NoData without its data
	// record; NoGeneral and NoFlags without one block; two ammunitions, an armor and two keywords, which
	// every weapon holds.
	std::string World()
	{
		const Json forms = Json::array({
			Weapon(0x800, "Rifle", FullWeaponData(1.5f)),
			Weapon(0x801, "Rifle2", FullWeaponData(2.5f)),
			Weapon(0x802, "Rifle3", FullWeaponData(3.5f)),
			Weapon(kNoData, "NoData", nullptr),
			Weapon(0x804, "NoGeneral", WithoutBlock("WeaponGeneral")),
			Weapon(kNoFlags, "NoFlags", WithoutBlock("WeaponFlags")),
			Form("Ammo", 0x900, "AmmoA"),
			Form("Ammo", 0x901, "AmmoB"),
			Form("Armor", 0x902, "Vest"),
			Form("Keyword", 0x903, "KeywordA"),
			Form("Keyword", 0x904, "KeywordB"),
		});
		return Json{ { "plugins", { "Starfield.esm" } }, { "settings", Json::object() }, { "forms", forms } }.dump();
	}

	// One line's effect: every member it changed, as "editorID/path=new value", sorted.
	std::vector<std::string> Changes(const Json& a_before, const Json& a_after)
	{
		std::vector<std::string> changes;
		for (const auto& operation : Json::diff(a_before, a_after)) {
			const Json::json_pointer path(operation.at("path").get<std::string>());
			std::string              text = path.to_string();
			// "/forms/3/weaponData/..." names the form by its editor ID.
			const auto formEnd = text.find('/', std::string_view("/forms/").size());
			const auto index = std::stoul(text.substr(7, formEnd - 7));
			const auto value = operation.contains("value") ? operation.at("value").dump() : operation.at("op").get<std::string>();
			changes.push_back(a_before.at("forms").at(index).at("editorID").get<std::string>() + text.substr(formEnd) + "=" + value);
		}
		std::ranges::sort(changes);
		return changes;
	}

	std::vector<std::string> Sorted(std::vector<std::string> a_lines)
	{
		std::ranges::sort(a_lines);
		return a_lines;
	}

	struct LineRun
	{
		Output                   out;
		std::vector<std::string> changes;
		std::size_t              editorIDLookups;
	};

	class WeaponLines : public testing::Test
	{
	protected:
		void SetUp() override { session.StartAndPass(World()); }

		LineRun Run(std::string_view a_lines)
		{
			const Json  before = Json::parse(session.game().ToJson());
			const auto  lookups = session.game().EditorIDLookups();
			const auto  out = session.RunText(fmt::format("[Weapon]\n{}", a_lines));
			const Json  after = Json::parse(session.game().ToJson());
			std::size_t lookupsDuring = session.game().EditorIDLookups() - lookups;
			return { out, Changes(before, after), lookupsDuring };
		}

		Session session;
	};

	// Every number and bool modifier: the value lands in its member and nowhere else, on one weapon and on
	// a list (where the value is converted once and reused).
	struct MemberCase
	{
		const char* modifier;
		const char* value;
		const char* member; // under weaponData
		const char* written;
	};

	const MemberCase kMemberCases[] = {
		{ "val", "777", "WeaponGeneral/value", "777" },
		{ "weight", "7.75", "WeaponGeneral/weight", "7.75" },
		{ "base_speed", "1.75", "WeaponGeneral/speed", "1.75" },
		{ "atk_ox_cost", "3.25", "WeaponGeneral/attackOxygenCost", "3.25" },
		{ "cap", "45", "WeaponAmmo/capacity", "45" },
		{ "dam", "99.5", "WeaponDamage/attackDamage", "99.5" },
		{ "rng_min", "11.25", "WeaponDamage/rangeMin", "11.25" },
		{ "rng_max", "222.5", "WeaponDamage/rangeMax", "222.5" },
		{ "out_of_rng_dmg_mult", "0.625", "WeaponDamage/outOfRangeDamageMult", "0.625" },
		{ "crit_dam_mult", "2.75", "WeaponDamage/critDamageMult", "2.75" },
		{ "crit_ch_inc_mult", "1.125", "WeaponDamage/critChanceIncMult", "1.125" },
		{ "atk_sec", "0.375", "WeaponFiringData/attackSeconds", "0.375" },
		{ "atk_del_sec", "0.4375", "WeaponFiringData/attackDelaySec", "0.4375" },
		{ "shot_per_sec", "9.25", "WeaponFiringData/shotsPerSecond", "9.25" },
		{ "over_rate_fire", "2", "WeaponFiringData/overrideRateOfFire", "true" },
		{ "bash_dam", "33.5", "WeaponMelee/bashDamage", "33.5" },
		{ "reload_speed", "1.5", "WeaponReload/reloadSpeed", "1.5" },
	};

	void PrintTo(const MemberCase& a_case, std::ostream* a_out)
	{
		*a_out << a_case.modifier << "(" << a_case.value << ")";
	}

	class WeaponMemberModifiers : public WeaponLines, public testing::WithParamInterface<std::tuple<MemberCase, bool>>
	{};

	TEST_P(WeaponMemberModifiers, WriteTheirMemberOnly)
	{
		const auto& [c, onList] = GetParam();
		const std::vector<std::string> weapons = onList ? std::vector<std::string>{ "Rifle2", "Rifle3" } : std::vector<std::string>{ "Rifle" };
		const auto                     target = onList ? std::string("+Rifle2,Rifle3") : std::string("Rifle");
		const auto                     run = Run(fmt::format("{}|{}({})", target, c.modifier, c.value));
		std::vector<std::string>       expected;
		for (const auto& weapon : weapons) {
			expected.push_back(fmt::format("{}/weaponData/{}={}", weapon, c.member, c.written));
		}
		EXPECT_EQ(run.changes, expected) << run.out.log;
		EXPECT_EQ(ReportTexts(run.out), std::vector<std::string>{});
	}

	INSTANTIATE_TEST_SUITE_P(Table, WeaponMemberModifiers, testing::Combine(testing::ValuesIn(kMemberCases), testing::Bool()),
							 [](const testing::TestParamInfo<std::tuple<MemberCase, bool>>& a_info) {
								 return std::string(std::get<0>(a_info.param).modifier) + (std::get<1>(a_info.param) ? "_OnList" : "_OnOneWeapon");
							 });

	// Lines on one weapon or a few, with what they change, report and log.
	struct LineCase
	{
		const char*                                      name;
		const char*                                      lines;
		std::vector<std::string>                         changes;
		std::vector<std::string>                         reports;
		std::vector<std::pair<std::string, std::size_t>> logged; // a log line and how often it is written
	};

	void PrintTo(const LineCase& a_case, std::ostream* a_out)
	{
		*a_out << a_case.lines;
	}

	class WeaponLine : public WeaponLines, public testing::WithParamInterface<LineCase>
	{};

	TEST_P(WeaponLine, ChangeReportAndLogThis)
	{
		const auto& c = GetParam();
		const auto  run = Run(c.lines);
		EXPECT_EQ(run.changes, Sorted(c.changes)) << run.out.log;
		EXPECT_EQ(ReportTexts(run.out), c.reports) << run.out.log;
		for (const auto& [line, times] : c.logged) {
			EXPECT_EQ(Count(run.out.log, line + "\n"), times) << line << "\n"
															  << run.out.log;
		}
	}

	const std::string kNoDataLine = fmt::format("Weapon {:08X} has no weapon data; the modifier is skipped for it.", kNoData);
	const std::string kNoGeneralLine = "Weapon 00000804 has no WeaponGeneral block in its weapon data; the modifier is skipped for it.";
	const std::string kInvalidFlag = "Invalid flag for Weapons.";

	const LineCase kTextCases[] = {
		// Quoted texts: the name keeps its translation tag.
		{ "NameKeepsTheTag", R"(Rifle|name("New Rifle"))", { R"(Rifle/fullName="<ID=0001A2B3>New Rifle")" }, {}, {} },
		{ "Model", R"(Rifle|model("Weapons/New.nif"))", { R"(Rifle/model="Weapons/New.nif")" }, {}, {} },
		{ "UnquotedNameIsRefused", "Rifle|name(New)", {}, { "String is not put in quotes" }, {} },
		{ "TextsOnAListReachEveryWeapon",
		  R"(+Rifle2,Rifle3|name("Twin")|model("Twin.nif"))",
		  { R"(Rifle2/fullName="<ID=0001A2B3>Twin")", R"(Rifle2/model="Twin.nif")", R"(Rifle3/fullName="<ID=0001A2B3>Twin")", R"(Rifle3/model="Twin.nif")" },
		  {},
		  {} },

		// The ammunition: a form of its type, "~" for none; another type or an unknown form leave it.
		{ "AmmoByEditorID", "Rifle|ammo(AmmoB)", { R"(Rifle/weaponData/WeaponAmmo/ammo="Starfield.esm~000901")" }, {}, {} },
		{ "AmmoByFormID", "Rifle|ammo(Starfield.esm~901)", { R"(Rifle/weaponData/WeaponAmmo/ammo="Starfield.esm~000901")" }, {}, {} },
		{ "AmmoNone", "Rifle|ammo(~)", { "Rifle/weaponData/WeaponAmmo/ammo=null" }, {}, {} },
		{ "AmmoNoneOnAList", "+Rifle2,Rifle3|ammo(~)", { "Rifle2/weaponData/WeaponAmmo/ammo=null", "Rifle3/weaponData/WeaponAmmo/ammo=null" }, {}, {} },
		{ "AmmoOfAnotherType", "Rifle|ammo(Vest)", {}, { "Found form <Vest> type 34 is not equal to category it should be in in>>49" }, {} },
		{ "AmmoUnknown", "Rifle|ammo(Nope)", {}, { "Cannot find specified form from line>>Nope" }, {} },

		// Numbers: operations on the member's own value; refusals keep it.
		{ "NumberOperations",
		  "Rifle|val(+4)|weight(*2)|cap(-3)|dam(/2)",
		  { "Rifle/weaponData/WeaponGeneral/value=20", "Rifle/weaponData/WeaponGeneral/weight=31.0", "Rifle/weaponData/WeaponAmmo/capacity=7",
			"Rifle/weaponData/WeaponDamage/attackDamage=0.75" },
		  {},
		  {} },
		{ "IntegerDivisionByZeroIsRefused", "Rifle|val(/0)|cap(/0)", {}, {}, {} },
		{ "BoolTakesNoOperation", "Rifle|over_rate_fire(+1)", {}, { "Cannot apply mathematical operations on bool modifier>>+1" }, {} },
		{ "BoolZeroClears",
		  "Rifle|over_rate_fire(1)\nRifle2|over_rate_fire(1)|over_rate_fire(0)",
		  { "Rifle/weaponData/WeaponFiringData/overrideRateOfFire=true" },
		  {},
		  {} },
		{ "NamesAreCaseSensitive", "Rifle|Val(5)", {}, { UnknownModifierReport("WEAP", 0x800) }, {} },

		// Flag bytes: named bytes set to 1 and cleared to 0; unnamed bytes (flag3, flag12) are never
		// written.
		{ "SetTwoFlags",
		  "Rifle|set_flag(non_play,cnt_drp)",
		  { "Rifle/weaponData/WeaponFlags/NonPlayable=true", "Rifle/weaponData/WeaponFlags/CantDrop=true" },
		  {},
		  { { kInvalidFlag, 0 } } },
		{ "SetEveryFlag",
		  "Rifle|set_flag(non_play,pc_only,cnt_drp,mnr_cri,non_hst)",
		  { "Rifle/weaponData/WeaponFlags/NonPlayable=true", "Rifle/weaponData/WeaponFlags/PlayerOnly=true",
			"Rifle/weaponData/WeaponFlags/CantDrop=true", "Rifle/weaponData/WeaponFlags/MinorCrime=true" },
		  {},
		  { { kInvalidFlag, 0 } } },
		{ "ClearEveryFlag",
		  "Rifle|set_flag(non_play,pc_only,cnt_drp,mnr_cri)|uns_flag(non_play,pc_only,cnt_drp,mnr_cri,non_hst)",
		  { "Rifle/weaponData/WeaponFlags/NonHostile=false" },
		  {},
		  { { kInvalidFlag, 0 } } },
		{ "ClearOneFlag", "Rifle|uns_flag(non_hst)", { "Rifle/weaponData/WeaponFlags/NonHostile=false" }, {}, {} },
		{ "BlankIsPartOfTheName",
		  "Rifle|set_flag(non_play, cnt_drp)",
		  { "Rifle/weaponData/WeaponFlags/NonPlayable=true" },
		  {},
		  { { kInvalidFlag, 1 }, { "Flag>> cnt_drp,Set>>true", 1 } } },
		{ "EmptyValueIsOneEmptyName", "Rifle|set_flag()", {}, {}, { { kInvalidFlag, 1 } } },
		{ "TrailingCommaAddsAnEmptyName", "Rifle|set_flag(non_play,)", { "Rifle/weaponData/WeaponFlags/NonPlayable=true" }, {}, { { kInvalidFlag, 1 } } },
		{ "UnnamedBytesHaveNoName", "Rifle|uns_flag(flag3,flag12,NonHostile)", {}, {}, { { kInvalidFlag, 3 } } },
		{ "FlagNamesOnAListAreTriedOnEveryWeapon",
		  "+Rifle,Rifle2,Rifle3|set_flag(bogus,pc_only)",
		  { "Rifle/weaponData/WeaponFlags/PlayerOnly=true", "Rifle2/weaponData/WeaponFlags/PlayerOnly=true",
			"Rifle3/weaponData/WeaponFlags/PlayerOnly=true" },
		  {},
		  { { kInvalidFlag, 3 } } },
	};

	INSTANTIATE_TEST_SUITE_P(Texts, WeaponLine, testing::ValuesIn(kTextCases), CaseName);

	// The data record or one block missing: that modifier is skipped for that weapon only (one debug line),
	// the rest of the line applies, and on a list the later weapons still get it.
	const LineCase kMissingBlockCases[] = {
		{ "NoDataRecord",
		  R"(NoData|val(5)|name("Kept")|dam(5)|ammo(AmmoB))",
		  { R"(NoData/fullName="<ID=0001A2B3>Kept")" },
		  {},
		  { { kNoDataLine, 3 } } },
		{ "NoBlock",
		  "NoGeneral|val(5)|dam(50.5)",
		  { "NoGeneral/weaponData/WeaponDamage/attackDamage=50.5" },
		  {},
		  { { kNoGeneralLine, 1 } } },
		{ "FirstOfAListWithoutData",
		  R"(+NoData,Rifle2,Rifle3|val(555)|ammo(AmmoB)|name("Kept"))",
		  { "Rifle2/weaponData/WeaponGeneral/value=555", R"(Rifle2/weaponData/WeaponAmmo/ammo="Starfield.esm~000901")",
			"Rifle3/weaponData/WeaponGeneral/value=555", R"(Rifle3/weaponData/WeaponAmmo/ammo="Starfield.esm~000901")",
			R"(NoData/fullName="<ID=0001A2B3>Kept")", R"(Rifle2/fullName="<ID=0001A2B3>Kept")", R"(Rifle3/fullName="<ID=0001A2B3>Kept")" },
		  {},
		  { { kNoDataLine, 2 }, { "555 is valid - continuing.", 1 }, { "AmmoB is valid - continuing.", 1 } } },
		{ "FirstOfAListWithoutTheBlock",
		  "+NoGeneral,Rifle2|val(556)|dam(*2)",
		  { "Rifle2/weaponData/WeaponGeneral/value=556", "NoGeneral/weaponData/WeaponDamage/attackDamage=3.0",
			"Rifle2/weaponData/WeaponDamage/attackDamage=5.0" },
		  {},
		  { { kNoGeneralLine, 1 } } },
		{ "InTheMiddleOfAList",
		  "+Rifle2,NoData,Rifle3|val(557)",
		  { "Rifle2/weaponData/WeaponGeneral/value=557", "Rifle3/weaponData/WeaponGeneral/value=557" },
		  {},
		  { { kNoDataLine, 1 } } },
		// The flag modifiers report a missing record or flags block on the console.
		{ "FlagsWithoutDataRecord",
		  R"(NoData|set_flag(non_play)|name("Kept"))",
		  { R"(NoData/fullName="<ID=0001A2B3>Kept")" },
		  { fmt::format("CurrentWeapon data is not valid???"
						">>>{:08X}",
						kNoData) },
		  {} },
		{ "FlagsWithoutFlagsBlock",
		  "NoFlags|uns_flag(non_play)|val(5)",
		  { "NoFlags/weaponData/WeaponGeneral/value=5" },
		  { fmt::format("CurrentWeapon  flags data is not valid???"
						">>>{:08X}",
						kNoFlags) },
		  {} },
		{ "FlagsOnAListWithoutFlagsBlock",
		  "+NoFlags,Rifle2|set_flag(mnr_cri)",
		  { "Rifle2/weaponData/WeaponFlags/MinorCrime=true" },
		  { fmt::format("CurrentWeapon  flags data is not valid???"
						">>>{:08X}",
						kNoFlags) },
		  {} },
	};

	INSTANTIATE_TEST_SUITE_P(MissingBlocks, WeaponLine, testing::ValuesIn(kMissingBlockCases), CaseName);

	// On a list the values are converted on the first weapon: one that does not convert is dropped
	// there, a form is looked up once, and each weapon's own value is the base of an operation.
	TEST_F(WeaponLines, ListConvertsOnceAndDropsWhatFailsOnTheFirstWeapon)
	{
		const auto run = Run("+Starfield.esm~800,Starfield.esm~801,Starfield.esm~802|val(12abc)|ammo(AmmoB)|dam(*2)|ammo(Nope)|cap(+1)");
		EXPECT_EQ(run.changes, Sorted({
								   R"(Rifle/weaponData/WeaponAmmo/ammo="Starfield.esm~000901")",
								   R"(Rifle2/weaponData/WeaponAmmo/ammo="Starfield.esm~000901")",
								   R"(Rifle3/weaponData/WeaponAmmo/ammo="Starfield.esm~000901")",
								   "Rifle/weaponData/WeaponDamage/attackDamage=3.0",
								   "Rifle2/weaponData/WeaponDamage/attackDamage=5.0",
								   "Rifle3/weaponData/WeaponDamage/attackDamage=7.0",
								   "Rifle/weaponData/WeaponAmmo/capacity=11",
								   "Rifle2/weaponData/WeaponAmmo/capacity=11",
								   "Rifle3/weaponData/WeaponAmmo/capacity=11",
							   }))
			<< run.out.log;
		EXPECT_EQ(run.editorIDLookups, 2u) << "AmmoB and Nope, once each";
		EXPECT_EQ(ReportTexts(run.out), std::vector<std::string>{ "Cannot find specified form from line>>Nope" });
		EXPECT_EQ(Count(run.out.log, "12abc is NOT valid - erasing from modifiers.\n"), 1u) << run.out.log;
		EXPECT_EQ(Count(run.out.log, "Nope is NOT valid - erasing from modifiers.\n"), 1u) << run.out.log;
		EXPECT_EQ(Count(run.out.log, "Converstion NOT successful>>12abc"), 1u) << run.out.log;
	}

	// kwd_clr empties the list and keeps its storage, whatever its value; an empty list stays as it is.
	TEST_F(WeaponLines, KeywordClearKeepsTheStorage)
	{
		const auto               blocks = session.game().Heap().liveBlocks;
		const auto               run = Run("Rifle|kwd_clr()\n+Rifle2,Rifle3|kwd_clr(anything)\nRifle|kwd_clr()");
		std::vector<std::string> expected;
		for (const char* weapon : { "Rifle", "Rifle2", "Rifle3" }) {
			expected.push_back(fmt::format("{}/keywords/0=remove", weapon));
			expected.push_back(fmt::format("{}/keywords/1=remove", weapon));
		}
		EXPECT_EQ(run.changes, Sorted(expected)) << run.out.log;
		EXPECT_EQ(ReportTexts(run.out), std::vector<std::string>{});
		EXPECT_EQ(session.game().Heap().liveBlocks, blocks);
		const auto* rifle = static_cast<const RE::TESObjectWEAP*>(session.game().FindByEditorID("Rifle"));
		ASSERT_NE(rifle, nullptr);
		EXPECT_NE(rifle->keywords.data(), nullptr);
		EXPECT_TRUE(session.game().IsLiveHeapBlock(rifle->keywords.data()));
	}

	// One weapon per line converts each time: the same form named on three lines is looked up three times.
	TEST_F(WeaponLines, SingleWeaponsConvertEachTime)
	{
		const auto run = Run("Starfield.esm~800|ammo(AmmoB)\nStarfield.esm~801|ammo(AmmoB)\nStarfield.esm~802|ammo(AmmoB)");
		EXPECT_EQ(run.changes.size(), 3u) << run.out.log;
		EXPECT_EQ(run.editorIDLookups, 3u);
	}
} // namespace
