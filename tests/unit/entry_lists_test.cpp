// Lists of records edited in the game's forms: perk and faction ranks, inventory, properties,
// components and damage types, quest-node entries and includes. One table per kind runs its entry
// texts through the operations the modifier switches call, on simulated records; the lists' storage
// on the game heap, the bytes an add writes and the equality corner cases have their own tests.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stages/lists/EntryLists.h"
#include "unit/ListWorld.h"

namespace
{
	using listtest::Holder;
	using listtest::Json;
	using listtest::kNoFormAllowed;
	using listtest::ListWorld;
	using listtest::NotFound;
	using listtest::Report;
	using listtest::WrongType;
	namespace NonForm = Input::ArrayNonForm;

	// The failure trace of RunTable prints these as numbers, from 0 for Add to 4 for Insert.
	enum class Op
	{
		Add,
		Remove,
		Replace,
		Clear,
		Insert,
	};

	// The calls a modifier switch makes, with the kind's parser.
	template <class List, class Parsed>
	void ApplyEntryOp(List& a_list, Op a_op, std::string_view a_value, Parsed (*a_parser)(std::string_view))
	{
		// a_list is a reference to whatever the form holds, either the array itself or the pointer
		// to it. For a pointer-held list this lets an add store a newly created list in the form.
		// Clear ignores the value text.
		switch (a_op) {
		case Op::Add:
			return NonForm::ApplyToEntries(a_list, a_value, NonForm::Add, a_parser);
		case Op::Remove:
			return NonForm::ApplyToEntries(a_list, a_value, NonForm::Remove, a_parser);
		case Op::Replace:
			return NonForm::ReplaceEntries(a_list, a_value, NonForm::Replace, a_parser);
		case Op::Clear:
			return NonForm::ClearEntries(a_list);
		case Op::Insert:
			FAIL() << "only quest-node entries are inserted";
		}
	}

	// A list in the text of its entries ("PerkA:1,PerkB:2"; "null" for a missing pointer-held list),
	// each entry's fields cut at ":".
	std::vector<std::vector<std::string>> Entries(std::string_view a_text)
	{
		std::vector<std::vector<std::string>> entries;
		Input::ForEachPiece(a_text, ',', [&](std::string_view a_entry) {
			// The reference into entries stays valid here because the inner loop only appends to
			// fields; the next entry takes a new one.
			auto& fields = entries.emplace_back();
			Input::ForEachPiece(a_entry, ':', [&](std::string_view a_field) { fields.emplace_back(a_field); });
		});
		return entries;
	}

	// "~" stands for a missing form in the tables, both in the lists before and after and in the
	// entry texts.
	Json FormOrNull(const std::string& a_name)
	{
		return a_name == "~" ? Json(nullptr) : Json(a_name);
	}
	Json FloatJson(const std::string& a_text)
	{
		// JSON has no number for NaN or the infinities, so these are handed on as text. Other
		// values go through stod, which keeps the sign of "-0"; the rows that compare -0 with 0
		// depend on that.
		if (a_text == "nan" || a_text == "inf" || a_text == "-inf") {
			return a_text;
		}
		return std::stod(a_text);
	}
	// fmt prints the shortest text that gives the float back: 2.5 as "2.5", 1 as "1" and negative
	// zero as "-0". The expected lists must be written that way, so an entry given as "1.0"
	// appears as "1".
	std::string FloatText(float a_value)
	{
		return fmt::format("{}", a_value);
	}

	// What RunTable needs to know about one kind of list. members and element build the holder
	// from the text before, apply runs the operation, and render turns the list back into text.
	// render has to use the same notation as element reads, because rows give both lists in it.
	struct Kind
	{
		std::string                                           name;
		std::string                                           holderType;
		std::function<Json(const Json& a_list)>               members; // the holder's members around its list
		std::function<Json(const std::vector<std::string>&)>  element; // an entry of the text as the world's element
		std::function<std::string(ListWorld&)>                render;
		std::function<void(ListWorld&, Op, std::string_view)> apply;
	};

	// Three cases that must stay apart: "null" is a missing list, empty text is a list with no
	// entries, and anything else is cut into entries.
	Json ListJson(const Kind& a_kind, std::string_view a_before)
	{
		if (a_before == "null") {
			return nullptr;
		}
		Json list = Json::array();
		// Without this test, empty text could be taken for one blank entry, and the element
		// functions read their second field without checking that it exists.
		if (!a_before.empty()) {
			for (const auto& fields : Entries(a_before)) {
				list.push_back(a_kind.element(fields));
			}
		}
		return list;
	}

	// The comma goes in front of each element but the first, which is recognised by the text still
	// being empty. This works because a rendered element contains at least its ":".
	template <class T, class Render>
	std::string RenderList(const RE::BSTArray<T>& a_list, Render a_render)
	{
		std::string text;
		for (const T& element : a_list) {
			text += (text.empty() ? "" : ",") + a_render(element);
		}
		return text;
	}

	// Shows a missing list as "null", so a row can tell it from a list that exists but is empty.
	template <class T, class Render>
	std::string RenderList(const RE::BSTArray<T>* a_list, Render a_render)
	{
		return a_list ? RenderList(*a_list, a_render) : "null";
	}

	// Gives the form inside the simulated game, not a copy, so operations and checks work on the
	// same lists.
	RE::TESNPC& Npc(ListWorld& a_world)
	{
		return a_world.HolderAs<RE::TESNPC>();
	}

	// The value is the tuple's third member but stands in the middle of the text, as it does in
	// the entries a patch line gives: "AvA:2.5:AvB" is first, third, second.
	std::string PropertyText(ListWorld& a_world, const RE::PropertyTuple& a_property)
	{
		return fmt::format("{}:{}:{}", a_world.Name(a_property.first), FloatText(a_property.third.f), a_world.Name(a_property.second));
	}
	// A curve shows after "@".
	std::string CurveTupleText(ListWorld& a_world, const RE::CurveTuple& a_tuple)
	{
		// The third member is read as an unsigned integer here, while PropertyText reads the same
		// kind of member as a float. Picking the wrong one would show the bits of the other type.
		return fmt::format("{}:{}{}", a_world.Name(a_tuple.first), a_tuple.third.i, a_tuple.second ? "@" + a_world.Name(reinterpret_cast<const RE::TESForm*>(a_tuple.second)) : "");
	}
	Json CurveTupleJson(const std::vector<std::string>& a_fields)
	{
		// For "ItemX:3@ItemZ" the second field is "3@ItemZ": the value is the "3" before the "@"
		// and the curve is "ItemZ". Without an "@" the search gives npos, substr then takes the
		// whole field as the value, and the curve is null.
		const auto at = a_fields[1].find('@');
		return { { "form", FormOrNull(a_fields[0]) }, { "value", std::stoul(a_fields[1].substr(0, at)) }, { "curve", at == std::string::npos ? Json(nullptr) : Json(a_fields[1].substr(at + 1)) } };
	}

