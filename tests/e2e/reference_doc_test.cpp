// The patch-file reference (docs/patch-files.md) stays true to the plugin: its sections table names
// exactly the headers the plugin knows, every modifier of its section tables reaches a case of that
// section's switch when a line with the table's own example runs on a form of the section, and every
// name of its flag table is a flag the section knows and, where the plugin keeps a flag table, names
// exactly its rows. Its sections table gives each form section's
// type number and four letters as the form-type table has them, its list of condition functions is the
// simulated game's, and every example of a [Condition] section runs through the host without a report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <FormTypeTable.h>
#include <RE/GameABI.h>
#include <nlohmann/json.hpp>
#include <sim/ScriptFunctions.h>

#include "PatchSession.h"
#include "foundation/Flags.h"
#include "foundation/NameHash.h"

namespace
{
	using namespace ptest;

	// The headers of the sections that edit no forms of their own; every other header is a row of the
	// form-type table.
	constexpr std::string_view kPseudoSections[]{ "Filters", "GameSettings", "Debug", "Condition" };

	// A modifier row of a section table: its name and the example segment it gives.
	struct ModifierRow
	{
		std::string name;
		std::string example;
	};

	// A row of the flag table: the section cell as written and the names in backticks of its names
	// cell, those the modifiers act on and those the filters alone know. A name in parentheses is a
	// remark about the name before it, not a name of its own.
	struct FlagRow
	{
		std::string              section;
		std::vector<std::string> names;
		std::vector<std::string> filterOnly;
	};

	// A row of the sections table: the form type and the four letters it gives ("—" for neither).
	struct SectionRow
	{
		std::string header;
		std::string type;
		std::string letters;
	};

	// What the reference says: the rows of its sections table, the modifier rows per header, the rows
	// of its flag table, the functions of its conditions table and its code blocks.
	struct Reference
	{
		std::vector<std::string>                                     headers;
		std::vector<SectionRow>                                      sections;
		std::map<std::string, std::vector<ModifierRow>, std::less<>> modifiers;
		std::vector<FlagRow>                                         flags;
		std::vector<std::pair<std::string, std::string>>             ignoredPieces; // piece, what is wrong
		std::vector<std::string>                                     functions;     // "GetInFaction(faction)"
		std::vector<std::string>                                     codeBlocks;
	};

	constexpr std::string_view kSectionsTableHead = "| header | what the lines edit |";
	constexpr std::string_view kModifierTableHead = "| modifier | value | what it changes | example |";
	constexpr std::string_view kFlagTableHead = "| section | modifiers | flag names |";
	constexpr std::string_view kFilterOnlyFlagsLead = "; the filters also know ";
	constexpr std::string_view kIgnoredPieceTableHead = "| problem | piece, in `[Weapon]` | what the report says is wrong |";
	constexpr std::string_view kFunctionTableHead = "| function | its parameters, as the item writes them |";

	std::filesystem::path ReferencePath()
	{
		return std::filesystem::path(VESSMARK_EXAMPLES_DIR).parent_path() / "docs" / "patch-files.md";
	}

	// The cells of a table row, without the outer bars and the blanks around each cell.
	std::vector<std::string> Cells(std::string_view a_row)
	{
		std::vector<std::string> cells;
		std::string              cell;
		for (std::size_t i = 1; i < a_row.size(); ++i) {
			if (a_row[i] == '\\' && i + 1 < a_row.size() && a_row[i + 1] == '|') {
				cell += '|';
				++i;
			} else if (a_row[i] == '|') {
				const auto first = cell.find_first_not_of(' ');
				const auto last = cell.find_last_not_of(' ');
				cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
				cell.clear();
			} else {
				cell += a_row[i];
			}
		}
		return cells;
	}

	// The text of a cell that is one code span, `like this`; empty otherwise.
	std::string CodeOf(std::string_view a_cell)
	{
		if (a_cell.size() < 2 || a_cell.front() != '`' || a_cell.back() != '`') {
			return {};
		}
		return std::string(a_cell.substr(1, a_cell.size() - 2));
	}

	// Every text in backticks of a cell.
	std::vector<std::string> CodesIn(std::string_view a_cell)
	{
		std::vector<std::string> codes;
		for (std::size_t open = a_cell.find('`'); open != std::string_view::npos;) {
			const auto close = a_cell.find('`', open + 1);
			if (close == std::string_view::npos) {
				break;
			}
			codes.emplace_back(a_cell.substr(open + 1, close - open - 1));
			open = a_cell.find('`', close + 1);
		}
		return codes;
	}

