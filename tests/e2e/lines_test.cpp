// The line processor: section headers, comments, the target|modifiers split, where each kind of line
// goes, and file runs skipped for a missing required plugin.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <FormTypeTable.h>

#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// Every section header, the section it selects, and the world's form type of its forms ("" for
	// the sections that edit no forms of their own), from the form-type table.
	struct SectionRow
	{
		std::string      header;
		int              section;
		std::string      formType;
		std::string_view signature;
	};

	const std::vector<SectionRow>& Sections()
	{
		static const std::vector<SectionRow> rows = [] {
			std::vector<SectionRow> all;
			FormTypes::ForEachRow([&]<std::size_t I>() {
				constexpr auto& row = std::get<I>(FormTypes::kRows);
				if constexpr (row.HasSection()) {
					all.push_back({ std::string(row.name), static_cast<int>(row.type), std::string(row.name), row.signature });
				}
			});
			for (const auto& [header, section] : { std::pair{ "Filters", 299 }, { "GameSettings", 300 }, { "Debug", 255 }, { "Condition", 254 } }) {
				all.push_back({ header, section, "", "" });
			}
			return all;
		}();
		return rows;
	}

	// One form per form type of the table, "Form<header>" (no "_": in the reference section that would
	// name a reference placed in a cell) with local ID 0x800 + row, an actor, and a
	// cell holding two placed references.
	constexpr std::uint32_t kFirstID = 0x800;
	constexpr std::uint32_t kActorID = 0x900;
	constexpr std::uint32_t kPlacedA = 0x901;
	constexpr std::uint32_t kPlacedB = 0x902;
	constexpr std::uint32_t kCellID = 0x903;

	std::uint32_t FormIDOfRow(std::size_t a_row)
	{
		return kFirstID + static_cast<std::uint32_t>(a_row);
	}

	std::string World()
	{
		std::vector<WorldForm> forms;
		const auto&            sections = Sections();
		for (std::size_t row = 0; row < sections.size(); ++row) {
			if (!sections[row].formType.empty()) {
				forms.push_back({ sections[row].formType, FormIDOfRow(row), "Form" + sections[row].header, "" });
			}
		}
		forms.push_back({ "Actor", kActorID, "FormActor", "" });
		forms.push_back({ "Reference", kPlacedA, "PlacedA", "" });
		forms.push_back({ "Reference", kPlacedB, "PlacedB", "" });
		forms.push_back({ "Cell", kCellID, "TestCell", R"("references":["PlacedA",null,"PlacedB"])" });
		return MakeWorld(forms, R"({"fA":1,"fB":1})");
	}

	std::uint32_t FormIDOf(std::string_view a_header)
	{
		const auto& sections = Sections();
		for (std::size_t row = 0; row < sections.size(); ++row) {
			if (a_header == sections[row].header) {
				return FormIDOfRow(row);
			}
		}
		ADD_FAILURE() << "no row " << a_header;
		return 0;
	}

	std::string Setting(const Session& a_session, const char* a_name)
	{
		return a_session.game().SettingAsText(a_name).value_or("<missing>");
	}

	TEST(Sections, EveryHeaderSelectsItsSectionAndItsLinesGoWhereTheSectionSays)
	{
		std::string text;
		for (const auto& row : Sections()) {
			text += "[" + row.header + "]\n";
			if (!row.formType.empty()) {
				text += "Form" + row.header + "|mod(" + row.header + ")\n";
			}
		}
		text += "[Reference]\nFormActor|mod(actor)\n";
		text += "[GameSettings]\nfA|5\n";
		text += "[Condition]\nMyCondition|Subject:SimRollDice:>=:5:6:0\n";
		text += "[Filters]\nWeapon|+FormWeapon|MyWeapons\n";
		text += "[Debug]\nFormWeapon|ignored(1)\n";

		Session session;
		session.Patch("all.txt", text);
		session.StartAndPass(World());
		const std::string log = session.Log();

		// Every form line reaches its type's switch, which does not know "mod": one report per line.
		std::vector<std::string> expected;
		for (const auto& row : Sections()) {
			SCOPED_TRACE(row.header);
			EXPECT_TRUE(Contains(log, "New section>>" + row.header + "\n"));
			if (!row.formType.empty()) {
				expected.push_back(UnknownModifierReport(row.signature, FormIDOf(row.header)));
			}
		}
		expected.push_back(UnknownModifierReport("ACHR", kActorID)); // actors are references
		EXPECT_EQ(Setting(session, "fA"), "5");
		EXPECT_TRUE(Contains(log, "Added new filter>>MyWeapons, forms>>1\n")) << log;
		EXPECT_TRUE(Contains(log, "Added new condition with name>>MyCondition, entries count>>1\n")) << log;
		// A debug line queues its form for the dump after the pass.
		EXPECT_LT(At(log, "Outputting all forms after changes, count>>1\n"), At(log, "Outputting all forms after changes - END.\n"));
		std::vector<std::string> reports;
		for (const auto& line : Reports(session.game().ConsoleLines())) {
			reports.push_back(line.substr(line.find(" - ") + 3));
		}
		EXPECT_EQ(reports, expected);
	}

	// Lines run through fn_ext_ExecuteLines one text at a time, with what each must print on the
	// console (as "ERROR in file TempFile>>0, line N - ...") and write to the log.
	struct LineCase
	{
		const char* name;
		const char* text;
		int         reportLine; // 0: no console line at all
		const char* report;
		const char* logLine;    // a line the log must hold, or ""
		bool        dispatched; // the text reaches the weapon switch for FormWeapon (which knows no "a")
	};

	const LineCase kLineCases[] = {
		{ "Comment", "[Weapon]\n#FormWeapon|a(1)", 0, "", "SKIPPING LINE", false },
		{ "EmptyLines", "[Weapon]\n\n\nFormWeapon|a(1)\n\n", 0, "", "", true },
		{ "TrailingTextAfterHeader", "[Weapon]x]\nFormWeapon|a(1)", 0, "", "New section>>Weapon", true },
		{ "LowerCaseHeader", "[weapon]\nFormWeapon|a(1)", 1, "[weapon] category is not supported.", "No section or incorrect section - skip line.", false },
		{ "HeaderWithBlank", "[Weapon ]\nFormWeapon|a(1)", 1, "[Weapon ] category is not supported.", "", false },
		{ "EmptyHeader", "[]\nFormWeapon|a(1)", 1, "Section name is not specified", "", false },
		{ "UnclosedHeader", "[Weapon\nFormWeapon|a(1)", 1, "could not find closing bracket for [Weapon", "", false },
		{ "DoubleBracket", "[[Weapon]\nFormWeapon|a(1)", 1, "[[Weapon] category is not supported.", "", false },
		{ "BlankBeforeHeader", " [Weapon]\nFormWeapon|a(1)", 0, "", "No section or incorrect section - skip line.", false },
		{ "BadHeaderResetsSection", "[Weapon]\n[Nope]\nFormWeapon|a(1)", 2, "[Nope] category is not supported.", "", false },
		{ "NoSectionYet", "FormWeapon|a(1)", 0, "", "No section or incorrect section - skip line.", false },
		{ "NoPipe", "[Weapon]\nFormWeapon", 2, "Cannot find first Pipe in FormWeapon - that means you haven't set any modifiers for the form.", "", false },
		{ "PipeFirst", "[Weapon]\n|a(1)", 2, "No form specified in |a(1)", "", false },
		{ "FurtherPipesBelongToModifiers", "[Weapon]\nFormWeapon|a(1)|b(2)|", 2, "No left bracket for ", "ProcessModifiersForForm Modifier>>b, Modifier value>>2", true },
		{ "FormOfAnotherType", "[Armor]\nFormWeapon|a(1)", 2, "Found form <FormWeapon> type 48 is not equal to category it should be in in>>34", "", false },
		{ "UnknownForm", "[Weapon]\nNoSuchForm|a(1)", 2, "Cannot find specified form from line>>NoSuchForm", "", false },
		{ "NoFormText", "[Weapon]\n~|a(1)", 2, "NULL form is not allowed in this case.", "", false },
		{ "AllFormsTarget", "[Weapon]\n*plugin_incl(Starfield.esm)|a(1)", 0, "", "Forms left after filters>>>1", true },
		{ "AllFormsOfAnotherPlugin", "[Weapon]\n*plugin_incl(Other.esm)|a(1)", 0, "", "No forms left after filters.", false },
		{ "ListedFormsTarget", "[Weapon]\n+FormWeapon|a(1)", 0, "", " Testing Modifiers HASH>>177604,Value>>1,form>>00000800" /* "a" */, true },
		{ "AllFormsInDebug", "[Debug]\n*|a(1)", 0, "", "No forms left after filters.", false },
		{ "UnknownCustomFilter", "[Weapon]\n^Mine|a(1)", 2, "Cannot find a filter with name>>Mine", "", false },
		{ "GameSettingsTakeEveryTarget", "[GameSettings]\n*fA|5", 2, "Game setting with name *fA doesn't exists.", "", false },
		// A target that would mean a custom filter or a list elsewhere is the handler's own text here.
		{ "ConditionsTakeEveryTarget", "[Condition]\n^c|Subject:SimAlwaysTrue:=:1:0:0", 0, "", "Added new condition with name>>^c, entries count>>1", false },
		{ "FiltersTakeEveryTarget", "[Filters]\n+w|x", 2, "No filter section with that name found>>+w.", "", false },
		{ "ReferenceOfAnotherType", "[Reference]\nFormWeapon|a(1)", 2, "This forms has type of >>48 - not actor or ref", "", false },
		{ "ReferencesTakeNoFilters", "[Reference]\n*|a(1)", 2, "Cannot find specified form from line>>*", "", false },
		{ "TemporaryReferenceIdMustBePluginAndHex", "[Reference]\nPlacedA_TestCell|a(1)", 0, "", "Cannot build ref formID from string>>PlacedA", false },
		{ "TemporaryReferenceInAnotherCell", "[Reference]\nStarfield.esm~901_FormCell|a(1)", 0, "", "Form is temporary.", false },
		{ "TemporaryReferenceCellMustBeACell", "[Reference]\nStarfield.esm~901_FormWeapon|a(1)", 2,
		  "Found form <FormWeapon> type 48 is not equal to category it should be in in>>73", "", false },
	};

	class LineProcessing : public SuiteSession<World, testing::TestWithParam<LineCase>>
	{};

	TEST_P(LineProcessing, ReportsAndRoutesTheLine)
	{
		const auto& c = GetParam();
		const auto  out = session->RunText(c.text);

		// The weapon switch's report for the unknown modifier shows that the line reached FormWeapon;
		// the other console lines are the line processor's own reports.
		const std::string        unknown = UnknownModifierReport("WEAP", FormIDOf("Weapon"));
		std::vector<std::string> reports;
		bool                     dispatched = false;
		for (const auto& line : out.console) {
			const bool reachedSwitch = line.ends_with(unknown);
			dispatched = dispatched || reachedSwitch;
			if (!reachedSwitch) {
				reports.push_back(line);
			}
		}
		if (c.reportLine == 0) {
			EXPECT_TRUE(reports.empty()) << reports.front();
		} else {
			ASSERT_EQ(reports.size(), 1u) << out.log;
			const std::string prefix = "ERROR in file TempFile>>0, line " + std::to_string(c.reportLine) + " - ";
			EXPECT_EQ(reports[0], prefix + c.report);
			EXPECT_TRUE(Contains(out.log, std::string(c.report) + "\n")) << "reports go to the log too";
		}
		if (*c.logLine) {
			EXPECT_TRUE(Contains(out.log, std::string(c.logLine) + "\n")) << out.log;
		}
		EXPECT_EQ(dispatched, c.dispatched) << out.log;
	}

	INSTANTIATE_TEST_SUITE_P(Table, LineProcessing, testing::ValuesIn(kLineCases), CaseName);

	TEST(References, TemporaryReferenceIsFoundAmongTheCellsReferences)
	{
		Session session;
		session.StartAndPass(World());
		const auto out = session.RunText("[Reference]\nStarfield.esm~902_TestCell|a(1)\nStarfield.esm~904_TestCell|b(1)");

		// The walk skips the empty slot, stops at the match and applies the modifiers to it.
		EXPECT_LT(At(out.log, "Form is temporary.\n"), At(out.log, fmt::format("new ref in cell>>{:08X}\n", kPlacedA))) << out.log;
		EXPECT_LT(At(out.log, fmt::format("new ref in cell>>{:08X}\n", kPlacedA)), At(out.log, fmt::format("form in cell found>>{:08X}\n", kPlacedB)));
		// No reference with that ID: nothing, without a message.
		EXPECT_EQ(out.console, (std::vector<std::string>{ "ERROR in file TempFile>>0, line 2 - " + UnknownModifierReport("REFR", kPlacedB) }));
	}

	TEST(References, PlacedReferenceByEditorID)
	{
		Session session;
		session.StartAndPass(World());
		const auto out = session.RunText("[Reference]\nPlacedA|a(1)");
		EXPECT_TRUE(Contains(out.log, UnknownModifierReport("REFR", kPlacedA) + "\n")) << out.log;
	}

	// A file whose required plugin is missing does not run; with notify it leaves a warning on every
	// run attempt.
	struct RequiredPluginCase
	{
		const char* setting;
		bool        runs;
		bool        warns;
	};

	class RequiredPlugin : public testing::TestWithParam<RequiredPluginCase>
	{};

	TEST_P(RequiredPlugin, DecidesWhetherTheFileRuns)
	{
		const auto& c = GetParam();
		Session     session;
		session.Patch("r.txt", std::string(c.setting) + "\n[GameSettings]\nfA|2\n");
		session.StartAndPass(World());

		EXPECT_EQ(Setting(session, "fA"), c.runs ? "2" : "1");
		EXPECT_EQ(session.Export<IsFileLoaded>("fn_ext_IsFileLoaded")("r.txt"), c.runs ? 1.0 : 0.0);
		const auto& boxes = session.game().MessageBoxes();
		if (c.warns) {
			ASSERT_EQ(boxes.size(), 1u);
			EXPECT_TRUE(Contains(boxes[0].body, "File r.txt requires ")) << boxes[0].body;
			EXPECT_TRUE(Contains(boxes[0].body, " to be loaded.\n")) << boxes[0].body;
		} else {
			EXPECT_TRUE(boxes.empty());
		}
		EXPECT_EQ(Contains(session.Log(), " is not loaded - don't process file\n"), !c.runs) << session.Log();
	}

	INSTANTIATE_TEST_SUITE_P(Table, RequiredPlugin,
							 testing::Values(RequiredPluginCase{ "onlyifpluginloaded=Starfield.esm(notify)", true, false },
											 RequiredPluginCase{ "onlyifpluginloaded=Missing.esm(notify)", false, true },
											 RequiredPluginCase{ "onlyifpluginloaded=Missing.esm(please notify me)", false, true },
											 RequiredPluginCase{ "onlyifpluginloaded=Missing.esm()", false, false },
											 RequiredPluginCase{ "onlyifpluginloaded=Missing.esm(notif)", false, false },
											 RequiredPluginCase{ "onlyifpluginloaded=starfield.esm(notify)", false, true },
											 RequiredPluginCase{ "onlyifpluginloaded=Starfield(notify)", false, true }));

	TEST(Warnings, EveryDataLoadedMessageShowsEverythingCollectedSoFar)
	{
		Session session(kQuietIni);
		session.Patch("new.txt", "minver=150\n");
		session.Patch("needs.txt", "onlyifpluginloaded=Missing.esm(notify)\n[GameSettings]\nfA|+1\n");
		session.Patch("plain.txt", "[GameSettings]\nfB|+1\n");
		session.StartAndPass(World());
		session.plugin->DataLoaded();

		const auto& boxes = session.game().MessageBoxes();
		ASSERT_EQ(boxes.size(), 2u);
		const std::string version = "File new.txt requires VSMK - V.1.50\n";
		const std::string missing = "File needs.txt requires Missing.esm to be loaded.\n";
		EXPECT_EQ(boxes[0].body, version + missing);
		EXPECT_EQ(boxes[1].body, version + missing) << "each warning once, however often its file was met";
		EXPECT_EQ(Setting(session, "fA"), "1");
		EXPECT_EQ(Setting(session, "fB"), "3");
		EXPECT_TRUE(session.game().ConsoleLines().empty());
	}

	// Other plugins may run a file on request any number of times: its warning is kept once, and a warning
	// first met by such a run is shown by the next data-loaded pass.
	TEST(Warnings, RunsOnRequestAddEachWarningOnceToTheWarningsShownNextTime)
	{
		Session session(kQuietIni);
		session.Patch("needs.txt", "onlyifpluginloaded=Missing.esm(notify)\n");
		session.StartAndPass(World());
		const auto execute = session.Export<ExecuteLines>("fn_ext_ExecuteLines");
		const auto byName = session.Export<ProcessFileByName>("fn_ext_ProcessFileByName");
		for (int run = 0; run < 50; ++run) {
			EXPECT_EQ(byName("needs.txt"), 0.0);
			EXPECT_EQ(execute("minver=999\n", 0), -5.0);
		}
		session.game().RunDataReset(0);
		session.plugin->DataLoaded();

		const auto& boxes = session.game().MessageBoxes();
		ASSERT_EQ(boxes.size(), 2u);
		EXPECT_EQ(boxes[0].body, "File needs.txt requires Missing.esm to be loaded.\n");
		EXPECT_EQ(boxes[1].body, "File needs.txt requires Missing.esm to be loaded.\nFile TempFile>>1 requires VSMK - V.9.99\n");
	}
} // namespace