	// The pattern the other kinds follow, in the order of Kind's members. The false given to the
	// parser selects entries without an insert position; only quest-node entries also use the true
	// form.
	const Kind kPerks{
		"PerkRanks", "NPC", [](const Json& a_list) { return Json{ { "perks", a_list } }; },
		[](const auto& a_fields) { return Json{ { "perk", FormOrNull(a_fields[0]) }, { "rank", std::stoi(a_fields[1]) } }; },
		[](ListWorld& a_world) { return RenderList(Npc(a_world).perks, [&](const RE::PerkRankData& a_rank) { return fmt::format("{}:{}", a_world.Name(a_rank.perk), a_rank.rank); }); },
		[](ListWorld& a_world, Op a_op, std::string_view a_value) { ApplyEntryOp(Npc(a_world).perks, a_op, a_value, Input::PerkRankData::GetFromString<false>); }
	};

	// The rank byte shows unsigned, as the entry text gives it.
	const Kind kFactions{
		"FactionRanks", "NPC", [](const Json& a_list) { return Json{ { "factions", a_list } }; },
		[](const auto& a_fields) { return Json{ { "faction", FormOrNull(a_fields[0]) }, { "rank", static_cast<std::int8_t>(std::stoi(a_fields[1])) } }; },
		[](ListWorld& a_world) { return RenderList(Npc(a_world).factions, [&](const RE::FACTION_RANK& a_rank) { return fmt::format("{}:{}", a_world.Name(a_rank.faction), static_cast<std::uint8_t>(a_rank.rank)); }); },
		[](ListWorld& a_world, Op a_op, std::string_view a_value) { ApplyEntryOp(Npc(a_world).factions, a_op, a_value, Input::Factions::GetFromString<false>); }
	};

	// The count is signed and printed as it is, so negative and zero counts can be written in the
	// rows.
	const Kind kInventory{
		"Inventory", "NPC", [](const Json& a_list) { return Json{ { "inventory", a_list } }; },
		[](const auto& a_fields) { return Json{ { "obj", FormOrNull(a_fields[0]) }, { "count", std::stoi(a_fields[1]) } }; },
		[](ListWorld& a_world) { return RenderList(Npc(a_world).inventory, [&](const RE::ContainerObject& a_item) { return fmt::format("{}:{}", a_world.Name(a_item.obj), a_item.count); }); },
		[](ListWorld& a_world, Op a_op, std::string_view a_value) { ApplyEntryOp(Npc(a_world).inventory, a_op, a_value, Input::ContainerItem::GetFromString<false>); }
	};

	// The NPC holds this list by pointer, so rows can start from "null", and the pointer overload
	// of RenderList is the one used.
	const Kind kProperties{
		"Properties", "NPC", [](const Json& a_list) { return Json{ { "properties", a_list } }; },
		[](const auto& a_fields) { return Json{ { "form1", FormOrNull(a_fields[0]) }, { "value", FloatJson(a_fields[1]) }, { "form2", FormOrNull(a_fields[2]) } }; },
		[](ListWorld& a_world) { return RenderList(Npc(a_world).properties, [&](const RE::PropertyTuple& a_property) { return PropertyText(a_world, a_property); }); },
		[](ListWorld& a_world, Op a_op, std::string_view a_value) { ApplyEntryOp(Npc(a_world).properties, a_op, a_value, Input::Properties::GetFromString<false, float>); }
	};

	// Shares its element and text functions with the damage types, which is why one set of rows
	// can serve both kinds.
	const Kind kComponents{
		"Components", "Constructible", [](const Json& a_list) { return Json{ { "components", a_list } }; }, CurveTupleJson,
		[](ListWorld& a_world) { return RenderList(a_world.HolderAs<RE::BGSConstructibleObject>().components, [&](const RE::CurveTuple& a_tuple) { return CurveTupleText(a_world, a_tuple); }); },
		[](ListWorld& a_world, Op a_op, std::string_view a_value) { ApplyEntryOp(a_world.HolderAs<RE::BGSConstructibleObject>().components, a_op, a_value, Input::TUPLE::GetFromString<false>); }
	};

	// Returns a reference to the pointer, so an add on a missing list can store the new one in the
	// weapon; a copy of the pointer would lose it. Both structures on the way are read unchecked,
	// so the holder must have them, as kDamageTypes builds it.
	RE::BSTArray<RE::CurveTuple>*& DamageTypes(ListWorld& a_world)
	{
		return a_world.HolderAs<RE::TESObjectWEAP>().weaponData->WeaponDamage->damageTypes;
	}
	const Kind kDamageTypes{
		"DamageTypes", "Weapon", [](const Json& a_list) { return Json{ { "weaponData", { { "WeaponDamage", { { "damageTypes", a_list } } } } } }; }, CurveTupleJson,
		[](ListWorld& a_world) { return RenderList(DamageTypes(a_world), [&](const RE::CurveTuple& a_tuple) { return CurveTupleText(a_world, a_tuple); }); },
		[](ListWorld& a_world, Op a_op, std::string_view a_value) { ApplyEntryOp(DamageTypes(a_world), a_op, a_value, Input::TUPLE::GetFromString<false>); }
	};

	// The reference in the return type matters: with plain auto the operations would edit a copy
	// of the list.
	auto& QuestEntries(ListWorld& a_world)
	{
		return a_world.HolderAs<BGSStoryManagerQuestNode>().quests;
	}
	const Kind kQuestEntries{
		"QuestNodeEntries", "StoryManagerQuestNode", [](const Json& a_list) { return Json{ { "quests", a_list } }; },
		[](const auto& a_fields) { return Json{ { "quest", FormOrNull(a_fields[0]) }, { "hours", FloatJson(a_fields[1]) } }; },
		[](ListWorld& a_world) { return RenderList(QuestEntries(a_world), [&](const BGSStoryManagerQuestNode::QuestEntry& a_entry) { return fmt::format("{}:{}", a_world.Name(a_entry.quest), FloatText(a_entry.hours)); }); },
		[](ListWorld& a_world, Op a_op, std::string_view a_value) {
			// Handled before ApplyEntryOp because an insert needs the parser that also reads a
			// position, while the other operations use the one that does not.
			if (a_op == Op::Insert) {
				NonForm::ApplyToEntries(QuestEntries(a_world), a_value, NonForm::Insert, Input::StoryManagerQuestNode::GetFromString<true>);
			} else {
				ApplyEntryOp(QuestEntries(a_world), a_op, a_value, Input::StoryManagerQuestNode::GetFromString<false>);
			}
		}
	};

	auto& Includes(ListWorld& a_world)
	{
		return a_world.HolderAs<RE::BGSMod::Attachment::Mod>().includes;
	}
	// "mod:level:flags", the flags byte as a number.
	const Kind kIncludes{
		"Includes", "ObjectModification", [](const Json& a_list) { return Json{ { "includes", a_list } }; },
		[](const auto& a_fields) { return Json{ { "mod", FormOrNull(a_fields[0]) }, { "level", std::stoi(a_fields[1]) }, { "flags", std::stoi(a_fields[2]) } }; },
		[](ListWorld& a_world) { return RenderList(Includes(a_world), [&](const auto& a_include) { return fmt::format("{}:{}:{}", a_world.Name(a_include.mod), a_include.level, a_include.flags); }); },
		[](ListWorld& a_world, Op a_op, std::string_view a_value) { ApplyEntryOp(Includes(a_world), a_op, a_value, Input::ObjectModification::GetFromString<false>); }
	};