	// A text without its remarks in parentheses.
	std::string WithoutRemarks(std::string_view a_text)
	{
		std::string text;
		int         depth = 0;
		for (const char c : a_text) {
			depth += c == '(';
			if (depth == 0) {
				text += c;
			}
			depth -= depth > 0 && c == ')';
		}
		return text;
	}

	FlagRow ReadFlagRow(const std::vector<std::string>& a_cells)
	{
		const std::string names = WithoutRemarks(a_cells.back());
		const auto        lead = names.find(kFilterOnlyFlagsLead);
		const auto        modified = std::string_view(names).substr(0, lead);
		const auto        filterOnly = lead == std::string::npos ? std::string_view() : std::string_view(names).substr(lead + kFilterOnlyFlagsLead.size());
		return { a_cells.front(), CodesIn(modified), CodesIn(filterOnly) };
	}

	// Every `[Name]` of a heading line.
	std::vector<std::string> HeadersIn(std::string_view a_heading)
	{
		std::vector<std::string> headers;
		for (std::size_t open = a_heading.find("`["); open != std::string_view::npos; open = a_heading.find("`[", open + 1)) {
			const auto close = a_heading.find("]`", open);
			if (close == std::string_view::npos) {
				break;
			}
			headers.emplace_back(a_heading.substr(open + 2, close - open - 2));
		}
		return headers;
	}

	// The rows of the table whose head line is at a_head (its separator line follows it).
	std::vector<std::vector<std::string>> TableRows(const std::vector<std::string>& a_lines, std::size_t a_head)
	{
		std::vector<std::vector<std::string>> rows;
		for (std::size_t i = a_head + 2; i < a_lines.size() && a_lines[i].starts_with('|'); ++i) {
			rows.push_back(Cells(a_lines[i]));
		}
		return rows;
	}

	Reference ReadReference()
	{
		std::ifstream file(ReferencePath());
		EXPECT_TRUE(file) << "cannot read " << ReferencePath();
		std::vector<std::string> lines;
		for (std::string line; std::getline(file, line);) {
			lines.push_back(line);
		}

		Reference                reference;
		std::vector<std::string> headingSections;
		bool                     inCodeBlock = false;
		for (std::size_t i = 0; i < lines.size(); ++i) {
			const std::string& line = lines[i];
			if (line.starts_with("```")) {
				inCodeBlock = !inCodeBlock;
				if (inCodeBlock) {
					reference.codeBlocks.emplace_back();
				}
			} else if (inCodeBlock) {
				reference.codeBlocks.back() += line + "\n";
				continue; // patch-file comments there start with "#" too
			} else if (line.starts_with('#')) {
				headingSections = HeadersIn(line);
			} else if (line.starts_with(kSectionsTableHead)) {
				for (const auto& cells : TableRows(lines, i)) {
					const std::string code = CodeOf(cells.at(0));
					EXPECT_TRUE(code.size() > 2 && code.front() == '[' && code.back() == ']') << "sections table row: " << cells.at(0);
					reference.headers.push_back(code.substr(1, code.size() - 2));
					EXPECT_EQ(cells.size(), 5u) << "sections table row: " << cells.at(0);
					reference.sections.push_back({ reference.headers.back(), cells.size() > 3 ? cells[3] : "", cells.size() > 4 ? cells[4] : "" });
				}
			} else if (line == kModifierTableHead) {
				EXPECT_FALSE(headingSections.empty()) << "a modifier table under a heading without a section, line " << i + 1;
				for (const auto& cells : TableRows(lines, i)) {
					EXPECT_EQ(cells.size(), 4u) << lines[i];
					const ModifierRow row{ CodeOf(cells.front()), CodeOf(cells.back()) };
					EXPECT_FALSE(row.name.empty()) << "a modifier row without a name in backticks under " << line;
					EXPECT_TRUE(row.example.starts_with(row.name + "(") && row.example.ends_with(")"))
						<< "the example " << cells.back() << " is not a segment of " << row.name;
					for (const auto& header : headingSections) {
						reference.modifiers[header].push_back(row);
					}
				}
			} else if (line == kIgnoredPieceTableHead) {
				for (const auto& cells : TableRows(lines, i)) {
					EXPECT_EQ(cells.size(), 3u) << "ignored piece row: " << testing::PrintToString(cells);
					reference.ignoredPieces.emplace_back(CodeOf(cells.at(1)), cells.at(2));
				}
			} else if (line == kFunctionTableHead) {
				for (const auto& cells : TableRows(lines, i)) {
					reference.functions.push_back(CodeOf(cells.at(0)));
				}
			} else if (line == kFlagTableHead) {
				for (const auto& cells : TableRows(lines, i)) {
					EXPECT_EQ(cells.size(), 3u) << "flag table row: " << testing::PrintToString(cells);
					reference.flags.push_back(ReadFlagRow(cells));
				}
			}
		}
		return reference;
	}

