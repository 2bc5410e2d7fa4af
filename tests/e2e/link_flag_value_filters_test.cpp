// The filters that narrow a "*" line by a form's links (ammunition, projectiles, races, workbench
// keywords), by its named flags and by its weight or value, seen as a mod author sees them: which forms
// the line's modifiers reach, the console and the log.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FilterReach.h"

namespace
{
	using namespace ptest;

	// One plugin, so a form's ID is its local ID.
	constexpr std::uint32_t kP1 = 0x710, kP2 = 0x711, kP3 = 0x712;
	constexpr std::uint32_t kAM1 = 0x720, kAM2 = 0x721, kAM3 = 0x722;
	// LogShowsEachStageInTurn spells three of these IDs out as log text (00000730 for WA, 00000731
	// for WB, 00000733 for NoData), so renumbering the weapons means changing those strings as
	// well.
	constexpr std::uint32_t kWA = 0x730, kWB = 0x731, kWC = 0x732, kNoData = 0x733, kNoAmmoBlock = 0x734, kNoGeneralBlock = 0x735;
	// 0x740 and 0x741 are skipped here because World() gives them to the two races as plain
	// literals, as it does 0x700 and 0x701 for the keywords. Those forms serve only as operands of
	// filters and are never expected as reached, so they have no constants; a new ID must avoid
	// them too.
	constexpr std::uint32_t kN1 = 0x750, kN2 = 0x751, kN3 = 0x752;
	constexpr std::uint32_t kC1 = 0x760, kC2 = 0x761, kC3 = 0x762;
	constexpr std::uint32_t kM1 = 0x770, kM2 = 0x771, kM3 = 0x772;
	constexpr std::uint32_t kCE1 = 0x780, kCE2 = 0x781, kCE3 = 0x782;
	constexpr std::uint32_t kME1 = 0x790, kME2 = 0x791, kME3 = 0x792;
	constexpr std::uint32_t kI1 = 0x7A0, kI2 = 0x7A1, kI3 = 0x7A2;
	constexpr std::uint32_t kA1 = 0x7B0, kA2 = 0x7B1, kA3 = 0x7B2;
	constexpr std::uint32_t kB1 = 0x7C0, kB2 = 0x7C1;
	constexpr std::uint32_t kMI1 = 0x7D0, kMI2 = 0x7D1;

	// These lists are the expected reach of a line whose filter was ignored or had nothing to
	// remove. They follow the order in which World() lists the forms. A form added to World() for
	// one of these types must be added to its list as well. They also have to stay above the case
	// tables, which copy them while being initialized: objects in one source file are initialized
	// from top to bottom.
	const std::vector<std::uint32_t> kAllProjectiles{ kP1, kP2, kP3 };
	const std::vector<std::uint32_t> kAllAmmo{ kAM1, kAM2, kAM3 };
	// The three incomplete weapons belong here too: an ignored filter must leave even those forms
	// it could not have examined.
	const std::vector<std::uint32_t> kAllWeapons{ kWA, kWB, kWC, kNoData, kNoAmmoBlock, kNoGeneralBlock };
	const std::vector<std::uint32_t> kAllNPCs{ kN1, kN2, kN3 };
	const std::vector<std::uint32_t> kAllRecipes{ kC1, kC2, kC3 };
	const std::vector<std::uint32_t> kAllMessages{ kM1, kM2, kM3 };
	const std::vector<std::uint32_t> kAllCells{ kCE1, kCE2, kCE3 };
	const std::vector<std::uint32_t> kAllEffects{ kME1, kME2, kME3 };
	const std::vector<std::uint32_t> kAllIngestibles{ kI1, kI2, kI3 };

	// Builds the weapon's JSON member out of up to two blocks. An empty argument omits its block
	// altogether instead of writing an empty one, so WeaponData("AM2", "") gives
	// "weaponData":{"WeaponAmmo":{"ammo":"AM2"}}. A weapon without any data record is a different
	// case: World() passes an empty string for it and does not call this function.
	std::string WeaponData(std::string_view a_ammo, std::string_view a_general)
	{
		std::string blocks;
		if (!a_ammo.empty()) {
			// In a fmt format string a doubled brace prints one literal brace, so only the inner
			// {} takes the argument.
			blocks += fmt::format(R"("WeaponAmmo":{{"ammo":"{}"}})", a_ammo);
		}
		if (!a_general.empty()) {
			// The comma is written only when an ammo block came first; a leading comma would make
			// the JSON invalid. The three braces in a row are an escaped brace, the placeholder,
			// and an escaped brace again.
			blocks += fmt::format(R"({}"WeaponGeneral":{{{}}})", blocks.empty() ? "" : ",", a_general);
		}
		return fmt::format(R"("weaponData":{{{}}})", blocks);
	}