	// One call on one list. The reports are compared as a whole, so a row with none demands a
	// silent console, and an operation that changes nothing must do so without a message unless
	// the row names it.
	struct Row
	{
		Op                       op;
		std::string              before;
		std::string              value;
		std::string              after;
		std::vector<std::string> reports; // console lines, in order
	};

	void RunTable(const Kind& a_kind, const std::vector<Row>& a_rows)
	{
		// Each row gets a world of its own, so no list, console line or heap block carries over
		// and rows can be added or moved freely. The trace names kind, operation, value and
		// starting list, since the rows share these few checks.
		for (const Row& row : a_rows) {
			SCOPED_TRACE(fmt::format("{}: op {} \"{}\" on [{}]", a_kind.name, static_cast<int>(row.op), row.value, row.before));
			ListWorld world(Holder(a_kind.holderType, a_kind.members(ListJson(a_kind, row.before))));
			a_kind.apply(world, row.op, row.value);
			EXPECT_EQ(a_kind.render(world), row.after);
			EXPECT_EQ(world.Console(), row.reports);
			world.ExpectNoHeapFaults();
		}
	}

	// The lines appear in the log in this order, whatever lies between them.
	testing::AssertionResult InOrder(const std::string& a_log, const std::vector<std::string>& a_lines)
	{
		std::size_t at = 0;
		for (const auto& line : a_lines) {
			auto found = a_log.find(line + "\n", at);
			// Accepts whole lines only. The added newline fixes the end, and this loop skips a hit
			// that starts in the middle of a line, for example where the wanted text is the tail
			// of a longer one.
			while (found != std::string::npos && found != 0 && a_log[found - 1] != '\n') {
				found = a_log.find(line + "\n", found + 1);
			}
			if (found == std::string::npos) {
				return testing::AssertionFailure() << "no line \"" << line << "\" after offset " << at << " in\n"
												   << a_log;
			}
			// The search goes on behind the match, so a line listed twice has to appear twice in
			// the log.
			at = found + line.size() + 1;
		}
		return testing::AssertionSuccess();
	}

	// Expected when a replace has no comma between the old entry and the new one; the whole value
	// is quoted, even when it is empty.
	std::string NoComma(std::string_view a_value)
	{
		return Report(fmt::format("No comma in>>{}", a_value));
	}

	TEST(EntryLists, PerkRanks)
	{
		// The report quotes the whole entry, not just the part that failed, so each row can build
		// its expected line from its own text.
		const auto cannotConvert = [](std::string_view a_entry) { return Report(fmt::format("Perk rank::Cannot convert perk rank to a number>>{}", a_entry)); };
		const auto noProperties = [](std::string_view a_entry) { return Report(fmt::format("Perk rank::No properties for form>>{}", a_entry)); };
		// Ranks must fit a signed byte: -1 and 127 pass, 128 and -129 are refused. A bad entry is
		// reported and skipped while the others in the value still apply. A replace is cut at its
		// first comma only, so in "PerkA:1,PerkB:1,PerkB:2" the new entry is "PerkB:1,PerkB:2",
		// whose rank "1,PerkB:2" is no number. The two numbers given to WrongType are the form's
		// own type and the wanted one.
		RunTable(kPerks, {
							 { Op::Add, "", "PerkA:1", "PerkA:1", {} },
							 { Op::Add, "PerkB:2", "PerkA:-1,PerkA:127", "PerkB:2,PerkA:-1,PerkA:127", {} },
							 { Op::Add, "", "PerkA:1,PerkA:1", "PerkA:1,PerkA:1", {} }, // no duplicate check
							 { Op::Add, "", "PerkA:128", "", { cannotConvert("PerkA:128") } },
							 { Op::Add, "", "PerkA:-129", "", { cannotConvert("PerkA:-129") } },
							 { Op::Add, "", "PerkA:1x", "", { cannotConvert("PerkA:1x") } },
							 { Op::Add, "", "PerkA:+1", "", { cannotConvert("PerkA:+1") } },
							 { Op::Add, "", "PerkA: 1", "", { cannotConvert("PerkA: 1") } }, // nothing is trimmed
							 { Op::Add, "", "PerkA:1:2", "", { cannotConvert("PerkA:1:2") } },
							 { Op::Add, "", "PerkA:", "", { cannotConvert("PerkA:") } },
							 { Op::Add, "", "PerkA", "", { noProperties("PerkA") } },
							 { Op::Add, "", "", "", { noProperties("") } }, // one empty entry
							 { Op::Add, "", "PerkA:1,,PerkB:2,", "PerkA:1,PerkB:2", { noProperties(""), noProperties("") } },
							 { Op::Add, "", "KwA:1,PerkB:1", "PerkB:1", { WrongType("KwA", 4, 106) } },
							 { Op::Add, "", "~:1", "", { kNoFormAllowed } },
							 { Op::Add, "", "Missing:1", "", { NotFound("Missing") } },
							 { Op::Add, "", ":1", "", { NotFound("") } },
							 { Op::Remove, "PerkA:1,PerkA:2", "PerkA:2", "PerkA:1", {} },
							 { Op::Remove, "PerkA:1,PerkB:1,PerkA:1", "PerkA:1", "PerkB:1,PerkA:1", {} }, // the first only
							 { Op::Remove, "PerkA:1,PerkB:1,PerkA:1", "PerkA:1,PerkA:1", "PerkB:1", {} },
							 { Op::Remove, "PerkA:1", "PerkB:1", "PerkA:1", {} },
							 { Op::Remove, "~:1,PerkA:1", "PerkA:1", "~:1", {} }, // an element without a perk matches nothing
							 { Op::Remove, "", "PerkA:1", "", {} },
							 { Op::Remove, "PerkA:1", "PerkA", "PerkA:1", { noProperties("PerkA") } },
							 { Op::Replace, "PerkA:1,PerkB:2", "PerkA:1,PerkB:5", "PerkB:5,PerkB:2", {} }, // in its place
							 { Op::Replace, "PerkB:1,PerkA:1,PerkA:1", "PerkA:1,PerkB:5", "PerkB:1,PerkB:5,PerkA:1", {} },
							 { Op::Replace, "PerkA:1", "PerkA:2,PerkB:5", "PerkA:1", {} },
							 { Op::Replace, "", "PerkA:1,PerkB:5", "", {} },
							 { Op::Replace, "PerkA:1", "PerkA:1", "PerkA:1", { NoComma("PerkA:1") } },
							 { Op::Replace, "PerkA:1", "", "PerkA:1", { NoComma("") } },
							 { Op::Replace, "PerkA:1", "PerkA:x,PerkB:5", "PerkA:1", { cannotConvert("PerkA:x") } },
							 { Op::Replace, "PerkA:1", "PerkA:1,PerkB:x", "PerkA:1", { cannotConvert("PerkB:x") } },
							 { Op::Replace, "PerkA:1", "PerkA:1,PerkB:1,PerkB:2", "PerkA:1", { cannotConvert("PerkB:1,PerkB:2") } },
							 { Op::Replace, "PerkA:1", "PerkA:1,Gun:1", "PerkA:1", { WrongType("Gun", 48, 106) } },
							 { Op::Clear, "PerkA:1,PerkB:2", "ignored", "", {} },
						 });
	}

