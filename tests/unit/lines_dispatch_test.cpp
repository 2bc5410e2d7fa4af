// The line processor's dispatch of lists of forms, which patch lines reach through the "*" and "+"
// collections and custom filters: every section's route, and the "^Name" target on filters of the
// file being run. The plugin's code is linked in and runs against the simulated game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <RE/GameServices.h>
#include <RE/TESDataHandler.h>
#include <REL/Relocation.h>
#include <fmt/format.h>

#include <FormTypeTable.h>

#include "driver/Lines.h"
#include "foundation/INI.h"
#include "stages/debug/Debug.h"
#include "stages/filters/CustomFilters.h"
#include "stages/filters/Filters.h"
#include "stages/lists/Conditions.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace
{
	// Sends lists of forms through the line processor and reads the outcome from the simulated
	// game's console and from the log. The form-type table supplies the rows, World() turns each
	// row into two forms, and the fixture loads that world and hands the forms out by editor ID.
	// The modifier names used are ones the types don't know, so the error they cause marks the
	// form they reached. Debug mode, the custom filters, the debug queue and the stored conditions
	// are globals that outlive a test, so the fixture or the test itself has to reset them.
	struct TypeRow
	{
		std::string             type; // the world file's type name
		int                     section;
		std::string_view        signature;
		FormTypes::DispatchKind dispatch;
	};

	// Every form type that takes modifiers from lists of forms, from the form-type table.
	const std::vector<TypeRow>& ListSections()
	{
		static const std::vector<TypeRow> rows = [] {
			std::vector<TypeRow> all;
			// The index arrives as a template argument, which makes the row a constant that "if
			// constexpr" can test.
			FormTypes::ForEachRow([&]<std::size_t I>() {
				constexpr auto& row = std::get<I>(FormTypes::kRows);
				if constexpr (row.HasSection() && row.dispatch != FormTypes::DispatchKind::SingleOnly) {
					all.push_back({ std::string(row.name), static_cast<int>(row.type), row.signature, row.dispatch });
				}
			});
			return all;
		}();
		return rows;
	}

	// Two forms of each type: "<type>1" and "<type>2", plus a reference.
	std::string World()
	{
		std::string   forms;
		// IDs run on across types: the first type gets 000800 and 000801, the next starts at
		// 000802.
		std::uint32_t id = 0x800;
		auto          add = [&](const char* a_type, const std::string& a_editorID) {
            // Doubled braces come out as single JSON braces. The comma goes before a form, not
            // after it, so the first form has none and the array ends cleanly.
            forms += fmt::format(R"({}{{"type":"{}","plugin":"Starfield.esm","id":"{:06X}","editorID":"{}"}})", forms.empty() ? "" : ",",
										  a_type, id++, a_editorID);
		};
		for (const auto& row : ListSections()) {
			add(row.type.c_str(), row.type + "1");
			add(row.type.c_str(), row.type + "2");
		}
		add("Reference", "Ref1");
		return R"({"plugins":["Starfield.esm"],"settings":{},"forms":[)" + forms + "]}";
	}

	class ListDispatch : public testing::Test
	{
	protected:
		ListDispatch() :
			_game(World())
		{
			// Game calls keep the address they once resolved, so without this a call made under an
			// earlier test's game would not look itself up again.
			REL::ReloadAddressLibrary(); // this game's address table
			INI::bDebugMode = true;
		}
		// This body runs before the members are destroyed, so the filters drop their form pointers
		// while the game that owns the forms still exists.
		~ListDispatch() override
		{
			INI::bDebugMode = false;
			Input::CustomFilters::vFilters.clear();
			REL::ReloadAddressLibrary();
		}

		RE::TESForm* Form(const std::string& a_editorID)
		{
			// A missing form fails the test by name but does not stop it, and the caller then gets
			// null.
			RE::TESForm* form = _game.game().FindByEditorID(a_editorID);
			EXPECT_NE(form, nullptr) << a_editorID;
			return form;
		}
		std::vector<RE::TESForm*> Pair(const std::string& a_type) { return { Form(a_type + "1"), Form(a_type + "2") }; }

		[[nodiscard]] bool                            Logged(const std::string& a_line) const { return _log.Contains(a_line); }
		[[nodiscard]] const std::vector<std::string>& Console() { return _game.game().ConsoleLines(); }
		// The console lines printed after the first a_seen ones.
		[[nodiscard]] std::vector<std::string> ConsoleAfter(std::size_t a_seen)
		{
			const auto& lines = Console();
			// Returns a copy, so later console lines don't alter it. The clamp keeps the start
			// inside the list: with 8 lines and a_seen 4 it gives the last four, with a_seen 9 it
			// gives none.
			return { lines.begin() + static_cast<std::ptrdiff_t>(std::min(a_seen, lines.size())), lines.end() };
		}

		vtest::InProcessGame _game;
		vtest::LogCapture    _log;
	};

	// What a form's switch reports for a modifier name its type does not know: the sign that the
	// modifier reached that form.
	std::string UnknownOn(std::string_view a_signature, const RE::TESForm* a_form)
	{
		// The ID is padded to eight digits, so form 0x800 reads 00000800.
		return fmt::format("ERROR - Modifier is not valid for {}, formID>>{:08X}", a_signature, a_form->GetFormID());
	}

	TEST_F(ListDispatch, EveryFormTypeGetsEachModifierOnEveryFormInOrder)
	{
		for (const auto& row : ListSections()) {
			SCOPED_TRACE(row.type);
			// One game serves all rows and its console keeps growing, so each row is compared from
			// its own starting count: 0 for the first, 4 for the second.
			const auto       seen = Console().size();
			auto             forms = Pair(row.type);
			auto             section = static_cast<Input::Section>(row.section);
			std::string_view modifiers = "a(1)|b(2)";
			Input::DispatchModifiersToForms(section, forms, modifiers);
			// Form by form: both modifiers reach the first form before the second is touched.
			const std::vector<std::string> expected{ UnknownOn(row.signature, forms[0]), UnknownOn(row.signature, forms[0]),
													 UnknownOn(row.signature, forms[1]), UnknownOn(row.signature, forms[1]) };
			EXPECT_EQ(ConsoleAfter(seen), expected);
			EXPECT_EQ(forms.size(), 2u) << "the caller's list is not changed";
		}
	}

	TEST_F(ListDispatch, SectionsWithoutListsAreReported)
	{
		struct Case
		{
			int         section;
			const char* report;
		};
		// Section 74 has a report of its own, the others share one that quotes the number. 300
		// shows that the number is not cut to a byte, which would print 44. 255 is the debug
		// section to ProcessLine, yet a list has no route there.
		for (const Case c : { Case{ 74, "Multiple references processing is not supported in this verson!" }, Case{ 255, "Current section is undefined>>255" },
							  Case{ 300, "Current section is undefined>>300" }, Case{ 4, "Current section is undefined>>4" } }) {
			std::vector<RE::TESForm*> forms{ Form("Ref1") };
			auto                      section = static_cast<Input::Section>(c.section);
			std::string_view          modifiers = "a(1)";
			Input::DispatchModifiersToForms(section, forms, modifiers);
			EXPECT_EQ(Console().back(), std::string("ERROR - ") + c.report) << "reported outside a file run";
			EXPECT_TRUE(Logged(c.report));
		}
	}

	TEST_F(ListDispatch, FormsOfAnotherTypeAreNeverCast)
	{
		// The weapon stands between two armors, so the test also shows that skipping a form does
		// not end the walk: Armor2 still gets the modifier.
		std::vector<RE::TESForm*> forms{ Form("Armor1"), Form("Weapon1"), Form("Armor2") };
		auto                      section = static_cast<Input::Section>(34);
		std::string_view          modifiers = "a(1)";
		Input::DispatchModifiersToForms(section, forms, modifiers);
		// The whole console is compared, so the skipped weapon must leave nothing there; its
		// notice is looked for in the log.
		EXPECT_EQ(Console(), (std::vector<std::string>{ UnknownOn("ARMO", forms[0]), UnknownOn("ARMO", forms[2]) }));
		EXPECT_TRUE(Logged(fmt::format("Form {:08X} of type 48 is not of the section's type - skipped.", forms[1]->GetFormID())));
	}

	// A custom filter holds the forms its line collected: the game's array changing afterwards (here a
	// weapon leaving it) changes nothing in the filter.
	TEST_F(ListDispatch, CustomFilterIsASnapshotOfItsLine)
	{
		ASSERT_TRUE(Input::CustomFilters::CreateFilterFromLine("Weapon", "*|Mine"));
		const auto* const filter = Input::CustomFilters::GetFilterByName("Mine");
		ASSERT_NE(filter, nullptr);
		// A copy, so the later comparison is not the filter's list against itself.
		const auto collected = filter->forms;

		// Taken by reference: the erase below has to change the game's own array, not a copy.
		auto& weapons = RE::GetDataHandler()->GetFormArray(static_cast<std::uint8_t>(RE::FormType::Weapon)).forms;
		ASSERT_EQ(weapons.size(), 2u);
		RE::TESForm* const removed = weapons[0];
		weapons.erase(weapons.begin(), weapons.begin() + 1);

		EXPECT_EQ(filter->forms, collected);
		EXPECT_EQ(filter->forms, Pair("Weapon"));
		auto                      section = static_cast<Input::Section>(48);
		std::vector<RE::TESForm*> fresh = Input::GetAllLoadedTypeFormsFromLineAndProcessFilters(section, "*");
		EXPECT_EQ(fresh.size(), 1u) << "a new collection sees the game's array as it is now";
		weapons.push_back(removed);
	}

	TEST_F(ListDispatch, CustomFilterTargetUsesTheFilterOfThatNameAndSection)
	{
		Input::CustomFilters::vFilters.push_back({ "Mine", Pair("Weapon"), static_cast<Input::Section>(48) });
		// Differs from the first name by a trailing space and holds one form instead of two, so
		// the count in "forms>>2" tells which filter was picked.
		Input::CustomFilters::vFilters.push_back({ "Mine ", { Form("Weapon1") }, static_cast<Input::Section>(48) });

		auto weapons = static_cast<Input::Section>(48);
		Input::ProcessLine("^Mine|a(1)", weapons);
		EXPECT_TRUE(Logged("Found filter,forms>>2"));
		const auto weaponsFilter = Pair("Weapon");
		EXPECT_EQ(Console(), (std::vector<std::string>{ UnknownOn("WEAP", weaponsFilter[0]), UnknownOn("WEAP", weaponsFilter[1]) }));
		EXPECT_EQ(Input::CustomFilters::vFilters[0].forms.size(), 2u) << "the filter keeps its forms for later lines";

		auto armors = static_cast<Input::Section>(34);
		// The name exists but belongs to section 48, so the report is about the section and not
		// about a missing name.
		Input::ProcessLine("^Mine|a(1)", armors);
		EXPECT_EQ(Console().back(), "ERROR - Cannot accept filter forms for current section 34. Section in filters>>48");
		// Names are matched by case as well: "mine" finds neither filter.
		Input::ProcessLine("^mine|a(1)", weapons);
		EXPECT_EQ(Console().back(), "ERROR - Cannot find a filter with name>>mine");
	}

	TEST_F(ListDispatch, DebugSectionQueuesItsFormOnlyInDebugMode)
	{
		auto debug = static_cast<Input::Section>(255);
		INI::bDebugMode = false;
		Input::ProcessLine("Weapon1|x", debug);
		EXPECT_TRUE(Input::Debug::vForms.empty());

		INI::bDebugMode = true;
		Input::ProcessLine("Weapon1|x", debug);
		EXPECT_EQ(Input::Debug::vForms, std::vector<RE::TESForm*>{ Form("Weapon1") }) << "queued for the dump after the pass";
		// The fixture does not empty this queue, and a pointer left in it would outlive this
		// test's game.
		Input::Debug::vForms.clear();
	}

	TEST_F(ListDispatch, EveryFileRunStartsWithoutCustomFilters)
	{
		Input::CustomFilters::vFilters.push_back({ "Mine", Pair("Weapon"), static_cast<Input::Section>(48) });
		Input::File file;
		file.name = "later.txt";
		file.content = "[Weapon]\n^Mine|a(1)";
		Input::ProcessFile<false>(file);

		EXPECT_EQ(Console().back(), "ERROR in file later.txt, line 2 - Cannot find a filter with name>>Mine");
		EXPECT_EQ(Input::CurrentFileName, nullptr);
		EXPECT_EQ(file.timesProcessed, 1);
	}

	TEST_F(ListDispatch, OnlyRunsOnRequestEndWithTheEndOfPassApply)
	{
		Input::File file;
		file.name = "request.txt";
		file.content = "[Weapon]\n";
		// Serves as a marker: the file holds just a header, so what empties this list is the apply
		// at the end of the run, not a line.
		Input::Condition::vStoredConditions.push_back({ "Cond" });

		Input::ProcessFile<false>(file);
		EXPECT_EQ(Input::Condition::vStoredConditions.size(), 1u) << "a pass applies once, after its last file";
		Input::ProcessFile<true>(file);
		EXPECT_TRUE(Input::Condition::vStoredConditions.empty());
		// The same File object is run twice and its count adds up over both kinds of run.
		EXPECT_EQ(file.timesProcessed, 2);
	}
} // namespace