	// Three projectiles; ammunition AM1 (projectile P1), AM2 (P2) and AM3 (none); weapons WA and WC firing
	// AM1, WB firing AM2, NoData without its data record, NoAmmoBlock and NoGeneralBlock each without one
	// block; NPCs of race R1, of R2 and of none; recipes at workbench KB1, at KB2 and at none; messages,
	// cells, magic effects and ingestibles with their flag words; armors, books and misc items with
	// weights and values.
	std::string World()
	{
		// The numbers are chosen so that neighbouring cases differ. Flag words are sums of bits:
		// 36 is 32 + 4, 32769 is 32768 + 1, and 196608 is 65536 (medicine) + 131072 (poison).
		// Weapon weights 2.5, 3, 5 and 10 put two forms exactly on the limits used by the strict
		// comparisons, and the value 100 is shared by WA, WC and NoAmmoBlock so that an equality
		// test selects several forms. Changing a number here changes the expected reach in the
		// tables below.
		return MakeWorld({
			{ "Keyword", 0x700, "KB1", "" },
			{ "Keyword", 0x701, "KB2", "" },
			{ "Projectile", kP1, "P1", "" },
			{ "Projectile", kP2, "P2", "" },
			{ "Projectile", kP3, "P3", "" },
			{ "Ammo", kAM1, "AM1", R"("projectile":"P1","weight":0.5,"value":10)" },
			{ "Ammo", kAM2, "AM2", R"("projectile":"P2","weight":1.5,"value":20)" },
			{ "Ammo", kAM3, "AM3", R"("weight":2,"value":30)" },
			{ "Weapon", kWA, "WA", WeaponData("AM1", R"("weight":2.5,"value":100)") },
			{ "Weapon", kWB, "WB", WeaponData("AM2", R"("weight":5,"value":200)") },
			{ "Weapon", kWC, "WC", WeaponData("AM1", R"("weight":10,"value":100)") },
			{ "Weapon", kNoData, "NoData", "" },
			{ "Weapon", kNoAmmoBlock, "NoAmmoBlock", WeaponData("", R"("weight":3,"value":100)") },
			{ "Weapon", kNoGeneralBlock, "NoGeneralBlock", WeaponData("AM2", "") },
			{ "Race", 0x740, "R1", "" },
			{ "Race", 0x741, "R2", "" },
			{ "NPC", kN1, "N1", R"("race":"R1","actorFlags":3)" },  // female, essential
			{ "NPC", kN2, "N2", R"("race":"R2","actorFlags":34)" }, // essential, unique
			{ "NPC", kN3, "N3", "" },                               // no race, no flag
			{ "Constructible", kC1, "C1", R"("benchKeyword":"KB1")" },
			{ "Constructible", kC2, "C2", R"("benchKeyword":"KB2")" },
			{ "Constructible", kC3, "C3", "" },
			{ "Message", kM1, "M1", R"("flags":1)" }, // msg_box
			{ "Message", kM2, "M2", R"("flags":3)" }, // msg_box, delay_init_dspl
			{ "Message", kM3, "M3", "" },
			{ "Cell", kCE1, "CE1", R"("flags":4)" },                      // can_fst_trvl
			{ "Cell", kCE2, "CE2", R"("flags":36)" },                     // can_fst_trvl, public
			{ "Cell", kCE3, "CE3", R"("flags":32)" },                     // public
			{ "MagicEffect", kME1, "ME1", R"("flags":32768)" },           // hid_in_ui
			{ "MagicEffect", kME2, "ME2", R"("flags":1)" },               // hostile
			{ "MagicEffect", kME3, "ME3", R"("flags":32769)" },           // both
			{ "Ingestible", kI1, "I1", R"("flags":65536,"weight":0.1)" }, // medicine
			{ "Ingestible", kI2, "I2", R"("flags":2,"weight":1.5)" },     // food_item
			{ "Ingestible", kI3, "I3", R"("flags":196608,"weight":3)" },  // medicine, poison
			{ "Armor", kA1, "A1", R"("weight":2.5,"value":100)" },
			{ "Armor", kA2, "A2", R"("weight":10,"value":50)" },
			{ "Armor", kA3, "A3", R"("weight":0.1,"value":100)" },
			{ "Book", kB1, "B1", R"("weight":1,"value":100)" },
			{ "Book", kB2, "B2", R"("weight":3,"value":5)" },
			{ "Misc", kMI1, "MI1", R"("weight":0.25,"value":1)" },
			{ "Misc", kMI2, "MI2", R"("weight":4,"value":100)" },
		});
	}