	TEST(EntryLists, FactionRanks)
	{
		const auto cannotConvert = [](std::string_view a_entry) { return Report(fmt::format("FACT::Cannot convert Rank to a number>>{}", a_entry)); };
		// Unlike perk ranks, these are read as unsigned: 0 to 255 pass, -1 and 256 do not. The
		// record stores them in a signed byte, so 255 is held as -1 and cast back for the text.
		RunTable(kFactions, {
								{ Op::Add, "", "FactA:255,FactB:0", "FactA:255,FactB:0", {} },
								{ Op::Add, "", "FactA:-1", "", { cannotConvert("FactA:-1") } }, // no sign
								{ Op::Add, "", "FactA:256", "", { cannotConvert("FactA:256") } },
								{ Op::Add, "", "FactA", "", { Report("FACT::No properties for form>>FactA") } },
								{ Op::Add, "", "PerkA:1", "", { WrongType("PerkA", 106, 13) } },
								{ Op::Add, "", "~:1", "", { kNoFormAllowed } },
								{ Op::Remove, "FactA:1,FactA:2", "FactA:1", "FactA:2", {} },
								{ Op::Remove, "FactA:1,FactB:1", "FactB:2", "FactA:1,FactB:1", {} },
								{ Op::Replace, "FactA:1,FactA:2", "FactA:2,FactB:200", "FactA:1,FactB:200", {} },
								{ Op::Replace, "FactA:1", "FactA:1", "FactA:1", { NoComma("FactA:1") } },
								{ Op::Clear, "FactA:1", "", "", {} },
							});
	}

	TEST(EntryLists, Inventory)
	{
		const auto cannotConvert = [](std::string_view a_entry) { return Report(fmt::format("CONT::Cannot convert count to a number>>{}", a_entry)); };
		const auto noProperties = [](std::string_view a_entry) { return Report(fmt::format("CONT::No properties for form>>{}", a_entry)); };
		// The count must fit a signed 32-bit integer, so 2147483648 is refused for being one too
		// large. A semicolon does not separate entries: "ItemX:1;ItemY:5" has no comma and the
		// replace is reported.
		RunTable(kInventory, {
								 { Op::Add, "", "ItemX:1,Gun:-5,KwA:0", "ItemX:1,Gun:-5,KwA:0", {} }, // any type
								 { Op::Add, "", "", "", { noProperties("") } },
								 { Op::Add, "", "ItemX", "", { noProperties("ItemX") } },
								 { Op::Add, "", "ItemX:one", "", { cannotConvert("ItemX:one") } },
								 { Op::Add, "", "ItemX:2147483648", "", { cannotConvert("ItemX:2147483648") } },
								 { Op::Add, "", "ItemX:1.5", "", { cannotConvert("ItemX:1.5") } },
								 { Op::Add, "", "~:1", "", { kNoFormAllowed } },
								 { Op::Remove, "ItemX:2,ItemX:1,ItemX:1", "ItemX:1", "ItemX:2,ItemX:1", {} },
								 { Op::Remove, "ItemX:2", "ItemX:1", "ItemX:2", {} },
								 { Op::Replace, "ItemX:1,ItemZ:2", "ItemX:1,ItemY:1", "ItemY:1,ItemZ:2", {} },
								 { Op::Replace, "ItemZ:2,ItemX:1", "ItemX:1,ItemY:5", "ItemZ:2,ItemY:5", {} },
								 { Op::Replace, "ItemX:1", "ItemX:1;ItemY:5", "ItemX:1", { NoComma("ItemX:1;ItemY:5") } },
								 { Op::Clear, "ItemX:1,ItemY:2", "", "", {} },
							 });
	}

	TEST(EntryLists, Properties)
	{
		// The text has to match the emitted line letter for letter, so change it only together
		// with the parser that writes it.
		const auto cannotConvert = [](std::string_view a_entry) { return Report(fmt::format("Component data::Cannot convert cound to a number>>{}", a_entry)); };
		// All three fields are required, with "~" allowed for the second form only. An entry that
		// fails to parse leaves a missing list missing; no empty list is created for it. Values
		// are compared by their bits: "1.0" finds 1, but "0" does not find -0, whose sign bit
		// differs. Remove, replace and clear on a missing list do nothing and report nothing.
		RunTable(kProperties, {
								  { Op::Add, "null", "AvA:2.5:AvB", "AvA:2.5:AvB", {} }, // the list is created
								  { Op::Add, "AvA:1:~", "ItemX:-3:~", "AvA:1:~,ItemX:-3:~", {} },
								  { Op::Add, "null", "AvA:2.5", "null", { Report("Component data::No value for form>>AvA:2.5") } },
								  { Op::Add, "null", "AvA", "null", { Report("Component data::No properties for form>>AvA") } },
								  { Op::Add, "null", "", "null", { Report("Component data::No properties for form>>") } },
								  { Op::Add, "null", "AvA:x:~", "null", { cannotConvert("AvA:x:~") } },
								  { Op::Add, "null", "AvA:1:ItemX", "null", { WrongType("ItemX", 40, 32) } },
								  { Op::Add, "null", "AvA:1:", "null", { NotFound("") } },
								  { Op::Add, "null", "~:1:~", "null", { kNoFormAllowed } },
								  { Op::Remove, "AvA:1:~,AvA:1:AvB", "AvA:1.0:~", "AvA:1:AvB", {} }, // 1 and 1.0 are the same bits
								  { Op::Remove, "AvA:1:~,AvA:1:AvB", "AvA:1:AvB", "AvA:1:~", {} },
								  { Op::Remove, "AvA:-0:~", "AvA:0:~", "AvA:-0:~", {} }, // -0 and 0 are not
								  { Op::Remove, "AvA:1:AvB", "AvA:1:~", "AvA:1:AvB", {} },
								  { Op::Remove, "null", "AvA:1:~", "null", {} },
								  { Op::Replace, "ItemX:2:~,AvA:1:~", "AvA:1:~,AvB:3:AvA", "ItemX:2:~,AvB:3:AvA", {} },
								  { Op::Replace, "AvA:1:AvB", "AvA:1:AvB,AvA:4:~", "AvA:4:~", {} },
								  { Op::Replace, "null", "AvA:1:~,AvB:3:AvA", "null", {} },
								  { Op::Replace, "AvA:1:~", "AvA:1:~", "AvA:1:~", { NoComma("AvA:1:~") } },
								  { Op::Clear, "AvA:1:~,AvB:2:~", "", "", {} },
								  { Op::Clear, "null", "", "null", {} },
							  });
	}