	const Reference& TheReference()
	{
		static const Reference reference = ReadReference();
		return reference;
	}

	// A form-type section of the plugin: its header, the four letters the unknown-modifier report names
	// and the form the test world holds for it.
	struct FormSection
	{
		std::string      header;
		std::string_view signature;
		std::uint32_t    formID;
	};

	const std::vector<FormSection>& FormSections()
	{
		static const std::vector<FormSection> sections = [] {
			std::vector<FormSection> all;
			FormTypes::ForEachRow([&]<std::size_t I>() {
				constexpr auto& row = std::get<I>(FormTypes::kRows);
				if constexpr (row.HasSection()) {
					all.push_back({ std::string(row.name), row.signature, 0x800 + static_cast<std::uint32_t>(all.size()) });
				}
			});
			return all;
		}();
		return sections;
	}

	// One form per section, "Form<header>" (no "_", which in the reference section names a
	// reference placed in a cell). The weapon holds a flags block, so that its flag modifiers read names.
	std::string World()
	{
		std::vector<WorldForm> forms;
		for (const auto& section : FormSections()) {
			const bool weapon = section.header == "Weapon";
			forms.push_back({ section.header, section.formID, "Form" + section.header, weapon ? R"("weaponData":{"WeaponFlags":{}})" : "" });
		}
		return MakeWorld(forms);
	}

	// The line numbers of a run whose console reports are the unknown-modifier report of this form.
	std::set<int> LinesReportedUnknown(const Output& a_out, const FormSection& a_section)
	{
		const std::string report = UnknownModifierReport(a_section.signature, a_section.formID);
		std::set<int>     lines;
		for (const auto& line : Reports(a_out.console)) {
			const auto at = line.find(", line ");
			const auto head = line.find(" - ");
			if (at != std::string::npos && head != std::string::npos && line.substr(head + 3) == report) {
				lines.insert(std::stoi(line.substr(at + 7, head - at - 7)));
			}
		}
		return lines;
	}

	TEST(ReferenceDoc, NamesExactlyTheSectionHeadersThePluginKnows)
	{
		const auto&           documented = TheReference().headers;
		std::set<std::string> known;
		for (const auto& section : FormSections()) {
			known.insert(section.header);
		}
		known.insert(std::begin(kPseudoSections), std::end(kPseudoSections));

		const std::set<std::string> listed(documented.begin(), documented.end());
		std::vector<std::string>    missing;
		std::vector<std::string>    extra;
		std::ranges::set_difference(known, listed, std::back_inserter(missing));
		std::ranges::set_difference(listed, known, std::back_inserter(extra));
		EXPECT_TRUE(missing.empty()) << "not in the sections table: " << testing::PrintToString(missing);
		EXPECT_TRUE(extra.empty()) << "no section of the plugin: " << testing::PrintToString(extra);
		EXPECT_EQ(documented.size(), listed.size()) << "a header is listed twice";

		// The plugin takes every documented header (the pseudo-sections are named only here and in
		// the plugin's sections table).
		Session session;
		session.StartAndPass(World());
		std::string text;
		for (const auto& header : documented) {
			text += "[" + header + "]\n";
		}
		const auto out = session.RunText(text);
		for (const auto& report : Reports(out.console)) {
			ADD_FAILURE() << report;
		}
	}