	// The plain tests use this fixture directly for checks of the log and of the world's state,
	// while the table tests derive from it, so both kinds run against the same set of forms.
	class LinkFlagValueFilters : public SuiteSession<World>
	{};

	// Adds only the parameter interface, because the base fixture is already a gtest Test.
	// Deriving from testing::TestWithParam here would bring in a second Test base and make its
	// members ambiguous.
	class FilterTable : public LinkFlagValueFilters, public testing::WithParamInterface<ReachCase>
	{};

	// The one body behind the three tables below. A row holds the case name, the text to run, the
	// IDs of the forms reached, and the messages expected besides.
	TEST_P(FilterTable, SelectExactlyTheseFormsInOrder)
	{
		ExpectReach(*session, GetParam());
	}

	// The text after this prefix is the piece exactly as it was written between the commas, which
	// is why one case expects a blank before AM2. Like the other message strings here, it must be
	// defined before the tables that build their expectations from it.
	const std::string kNotFound = "Cannot find specified form from line>>";

	// The wanted section is that of the filter's operand, not that of the line. A proj_in_ammo on
	// a [Projectile] line needs a custom filter made of ammunition, so giving it one made of
	// projectiles is reported as WrongSection(49, 58).
	std::string WrongSection(int a_wanted, int a_made)
	{
		return fmt::format("Cannot accept filter forms for current section {}. Section in filters>>{}", a_wanted, a_made);
	}

	// Reported for a name that was never defined, and also as the second message after
	// WrongSection: a custom filter of the wrong section counts as not found.
	const std::string kNoFilterMine = "Cannot find a filter with name>>Mine";

