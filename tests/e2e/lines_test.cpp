// The line processor: section headers, comments, the target|modifiers split, where each kind of line
// goes, and file runs skipped for a missing required plugin.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// Every section header, the section it selects, and the world's form type of its forms ("" for
	// the sections that edit no forms of their own).
	struct SectionRow
	{
		const char* header;
		int         section;
		const char* formType;
	};

	constexpr SectionRow kSections[] = {
		{ "Weapon", 48, "Weapon" },
		{ "Armor", 34, "Armor" },
		{ "Book", 35, "Book" },
		{ "NPC", 50, "NPC" },
		{ "Ammo", 49, "Ammo" },
		{ "Misc", 40, "Misc" },
		{ "Ingestible", 54, "Ingestible" },
		{ "Spell", 28, "Spell" },
		{ "Activator", 30, "Activator" },
		{ "Static", 41, "Static" },
		{ "Constructible", 151, "Constructible" },
		{ "Perk", 106, "Perk" },
		{ "Global", 10, "Global" },
		{ "FormList", 105, "FormList" },
		{ "Projectile", 58, "Projectile" },
		{ "LVLLBaseForm", 66, "LVLLBaseForm" },
		{ "LVLLNPC", 51, "LVLLNPC" },
		{ "LVLLItem", 63, "LVLLItem" },
		{ "LVLLPackIn", 52, "LVLLPackIn" },
		{ "AVMData", 212, "AVMData" },
		{ "Cell", 73, "Cell" },
		{ "VoiceType", 112, "VoiceType" },
		{ "ConditionForm", 188, "ConditionForm" },
		{ "MagicEffect", 23, "MagicEffect" },
		{ "StoryManagerQuestNode", 127, "StoryManagerQuestNode" },
		{ "Message", 118, "Message" },
		{ "Outfit", 138, "Outfit" },
		{ "Container", 36, "Container" },
		{ "PCBN", 189, "PCBN" },
		{ "Race", 17, "Race" },
		{ "Reference", 74, "Reference" },
		{ "ObjectModification", 152, "ObjectModification" },
		{ "LoadScreen", 95, "LoadScreen" },
		{ "Terminal", 62, "Terminal" },
		{ "Filters", 299, "" },
		{ "GameSettings", 300, "" },
		{ "Debug", 255, "" },
		{ "Condition", 254, "" },
	};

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
		for (std::size_t row = 0; row < std::size(kSections); ++row) {
			if (*kSections[row].formType) {
				forms.push_back({ kSections[row].formType, FormIDOfRow(row), std::string("Form") + kSections[row].header, "" });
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
		for (std::size_t row = 0; row < std::size(kSections); ++row) {
			if (a_header == kSections[row].header) {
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
		for (const auto& row : kSections) {
			text += "[" + std::string(row.header) + "]\n";
			if (*row.formType) {
				text += "Form" + std::string(row.header) + "|mod(" + row.header + ")\n";
			}
		}
		text += "[Reference]\nFormActor|mod(actor)\n";
		text += "[GameSettings]\nfA|5\n";
		text += "[Condition]\nMyCondition|Subject:GetLevel:>=:5::\n";
		text += "[Filters]\nWeapon|+FormWeapon|MyWeapons\n";
		text += "[Debug]\nFormWeapon|ignored(1)\n";

		Session session;
		session.Patch("all.txt", text);
		session.StartAndPass(World());
		const std::string log = session.Log();

		for (const auto& row : kSections) {
			SCOPED_TRACE(row.header);
			EXPECT_TRUE(Contains(log, "New section>>" + std::string(row.header) + "\n"));
			if (*row.formType) {
				EXPECT_TRUE(Contains(log, FormDispatchLine(row.section, FormIDOf(row.header), "mod(" + std::string(row.header) + ")") + "\n")) << log;
			}
		}
		EXPECT_TRUE(Contains(log, FormDispatchLine(74, kActorID, "mod(actor)") + "\n")) << "actors are references";
		EXPECT_EQ(Setting(session, "fA"), "5");
		// A debug line queues its form for the dump after the pass.
		EXPECT_LT(At(log, "Outputting all forms after changes, count>>1\n"), At(log, "Outputting all forms after changes - END.\n"));
		const auto reports = Reports(session.game().ConsoleLines());
		EXPECT_TRUE(reports.empty()) << reports.front();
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
		bool        dispatched; // the text reaches the weapon dispatch of FormWeapon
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
		{ "FurtherPipesBelongToModifiers", "[Weapon]\nFormWeapon|a(1)|b(2)|", 0, "", "modifiers>>a(1)|b(2)|", true },
		{ "FormOfAnotherType", "[Armor]\nFormWeapon|a(1)", 2, "Found form <FormWeapon> type 48 is not equal to category it should be in in>>34", "", false },
		{ "UnknownForm", "[Weapon]\nNoSuchForm|a(1)", 2, "Cannot find specified form from line>>NoSuchForm", "", false },
		{ "NoFormText", "[Weapon]\n~|a(1)", 2, "NULL form is not allowed in this case.", "", false },
		{ "AllFormsTarget", "[Weapon]\n*keyw_incl(K)|a(1)", 0, "", "No forms left after filters.", false },
		{ "ListedFormsTarget", "[Weapon]\n+FormWeapon|a(1)", 0, "", "No forms left after filters.", false },
		{ "AllFormsInDebug", "[Debug]\n*|a(1)", 0, "", "No forms left after filters.", false },
		{ "UnknownCustomFilter", "[Weapon]\n^Mine|a(1)", 2, "Cannot find a filter with name>>Mine", "", false },
		{ "GameSettingsTakeEveryTarget", "[GameSettings]\n*fA|5", 2, "Game setting with name *fA doesn't exists.", "", false },
		// A target that would mean a custom filter or a list elsewhere is the handler's own text here.
		{ "ConditionsTakeEveryTarget", "[Condition]\n^c|x", 0, "", "", false },
		{ "FiltersTakeEveryTarget", "[Filters]\n+w|x", 0, "", "", false },
		{ "ReferenceOfAnotherType", "[Reference]\nFormWeapon|a(1)", 2, "This forms has type of >>48 - not actor or ref", "", false },
		{ "ReferencesTakeNoFilters", "[Reference]\n*|a(1)", 2, "Cannot find specified form from line>>*", "", false },
		{ "TemporaryReferenceIdMustBePluginAndHex", "[Reference]\nPlacedA_TestCell|a(1)", 0, "", "Cannot build ref formID from string>>PlacedA", false },
		{ "TemporaryReferenceInAnotherCell", "[Reference]\nStarfield.esm~901_FormCell|a(1)", 0, "", "Form is temporary.", false },
		{ "TemporaryReferenceCellMustBeACell", "[Reference]\nStarfield.esm~901_FormWeapon|a(1)", 2,
		  "Found form <FormWeapon> type 48 is not equal to category it should be in in>>73", "", false },
	};

	class LineProcessing : public testing::TestWithParam<LineCase>
	{
	protected:
		static void SetUpTestSuite()
		{
			session = std::make_unique<Session>();
			session->StartAndPass(World());
		}
		static void TearDownTestSuite() { session.reset(); }

		static std::unique_ptr<Session> session;
	};
	std::unique_ptr<Session> LineProcessing::session;

	TEST_P(LineProcessing, ReportsAndRoutesTheLine)
	{
		const auto& c = GetParam();
		const auto  out = session->RunText(c.text);

		if (c.reportLine == 0) {
			EXPECT_TRUE(out.console.empty()) << out.console.front();
		} else {
			ASSERT_EQ(out.console.size(), 1u) << out.log;
			const std::string prefix = "ERROR in file TempFile>>0, line " + std::to_string(c.reportLine) + " - ";
			EXPECT_EQ(out.console[0], prefix + c.report);
			EXPECT_TRUE(Contains(out.log, std::string(c.report) + "\n")) << "reports go to the log too";
		}
		if (*c.logLine) {
			EXPECT_TRUE(Contains(out.log, std::string(c.logLine) + "\n")) << out.log;
		}
		EXPECT_EQ(Contains(out.log, "Modifiers of form type 48 are not applied yet"), c.dispatched) << out.log;
	}

	INSTANTIATE_TEST_SUITE_P(Table, LineProcessing, testing::ValuesIn(kLineCases),
							 [](const testing::TestParamInfo<LineCase>& a_info) { return std::string(a_info.param.name); });

	TEST(References, TemporaryReferenceIsFoundAmongTheCellsReferences)
	{
		Session session;
		session.StartAndPass(World());
		const auto out = session.RunText("[Reference]\nStarfield.esm~902_TestCell|a(1)\nStarfield.esm~904_TestCell|b(1)");

		EXPECT_TRUE(out.console.empty());
		// The walk skips the empty slot, stops at the match and applies the modifiers to it.
		EXPECT_LT(At(out.log, "Form is temporary.\n"), At(out.log, fmt::format("new ref in cell>>{:08X}\n", kPlacedA))) << out.log;
		EXPECT_LT(At(out.log, fmt::format("new ref in cell>>{:08X}\n", kPlacedA)), At(out.log, fmt::format("form in cell found>>{:08X}\n", kPlacedB)));
		EXPECT_TRUE(Contains(out.log, FormDispatchLine(74, kPlacedB, "a(1)") + "\n")) << out.log;
		// No reference with that ID: nothing, without a message.
		EXPECT_FALSE(Contains(out.log, "modifiers>>b(1)")) << out.log;
	}

	TEST(References, PlacedReferenceByEditorID)
	{
		Session session;
		session.StartAndPass(World());
		const auto out = session.RunText("[Reference]\nPlacedA|a(1)");
		EXPECT_TRUE(Contains(out.log, FormDispatchLine(74, kPlacedA, "a(1)") + "\n")) << out.log;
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
		EXPECT_EQ(boxes[1].body, version + missing + missing);
		EXPECT_EQ(Setting(session, "fA"), "1");
		EXPECT_EQ(Setting(session, "fB"), "3");
		EXPECT_TRUE(session.game().ConsoleLines().empty());
	}

	TEST(Warnings, RunsOnRequestAddToTheWarningsShownNextTime)
	{
		Session session(kQuietIni);
		session.Patch("needs.txt", "onlyifpluginloaded=Missing.esm(notify)\n");
		session.StartAndPass(World());
		EXPECT_EQ(session.Export<ProcessFileByName>("fn_ext_ProcessFileByName")("needs.txt"), 0.0);
		session.plugin->DataLoaded();

		const auto& boxes = session.game().MessageBoxes();
		ASSERT_EQ(boxes.size(), 2u);
		EXPECT_EQ(Count(boxes[1].body, "File needs.txt requires Missing.esm to be loaded.\n"), 3u) << boxes[1].body;
	}
} // namespace