	const std::vector<Row>& CurveTupleRows()
	{
		// Built once and shared by the two tests below. The value is an unsigned 32-bit number, so
		// -1 and 4294967296 are refused. An entry text cannot name a curve; a curve in the list is
		// ignored by the comparison, and an element that is replaced ends up without one.
		static const std::vector<Row> rows{
			{ Op::Add, "null", "ItemX:3", "ItemX:3", {} }, // the list is created
			{ Op::Add, "ItemY:1", "ItemX:3,ItemX:3", "ItemY:1,ItemX:3,ItemX:3", {} },
			{ Op::Add, "null", "ItemX:-1", "null", { Report("Component data::Cannot convert cound to a number>>ItemX:-1") } },
			{ Op::Add, "null", "ItemX:4294967296", "null", { Report("Component data::Cannot convert cound to a number>>ItemX:4294967296") } },
			{ Op::Add, "null", "ItemX", "null", { Report("Component data::No properties for form>>ItemX") } },
			{ Op::Add, "null", "~:1", "null", { kNoFormAllowed } },
			{ Op::Remove, "ItemX:3@ItemZ,ItemX:4", "ItemX:3", "ItemX:4", {} }, // the curve is not compared
			{ Op::Remove, "ItemX:3", "ItemX:4", "ItemX:3", {} },
			{ Op::Remove, "null", "ItemX:4", "null", {} },
			{ Op::Replace, "ItemZ:1,ItemX:3@ItemZ", "ItemX:3,ItemY:1", "ItemZ:1,ItemY:1", {} }, // the curve is dropped
			{ Op::Replace, "ItemX:3", "ItemX:3", "ItemX:3", { NoComma("ItemX:3") } },
			{ Op::Clear, "ItemX:3,ItemY:1", "", "", {} },
		};
		return rows;
	}

	TEST(EntryLists, Components)
	{
		RunTable(kComponents, CurveTupleRows());
	}
	TEST(EntryLists, DamageTypes)
	{
		RunTable(kDamageTypes, CurveTupleRows());
	}

	TEST(EntryLists, QuestNodeEntries)
	{
		// An insert needs an existing element at its position. With two entries, position 2 is
		// already refused, so an insert cannot append, and an empty list accepts no position at
		// all.
		const auto cannotInsert = [](unsigned a_position, unsigned a_count) {
			return Report(fmt::format("Cannot insert to pos>>{} because size of array is>> {}", a_position, a_count));
		};
		// Quotes the part taken as the position and then the whole entry, so the rows also show
		// where the text was cut.
		const auto badPosition = [](std::string_view a_position, std::string_view a_entry) {
			return Report(fmt::format("SMQN::Cannot convert insert position to a number>>{}, entry>>{}", a_position, a_entry));
		};
		const auto badHours = [](std::string_view a_entry) { return Report(fmt::format("SMQN::Cannot convert Hour to a number>>{}", a_entry)); };
		// The position follows the first "_" after the colon. "Quest_C:1_0" therefore keeps its
		// name and goes to 0, while "QuestB:1_0_1" yields the position "0_1", which is no number.
		// Inserts run one by one: on QuestA:1, "QuestB:1_0,QuestA:2_0" puts QuestB in front and
		// then QuestA:2 before it. Hours are compared as floats, so 0 finds -0, unlike the
		// property values above.
		RunTable(kQuestEntries, {
									{ Op::Add, "", "QuestA:2.5,Quest_C:1", "QuestA:2.5,Quest_C:1", {} },
									{ Op::Add, "", "QuestA", "", { Report("SMQN::No properties for form>>QuestA") } },
									{ Op::Add, "", "QuestA:x", "", { badHours("QuestA:x") } },
									{ Op::Add, "", "QuestA:1_0", "", { badHours("QuestA:1_0") } },
									{ Op::Add, "", "KwA:1", "", { WrongType("KwA", 4, 91) } },
									{ Op::Remove, "QuestA:2,QuestA:3", "QuestA:2.0", "QuestA:3", {} }, // hours equal as floats
									{ Op::Remove, "QuestA:-0", "QuestA:0", "", {} },
									{ Op::Remove, "QuestA:nan", "QuestA:nan", "QuestA:nan", {} }, // NaN equals nothing
									{ Op::Remove, "QuestB:2", "QuestA:2", "QuestB:2", {} },
									{ Op::Replace, "QuestA:2,QuestB:1", "QuestA:2,QuestB:4", "QuestB:4,QuestB:1", {} },
									{ Op::Replace, "QuestA:2", "QuestA:2", "QuestA:2", { NoComma("QuestA:2") } },
									{ Op::Insert, "QuestA:1", "QuestB:2.5_0", "QuestB:2.5,QuestA:1", {} },
									{ Op::Insert, "QuestA:1,QuestA:2", "QuestB:2.5_1", "QuestA:1,QuestB:2.5,QuestA:2", {} },
									{ Op::Insert, "QuestA:1", "QuestB:1_0,QuestA:2_0", "QuestA:2,QuestB:1,QuestA:1", {} },
									{ Op::Insert, "QuestA:1", "Quest_C:1_0", "Quest_C:1,QuestA:1", {} }, // "_" in the editor ID
									{ Op::Insert, "QuestA:1,QuestA:2", "QuestB:2.5_2", "QuestA:1,QuestA:2", { cannotInsert(2, 2) } },
									{ Op::Insert, "QuestA:1,QuestA:2", "QuestB:2.5_3", "QuestA:1,QuestA:2", { cannotInsert(3, 2) } },
									{ Op::Insert, "", "QuestB:2.5_0", "", { cannotInsert(0, 0) } },
									{ Op::Insert, "QuestA:1", "QuestB:2.5", "QuestA:1", { Report("SMQN::No parameter delimeter _ to specify insert position>>QuestB:2.5") } },
									{ Op::Insert, "QuestA:1", "QuestB:x_0", "QuestA:1", { badHours("QuestB:x_0") } },
									{ Op::Insert, "QuestA:1", "QuestB:1_x", "QuestA:1", { badPosition("x", "QuestB:1_x") } },
									{ Op::Insert, "QuestA:1", "QuestB:1_-1", "QuestA:1", { badPosition("-1", "QuestB:1_-1") } },
									{ Op::Insert, "QuestA:1", "QuestB:1_0.5", "QuestA:1", { badPosition("0.5", "QuestB:1_0.5") } },
									{ Op::Insert, "QuestA:1", "QuestB:1_inf", "QuestA:1", { badPosition("inf", "QuestB:1_inf") } },
									{ Op::Insert, "QuestA:1", "QuestB:1_4294967296", "QuestA:1", { badPosition("4294967296", "QuestB:1_4294967296") } },
									{ Op::Insert, "QuestA:1", "QuestB:1_", "QuestA:1", { badPosition("", "QuestB:1_") } },
									{ Op::Insert, "QuestA:1", "QuestB:1_0_1", "QuestA:1", { badPosition("0_1", "QuestB:1_0_1") } },
									{ Op::Clear, "QuestA:1", "", "", {} },
								});
	}

