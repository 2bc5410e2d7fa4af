// [Debug] lines as a mod author reads them in the log: each named form's dump in its type's layout, at
// its line and again after the pass with every change applied, and nothing at all without debug mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <RE/Forms.h>

#include "MemberChanges.h"
#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// Cuts the text at its newlines and drops them. A newline at the very end opens no further
	// piece, while an empty line in the middle is kept: "a\n\nb\n" gives "a", "" and "b". Empty
	// text gives no lines.
	std::vector<std::string> SplitLines(std::string_view a_text)
	{
		std::vector<std::string> lines;
		for (std::size_t start = 0; start < a_text.size();) {
			const auto end = a_text.find('\n', start);
			// Without a further newline, npos as the length takes the rest of the text, so a last
			// line that is not closed still counts.
			lines.emplace_back(a_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
			start = end == std::string_view::npos ? a_text.size() : end + 1;
		}
		return lines;
	}

	// Where a form's dump ends: the next line read, the next dump, or the end of the after-pass dumps.
	bool EndsADump(std::string_view a_line)
	{
		// The opening text of a dump is also an end mark, because two dumps may follow each other
		// with nothing between them. The last two marks are compared as whole lines, the first two
		// only by how they begin, since a type or a line's text follows them.
		return a_line.starts_with("Form is valid, type>>") || a_line.starts_with("-------------------------------new line>>") || a_line == "SKIPPING LINE" ||
			   a_line == "Outputting all forms after changes - END.";
	}

	// The lines of a_log's a_which-th (0-based) form dump, from its "Form is valid" line on.
	std::vector<std::string> DumpIn(std::string_view a_log, std::size_t a_which = 0)
	{
		std::vector<std::string> dump;
		// Counts the dump openings met so far, until the wanted one is found.
		std::size_t              seen = 0;
		for (const auto& line : SplitLines(a_log)) {
			// The end test runs only once something has been collected. The opening line is itself
			// an end mark, so testing it first would stop the search at the first dump.
			if (!dump.empty() && EndsADump(line)) {
				break;
			}
			// The count goes up only on an opening line, and only while nothing is collected. With
			// a_which 1 the first opening compares 0 with 1 and is passed over, along with the
			// lines below it; the second compares 1 with 1 and starts the collecting.
			if (!dump.empty() || (line.starts_with("Form is valid, type>>") && seen++ == a_which)) {
				dump.push_back(line);
			}
		}
		// Empty when the log holds a_which dumps or fewer, so a caller has to rule that out before
		// it takes front().
		return dump;
	}

	// The lines of a dump that begin with a_start, each cut before the first a_cut in it.
	std::vector<std::string> LinesOf(const std::vector<std::string>& a_dump, std::string_view a_start, std::string_view a_cut = {})
	{
		std::vector<std::string> lines;
		for (const auto& line : a_dump) {
			if (line.starts_with(a_start)) {
				// An empty a_cut needs its own branch: find would report it at position 0 and cut
				// the whole line away. A cut text that the line lacks gives npos, which leaves the
				// line whole.
				lines.push_back(a_cut.empty() ? line : line.substr(0, line.find(a_cut)));
			}
		}
		return lines;
	}

	// Pads to at least eight digits and prints longer addresses in full. A null pointer becomes
	// 00000000, which is why the expected lines of absent blocks can spell that out.
	std::string Hex(const void* a_pointer)
	{
		return fmt::format("{:08X}", reinterpret_cast<std::uintptr_t>(a_pointer));
	}

	// The cast is unchecked: T has to be the type that World() gives this editor ID, and the ID
	// has to exist there. The result refers to the game's own form, so its members show the state
	// at the time they are read.
	template <class T>
	const T& Form(const Session& a_session, std::string_view a_editorID)
	{
		return *static_cast<const T*>(a_session.game().FindByEditorID(a_editorID));
	}

	// A condition item of a function without parameters, compared with 1: how every dump prints it.
	constexpr std::string_view kSimpleItem = R"({"functionIndex":0,"value":1})";

	// Only the address differs between two items made from kSimpleItem, so the pointer is printed
	// and not followed. The value 1 shows up twice, as "1" and as "1.000000" in the function text.
	// The closing "Last entry" fits a list that holds this one item.
	std::vector<std::string> SimpleItemLines(const RE::TESConditionItem* a_item)
	{
		return { fmt::format("New condition,pos>>0,unk0>>00000000,ObjectRefHandle>>00000000,address>>{}", Hex(a_item)),
				 "OR>>0,AliasParam>>0,ValueGlobal>>0,PackDataParam>>0,SwapSubjAndTarget>>0,Object>>0(Subject)",
				 "Function is>>SimAlwaysTrue",
				 "GetParamTypeFromFunction, Num params>>0,iParamCount>>0",
				 "Function doesn't have param 0",
				 "GetParamTypeFromFunction, Num params>>0,iParamCount>>1",
				 "Function doesn't have param 1",
				 "Value is float >>1",
				 "Function as text>>Subject.SimAlwaysTrue = 1.000000",
				 "Last entry" };
	}

	// a_more has to be another vector than a_lines, since insert may not take a range of the
	// vector it grows.
	void Append(std::vector<std::string>& a_lines, const std::vector<std::string>& a_more)
	{
		a_lines.insert(a_lines.end(), a_more.begin(), a_more.end());
	}

	// One value-printer line per member: a_prefix + name + " value>>" + value.
	void Labelled(std::string_view a_prefix, const std::vector<std::pair<std::string_view, std::string_view>>& a_values, std::vector<std::string>& a_lines)
	{
		// The prefix carries its own "." or "->", as nothing is put between it and the name:
		// "formIn->data." with "height[RE::SEXES::kMale]" and "1.5" gives
		// "formIn->data.height[RE::SEXES::kMale] value>>1.5". The order of a_values is the order
		// of the lines, which the comparison with the log depends on.
		for (const auto& [name, value] : a_values) {
			a_lines.push_back(fmt::format("{}{} value>>{}", a_prefix, name, value));
		}
	}

	// Forms the dumps point to (0x700...) and one or more small forms of every dumped type (0x800...).
	std::string World()
	{
		// The item enters the JSON texts below as an argument of fmt::format, so its braces stay
		// as they are; the braces written in those format strings themselves have to be doubled.
		const std::string item(kSimpleItem);
		// The local IDs reappear in the expected lines as form IDs, 0x804 as 00000804, so a
		// changed ID or value has to be changed there too. The null entries in the lists are there
		// to reach the NULL lines of the dumps, and the small forms such as A0, W0 and CF0 to
		// reach the lines for absent parts.
		return MakeWorld({
			{ "Keyword", 0x700, "KW", "" },
			{ "ActorValue", 0x701, "AV", "" },
			{ "Misc", 0x702, "M1", "" },
			{ "Global", 0x703, "G", R"("value":3)" },
			{ "ObjectModification", 0x704, "OM2", "" },
			{ "Perk", 0x705, "P", "" },
			{ "Faction", 0x706, "F", "" },
			{ "HeadPart", 0x707, "HP", "" },
			{ "Outfit", 0x708, "O", "" },
			{ "Reference", 0x709, "REF", "" },
			{ "PlanetContentNode", 0x70A, "PCN", "" },
			{ "Keyword", 0x70B, "K2", "" },
			{ "Race", 0x800, "R",
			  R"("maleHeight":1.5,"femaleHeight":1.25,"maleWeight":{"thin":0.5,"muscular":1,"fat":2},"femaleWeight":{"thin":0.25,"muscular":0.75,"fat":3})" },
			{ "Activator", 0x801, "A",
			  R"("properties":[{"form1":"KW","form2":"AV","value":1.5},{"form1":"KW","form2":null,"value":2},{"form1":null,"form2":"AV","value":0.25},{"form1":null,"form2":null,"value":-1}])" },
			{ "Activator", 0x802, "A0", "" },
			{ "Container", 0x803, "C", R"("inventory":[{"count":2,"obj":"M1"},{"count":1,"obj":null}])" },
			{ "Weapon", 0x804, "W",
			  R"("templates":{"items":[{"name":"T1","includes":[{"mod":"OM2","level":3,"flags":2}],"properties":[{"valueType":3,"value":[1,2],"propertyID":5}],"addonIndex":1,"levelMin":2,"levelMax":9,"unk50":7},null],"name":"TN"},)"
			  R"("weaponData":{"WeaponAim":{},"WeaponAudio":{},"WeaponDamage":{"attackDamage":10,"rangeMin":1,"rangeMax":2,"outOfRangeDamageMult":0.5,"critDamageMult":3,"critChanceIncMult":4,)"
			  R"("damageTypes":[{"form":"KW","value":5},{"form":null,"value":1}]},)"
			  R"("WeaponFiringData":{"burstDelaySeconds":0.125,"attackSeconds":1,"fireSeconds":2,"attackDelaySec":3,"boltChargeSec":4,"shotsPerSecond":5,)"
			  R"("overrideRateOfFire":true,"unknown":6,"triggerThresholdPrimary":7,"triggerThresholdSecondary":8},)"
			  R"("WeaponFlags":{"NonPlayable":true,"flag12":true},"WeaponGeneral":{"weight":1}},"attachParents":["KW",null])" },
			{ "Weapon", 0x805, "W0", "" },
			{ "Weapon", 0x806, "W1", R"("weaponData":{"WeaponDamage":{"attackDamage":1}})" },
			{ "Weapon", 0x807, "W2", R"("weaponData":{})" },
			{ "NPC", 0x808, "N",
			  R"("level":5,"baseDisposition":35,"legendChance":"G","height":1.25,"heightMax":1.5,"morphWeight":{"thin":0.5,"muscular":0.25,"fat":0.125},)"
			  R"("defaultOutfit":"O","crimeFaction":"F","shortName":"Nib","fullName":"Nibbles","keywords":["KW"],)"
			  R"("perks":[{"perk":"P","rank":2},{"perk":null,"rank":1}],"headParts":["HP",null],)"
			  R"("factions":[{"faction":"F","rank":-1},{"faction":null,"rank":0}],"properties":[{"form1":"AV","value":4}])" },
			{ "LVLLItem", 0x809, "L",
			  fmt::format(R"("conditions":[{0}],"entries":[{{"form":"M1","level":1,"count":1,"chanceNone":10,"unk1D":3,"conditions":[{0}]}},)"
						  R"({{"form":null,"level":5,"count":2,"chanceNone":0}}])",
						  item) },
			{ "LVLLNPC", 0x80A, "LN", "" },
			{ "LVLLPackIn", 0x80B, "LP", "" },
			{ "LVLLBaseForm", 0x80C, "LB", "" },
			{ "FormList", 0x80D, "FL", R"("forms":["KW",null,"M1"])" },
			{ "Message", 0x80E, "MS", R"("buttons":[{"text":"Yes","reference":"REF"},{"text":"No"},null])" },
			{ "ObjectModification", 0x80F, "OM",
			  R"("includes":[{"mod":"OM2","level":2,"flags":1},{"mod":null,"level":-1,"flags":2}],)"
			  R"("properties":[{"valueType":1,"value":[2,false],"propertyID":11},{"valueType":2,"value":[1.5,-2],"propertyID":12},)"
			  R"({"valueType":3,"value":[7,-8],"propertyID":13},{"valueType":4,"value":["KW",0.5],"propertyID":14},)"
			  R"({"valueType":4,"value":[null,2.5],"propertyID":15},{"valueType":9,"value":[0,0],"propertyID":16}])" },
			{ "ConditionForm", 0x810, "CF", fmt::format(R"("conditions":[{}],"unk":4660,"package":"KW")", item) },
			{ "ConditionForm", 0x811, "CF0", "" },
			{ "PCBN", 0x812, "PB", R"("nodes":["PCN",null])" },
			{ "AVMData", 0x813, "AVM",
			  R"("avmType":3,"pad":9,"entries":[{"name":"n1","texturePath":"p1","color":{"red":1,"green":2,"blue":3,"alpha":4},"intensity":5},{"name":"n2"}])" },
			{ "AVMData", 0x814, "AVM0", "" },
		});
	}

	using ExpectedLines = std::function<std::vector<std::string>(const Session&)>;

	// The expected lines come from a function and not from a stored list, because many of them
	// hold addresses that exist only once a session has loaded World(). The table itself is built
	// before any session starts.
	struct DumpCase
	{
		// Becomes part of the test's name, so it has to be unique in the table and made of
		// letters, digits and underscores, as GoogleTest demands.
		const char*   name;
		// Names the form in the [Debug] line that the test runs, and in the output of a failing
		// case.
		const char*   editorID;
		ExpectedLines lines; // after the "Form is valid" line
		const char*   head;  // the "Form is valid" line
	};

	// GoogleTest finds this overload by the argument's type; without it a failing case would be
	// shown as raw bytes.
	void PrintTo(const DumpCase& a_case, std::ostream* a_out)
	{
		*a_out << a_case.editorID;
	}

	// Expected dump of W, the weapon with nearly every block filled. Values are spelled out from
	// World(), while addresses are read from the live form. The lines must stand in the log's
	// order: templates, audio and damage, the general block, attach parents, firing data, flags
	// and aim.
	std::vector<std::string> WeaponLines(const Session& a_session)
	{
		const auto&              weapon = Form<RE::TESObjectWEAP>(a_session, "W");
		// W has weapon data in World(), so the pointer can be followed here.
		const auto&              data = *weapon.weaponData;
		// The template count of 2 includes the null item, which ends the templates as "new
		// item>>NULL". "TN" names the whole set and "T1" its first item. The include's level 3 is
		// printed as attachPointIndex, and its flags value 2 reads as DontUseAll set and Optional
		// not set. World() gives no ammo block, hence the zero address.
		std::vector<std::string> lines{ "WeapFound,address>>" + Hex(&weapon),
										"Template count>>2",
										"Template name>>TN",
										"For weap 00000804",
										fmt::format("new item address>>{}, name>>T1,incl count>>1,properties count>>1", Hex(weapon.templates.items[0])),
										"combination->levelMin value>>2",
										"combination->levelMax value>>9",
										"combination->addonIndex value>>1",
										"combination->unk50 value>>7",
										"new include",
										"incl.mod exists,formID>>00000704",
										"attachPointIndex>>3",
										"Flags >> 2, DontUseAll >> true,Optional>>false",
										"new item>>NULL",
										"WeaponData,address>>" + Hex(&data),
										"WeaponData AMMA DATA adress>>00000000",
										"WeaponData AUDIO Data adress>>" + Hex(data.WeaponAudio),
										"WeaponData DAMAGE DATA adress>>" + Hex(data.WeaponDamage) };
		// The order is that of the dump and not of the JSON in World(): outOfRangeDamageMult comes
		// last here.
		Labelled("formIn->weaponData.get()->WeaponDamage->",
				 { { "attackDamage", "10" }, { "rangeMin", "1" }, { "rangeMax", "2" }, { "critDamageMult", "3" }, { "critChanceIncMult", "4" }, { "outOfRangeDamageMult", "0.5" } }, lines);
		// The two keyword lines are the weapon's attach parents, KW and the null one, and they
		// come between the general block and the firing data.
		Append(lines, { "Damage types array exists", "Size>>2", "Form>>00000700,value>>5", "Form>>NULL,value>>1", "WeaponData DATA GENERAL adress>>" + Hex(data.WeaponGeneral),
						"keyword formID>>00000700", "keyword formID>>NULL", "WeaponData FIRING DATA adress>>" + Hex(data.WeaponFiringData) });
		// overrideRateOfFire is printed as a word, unlike the flags further down, which are
		// printed as 1 or 0.
		Labelled("formIn->weaponData.get()->WeaponFiringData->",
				 { { "attackSeconds", "1" },
				   { "fireSeconds", "2" },
				   { "attackDelaySec", "3" },
				   { "boltChargeSec", "4" },
				   { "shotsPerSecond", "5" },
				   { "unknown", "6" },
				   { "triggerThresholdPrimary", "7" },
				   { "triggerThresholdSecondary", "8" },
				   { "burstDelaySeconds", "0.125" },
				   { "overrideRateOfFire", "true" } },
				 lines);
		lines.push_back("WeaponData FLAG adress>>" + Hex(data.WeaponFlags));
		// World() sets only the first and the last of these twelve flags, so a flag read from its
		// neighbour's place would show at either end of the list.
		Labelled("formIn->weaponData.get()->WeaponFlags->",
				 { { "NonPlayable", "1" },
				   { "PlayerOnly", "0" },
				   { "flag3", "0" },
				   { "flag4", "0" },
				   { "CantDrop", "0" },
				   { "MinorCrime", "0" },
				   { "NonHostile", "0" },
				   { "flag8", "0" },
				   { "flag9", "0" },
				   { "flag10", "0" },
				   { "flag11", "0" },
				   { "flag12", "1" } },
				 lines);
		// For the aim block, as for audio and general, only the address is expected, without a
		// list of members.
		lines.push_back("WeaponData AIM Data adress>>" + Hex(data.WeaponAim));
		return lines;
	}

	// A weapon data record that holds a damage block without damage types (W1) or no block at all (W2).
	std::vector<std::string> WeaponWithoutBlocksLines(const Session& a_session, std::string_view a_editorID)
	{
		// Serves W1 and W2, which both have a weapon data record. W0 has none, so it must not be
		// passed here; its table entry lists its lines itself.
		const auto&              weapon = Form<RE::TESObjectWEAP>(a_session, a_editorID);
		const auto&              data = *weapon.weaponData;
		std::vector<std::string> lines{ "WeapFound,address>>" + Hex(&weapon),
										"Template count>>0",
										"Template name>>",
										fmt::format("For weap {:08X}", weapon.GetFormID()),
										"WeaponData,address>>" + Hex(&data),
										"WeaponData AMMA DATA adress>>00000000",
										"WeaponData AUDIO Data adress>>00000000",
										"WeaponData DAMAGE DATA adress>>" + Hex(data.WeaponDamage) };
		// W1 takes the first branch: World() sets only attackDamage, so the other numbers are 0
		// and the damage types array is absent. W2 takes the other one, after an address line that
		// already reads 00000000.
		if (data.WeaponDamage) {
			Labelled("formIn->weaponData.get()->WeaponDamage->",
					 { { "attackDamage", "1" }, { "rangeMin", "0" }, { "rangeMax", "0" }, { "critDamageMult", "0" }, { "critChanceIncMult", "0" }, { "outOfRangeDamageMult", "0" } }, lines);
			lines.push_back("Damage types array doesn't exists");
		} else {
			lines.push_back("WeaponData DAMAGE DATA is NULL - skipped.");
		}
		// An absent firing or flags block gets an extra "skipped" line, an absent general or aim
		// block only its zero address. No keyword lines appear, since neither weapon has attach
		// parents.
		Append(lines, { "WeaponData DATA GENERAL adress>>00000000", "WeaponData FIRING DATA adress>>00000000", "WeaponData FIRING DATA is NULL - skipped.",
						"WeaponData FLAG adress>>00000000", "WeaponData FLAG is NULL - skipped.", "WeaponData AIM Data adress>>00000000" });
		return lines;
	}

	// Expected dump of L, where conditions occur at two levels: those of the list itself come
	// before the first entry, those of an entry directly below its line.
	std::vector<std::string> LeveledLines(const Session& a_session)
	{
		const auto&              list = Form<RE::TESLeveledListForm>(a_session, "L").leveledList;
		// L has two entries in World(), so both indexes are in range.
		const auto&              first = list.entries[0];
		const auto&              second = list.entries[1];
		std::vector<std::string> lines{ "--------Outputting LVL list entries, size>>2." };
		Append(lines, SimpleItemLines(list.conditions.head));
		// The address after TESCondition is that of the entry's condition holder; the address in
		// the item lines that follow is that of the first item in it, so the two are taken from
		// different pointers.
		lines.push_back(fmt::format("Entry 0, Level>>>1,Form>>00000702, Address>>{}, ChanceNone>>10,unk1D>>3,ItemExtra>>00000000,TESCondition>>{}", Hex(&first), Hex(first.conditions)));
		lines.push_back("Outputting condition start");
		// The same item text as for the list, yet a separate item with its own address.
		Append(lines, SimpleItemLines(first.conditions->head));
		// The second entry has neither a form nor conditions: it prints NULL and a zero address,
		// and one "No conditions" line stands in place of the start and end pair.
		Append(lines, { "Outputting condition end",
						fmt::format("Entry 1, Level>>>5,Form>>NULL, Address>>{}, ChanceNone>>0,unk1D>>0,ItemExtra>>00000000,TESCondition>>00000000", Hex(&second)),
						"No conditions for this lvl list entry", "--------Outputting END." });
		return lines;
	}

	// Serves AVM and AVM0. a_pad is passed in as the number World() gives, 9 for AVM, and 0 for
	// AVM0, which sets none.
	std::vector<std::string> AVMLines(const Session& a_session, std::string_view a_editorID, int a_pad)
	{
		const auto&              avm = Form<BGSAVMData>(a_session, a_editorID);
		const auto*              first = avm.entries._first;
		// The size is not measured: a first entry means AVM with its two entries, no first entry
		// means AVM0. Giving AVM another entry in World() calls for a change here.
		const std::size_t        size = first ? 2 : 0;
		// The address line is expected for an empty list as well, with the array's three pointers
		// printed as they stand.
		std::vector<std::string> lines{ fmt::format("--------Outputting form AVMData entries,EditorID>>{} size>>{},pad>>{}.", a_editorID, size, a_pad),
										fmt::format("Address>>{},First entry>>{},LastEntry>>{},LastEntry2>>{}", Hex(&avm), Hex(first), Hex(avm.entries._last),
													Hex(avm.entries._storageEnd)) };
		if (size) {
			lines.push_back(fmt::format("pos>>0,name>>n1, path>>p1,intensity>>5, color R>>1,G>>2,B>>3,alpha>>4, address>>{}", Hex(first)));
			// The entries lie next to each other, so the second one's address is first + 1.
			// World() gives n2 only a name, which leaves its path empty and its numbers 0.
			lines.push_back(fmt::format("pos>>1,name>>n2, path>>,intensity>>0, color R>>0,G>>0,B>>0,alpha>>0, address>>{}", Hex(first + 1)));
		}
		lines.push_back("--------Outputting END.");
		return lines;
	}

	// For cases that print a form's address but read none of its members, so no type has to be
	// named.
	std::string AddressOf(const Session& a_session, std::string_view a_editorID)
	{
		return Hex(a_session.game().FindByEditorID(a_editorID));
	}

	// One row for each layout or variant to check. The functions return the lines below the
	// opening one, which stands apart in head and is put in front by the test.
	const DumpCase kDumps[]{
		{ "Race", "R",
		  [](const Session&) {
			  // The male values come first in both groups. The prefix reaches up to the member, so
			  // maleWeight's fat of 2 is expected as "formIn->data.weight[RE::SEXES::kMale].fat
			  // value>>2".
			  std::vector<std::string> lines{ "--------Outputting form Race" };
			  Labelled("formIn->data.", { { "height[RE::SEXES::kMale]", "1.5" }, { "height[RE::SEXES::kFemale]", "1.25" } }, lines);
			  Labelled("formIn->data.weight[RE::SEXES::kMale].", { { "thin", "0.5" }, { "muscular", "1" }, { "fat", "2" } }, lines);
			  Labelled("formIn->data.weight[RE::SEXES::kFemale].", { { "thin", "0.25" }, { "muscular", "0.75" }, { "fat", "3" } }, lines);
			  lines.push_back("--------Outputting END.");
			  return lines;
		  },
		  "Form is valid, type>>RACE,formID>>00000800" },
		{ "ActivatorWithEveryKindOfProperty", "A",
		  [](const Session&) {
			  // The four properties cover the four combinations of a present and a null form1 and
			  // form2, so a mix-up of the two null cases would show.
			  return std::vector<std::string>{ "--------Outputting form Activator",
											   "Properties size>>4",
											   "Property,form1>>00000700,form2>>00000701, value>>1.5",
											   "Property,form1>>00000700,form2>>NULL, value>>2",
											   "Property,form1>>NULL,form2>>00000701, value>>0.25",
											   "Property,form1>>NULL,form2>>NULL, value>>-1",
											   "--------Outputting END." };
		  },
		  "Form is valid, type>>ACTI,formID>>00000801" },
		{ "ActivatorWithoutProperties", "A0",
		  [](const Session&) {
			  // Without properties a sentence replaces the size line; no "size>>0" is expected.
			  return std::vector<std::string>{ "--------Outputting form Activator", "No properties for this form.", "--------Outputting END." };
		  },
		  "Form is valid, type>>ACTI,formID>>00000802" },
		{ "ContainerWithANullObject", "C",
		  [](const Session& a_session) {
			  // The item count includes the entry whose object is null, and that entry still
			  // prints its own count.
			  return std::vector<std::string>{ fmt::format("Container exists, address>>{}, item count>>2", AddressOf(a_session, "C")),
											   "new container object>>00000702,count>>2,Item extra>>00000000",
											   "new container object>>NULL,count>>1,Item extra>>00000000" };
		  },
		  "Form is valid, type>>CONT,formID>>00000803" },
		{ "WeaponWithEveryBlock", "W", WeaponLines, "Form is valid, type>>WEAP,formID>>00000804" },
		{ "WeaponWithoutData", "W0",
		  [](const Session& a_session) {
			  // With no weapon data the dump ends right after the zero address, as there is no
			  // record to take block addresses from.
			  return std::vector<std::string>{ "WeapFound,address>>" + AddressOf(a_session, "W0"), "Template count>>0", "Template name>>", "For weap 00000805",
											   "WeaponData,address>>00000000", "WeaponData is NULL - skipped." };
		  },
		  "Form is valid, type>>WEAP,formID>>00000805" },
		{ "WeaponWithADamageBlockOnly", "W1", [](const Session& a_session) { return WeaponWithoutBlocksLines(a_session, "W1"); },
		  "Form is valid, type>>WEAP,formID>>00000806" },
		{ "WeaponDataWithoutBlocks", "W2", [](const Session& a_session) { return WeaponWithoutBlocksLines(a_session, "W2"); },
		  "Form is valid, type>>WEAP,formID>>00000807" },
		{ "NPCWithNullEntries", "N",
		  [](const Session&) {
			  // deathItem and sleepOutfit are left out of World() to show the line for a null
			  // pointer. The faction rank -1 checks that ranks are printed with their sign. The
			  // closing line has the same text as that of a form list.
			  return std::vector<std::string>{ "--------Outputting NPC",
											   "formIn->actorData.level value>>5",
											   "formIn->actorData.baseDisposition value>>35",
											   "formIn->legendChance exists,formID>>00000703",
											   "formIn->deathItem doesn't exist(NULL)",
											   "formIn->height value>>1.25",
											   "formIn->heightMax value>>1.5",
											   "formIn->morphWeight.thin value>>0.5",
											   "formIn->morphWeight.muscular value>>0.25",
											   "formIn->morphWeight.fat value>>0.125",
											   "formIn->defaultOutfit exists,formID>>00000708",
											   "formIn->sleepOutfit doesn't exist(NULL)",
											   "formIn->crimeFaction exists,formID>>00000706",
											   "short name>>Nib",
											   "longname>>Nibbles",
											   "NPC keyword count>>1",
											   "perks count>>2",
											   "Perk>>00000705, rank>>2",
											   "Perk>>NULL, rank>>1",
											   "headpart count>>2",
											   "New headpart>>00000707",
											   "New headpart>>NULL",
											   "factions count>>2",
											   "New faction>>00000706,rank>>-1",
											   "New faction>>NULL,rank>>0",
											   "Properties size>>1",
											   "Property,form1>>00000701,form2>>NULL, value>>4",
											   "--------Outputting form list entries - END." };
		  },
		  "Form is valid, type>>NPC_,formID>>00000808" },
		{ "LeveledItemListWithConditions", "L", LeveledLines, "Form is valid, type>>LVLI,formID>>00000809" },
		{ "LeveledNPCListWithoutEntries", "LN",
		  [](const Session&) {
			  // An empty list still prints its size and END lines. The same two lines are expected
			  // of LP and LB, so the leveled types share one layout.
			  return std::vector<std::string>{ "--------Outputting LVL list entries, size>>0.", "--------Outputting END." };
		  },
		  "Form is valid, type>>LVLN,formID>>0000080A" },
		{ "LeveledPackInList", "LP",
		  [](const Session&) {
			  return std::vector<std::string>{ "--------Outputting LVL list entries, size>>0.", "--------Outputting END." };
		  },
		  "Form is valid, type>>LVLP,formID>>0000080B" },
		{ "LeveledBaseFormList", "LB",
		  [](const Session&) {
			  return std::vector<std::string>{ "--------Outputting LVL list entries, size>>0.", "--------Outputting END." };
		  },
		  "Form is valid, type>>LVLB,formID>>0000080C" },
		{ "FormListWithANullEntry", "FL",
		  [](const Session&) {
			  // A null entry keeps its place in the count, so M1 stands at position 2, and it has
			  // no type to print.
			  return std::vector<std::string>{ "--------Outputting form list entries, size>>3.", "pos>>0,New form>>00000700,type>>KYWD", "pos>>1,New form>>NULL",
											   "pos>>2,New form>>00000702,type>>MISC", "--------Outputting form list entries - END." };
		  },
		  "Form is valid, type>>FLST,formID>>0000080D" },
		{ "MessageWithANullButton", "MS",
		  [](const Session& a_session) {
			  // Two kinds of absence are told apart: a button without a reference prints its text
			  // and "ref>>NULL", a null button only "new button>>NULL".
			  return std::vector<std::string>{ fmt::format("Messageexists, address>>{}, button count>>3", AddressOf(a_session, "MS")),
											   "new button text>>Yes,ref>>00000709", "new button text>>No,ref>>NULL", "new button>>NULL" };
		  },
		  "Form is valid, type>>MESG,formID>>0000080E" },
		{ "ObjectModificationWithIncludesAndEveryKindOfProperty", "OM",
		  [](const Session& a_session) {
			  const auto&              mod = Form<RE::BGSMod::Attachment::Mod>(a_session, "OM");
			  // The two includes have the flags 1 and 2, so one sets only optional and the other
			  // only DontUseAll. The level -1 checks the sign.
			  std::vector<std::string> lines{ fmt::format("OMOD exists, address>>{}, incl count>>2,Props Count>>6,formID>>0000080F", Hex(&mod)),
											  "New include Address>>" + Hex(&mod.includes[0]), "Mod>>00000704,level>>2,optional>true,DontUseAll>false",
											  "New include Address>>" + Hex(&mod.includes[1]), "Mod>>NULL,level>>-1,optional>false,DontUseAll>true" };
			  // A bool byte of game memory may hold any value: 2 reads as set.
			  const char* const values[]{ "Value BOOL>>true-BOOL>>false",
										  "Value Float>>1.5-Float>>-2",
										  "Value INT>>7-INT>>-8",
										  "Value Form type>>KYWD formID>>00000700, - Float>>0.5",
										  "Value Form is NULL, - Float>>2.5",
										  "OMOD PROPERTY TYPE NOT SUPPORTED!" };
			  // Walks the live properties and the texts in values side by side, so World() must
			  // not give OM more properties than there are texts, six at present.
			  for (std::uint32_t index = 0; index < mod.properties.size(); ++index) {
				  const auto& property = mod.properties[index];
				  // World() numbers the property IDs from 11 upwards, so the property at index 3
				  // is expected with ID 14. The type is read from the property because it does not
				  // follow the index: type 4 occurs twice, with a form and with a null form.
				  lines.push_back(fmt::format("Type>>{},Address>>{},PropertyID>>{}", property.valueType, Hex(&property), 11 + index));
				  lines.push_back(values[index]);
			  }
			  return lines;
		  },
		  "Form is valid, type>>OMOD,formID>>0000080F" },
		{ "ConditionFormWithAPackage", "CF",
		  [](const Session& a_session) {
			  const auto&              form = Form<RE::BGSConditionForm>(a_session, "CF");
			  // World() writes unk in decimal: 4660 is 0x1234, printed as 00001234.
			  std::vector<std::string> lines{ fmt::format("Condition form exists, address>>{}, unk>>00001234", Hex(&form)), "formIn->package exists,formID>>00000700" };
			  Append(lines, SimpleItemLines(form.conditions.head));
			  return lines;
		  },
		  "Form is valid, type>>CNDF,formID>>00000810" },
		{ "ConditionFormWithoutConditions", "CF0",
		  [](const Session& a_session) {
			  return std::vector<std::string>{ fmt::format("Condition form exists, address>>{}, unk>>00000000", AddressOf(a_session, "CF0")),
											   "formIn->package doesn't exist(NULL)" };
		  },
		  "Form is valid, type>>CNDF,formID>>00000811" },
		{ "BranchNodeWithANullNode", "PB",
		  [](const Session& a_session) {
			  return std::vector<std::string>{ "PCBN,address>>" + AddressOf(a_session, "PB"), "New node,type>>PCCN,formID>>0000070A", "New node>>NULL" };
		  },
		  "Form is valid, type>>PCBN,formID>>00000812" },
		{ "AVMDataWithEntries", "AVM", [](const Session& a_session) { return AVMLines(a_session, "AVM", 9); }, "Form is valid, type>>AVMD,formID>>00000813" },
		{ "AVMDataWithoutEntries", "AVM0", [](const Session& a_session) { return AVMLines(a_session, "AVM0", 0); },
		  "Form is valid, type>>AVMD,formID>>00000814" },
		{ "PerkIsNotDumped", "P",
		  [](const Session&) {
			  // For a type without a layout this sentence is the whole dump. The test expects it
			  // on the console too.
			  return std::vector<std::string>{ "This type of form is not supported for Debug at the moment." };
		  },
		  "Form is valid, type>>PERK,formID>>00000705" },
	};

	// The cases share one session, because a debug line only reads the world and leaves it as it
	// was for the next case.
	class Dumps : public testing::TestWithParam<DumpCase>
	{
	protected:
		static void SetUpTestSuite()
		{
			session = std::make_unique<Session>();
			session->StartAndPass(World());
			// The first condition output reads the game's function table; do it before any dump.
			session->RunText("[Condition]\nWarm|Subject:SimAlwaysTrue:=:1:0:0");
		}
		// Unloads the plugin and then drops its folder when the suite ends, instead of leaving
		// both to the destruction of static objects at exit.
		static void TearDownTestSuite() { session.reset(); }

		// Static because GoogleTest makes a new fixture object for every case, and the session has
		// to outlast them.
		static std::unique_ptr<Session> session;
	};
	std::unique_ptr<Session> Dumps::session;

	TEST_P(Dumps, WriteTheirTypesLayoutAtTheirLine)
	{
		const auto& c = GetParam();
		// The "#" puts one more line behind the form's own, so the dump is followed by a line that
		// was read and not by the end of the run.
		const auto  out = session->RunText(fmt::format("[Debug]\n{}|x\n#", c.editorID));
		// Built after the run from the live forms; the addresses still fit, as the debug line
		// moved nothing.
		auto        expected = c.lines(*session);
		expected.insert(expected.begin(), c.head);
		// Compares the dumps as whole lists, so a missing, added or swapped line fails just as a
		// wrong value does.
		EXPECT_EQ(DumpIn(out.log), expected) << out.log;
		// Tied to the name of the row in kDumps: renaming that row without this text would make
		// its case expect no console report.
		const bool unsupported = std::string_view(c.name) == "PerkIsNotDumped";
		EXPECT_EQ(ReportTexts(out), unsupported ? std::vector<std::string>{ "This type of form is not supported for Debug at the moment." } : std::vector<std::string>{})
			<< out.log;
		EXPECT_TRUE(session->game().Faults().empty());
	}

	INSTANTIATE_TEST_SUITE_P(EveryDumpedType, Dumps, testing::ValuesIn(kDumps), [](const auto& a_info) { return std::string(a_info.param.name); });

	// Serves both as the start to search for and as the first part of the expected line, to which
	// the number is added.
	const std::string kAttackDamage = "formIn->weaponData.get()->WeaponDamage->attackDamage value>>";

	// At its line a form shows what the lines before it made; after the pass, what every line and the
	// end-of-pass writes made: a member set later, a sorted leveled list, attach parents written.
	TEST(DebugSection, DumpsAtTheLineTheStateBeforeLaterLinesAndAfterThePassTheAppliedState)
	{
		Session session;
		// The debug lines stand above the lines that change the same two forms, so their dumps
		// have to show the old state. The changes are a new entry for M1 at level 0, the attach
		// parent K2 and an attack damage of 20.
		session.Patch("a.txt", "[Debug]\nL|x\nW|x\n[LVLLItem]\nL|add(M1:0:4:0)\n[Weapon]\nW|add_APPR(K2)|dam(20)\n");
		session.StartAndPass(World());
		const std::string log = session.Log();
		// Cut at the heading so that DumpIn counts from 0 again among the dumps after the pass; in
		// the whole log the first two are those written at the lines.
		const auto        after = log.substr(At(log, "Outputting all forms after changes, count>>2\n"));

		const auto listAtLine = DumpIn(log, 0);
		const auto weaponAtLine = DumpIn(log, 1);
		const auto listAfter = DumpIn(after, 0);
		const auto weaponAfter = DumpIn(after, 1);
		// Stops the test here when a dump is missing, since front() on an empty vector is
		// undefined.
		ASSERT_FALSE(listAtLine.empty() || weaponAtLine.empty() || listAfter.empty() || weaponAfter.empty()) << log;
		EXPECT_EQ(listAtLine.front(), "Form is valid, type>>LVLI,formID>>00000809");
		EXPECT_EQ(weaponAfter.front(), "Form is valid, type>>WEAP,formID>>00000804");

		// The cut drops the addresses and what follows them, leaving level and form, which are
		// enough to tell the order of the entries.
		EXPECT_EQ(LinesOf(listAtLine, "Entry ", ", Address"), (std::vector<std::string>{ "Entry 0, Level>>>1,Form>>00000702", "Entry 1, Level>>>5,Form>>NULL" }));
		// The new entry has level 0 and stands first, ahead of levels 1 and 5: the list was sorted
		// after the entry was added.
		EXPECT_EQ(LinesOf(listAfter, "Entry ", ", Address"),
				  (std::vector<std::string>{ "Entry 0, Level>>>0,Form>>00000702", "Entry 1, Level>>>1,Form>>00000702", "Entry 2, Level>>>5,Form>>NULL" }));
		EXPECT_EQ(LinesOf(listAfter, "--------Outputting LVL"), std::vector<std::string>{ "--------Outputting LVL list entries, size>>3." });

		EXPECT_EQ(LinesOf(weaponAtLine, "keyword formID>>"), (std::vector<std::string>{ "keyword formID>>00000700", "keyword formID>>NULL" }));
		// K2, whose ID is 0x70B, comes after the existing parents, and the null one among them is
		// kept.
		EXPECT_EQ(LinesOf(weaponAfter, "keyword formID>>"),
				  (std::vector<std::string>{ "keyword formID>>00000700", "keyword formID>>NULL", "keyword formID>>0000070B" }));
		EXPECT_EQ(LinesOf(weaponAtLine, kAttackDamage), std::vector<std::string>{ kAttackDamage + "10" });
		EXPECT_EQ(LinesOf(weaponAfter, kAttackDamage), std::vector<std::string>{ kAttackDamage + "20" });
		EXPECT_TRUE(Contains(after, "Outputting all forms after changes - END.\n")) << after;
		EXPECT_TRUE(session.game().Faults().empty());
	}

	// Without debug mode a debug line neither dumps nor queues: no pass writes any dump line.
	TEST(DebugSection, WritesNothingWithoutDebugMode)
	{
		Session session(kQuietIni);
		// P is included because its type has no dump: the message saying so must stay away as
		// well.
		session.Patch("a.txt", "[Debug]\nW|x\nL|x\nP|x\n");
		session.StartAndPass(World());
		// The steps cover the ways a dump could come out: the first pass, a pass after a reset, a
		// run on request, and the pass following that run, which would print forms the run had
		// queued.
		session.game().RunDataReset(0);
		session.RunText("[Debug]\nW|x");
		session.game().RunDataReset(0);
		// Takes the whole log and not a captured part, so one check covers the steps above
		// together.
		const std::string log = session.Log();
		// The sentence about having no debug forms is in the list too: without debug mode even the
		// empty queue goes unmentioned.
		for (const char* text : { "Form is valid", "Outputting", "No debug forms to output.", "WeapFound", "not supported for Debug" }) {
			EXPECT_FALSE(Contains(log, text)) << text << "\n"
											  << log;
		}
		EXPECT_TRUE(Reports(session.game().ConsoleLines()).empty());
	}

	// A run on request dumps its debug forms at their lines; the after-pass dump waits for the next
	// pass, which dumps them once, and the pass after it has none left.
	TEST(DebugSection, AnOnRequestRunsFormsAreDumpedAgainAfterTheNextPass)
	{
		Session session;
		session.StartAndPass(World());
		// Nothing changes FL or W0 in this test, so their later dumps can be compared with these
		// in full, addresses included.
		const auto run = session.RunText("[Debug]\nFL|x\nW0|x");
		EXPECT_EQ(DumpIn(run.log, 0).front(), "Form is valid, type>>FLST,formID>>0000080D");
		EXPECT_EQ(DumpIn(run.log, 1).front(), "Form is valid, type>>WEAP,formID>>00000805");
		EXPECT_FALSE(Contains(run.log, "Outputting all forms after changes")) << run.log;

		// A data reset brings the next pass; capturing it keeps the dumps of the earlier run out
		// of the text searched below.
		const auto pass = session.Capture([&] { session.game().RunDataReset(0); });
		// The heading has to be there before the text is cut at it, so its absence ends the test.
		ASSERT_TRUE(Contains(pass.log, "Outputting all forms after changes, count>>2\n")) << pass.log;
		const auto after = pass.log.substr(At(pass.log, "Outputting all forms after changes, count>>2\n"));
		// Both the order and the content have to match: FL was named first in the run and is
		// dumped first after the pass.
		EXPECT_EQ(DumpIn(after, 0), DumpIn(run.log, 0));
		EXPECT_EQ(DumpIn(after, 1), DumpIn(run.log, 1));

		// A second reset without new debug lines shows that the pass before it emptied the queue;
		// otherwise both forms would be dumped once more.
		const auto next = session.Capture([&] { session.game().RunDataReset(0); });
		EXPECT_TRUE(Contains(next.log, "No debug forms to output.\n")) << next.log;
		EXPECT_FALSE(Contains(next.log, "Form is valid")) << next.log;
	}
} // namespace