	// Plain names that cannot be resolved are dropped from the operand list. If that leaves the
	// list empty, a keeping filter keeps nothing and a removing filter removes nothing. A custom
	// filter (^Mine) that cannot be used is different: the whole piece has no effect, so even a
	// keeping filter leaves all forms. Results come in the order of the forms, not of the
	// operands: proj_in_ammo(AM2,AM1) gives P1, P2. Several filters intersect: not_of_race(R1)
	// leaves N2 and N3, then of_race(R1,R2) drops N3, which has no race.
	const ReachCase kLinkCases[] = {
		{ "ProjectilesOfAmmo", "[Projectile]\n*proj_in_ammo(AM1)|m(1)", { kP1 }, {} },
		{ "ProjectilesOfTwoAmmoInArrayOrder", "[Projectile]\n*proj_in_ammo(AM2,AM1)|m(1)", { kP1, kP2 }, {} },
		{ "ProjectilesNotOfAmmo", "[Projectile]\n*proj_not_in_ammo(AM1)|m(1)", { kP2, kP3 }, {} },
		{ "AmmoWithoutProjectileMatchesNone", "[Projectile]\n*proj_in_ammo(AM3)|m(1)", {}, {} },
		{ "KeepingByUnknownAmmoKeepsNothing", "[Projectile]\n*proj_in_ammo(Nope)|m(1)", {}, { kNotFound + "Nope" } },
		{ "RemovingByUnknownAmmoRemovesNothing", "[Projectile]\n*proj_not_in_ammo(Nope)|m(1)", kAllProjectiles, { kNotFound + "Nope" } },
		{ "KeepingByNothingKeepsNothing", "[Projectile]\n*proj_in_ammo()|m(1)", {}, {} },
		{ "RemovingByNothingRemovesNothing", "[Projectile]\n*proj_not_in_ammo()|m(1)", kAllProjectiles, {} },
		{ "UnknownPieceDroppedOthersCount", "[Projectile]\n*proj_in_ammo(Nope,AM2)|m(1)", { kP2 }, { kNotFound + "Nope" } },
		{ "PiecesAreNotTrimmed", "[Projectile]\n*proj_in_ammo(AM1, AM2)|m(1)", { kP1 }, { kNotFound + " AM2" } },
		{ "LinkOfAnotherType", "[Projectile]\n*proj_in_ammo(WA)|m(1)", {}, { WrongType("WA", 48, 49) } },
		{ "CustomFilterOfTheLinksSection", "[Filters]\nAmmo|+AM2|Mine\n[Projectile]\n*proj_in_ammo(^Mine)|m(1)", { kP2 }, {} },
		{ "CustomFilterOfTheLinksSectionRemoving", "[Filters]\nAmmo|+AM2|Mine\n[Projectile]\n*proj_not_in_ammo(^Mine)|m(1)", { kP1, kP3 }, {} },
		{ "CustomFilterOfTheLinesSectionIsTheWrongOne",
		  "[Filters]\nProjectile|+P1|Mine\n[Projectile]\n*proj_in_ammo(^Mine)|m(1)",
		  kAllProjectiles,
		  { WrongSection(49, 58), kNoFilterMine } },
		{ "UnknownCustomFilterChangesNothingEvenWhenKeeping", "[Projectile]\n*proj_in_ammo(^Mine)|m(1)", kAllProjectiles, { kNoFilterMine } },

		{ "AmmoOfAWeapon", "[Ammo]\n*ammo_in_weap(WA)|m(1)", { kAM1 }, {} },
		{ "AmmoOfTwoWeapons", "[Ammo]\n*ammo_in_weap(WB,WA)|m(1)", { kAM1, kAM2 }, {} },
		{ "WeaponWithoutDataHasNoAmmo", "[Ammo]\n*ammo_in_weap(NoData)|m(1)", {}, {} },
		{ "WeaponWithoutAmmoBlockHasNoAmmo", "[Ammo]\n*ammo_in_weap(NoAmmoBlock,WB)|m(1)", { kAM2 }, {} },
		{ "AmmoOfNoWeapon", "[Ammo]\n*ammo_in_weap()|m(1)", {}, {} },
		{ "AmmoOfWeaponsFilter", "[Filters]\nWeapon|+WB|Mine\n[Ammo]\n*ammo_in_weap(^Mine)|m(1)", { kAM2 }, {} },
		{ "AmmoOfAmmoFilter", "[Filters]\nAmmo|+AM1|Mine\n[Ammo]\n*ammo_in_weap(^Mine)|m(1)", kAllAmmo, { WrongSection(48, 49), kNoFilterMine } },

		// NoData and NoAmmoBlock fire nothing.
		{ "WeaponsByAmmoInArrayOrder", "[Weapon]\n*weap_by_ammo(AM2,AM1)|m(1)", { kWA, kWB, kWC, kNoGeneralBlock }, {} },
		{ "WeaponsByUnusedAmmo", "[Weapon]\n*weap_by_ammo(AM3)|m(1)", {}, {} },
		{ "WeaponsByNoAmmo", "[Weapon]\n*weap_by_ammo()|m(1)", {}, {} },
		{ "WeaponsByUnknownAmmo", "[Weapon]\n*weap_by_ammo(Nope)|m(1)", {}, { kNotFound + "Nope" } },
		{ "WeaponsByAmmoFilter", "[Filters]\nAmmo|+AM2|Mine\n[Weapon]\n*weap_by_ammo(^Mine)|m(1)", { kWB, kNoGeneralBlock }, {} },

		{ "NPCsOfRace", "[NPC]\n*of_race(R1)|m(1)", { kN1 }, {} },
		{ "NPCsOfTwoRaces", "[NPC]\n*of_race(R2,R1)|m(1)", { kN1, kN2 }, {} },
		{ "NPCsNotOfRace", "[NPC]\n*not_of_race(R1)|m(1)", { kN2, kN3 }, {} },
		{ "NPCsOfNoRace", "[NPC]\n*of_race()|m(1)", {}, {} },
		{ "NPCsNotOfNoRace", "[NPC]\n*not_of_race()|m(1)", kAllNPCs, {} },
		{ "NPCsOfRacesFilter", "[Filters]\nRace|+R2|Mine\n[NPC]\n*not_of_race(^Mine)|m(1)", { kN1, kN3 }, {} },
		{ "NPCsOfNPCsFilter", "[Filters]\nNPC|+N1|Mine\n[NPC]\n*of_race(^Mine)|m(1)", kAllNPCs, { WrongSection(17, 50), kNoFilterMine } },

		{ "RecipesAtWorkbench", "[Constructible]\n*has_wrkbench_kwd(KB1)|m(1)", { kC1 }, {} },
		{ "RecipesNotAtWorkbench", "[Constructible]\n*has_not_wrkbench_kwd(KB1)|m(1)", { kC2, kC3 }, {} },
		{ "RecipesAtNoWorkbench", "[Constructible]\n*has_wrkbench_kwd()|m(1)", {}, {} },
		{ "RecipesAtUnknownWorkbench", "[Constructible]\n*has_not_wrkbench_kwd(KB9)|m(1)", kAllRecipes, { kNotFound + "KB9" } },
		// No [Filters] line can make a list of keywords.
		{ "RecipesAtWorkbenchesFilter",
		  "[Filters]\nWeapon|+WA|Mine\n[Constructible]\n*has_wrkbench_kwd(^Mine)|m(1)",
		  kAllRecipes,
		  { WrongSection(4, 48), kNoFilterMine } },

		{ "LinkFiltersOfAnotherSectionAreIgnored", "[Weapon]\n*of_race(R1)+proj_in_ammo(AM1)+ammo_in_weap(WA)|m(1)", kAllWeapons, { IgnoredPiece("of_race(R1)", kNotOfSection), IgnoredPiece("proj_in_ammo(AM1)", kNotOfSection), IgnoredPiece("ammo_in_weap(WA)", kNotOfSection) } },
		{ "LinkFiltersCombine", "[NPC]\n*not_of_race(R1)+of_race(R1,R2)|m(1)", { kN2 }, {} },
	};
	// The prefix tells the three instantiations of FilterTable apart, so it must differ for each.
	// Case names need to be unique only within their own table, but may hold just letters, digits
	// and underscores, since they become part of a test name.
	INSTANTIATE_TEST_SUITE_P(Links, FilterTable, testing::ValuesIn(kLinkCases), CaseName);