	TEST(ReferenceDoc, EveryModifierOfItsTablesReachesItsSectionsSwitch)
	{
		const auto& modifiers = TheReference().modifiers;
		for (const auto& [header, rows] : modifiers) {
			EXPECT_TRUE(std::ranges::any_of(FormSections(), [&](const FormSection& a_section) { return a_section.header == header; }))
				<< "[" << header << "] has a modifier table but is no form section";
		}

		Session session;
		session.StartAndPass(World());
		for (const auto& section : FormSections()) {
			SCOPED_TRACE("[" + section.header + "]");
			const auto  found = modifiers.find(section.header);
			const auto& rows = found == modifiers.end() ? std::vector<ModifierRow>{} : found->second;
			EXPECT_FALSE(rows.empty()) << "the section has no modifier table";
			std::set<std::string> names;
			for (const auto& row : rows) {
				EXPECT_TRUE(names.insert(row.name).second) << row.name << " is listed twice";
			}

			// Line 1 is the header, line 2 + i the row i, and the last line a name no section knows,
			// which shows that the lines reached the form's switch.
			const std::string target = "Form" + section.header + "|";
			std::string       text = "[" + section.header + "]\n";
			for (const auto& row : rows) {
				text += target + row.example + "\n";
			}
			text += target + "no_such_modifier_anywhere()\n";
			const int controlLine = static_cast<int>(rows.size()) + 2;

			const auto out = session.RunText(text);
			const auto unknown = LinesReportedUnknown(out, section);
			ASSERT_TRUE(unknown.contains(controlLine)) << "the lines did not reach the form's switch\n"
													   << out.log;

			std::vector<std::string> unknownNames;
			for (std::size_t i = 0; i < rows.size(); ++i) {
				if (unknown.contains(static_cast<int>(i) + 2)) {
					unknownNames.push_back(rows[i].name);
				}
			}
			EXPECT_TRUE(unknownNames.empty()) << "the switch does not know: " << testing::PrintToString(unknownNames);
		}
	}

	// How a flag row's names are tried: sections with flag filters by a "*" line with that filter, which
	// reports every name the section does not know; the others by their flag modifier, whose unknown names
	// are told in the log.
	struct FlagCheck
	{
		std::string_view                 row;
		std::string_view                 header;
		std::string_view                 filter;  // empty: no flag filters
		std::string_view                 unknown; // what an unknown name makes the plugin write
		std::span<const Input::FlagName> rows;    // the plugin's flag table of the section, if it has one
	};

	constexpr FlagCheck kFlagChecks[]{
		{ "`[MagicEffect]`", "MagicEffect", "is_flag_set", "Unknown flags for Magic Item", Input::MagicEffect::kFlagNames },
		{ "`[Ingestible]`", "Ingestible", "is_flag_set", "Unknown flags for Ingestibles", Input::Ingestibles::kFlagNames },
		{ "`[Message]`", "Message", "is_flag_set", "Unknown flags for Message", Input::Message::kFlagNames },
		{ "`[Cell]`", "Cell", "is_flag_set", "Unknown flags for Cell", Input::Cell::kFlagNames },
		{ "`[NPC]`", "NPC", "is_flag_ab_set", "Unknown flags for NPC", Input::NPC::kActorBaseDataFlagNames },
		{ "`[Weapon]`", "Weapon", "", "Invalid flag for Weapons.", {} },
		{ "leveled lists", "LVLLItem", "", "Invalid flag for LVLed Lists.", {} },
	};

	const FlagCheck* FlagCheckOf(const FlagRow& a_row)
	{
		const auto check = std::ranges::find(kFlagChecks, std::string_view(a_row.section), &FlagCheck::row);
		return check != std::end(kFlagChecks) ? &*check : nullptr;
	}

	TEST(ReferenceDoc, EveryNameOfTheFlagTableIsAFlagOfItsSection)
	{
		const auto& rows = TheReference().flags;
		ASSERT_EQ(rows.size(), std::size(kFlagChecks)) << "the rows of the flag table";

		Session session;
		session.StartAndPass(World());
		for (const auto& row : rows) {
			SCOPED_TRACE(row.section);
			const auto* check = FlagCheckOf(row);
			ASSERT_NE(check, nullptr) << "a flag row of no known section";
			EXPECT_FALSE(row.names.empty());

			// A name no section knows comes last and must be told, which shows that the names were read.
			auto names = row.names;
			names.insert(names.end(), row.filterOnly.begin(), row.filterOnly.end());
			names.push_back("no_such_flag_anywhere");
			for (const auto& name : names) {
				const std::string header(check->header);
				const std::string line = check->filter.empty() ? "Form" + header + "|set_flag(" + name + ")"
															   : "*" + std::string(check->filter) + "(" + name + ")|no_such_modifier_anywhere()";
				const auto        out = session.RunText("[" + header + "]\n" + line);
				const bool        told = Contains(out.log, check->unknown);
				EXPECT_EQ(told, name == names.back()) << line << "\n"
													  << out.log;
			}
		}
	}