	TEST(EntryLists, Includes)
	{
		// The last two fields become bits of one flags byte: a nonzero optional gives 1, a nonzero
		// dontuseall gives 2. So "ModA:1:2:0" ends with flags 1, "ModA:-1:0:7" with 2 and
		// "ModB:127:1:1" with 3. Each of them must fit a byte, so 256 is refused. Anything after
		// the third colon belongs to the last field, which makes "1:1" unreadable as a number.
		RunTable(kIncludes, {
								{ Op::Add, "", "ModA:1:2:0", "ModA:1:1", {} }, // optional is not 0
								{ Op::Add, "", "ModA:-1:0:7,ModB:127:1:1", "ModA:-1:2,ModB:127:3", {} },
								{ Op::Add, "", "ModA", "", { Report("OMOD::No properties for form>>ModA") } },
								{ Op::Add, "", "ModA:1", "", { Report("OMOD:::No properties for Level>>ModA:1") } },
								{ Op::Add, "", "ModA:1:1", "", { Report("OMOD:::No properties for Optional>>ModA:1:1") } },
								{ Op::Add, "", "ModA:x:0:0", "", { Report("OMOD::Cannot convert level to a number>>ModA:x:0:0") } },
								{ Op::Add, "", "ModA:128:0:0", "", { Report("OMOD::Cannot convert level to a number>>ModA:128:0:0") } },
								{ Op::Add, "", "ModA:1:256:0", "", { Report("OMOD::Cannot convert optional to a number>>ModA:1:256:0") } },
								{ Op::Add, "", "ModA:1:1:1:1", "", { Report("OMOD::Cannot convert dontuseall to a number>>ModA:1:1:1:1") } },
								{ Op::Add, "", "ModA:1:1:", "", { Report("OMOD::Cannot convert dontuseall to a number>>ModA:1:1:") } },
								{ Op::Add, "", "Gun:1:0:0", "", { WrongType("Gun", 48, 152) } },
								{ Op::Add, "", "~:1:0:0", "", { kNoFormAllowed } },
								{ Op::Remove, "ModA:1:1,ModA:1:3", "ModA:1:1:0", "ModA:1:3", {} },
								{ Op::Remove, "ModA:1:1", "ModA:1:1:1", "ModA:1:1", {} }, // the flags byte differs
								{ Op::Remove, "ModA:1:1", "ModA:2:1:0", "ModA:1:1", {} },
								{ Op::Replace, "ModB:0:0,ModA:1:0", "ModA:1:0:0,ModB:2:1:1", "ModB:0:0,ModB:2:3", {} },
								{ Op::Replace, "ModA:1:0", "ModA:1:0:0", "ModA:1:0", { NoComma("ModA:1:0:0") } },
								{ Op::Clear, "ModA:1:0", "", "", {} },
							});
	}

	// The game heap: a pointer-held list is created once, as game-heap blocks; growth goes back to
	// the heap; a clear keeps the storage; nothing is freed twice or freed that the game never gave.

	TEST(EntryListStorage, AMissingPointerHeldListIsCreatedOnceOnTheGameHeap)
	{
		ListWorld  world(Holder("NPC", { { "properties", nullptr } }));
		// A reference to the form's pointer, so the list created by the first add becomes visible
		// through it.
		auto&      properties = Npc(world).properties;
		// Taken after the world is built, so the later counts show only what the operations
		// allocate.
		const auto before = world.game().Heap();

		kProperties.apply(world, Op::Add, "AvA:1:~");
		ASSERT_NE(properties, nullptr);
		RE::BSTArray<RE::PropertyTuple>* const created = properties;
		EXPECT_TRUE(world.game().IsLiveHeapBlock(created));
		EXPECT_TRUE(world.game().IsLiveHeapBlock(created->data()));
		EXPECT_EQ(world.game().Heap().liveBlocks, before.liveBlocks + 2) << "the array and its storage";

		// Four more entries on top of the first force the storage to grow while the array itself
		// stays where it is.
		kProperties.apply(world, Op::Add, "AvB:2:~,AvA:3:AvB,ItemX:4:~,ItemY:5:~"); // grows past its first storage
		EXPECT_EQ(properties, created) << "the second add appends to the list the first one made";
		EXPECT_EQ(kProperties.render(world), "AvA:1:~,AvB:2:~,AvA:3:AvB,ItemX:4:~,ItemY:5:~");
		EXPECT_TRUE(world.game().IsLiveHeapBlock(created->data()));
		// Still two blocks: the growth gave its old storage back. A leak would show as a third.
		EXPECT_EQ(world.game().Heap().liveBlocks, before.liveBlocks + 2);

		const std::string log = world.LogText();
		EXPECT_TRUE(InOrder(log, { "CREATING NEW COMP ARRAY.", "CREATING NEW COMP ARRAY DONE.", "pushing to  new arr", "pushing to existing arr" }));
		// The finished line has "DONE" before its full stop, so it does not count as a second
		// start line, and the search begins behind the first creation.
		EXPECT_EQ(log.find("CREATING NEW COMP ARRAY.", log.find("CREATING NEW COMP ARRAY DONE.")), std::string::npos) << "created once";

		// The clear keeps the list and its storage; what is added next goes to index 0.
		const void* storage = created->data();
		// The address is noted before the clear, so the add that follows proves that the old
		// storage is used again.
		kProperties.apply(world, Op::Clear, "");
		EXPECT_EQ(properties, created);
		EXPECT_TRUE(created->empty());
		kProperties.apply(world, Op::Add, "AvB:7:~");
		EXPECT_EQ(created->data(), storage);
		EXPECT_EQ(kProperties.render(world), "AvB:7:~");
		EXPECT_EQ(world.game().Heap().liveBlocks, before.liveBlocks + 2);
		world.ExpectNoHeapFaults();
	}

	TEST(EntryListStorage, ListsInTheFormGrowOnTheGameHeapAndClearKeepsTheirStorage)
	{
		// The inventory starts with storage and the perk list without any, so both ways of growing
		// are covered in one world.
		ListWorld   world(Holder("NPC", Json{ { "inventory", ListJson(kInventory, "ItemX:1") }, { "perks", Json::array() } }));
		auto&       inventory = Npc(world).inventory;
		const auto  before = world.game().Heap();
		const void* original = inventory.data();
		ASSERT_TRUE(world.game().IsLiveHeapBlock(original));

		kInventory.apply(world, Op::Add, "ItemY:2,ItemZ:3,ItemX:4,ItemY:5");
		EXPECT_EQ(kInventory.render(world), "ItemX:1,ItemY:2,ItemZ:3,ItemX:4,ItemY:5");
		EXPECT_TRUE(world.game().IsLiveHeapBlock(inventory.data()));
		// The old block must be gone after the move to a larger one; otherwise the game's heap
		// would keep storage that nothing points to.
		EXPECT_FALSE(world.game().IsLiveHeapBlock(original));
		auto now = world.game().Heap();
		EXPECT_EQ(now.liveBlocks, before.liveBlocks);
		// Whatever the number of growth steps, each new block must be matched by one freed, which
		// keeps the live count level.
		EXPECT_EQ(now.allocations - before.allocations, now.frees - before.frees);

		const void*         storage = inventory.data();
		const std::uint32_t capacity = inventory.capacity();
		kInventory.apply(world, Op::Clear, "");
		EXPECT_TRUE(inventory.empty());
		EXPECT_EQ(inventory.capacity(), capacity);
		kInventory.apply(world, Op::Add, "ItemZ:9");
		EXPECT_EQ(inventory.data(), storage);
		EXPECT_EQ(kInventory.render(world), "ItemZ:9");

		// An empty list without storage gets its first block from the game heap.
		kPerks.apply(world, Op::Add, "PerkA:1");
		EXPECT_TRUE(world.game().IsLiveHeapBlock(Npc(world).perks.data()));
		now = world.game().Heap();
		EXPECT_EQ(now.liveBlocks, before.liveBlocks + 1);
		// The first call empties the list and the second finds nothing to replace. Neither may ask
		// the heap for memory, hence the unchanged allocation count.
		kPerks.apply(world, Op::Remove, "PerkA:1");
		kPerks.apply(world, Op::Replace, "PerkA:1,PerkB:1");
		EXPECT_EQ(world.game().Heap().allocations, now.allocations);
		world.ExpectNoHeapFaults();
	}