	// With M1 = 1, M2 = 3, M3 = 0 and both message flags listed: is_flag_set keeps forms having
	// all listed bits (M2), is_flag_set_any those having at least one (M1, M2), is_flag_uns those
	// not having all of them (M1, M3), and is_flag_uns_any those having none (M3). Unknown names
	// are reported and left out. If no known flag remains, the filter does nothing, even a keeping
	// one, unlike a link filter with an empty list. An empty operand counts as an unknown name.
	// Names are matched by case and belong to one section: msg_box means nothing for ingestibles.
	const ReachCase kFlagCases[] = {
		{ "MessagesWithEveryFlag", "[Message]\n*is_flag_set(msg_box,delay_init_dspl)|m(1)", { kM2 }, {} },
		{ "MessagesWithAnyFlag", "[Message]\n*is_flag_set_any(delay_init_dspl,msg_box)|m(1)", { kM1, kM2 }, {} },
		{ "MessagesWithoutEveryFlag", "[Message]\n*is_flag_uns(msg_box,delay_init_dspl)|m(1)", { kM1, kM3 }, {} },
		{ "MessagesWithoutAnyFlag", "[Message]\n*is_flag_uns_any(msg_box,delay_init_dspl)|m(1)", { kM3 }, {} },
		{ "UnknownFlagRemovesNothing", "[Message]\n*is_flag_set(bogus)|m(1)", kAllMessages, { "Unknown flags for Message" } },
		{ "KnownFlagBesideUnknownStillWorks", "[Message]\n*is_flag_set(bogus,delay_init_dspl)|m(1)", { kM2 }, { "Unknown flags for Message" } },
		{ "FlagAfterABlankIsUnknown", "[Message]\n*is_flag_set(delay_init_dspl, msg_box)|m(1)", { kM2 }, { "Unknown flags for Message" } },
		{ "NoFlagRemovesNothing", "[Message]\n*is_flag_set()|m(1)", kAllMessages, { "Unknown flags for Message" } },

		{ "CellsWithFlag", "[Cell]\n*is_flag_set(public)|m(1)", { kCE2, kCE3 }, {} },
		{ "CellsWithoutBothFlags", "[Cell]\n*is_flag_uns(can_fst_trvl,public)|m(1)", { kCE1, kCE3 }, {} },
		{ "CellsWithoutEitherFlag", "[Cell]\n*is_flag_uns_any(can_fst_trvl,public)|m(1)", {}, {} },
		{ "CellFlagNamesKeepTheirCase", "[Cell]\n*is_flag_set(Public)|m(1)", kAllCells, { "Unknown flags for Cell" } },

		{ "EffectsByAFilterOnlyFlag", "[MagicEffect]\n*is_flag_set(hid_in_ui)|m(1)", { kME1, kME3 }, {} },
		{ "EffectsWithBothFlags", "[MagicEffect]\n*is_flag_set(hostile,hid_in_ui)|m(1)", { kME3 }, {} },
		{ "EffectsWithoutAnyFlag", "[MagicEffect]\n*is_flag_uns_any(hostile)|m(1)", { kME1 }, {} },
		{ "EffectFlagUnknown", "[MagicEffect]\n*is_flag_uns(nope)|m(1)", kAllEffects, { "Unknown flags for Magic Item" } },

		{ "IngestiblesWithAFlagAboveTheLowByte", "[Ingestible]\n*is_flag_set(medicine)|m(1)", { kI1, kI3 }, {} },
		{ "IngestiblesWithAnyFlag", "[Ingestible]\n*is_flag_set_any(food_item,poison)|m(1)", { kI2, kI3 }, {} },
		{ "IngestiblesWithoutEveryFlag", "[Ingestible]\n*is_flag_uns(medicine,poison)|m(1)", { kI1, kI2 }, {} },
		{ "IngestibleFlagUnknown", "[Ingestible]\n*is_flag_set_any(msg_box)|m(1)", kAllIngestibles, { "Unknown flags for Ingestibles" } },

		{ "NPCsWithEveryFlag", "[NPC]\n*is_flag_ab_set(female,essential)|m(1)", { kN1 }, {} },
		{ "NPCsWithAnyFlag", "[NPC]\n*is_flag_ab_set_any(unique,female)|m(1)", { kN1, kN2 }, {} },
		{ "NPCsWithoutEveryFlag", "[NPC]\n*is_flag_ab_uns(essential,unique)|m(1)", { kN1, kN3 }, {} },
		{ "NPCsWithoutAnyFlag", "[NPC]\n*is_flag_ab_uns_any(female,unique)|m(1)", { kN3 }, {} },
		{ "NPCFlagUnknown", "[NPC]\n*is_flag_ab_set(bogus,unique)|m(1)", { kN2 }, { "Unknown flags for NPC" } },
		{ "NPCsTakeNoPlainFlagFilter", "[NPC]\n*is_flag_set(female)|m(1)", kAllNPCs, { IgnoredPiece("is_flag_set(female)", kNotOfSection) } },
		{ "OthersTakeNoActorBaseFlagFilter", "[Message]\n*is_flag_ab_set(msg_box)|m(1)", kAllMessages, { IgnoredPiece("is_flag_ab_set(msg_box)", kNotOfSection) } },
		{ "FlagAndLinkFiltersCombine", "[NPC]\n*is_flag_ab_set(essential)+is_flag_ab_uns(female)+of_race(R2)|m(1)", { kN2 }, {} },
	};
	INSTANTIATE_TEST_SUITE_P(Flags, FilterTable, testing::ValuesIn(kFlagCases), CaseName);