	// The names a flag row of the reference must give for the plugin's rows of one kind, sorted: each
	// row's name, and for a row known by its hash only the documented text that has its hash.
	std::vector<std::string> NamesOfRows(std::span<const Input::FlagName> a_rows, bool a_modifiable, const std::vector<std::string>& a_documented)
	{
		std::vector<std::string> names;
		for (const auto& row : a_rows) {
			if (row.modifiable != a_modifiable) {
				continue;
			}
			if (!row.name.empty()) {
				names.emplace_back(row.name);
				continue;
			}
			const auto text = std::ranges::find(a_documented, row.hash, [](const std::string& a_name) { return Input::HashName(a_name); });
			names.push_back(text != a_documented.end() ? *text : fmt::format("(a text with the hash {:08X})", row.hash));
		}
		std::ranges::sort(names);
		return names;
	}

	// The flag table is checked against the plugin's own tables: a section's row names exactly the flags
	// the modifiers act on, and after "the filters also know" exactly those only the filters know.
	TEST(ReferenceDoc, FlagTableNamesExactlyThePluginsFlagRows)
	{
		std::size_t checked = 0;
		for (const auto& row : TheReference().flags) {
			SCOPED_TRACE(row.section);
			const auto* check = FlagCheckOf(row);
			ASSERT_NE(check, nullptr) << "a flag row of no known section";
			if (check->rows.empty()) {
				continue;
			}
			++checked;
			for (const bool modifiable : { true, false }) {
				auto documented = modifiable ? row.names : row.filterOnly;
				std::ranges::sort(documented);
				EXPECT_EQ(documented, NamesOfRows(check->rows, modifiable, documented)) << (modifiable ? "the names the modifiers act on" : "the names only the filters know");
			}
		}
		EXPECT_EQ(checked, static_cast<std::size_t>(std::ranges::count_if(kFlagChecks, [](const FlagCheck& a_check) { return !a_check.rows.empty(); })))
			<< "a section with a flag table of the plugin has no row in the reference's flag table";
	}

	// Each example of the table of ignored filter pieces gives the report the table describes, and the
	// line still reaches the weapon.
	TEST(ReferenceDoc, EveryIgnoredFilterPieceItShowsIsReportedAsItSays)
	{
		const auto& pieces = TheReference().ignoredPieces;
		EXPECT_EQ(pieces.size(), 5u) << "the table of ignored filter pieces";
		Session session;
		session.StartAndPass(World());
		for (const auto& [piece, problem] : pieces) {
			SCOPED_TRACE(piece);
			const auto out = session.RunText("[Weapon]\n*" + piece + "|no_such_modifier_anywhere()");
			const auto reports = ReportTexts(out);
			EXPECT_NE(std::ranges::find(reports, fmt::format("Filter piece \"{}\" {} - ignored, the selection is not narrowed by it.", piece, problem)),
					  reports.end())
				<< testing::PrintToString(reports);
			const auto weapon = std::ranges::find(FormSections(), std::string("Weapon"), &FormSection::header);
			ASSERT_NE(weapon, FormSections().end());
			EXPECT_NE(std::ranges::find(reports, UnknownModifierReport(weapon->signature, weapon->formID)), reports.end())
				<< testing::PrintToString(reports);
		}
	}

	// The numbers and letters come from the form-type table, the sections without forms have none.
	TEST(ReferenceDoc, SectionsTableGivesEachFormTypesNumberAndFourLetters)
	{
		std::map<std::string, std::pair<std::string, std::string>> known;
		FormTypes::ForEachRow([&]<std::size_t I>() {
			constexpr auto& row = std::get<I>(FormTypes::kRows);
			if constexpr (row.HasSection()) {
				known[std::string(row.name)] = { std::to_string(static_cast<int>(row.type)), "`" + std::string(row.signature) + "`" };
			}
		});
		for (const auto& section : TheReference().sections) {
			SCOPED_TRACE("[" + section.header + "]");
			const auto found = known.find(section.header);
			const auto expected = found != known.end() ? found->second : std::pair<std::string, std::string>{ "—", "—" };
			EXPECT_EQ(section.type, expected.first);
			EXPECT_EQ(section.letters, expected.second);
		}
	}