	// What an add writes into the game's list: the parsed entry byte for byte, so the bytes of the
	// element outside its fields are zero even in fresh storage (which the game heap does not clear).
	TEST(EntryListStorage, AddedElementsHoldZeroOutsideTheirFields)
	{
		ListWorld world(Holder("NPC", { { "perks", Json::array() }, { "factions", Json::array() }, { "inventory", Json::array() }, { "properties", nullptr } }));
		auto&     npc = Npc(world);
		// One add for each list, with negative or high values where the field allows it, so that a
		// sign spilling into the neighbouring bytes would be seen.
		kPerks.apply(world, Op::Add, "PerkA:-1");
		kFactions.apply(world, Op::Add, "FactA:255");
		kInventory.apply(world, Op::Add, "ItemX:-7");
		kProperties.apply(world, Op::Add, "AvA:2.5:~");
		ASSERT_EQ(npc.perks.size(), 1u);
		ASSERT_EQ(npc.factions.size(), 1u);
		ASSERT_EQ(npc.inventory.size(), 1u);
		ASSERT_EQ(npc.properties->size(), 1u);
		// The pairs are offset and size of the fields that may hold data. For a perk these are the
		// pointer in bytes 0 to 7 and the rank in byte 8, so bytes from 9 on must be zero.
		EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero(npc.perks[0], { { 0, 8 }, { 8, 1 } }));
		EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero(npc.factions[0], { { 0, 8 }, { 8, 1 } }));
		// The count takes bytes 0 to 3 and the object bytes 8 to 15. The gap between them must be
		// zero, and so must the extra-data pointer behind them, since a new item has none.
		EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero(npc.inventory[0], { { 0, 4 }, { 8, 8 } }));
		// The second form's pointer at offset 8 is left out of the pairs on purpose: the entry
		// gives "~" for it, so it must be null.
		EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero((*npc.properties)[0], { { 0, 8 }, { 16, 4 } }));
		// Storage that is not zeroed by the heap is there to catch a copy by fields.
		EXPECT_GT(npc.perks.capacity(), npc.perks.size());
	}

	// These two lists live in other kinds of holder, so each block builds its own world, and the
	// first is gone before the second starts.
	TEST(EntryListStorage, QuestEntriesAndIncludesHoldZeroOutsideTheirFields)
	{
		{
			ListWorld world(Holder("StoryManagerQuestNode", { { "quests", Json::array() } }));
			kQuestEntries.apply(world, Op::Add, "QuestA:2.5");
			ASSERT_EQ(QuestEntries(world).size(), 1u);
			// Quest and hours fill the first 12 bytes; the rest of the element, including the
			// bytes named unk10, must be zero.
			EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero(QuestEntries(world)[0], { { 0, 8 }, { 8, 4 } }));
		}
		{
			ListWorld world(Holder("ObjectModification", { { "includes", Json::array() } }));
			kIncludes.apply(world, Op::Add, "ModA:1:1:1");
			ASSERT_EQ(Includes(world).size(), 1u);
			// The level and the flags byte lie side by side at 8 and 9, so the check starts at
			// byte 10.
			EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero(Includes(world)[0], { { 0, 8 }, { 8, 1 }, { 9, 1 } }));
		}
	}

	// The parsers' records start all zero: the element's padding and unnamed bytes.
	TEST(EntryParsers, ParsedEntriesAreZeroOutsideTheirFields)
	{
		// The parsers look up editor IDs in the running game, so a world is needed even though no
		// list is edited.
		ListWorld  world(Holder("NPC", {}));
		const auto perk = Input::PerkRankData::GetFromString<false>("PerkA:3");
		ASSERT_TRUE(perk);
		EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero(*perk, { { 0, 8 }, { 8, 1 } }));
		const auto property = Input::Properties::GetFromString<false, float>("AvA:1:AvB");
		ASSERT_TRUE(property);
		// With both forms given, the fields fill bytes 0 to 19 without a gap; only what follows is
		// checked.
		EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero(*property, { { 0, 20 } }));
		// The insert form of the record carries the position behind the element, at offset 24. The
		// 12 bytes between the hours and the position must be zero.
		const auto insert = Input::StoryManagerQuestNode::GetFromString<true>("QuestA:1_7");
		ASSERT_TRUE(insert);
		EXPECT_EQ(insert->data.position, 7u);
		EXPECT_TRUE(listtest::BytesOutsideFieldsAreZero(*insert, { { 0, 12 }, { 24, 4 } }));
		// A failed parse returns an empty result rather than a half-filled record.
		EXPECT_FALSE(Input::ContainerItem::GetFromString<false>("ItemX:x"));
	}

	TEST(EntryParsers, FieldsAndLogLines)
	{
		ListWorld  world(Holder("NPC", {}));
		const auto faction = Input::Factions::GetFromString<false>("FactA:200");
		ASSERT_TRUE(faction);
		EXPECT_EQ(faction->data.faction, world.Form("FactA"));
		// The rank is a signed byte holding the bits of 200, so it has to be cast before the
		// comparison.
		EXPECT_EQ(static_cast<std::uint8_t>(faction->data.rank), 200);
		const auto item = Input::ContainerItem::GetFromString<false>("ItemX:-3");
		ASSERT_TRUE(item);
		EXPECT_EQ(item->data.count, -3);
		EXPECT_EQ(item->data.itemExtra, nullptr);
		const auto include = Input::ObjectModification::GetFromString<false>("ModA:-2:0:5");
		ASSERT_TRUE(include);
		EXPECT_EQ(include->data.level, -2);
		// Optional is 0 and dontuseall is 5, so only the second bit is set. The log line below
		// shows the same two as 0 and 1.
		EXPECT_EQ(include->data.flags, 2);
		const auto tuple = Input::TUPLE::GetFromString<false>("ItemY:4294967295");
		ASSERT_TRUE(tuple);
		// The largest 32-bit value arrives unchanged, so it has not passed through a signed or
		// floating-point type that would alter it.
		EXPECT_EQ(tuple->data.third.i, 4294967295u);
		EXPECT_EQ(tuple->data.second, nullptr);

		const auto id = [&](const char* a_name) { return world.Form(a_name)->GetFormID(); };
		// The expected lines follow the order of the parser calls above; moving a call means
		// moving its lines as well.
		EXPECT_TRUE(InOrder(world.LogText(), {
												 "Faction rank init",
												 fmt::format("new Faction elem,faction>>{:08X},rank>>200", id("FactA")),
												 "Cont item init",
												 fmt::format("new Container elem,formID>>{:08X},count>>-3", id("ItemX")),
												 "OMOD init",
												 fmt::format("New OMOD, Mod>>{:08X},level>>-2,optional>0,DontUseAll>1", id("ModA")),
												 "TupleData init.",
											 }));
	}

	TEST(EntryListLog, InsertReplaceAndClearLines)
	{
		// The list grows from two entries to three by the insert, the replace leaves the count
		// alone, and the add then logs size 3. That is the count before its own entry goes in.
		ListWorld node(Holder("StoryManagerQuestNode", { { "quests", ListJson(kQuestEntries, "QuestA:1,QuestB:2") } }));
		kQuestEntries.apply(node, Op::Insert, "QuestB:2.5_1");
		kQuestEntries.apply(node, Op::Replace, "QuestA:1,QuestB:3");
		kQuestEntries.apply(node, Op::Add, "QuestA:4");
		kQuestEntries.apply(node, Op::Clear, "");
		// "Decoded object found" is listed twice because the insert and the add each log it.
		// InOrder moves past the first match, so one such line would not be enough.
		EXPECT_TRUE(InOrder(node.LogText(), {
												"SMQN init",
												"Setting position for insert>>1",
												fmt::format("new SMQN entry,quest>>{:08X},hours>>2.5", node.Form("QuestB")->GetFormID()),
												"Decoded object found",
												"Inserted at pos >>1",
												"Replacing.",
												"Replaced",
												"Decoded object found",
												"test 1,size>>3",
												"test 2",
												"Clearing",
											}));
	}

	// Effect items name their element "data": the frame hands it to the action all the same.
	struct LowerCaseEntry
	{
		RE::PerkRankData data;
	};
	std::optional<LowerCaseEntry> ParseLowerCase(std::string_view a_entry)
	{
		// Reuses the perk parser and only wraps its element in the other record. A failed parse
		// stays empty, so the frame skips the entry.
		const auto parsed = Input::PerkRankData::GetFromString<false>(a_entry);
		return parsed ? std::optional(LowerCaseEntry{ parsed->data }) : std::nullopt;
	}

	TEST(EntryListFrame, AnEntryWhoseElementIsNamedDataInLowerCase)
	{
		ListWorld world(Holder("NPC", { { "perks", ListJson(kPerks, "PerkA:1") } }));
		// "x" has no rank and is dropped, while PerkB:2 is appended. The replace then finds
		// PerkA:1 at index 0, which gives PerkA:3 followed by PerkB:2.
		NonForm::ApplyToEntries(Npc(world).perks, "PerkB:2,x", NonForm::Add, ParseLowerCase);
		NonForm::ReplaceEntries(Npc(world).perks, "PerkA:1,PerkA:3", NonForm::Replace, ParseLowerCase);
		EXPECT_EQ(kPerks.render(world), "PerkA:3,PerkB:2");
	}

	// Equality reads through no pointer it does not have to, and a replace writes only its fields.

	TEST(EntryEquality, AnInventoryElementWithExtraDataIsNeverMatched)
	{
		ListWorld  world(Holder("NPC", { { "inventory", ListJson(kInventory, "ItemX:1,ItemX:1") } }));
		auto&      inventory = Npc(world).inventory;
		// Only the address of this variable is used, as a non-null mark. Code that followed the
		// pointer would read an int as extra data.
		static int extra = 0;
		inventory[0].itemExtra = reinterpret_cast<RE::ContainerItemExtra*>(&extra);

		// Two elements are equal in object and count. The first carries extra data, so the replace
		// must pass over it and change the second; the remove that follows then finds nothing left
		// to match.
		kInventory.apply(world, Op::Replace, "ItemX:1,ItemY:5");
		EXPECT_EQ(kInventory.render(world), "ItemX:1,ItemY:5");
		kInventory.apply(world, Op::Remove, "ItemX:1");
		EXPECT_EQ(kInventory.render(world), "ItemX:1,ItemY:5");
		EXPECT_EQ(inventory[0].itemExtra, reinterpret_cast<RE::ContainerItemExtra*>(&extra));
		// Cleared before the world is torn down, so the form does not keep a pointer to a variable
		// that is no block of the game's heap.
		inventory[0].itemExtra = nullptr;
	}

	TEST(EntryEquality, AQuestEntryReplaceKeepsItsLastEightBytes)
	{
		ListWorld world(Holder("StoryManagerQuestNode", { { "quests", ListJson(kQuestEntries, "QuestA:1") } }));
		auto&     entry = QuestEntries(world)[0];
		// Parsed entries are zero outside their fields, so a replace that copied the whole record
		// would overwrite this pattern with zeros. Finding it intact shows that only the quest and
		// the hours were written.
		std::memset(entry.unk10, 0xAB, sizeof(entry.unk10));

		kQuestEntries.apply(world, Op::Replace, "QuestA:1,QuestB:6");
		EXPECT_EQ(kQuestEntries.render(world), "QuestB:6");
		for (const std::byte b : entry.unk10) {
			EXPECT_EQ(b, std::byte{ 0xAB });
		}
	}

	TEST(EntryEquality, APropertyWithoutASecondFormMatchesOnlyOneWithout)
	{
		// The same first form and value appear with and without a second form, next to an element
		// with no first form. The remove must take the middle one, and the replace must then hit
		// the one that names AvB.
		ListWorld world(Holder("NPC", { { "properties", ListJson(kProperties, "AvA:1:AvB,AvA:1:~,~:1:~") } }));
		kProperties.apply(world, Op::Remove, "AvA:1:~");
		EXPECT_EQ(kProperties.render(world), "AvA:1:AvB,~:1:~");
		kProperties.apply(world, Op::Replace, "AvA:1:AvB,AvB:1:~");
		EXPECT_EQ(kProperties.render(world), "AvB:1:~,~:1:~");
		// The first copy removes the replaced element. The second has only "~:1:~" left to compare
		// with and must leave it there.
		kProperties.apply(world, Op::Remove, "AvB:1:~,AvB:1:~");
		EXPECT_EQ(kProperties.render(world), "~:1:~") << "an element without its first form matches nothing";
	}

	// A game list with no storage beside a count is neither read nor grown.
	TEST(EntryListRobustness, AListWithoutStorageBesideACountIsLeftAlone)
	{
		ListWorld world(Holder("StoryManagerQuestNode", { { "quests", Json::array() } }));
		auto&     quests = QuestEntries(world);
		// Set by hand to describe two elements while the data pointer is still null, which reading
		// or shifting elements would dereference.
		quests._size = 2;
		const auto before = world.game().Heap();
		for (const Op op : { Op::Add, Op::Remove, Op::Replace, Op::Insert }) {
			// Each operation gets a value that parses and would work on a sound list, so leaving
			// the list alone is due to its state and not to a bad entry.
			kQuestEntries.apply(world, op, op == Op::Insert ? "QuestA:1_0" : op == Op::Replace ? "QuestA:1,QuestB:1"
																							   : "QuestA:1");
		}
		EXPECT_EQ(quests.size(), 2u);
		EXPECT_EQ(quests.data(), nullptr);
		EXPECT_EQ(world.game().Heap().allocations, before.allocations);
		// The operations also stay silent: the insert does not report its position as out of
		// range.
		EXPECT_TRUE(world.Console().empty());
		// The count is set back to match the missing storage before the world is torn down.
		quests._size = 0;
		world.ExpectNoHeapFaults();
	}
} // namespace