	// A comparison is one operator character followed by a number that must fill the rest of the
	// text. So >=100 fails because =100 is no number, and a blank after the operator fails as
	// well. Values must be whole numbers, which rules out 1e2, while weights may have decimals. A
	// piece that cannot be read is ignored and all forms stay; nan is readable but equal to
	// nothing, so it empties the list. A form lacking the member is removed whatever the operator:
	// even !12345 drops NoData and NoGeneralBlock.
	const ReachCase kValueCases[] = {
		{ "WeightStrictlyBetween", "[Weapon]\n*flt_weight(>2.5)+flt_weight(<10)|m(1)", { kWB, kNoAmmoBlock }, {} },
		{ "WeightEqual", "[Weapon]\n*flt_weight(=2.5)|m(1)", { kWA }, {} },
		{ "WeaponsWithoutDataOrGeneralBlockHaveNoValue", "[Weapon]\n*flt_value(!12345)|m(1)", { kWA, kWB, kWC, kNoAmmoBlock }, {} },
		{ "ValueEqual", "[Weapon]\n*flt_value(=100)|m(1)", { kWA, kWC, kNoAmmoBlock }, {} },
		{ "ValueDiffers", "[Weapon]\n*flt_value(!100)|m(1)", { kWB }, {} },
		{ "NoTwoByteOperators", "[Weapon]\n*flt_value(>=100)|m(1)", kAllWeapons, { IgnoredPiece("flt_value(>=100)", kNoComparison) } },
		{ "UnknownOperator", "[Weapon]\n*flt_value(~100)|m(1)", kAllWeapons, { "Comparison with that symbol is not supported>>~100", IgnoredPiece("flt_value(~100)", kNoComparison) } },
		{ "OperatorWithoutNumber", "[Weapon]\n*flt_weight(<)|m(1)", kAllWeapons, { IgnoredPiece("flt_weight(<)", kNoComparison) } },
		{ "EmptyComparison", "[Weapon]\n*flt_weight()|m(1)", kAllWeapons, { IgnoredPiece("flt_weight()", kNoComparison) } },
		{ "ValueIsAWholeNumber", "[Weapon]\n*flt_value(=1e2)|m(1)", kAllWeapons, { IgnoredPiece("flt_value(=1e2)", kNoComparison) } },
		{ "ValueOutOfRange", "[Weapon]\n*flt_value(<99999999999)|m(1)", kAllWeapons, { IgnoredPiece("flt_value(<99999999999)", kNoComparison) } },
		{ "NumberNotTrimmed", "[Weapon]\n*flt_weight(> 1)|m(1)", kAllWeapons, { IgnoredPiece("flt_weight(> 1)", kNoComparison) } },
		{ "NotANumberEqualsNothing", "[Weapon]\n*flt_weight(=nan)|m(1)", {}, {} },

		{ "AmmoWeight", "[Ammo]\n*flt_weight(<1)|m(1)", { kAM1 }, {} },
		{ "AmmoValue", "[Ammo]\n*flt_value(>10)|m(1)", { kAM2, kAM3 }, {} },
		{ "ArmorWeightNearestFloat", "[Armor]\n*flt_weight(=0.1)|m(1)", { kA3 }, {} },
		{ "ArmorValue", "[Armor]\n*flt_value(<100)|m(1)", { kA2 }, {} },
		{ "BookWeight", "[Book]\n*flt_weight(>1)|m(1)", { kB2 }, {} },
		{ "BookValue", "[Book]\n*flt_value(=100)|m(1)", { kB1 }, {} },
		{ "MiscWeight", "[Misc]\n*flt_weight(<1)|m(1)", { kMI1 }, {} },
		{ "MiscValue", "[Misc]\n*flt_value(=100)|m(1)", { kMI2 }, {} },
		{ "IngestibleWeight", "[Ingestible]\n*flt_weight(=0.1)|m(1)", { kI1 }, {} },
		{ "IngestiblesTakeNoValueFilter", "[Ingestible]\n*flt_value(=0)|m(1)", kAllIngestibles, { IgnoredPiece("flt_value(=0)", kNotOfSection) } },
		{ "OthersTakeNeither", "[NPC]\n*flt_weight(>1)+flt_value(>1)|m(1)", kAllNPCs, { IgnoredPiece("flt_weight(>1)", kNotOfSection), IgnoredPiece("flt_value(>1)", kNotOfSection) } },

		// Weight and value run after the link filter, and only when it leaves a form: then no weight or
		// value filter runs, so none reports. Once running, a value filter is read even when a weight
		// filter left nothing.
		{ "AfterTheLinkFilter", "[Weapon]\n*flt_value(~1)+weap_by_ammo(AM1)|m(1)", { kWA, kWC }, { "Comparison with that symbol is not supported>>~1", IgnoredPiece("flt_value(~1)", kNoComparison) } },
		{ "NotOnAListLeftEmpty", "[Weapon]\n*flt_value(~1)+weap_by_ammo(AM3)+flt_weight(~1)|m(1)", {}, {} },
		{ "ValueReadAfterWeightEmptiedTheList", "[Weapon]\n*flt_value(~1)+flt_weight(<0)|m(1)", {}, { "Comparison with that symbol is not supported>>~1", IgnoredPiece("flt_value(~1)", kNoComparison) } },
	};
	INSTANTIATE_TEST_SUITE_P(Values, FilterTable, testing::ValuesIn(kValueCases), CaseName);