	// The conditions table lists exactly the functions of the simulated game's table that carry the
	// game's own names, each with its parameters.
	TEST(ReferenceDoc, ListsTheConditionFunctionsTheSimulatedGameKnows)
	{
		std::vector<std::string> known;
		for (std::uint16_t row = 0; row < RE::kScriptFunctionCount; ++row) {
			if (sim::IsGameScriptFunction(row)) {
				known.push_back(sim::DescribeScriptFunction(row));
			}
		}
		auto listed = TheReference().functions;
		std::ranges::sort(known);
		std::ranges::sort(listed);
		EXPECT_EQ(listed, known);
	}

	// The forms the condition examples name, and a leveled list for each name they edit.
	std::string ConditionExampleWorld()
	{
		return R"({"plugins": ["Starfield.esm"], "settings": {}, "forms": [
			{ "type": "Reference", "plugin": "Starfield.esm", "id": "000014", "editorID": "PlayerRef" },
			{ "type": "Faction", "plugin": "Starfield.esm", "id": "000101", "editorID": "PirateFaction" },
			{ "type": "Quest", "plugin": "Starfield.esm", "id": "000102", "editorID": "MQ101" },
			{ "type": "Global", "plugin": "Starfield.esm", "id": "000103", "editorID": "LootChanceGlobal", "value": 25 },
			{ "type": "Ammo", "plugin": "Starfield.esm", "id": "000104", "editorID": "Ammo11mm" },
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "000105", "editorID": "LaserRifle" },
			{ "type": "LVLLItem", "plugin": "Starfield.esm", "id": "000106", "editorID": "LLI_Loot_Rifles", "conditions": [],
				"entries": [{ "form": "LaserRifle", "level": 10, "count": 1, "chanceNone": 0 }] }
		]})";
	}

	// The names a [Condition] block defines: the text before the first "|" of each line under the header.
	std::vector<std::string> ConditionNames(const std::string& a_block)
	{
		std::vector<std::string> names;
		std::istringstream       lines(a_block);
		bool                     inConditions = false;
		for (std::string line; std::getline(lines, line);) {
			if (line.starts_with('[')) {
				inConditions = line == "[Condition]";
			} else if (inConditions && !line.empty() && !line.starts_with('#')) {
				names.push_back(line.substr(0, line.find('|')));
			}
		}
		return names;
	}

	// Each example, as a patch file of its own, in the host with debug mode on: every condition it
	// defines is stored, nothing is reported, and the conditions it attaches are in the world after.
	TEST(ReferenceDoc, EveryConditionExampleRunsThroughTheHost)
	{
		std::vector<std::string> examples;
		std::ranges::copy_if(TheReference().codeBlocks, std::back_inserter(examples),
							 [](const std::string& a_block) { return Contains(a_block, "[Condition]\n"); });
		ASSERT_GE(examples.size(), 2u) << "the reference's condition examples";
		for (const auto& example : examples) {
			SCOPED_TRACE(example);
			vtest::GameFolder folder;
			folder.WriteIni(kDebugIni);
			folder.WritePatch("Example.txt", example);
			const auto run = vtest::RunHost(folder, ConditionExampleWorld());
			ASSERT_EQ(run.exitCode, 0) << run.output;
			EXPECT_FALSE(Contains(run.output, "console: ERROR")) << run.output;
			for (const auto& name : ConditionNames(example)) {
				EXPECT_TRUE(Contains(run.log, "Added new condition with name>>" + name + ", entries count>>")) << name << "\n"
																											   << run.log;
			}
			const auto world = nlohmann::json::parse(run.worldOut);
			for (const auto& form : world.at("forms")) {
				if (form.value("editorID", "") == "LLI_Loot_Rifles") {
					EXPECT_FALSE(form.at("conditions").empty()) << form.dump();
				}
			}
		}
	}
} // namespace