	// The log of one line through stages 3 to 5, in the order the stages run.
	TEST_F(LinkFlagValueFilters, LogShowsEachStageInTurn)
	{
		// The value filter is written first on purpose, so that the order seen in the log can come
		// only from the stages and not from the text.
		const auto out = session->RunText("[Weapon]\n*flt_value(=100)+flt_weight(>2.5)|m(1)");
		// Weights above 2.5 are WB (5), WC (10) and NoAmmoBlock (3); WA sits exactly on the limit
		// and goes, as do the two weapons without a weight. Of the three left, WB has the value
		// 200 and fails the second comparison.
		EXPECT_EQ(Reached(out), (std::vector<std::uint32_t>{ kWC, kNoAmmoBlock })) << out.log;
		// The sign is logged as a number, 3 for > and 1 for =. The two removals show the different
		// reasons a form can go: WA was compared and failed, NoData had nothing to compare.
		const char* const lines[] = {
			"FilterByMemberValue >2.5",
			"Comparison sign>>3,comparison double>>2.5",
			"Removing 00000730 from filters because of value check,Value>>2.5.",
			"Removing 00000733 from filters: it has no member to compare.",
			"FilterByMemberValue =100",
			"Comparison sign>>1,comparison double>>100",
		};
		// This loop checks presence only, not order. The line end is appended so that a longer
		// number cannot match: without it, an expected 100 would also be found in 1000.
		for (const char* line : lines) {
			EXPECT_TRUE(Contains(out.log, std::string(line) + "\n")) << line << "\n"
																	 << out.log;
		}
		// Weight before value, whatever the line order; WB (200) is left for the value filter to remove.
		EXPECT_LT(At(out.log, "FilterByMemberValue >2.5"), At(out.log, "FilterByMemberValue =100")) << out.log;
		// WB can appear here with its value only if it survived the weight filter, so this line
		// also shows that the second filter worked on what the first one left.
		EXPECT_TRUE(Contains(out.log, "Removing 00000731 from filters because of value check,Value>>200.\n")) << out.log;
	}

	TEST_F(LinkFlagValueFilters, LogShowsFlagsAndEmptyLinks)
	{
		// An unknown name between two known ones must not end the reading: public (32) and
		// can_fst_trvl (4) are both still required, and only CE2 with 36 has both.
		const auto flags = session->RunText("[Cell]\n*is_flag_set(public,bogus,can_fst_trvl)|m(1)");
		EXPECT_EQ(Reached(flags), std::vector<std::uint32_t>{ kCE2 }) << flags.log;
		// Each name is logged before it is known to be valid, so bogus appears among the names,
		// but the count covers only the two that were recognised.
		for (const char* line : { "new flag to process>>public", "new flag to process>>bogus", "new flag to process>>can_fst_trvl", "Filter flags count>>2" }) {
			EXPECT_TRUE(Contains(flags.log, std::string(line) + "\n")) << line << "\n"
																	   << flags.log;
		}

		// With no recognised flag the filter gives up before it logs a count.
		const auto noFlags = session->RunText("[Cell]\n*is_flag_uns(bogus)|m(1)");
		EXPECT_TRUE(Contains(noFlags.log, "Filters are empty\n")) << noFlags.log;
		// This holds only because the result's log covers a single run; the run before it did log
		// a count.
		EXPECT_FALSE(Contains(noFlags.log, "Filter flags count>>")) << noFlags.log;

		// The next two runs are a pair: both have an empty race list and log it as empty, but only
		// the keeping filter goes on to remove forms. The order is checked as well, since the list
		// must be found empty before the removal starts.
		const auto keepNone = session->RunText("[NPC]\n*of_race()|m(1)");
		EXPECT_LT(At(keepNone.log, "Filters are empty\n"), At(keepNone.log, "Removing forms\n")) << keepNone.log;
		const auto removeNone = session->RunText("[NPC]\n*not_of_race()|m(1)");
		EXPECT_TRUE(Contains(removeNone.log, "Filters are empty\n")) << removeNone.log;
		// The absence of this line is what separates a removing filter that was skipped from one
		// that ran and happened to match no form.
		EXPECT_FALSE(Contains(removeNone.log, "Removing forms\n")) << removeNone.log;
	}

	// Filtering only reads the forms: a "*" line whose filters leave nothing changes nothing.
	TEST_F(LinkFlagValueFilters, FiltersChangeNoForm)
	{
		// The state is taken here, not compared with a fixed text, so the test does not depend on
		// what ran earlier in the same session.
		const std::string before = session->game().ToJson();
		(void)session->RunText("[Weapon]\n*weap_by_ammo(AM1)+flt_weight(>100)|m(1)\n[NPC]\n*is_flag_ab_uns_any(female,essential,unique)|m(1)");
		// The weapon line leaves no form, as WA and WC weigh 2.5 and 10. The NPC line still
		// reaches N3, which has none of the three flags, so the comparison also covers a form to
		// which m(1) was applied.
		EXPECT_EQ(session->game().ToJson(), before);
	}
} // namespace
