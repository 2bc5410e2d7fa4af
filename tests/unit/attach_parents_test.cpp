// The attach-parent operations of weapons and armors (add_APPR, rmv_APPR, rpl_APPR, clr_APPR) on the
// staged list, and what the end of the pass writes from it. The plugin's code is linked in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StagingWorld.h"
#include "foundation/ReportContext.h"
#include "stages/modifiers/Dispatch.h"

namespace
{
	namespace APPR = Input::AttachParentsArray;
	using RE::TESObjectARMO;
	using RE::TESObjectWEAP;

	// Each value stands for one of the four modifiers; AttachParents::Run turns it into the call
	// that does the edit.
	enum class Op
	{
		Add,
		Remove,
		Replace,
		Clear,
	};

	// One modifier applied to one form: value is the text that would stand between the modifier's
	// brackets, passed on unparsed, so lists, old/new pairs and ^filter names are split by the
	// code under test. Clear ignores it.
	struct Edit
	{
		Op          op;
		const char* value;
	};

	// One row of the table: the edits run in order on the form's staged list, and the other fields
	// are what Check expects afterwards.
	struct Case
	{
		const char*              name;
		const char*              form; // Rifle (KwA, KwC), Bare (no array) or Suit (KwB)
		std::vector<Edit>        edits;
		std::vector<std::string> staged; // editor IDs, in order
		// Expected both of the record's changed flag before the pass ends and of the write at its
		// end: when false, the form must keep the array it had.
		bool                     written;
		// Exactly the lines these edits add to the console, in order; empty means the edits must
		// report nothing.
		std::vector<std::string> console;
	};

	class AttachParents : public vtest::StagingWorld
	{
	protected:
		// Filters as the [Filters] section leaves them for the file's later lines: one of keywords, one of
		// weapons. The end of the pass empties them.
		void MakeFilters()
		{
			// KwD comes before KwA on purpose: this differs from their form order, so the case
			// that adds ^Slots to Bare shows that the filter's own order is kept.
			Input::CustomFilters::vFilters.push_back({ "Slots", { Keyword("KwD"), Keyword("KwA") }, Input::SectionOf(RE::FormType::Keyword) });
			// Carries the weapon section, so using ^Guns where keywords are wanted is refused with
			// the section report.
			Input::CustomFilters::vFilters.push_back({ "Guns", { &Rifle() }, Input::kSectionOf<RE::TESObjectWEAP> });
		}

		// T selects the store as well as the form type. Add and Remove share one function that
		// handles the value and takes the per-keyword action as its callback; Replace and Clear
		// have functions of their own.
		template <class T>
		static void Run(T* a_form, const Edit& a_edit)
		{
			switch (a_edit.op) {
			case Op::Add:
				return APPR::AddRemoveForm(a_form, a_edit.value, APPR::AddToArray<T>);
			case Op::Remove:
				return APPR::AddRemoveForm(a_form, a_edit.value, APPR::RemoveFromArray<T>);
			case Op::Replace:
				return APPR::ProcessReplacing(a_form, a_edit.value);
			case Op::Clear:
				return APPR::ClearArray(a_form);
			}
		}

		// Runs the edits on the form's staged list and ends the pass; what was staged and written.
		template <class T>
		void Check(T& a_form, const Case& a_case)
		{
			// Needed for every case, as the previous case's end of pass has emptied the filters.
			MakeFilters();
			// The console keeps growing while the cases share one world, so only the lines after
			// this mark belong to this case.
			const auto seen = Console().size();
			for (const Edit& edit : a_case.edits) {
				Run(&a_form, edit);
			}
			// Asks for the record even if the edits were all refused; it must then hold the form's
			// own keywords with changed still false.
			auto* const record = APPR::GetOrCreateStoredData(&a_form, APPR::StoreOf<T>());
			ASSERT_NE(record, nullptr);
			std::vector<RE::BGSKeyword*> expected;
			for (const auto& name : a_case.staged) {
				expected.push_back(Keyword(name));
			}
			EXPECT_EQ(record->entries, expected);
			EXPECT_EQ(record->changed, a_case.written);
			EXPECT_EQ(std::vector<std::string>(Console().begin() + static_cast<std::ptrdiff_t>(seen), Console().end()), a_case.console);

			// The copy holds the same pointers as the form's range, so comparing _first later
			// tells whether the form was given another array.
			const auto before = a_form.attachParents;
			Input::ApplyAndClearStoredArrays();
			// A written form leaves one entry here for its replaced array. This must be read
			// before RestoreOldEnries runs.
			EXPECT_EQ(Input::vOldEntries.size(), a_case.written ? 1u : 0u);
			if (a_case.written) {
				EXPECT_EQ(std::vector<RE::BGSKeyword*>(a_form.attachParents.begin(), a_form.attachParents.end()), expected);
			} else {
				EXPECT_EQ(a_form.attachParents._first, before._first) << "an unchanged list is not written";
			}
			// Gives the form its first array back, so the next case starts from the world's list.
			// Without it, a second Rifle case would start from what the first one wrote.
			Input::RestoreOldEnries();
		}
	};

	TEST_F(AttachParents, EditTheStagedListAndAreWrittenWhenTheyChangedIt)
	{
		// For example, the armor case goes KwB, then KwB KwA after the add, KwA after the remove
		// and KwC after the replace. Clearing Bare leaves an empty list empty but still counts as
		// a change, while removing a keyword the list lacks does not.
		const std::vector<Case> cases{
			{ "a keyword twice is added twice; remove erases the first", "Rifle", { { Op::Add, "KwA,KwA" }, { Op::Remove, "KwA" } }, { "KwC", "KwA", "KwA" }, true, {} },
			{ "removing a keyword the list lacks changes nothing", "Rifle", { { Op::Remove, "KwD" } }, { "KwA", "KwC" }, false, {} },
			{ "replace erases the old and appends the new", "Rifle", { { Op::Replace, "KwA,KwB" } }, { "KwC", "KwB" }, true, {} },
			{ "replace of a keyword the list lacks adds nothing", "Rifle", { { Op::Replace, "KwB,KwD" } }, { "KwA", "KwC" }, false, {} },
			{ "replace without a comma", "Rifle", { { Op::Replace, "KwA" } }, { "KwA", "KwC" }, false, { "ERROR - No comma in>>KwA" } },
			{ "replace with an empty value", "Rifle", { { Op::Replace, "" } }, { "KwA", "KwC" }, false, { "ERROR - No comma in>>" } },
			{ "replace whose new part holds a comma", "Rifle", { { Op::Replace, "KwA,KwB,KwC" } }, { "KwA", "KwC" }, false, {} },
			{ "replace with a new form that is no keyword", "Rifle", { { Op::Replace, "KwA,Suit" } }, { "KwA", "KwC" }, false, { "ERROR - Found form <Suit> type 34 is not equal to category it should be in in>>4" } },
			{ "clear of a list without an array is written", "Bare", { { Op::Clear, "" } }, {}, true, {} },
			{ "clear then add", "Rifle", { { Op::Clear, "" }, { Op::Add, "KwD" } }, { "KwD" }, true, {} },
			{ "an empty piece is skipped, the others added", "Rifle", { { Op::Add, "KwB,,KwD" } }, { "KwA", "KwC", "KwB", "KwD" }, true, {} },
			{ "an empty value changes nothing", "Rifle", { { Op::Add, "" }, { Op::Remove, "" } }, { "KwA", "KwC" }, false, {} },
			{ "a form that is no keyword is refused", "Rifle", { { Op::Add, "Rifle" } }, { "KwA", "KwC" }, false, { "ERROR - Found form <Rifle> type 48 is not equal to category it should be in in>>4" } },
			{ "two lines on one armor see each other's edits", "Suit", { { Op::Add, "KwA" }, { Op::Remove, "KwB" }, { Op::Replace, "KwA,KwC" } }, { "KwC" }, true, {} },
			{ "a keyword filter adds its keywords in its order", "Bare", { { Op::Add, "^Slots" } }, { "KwD", "KwA" }, true, {} },
			{ "a keyword filter removes", "Rifle", { { Op::Remove, "^Slots" } }, { "KwC" }, true, {} },
			{ "an unknown filter", "Rifle", { { Op::Add, "^Missing" } }, { "KwA", "KwC" }, false, { "ERROR - Cannot find a filter with name>>Missing" } },
			{ "a filter of another section", "Rifle", { { Op::Add, "^Guns" } }, { "KwA", "KwC" }, false, { "ERROR - Cannot accept filter forms for current section 4. Section in filters>>48", "ERROR - Cannot find a filter with name>>Guns" } },
		};
		for (const Case& c : cases) {
			SCOPED_TRACE(c.name);
			// Check deduces T from its argument, so the armor needs a call of its own; the other
			// rows name weapons.
			if (std::string_view(c.form) == "Suit") {
				Check(Suit(), c);
			} else {
				Check(FormOf<TESObjectWEAP>(c.form), c);
			}
		}
		ExpectGameBlocksLive();
	}

	TEST_F(AttachParents, AFormWhoseRangeIsNotValidIsReportedAndLeftAlone)
	{
		auto&      range = Suit().attachParents;
		const auto saved = range;
		// A null _last beside a set _first makes the range invalid while the array itself stays
		// untouched.
		range._last = nullptr;
		// The texts are compared whole: add and remove end their report with a full stop, replace
		// and clear do not.
		const std::vector<std::pair<Edit, std::string>> cases{
			{ { Op::Add, "KwA" }, "ERROR - Critical error - cannot edit form." },
			{ { Op::Remove, "KwB" }, "ERROR - Critical error - cannot edit form." },
			{ { Op::Replace, "KwB,KwA" }, "ERROR - Critical error - cannot edit form" },
			{ { Op::Clear, "" }, "ERROR - Critical error - cannot edit form" },
		};
		for (const auto& [edit, report] : cases) {
			SCOPED_TRACE(report);
			Run(&Suit(), edit);
			EXPECT_EQ(Console().back(), report);
			// A refused edit must not leave a record behind, or the end of the pass would have
			// something to write to the broken form.
			EXPECT_TRUE(APPR::v_ArmorBGSEntries.empty());
		}
		Input::ApplyAndClearStoredArrays();
		EXPECT_EQ(range._first, saved._first);
		EXPECT_EQ(range._last, nullptr);
		EXPECT_TRUE(Input::vOldEntries.empty());
		range = saved;
	}

	TEST_F(AttachParents, EachFormTypeKeepsItsOwnStore)
	{
		APPR::AddRemoveForm(&Rifle(), "KwD", APPR::AddToArray<TESObjectWEAP>);
		APPR::AddRemoveForm(&Suit(), "KwD", APPR::AddToArray<TESObjectARMO>);
		EXPECT_EQ(APPR::v_WeaponBGSEntries.size(), 1u);
		EXPECT_EQ(APPR::v_ArmorBGSEntries.size(), 1u);
		// KwD has the ID 000104 in the first plugin, hence 00000104.
		EXPECT_TRUE(_log.Contains("Adding entry to vector>>>00000104"));
		Input::ApplyAndClearStoredArrays();
		EXPECT_TRUE(_log.Contains("Applying changes for AttachParentsArray::v_ArmorBGSEntries array."));
		// Suit had one keyword and Rifle two; each gained KwD.
		EXPECT_EQ(Suit().attachParents.size(), 2u);
		EXPECT_EQ(Rifle().attachParents.size(), 3u);
		Input::RestoreOldEnries();
		EXPECT_TRUE(_log.Contains("Restoring ARMO"));
		EXPECT_EQ(Suit().attachParents.size(), 1u);
		ExpectGameBlocksLive();
	}

	// A line of many weapons out of debug mode: each weapon gets what its own add_APPR and rmv_APPR would
	// give it in turn, also where a weapon cannot be edited, where a value names a filter, and where the
	// line holds another modifier or a missing filter.
	struct LineCase
	{
		const char*                                                   name;
		std::vector<const char*>                                      weapons; // "Broken": the Rifle with a range that is not valid
		const char*                                                   modifiers;
		// Also fixes the number of records: a weapon missing here, such as Broken, must have none.
		std::vector<std::pair<const char*, std::vector<std::string>>> staged; // weapon, keywords
	};

	// In the first case Rifle goes from KwA KwC to KwA KwC KwB KwD, and the remove then leaves KwC
	// KwB KwD. Where Bare is listed twice, the line is applied to it twice, giving KwB KwB in a
	// single record.
	TEST_F(AttachParents, ALineOfManyWeaponsGivesEachWhatItsOwnEditsWould)
	{
		const std::vector<LineCase> cases{
			{ "an add and a remove", { "Bare", "Rifle" }, "add_APPR(KwB,KwD)|rmv_APPR(KwA)", { { "Bare", { "KwB", "KwD" } }, { "Rifle", { "KwC", "KwB", "KwD" } } } },
			{ "a filter of keywords", { "Bare", "Rifle" }, "add_APPR(^Slots)|rmv_APPR(KwC)", { { "Bare", { "KwD", "KwA" } }, { "Rifle", { "KwA", "KwD", "KwA" } } } },
			{ "a weapon that cannot be edited", { "Bare", "Broken", "Bare" }, "add_APPR(KwB)|rmv_APPR(KwD)", { { "Bare", { "KwB", "KwB" } } } },
			{ "a piece not found", { "Broken", "Bare" }, "add_APPR(Nope,KwB)", { { "Bare", { "KwB" } } } },
			{ "a missing filter", { "Bare", "Rifle" }, "add_APPR(^Missing)|add_APPR(KwB)", { { "Bare", { "KwB" } }, { "Rifle", { "KwA", "KwC", "KwB" } } } },
			{ "another modifier", { "Bare", "Rifle" }, "add_APPR(KwB)|rmv_APPR(KwA)|clr_APPR()|add_APPR(KwD)", { { "Bare", { "KwD" } }, { "Rifle", { "KwD" } } } },
		};
		// The fixture's constructor turned debug mode on, so it has to go off before the first
		// line runs.
		INI::bDebugMode = false;
		auto&      rifleRange = Rifle().attachParents;
		const auto saved = rifleRange;
		for (const LineCase& c : cases) {
			SCOPED_TRACE(c.name);
			MakeFilters();
			std::vector<TESObjectWEAP*> weapons;
			// As string_view, the names compare by text; two const char* would compare by address.
			for (const std::string_view name : c.weapons) {
				weapons.push_back(&FormOf<TESObjectWEAP>(name == "Broken" ? "Rifle" : name));
			}
			// Broken is the Rifle itself, so one case cannot use both names.
			rifleRange._last = std::ranges::find(c.weapons, std::string_view("Broken")) != c.weapons.end() ? nullptr : saved._last;
			++Input::CurrentLineSerial;
			Input::ProcessModifiersForFormsCached(weapons, c.modifiers);
			EXPECT_EQ(APPR::v_WeaponBGSEntries.size(), c.staged.size());
			for (const auto& [name, keywords] : c.staged) {
				// Find does not create a record, so a weapon the line failed to stage shows up as
				// null.
				auto* const record = APPR::v_WeaponBGSEntries.Find(FormOf<TESObjectWEAP>(name));
				ASSERT_NE(record, nullptr) << name;
				std::vector<RE::BGSKeyword*> expected;
				for (const auto& keyword : keywords) {
					expected.push_back(Keyword(keyword));
				}
				EXPECT_EQ(record->entries, expected) << name;
			}
			// Has to come before the arrays are applied: afterwards it would overwrite the range
			// just written to the Rifle.
			rifleRange = saved;
			Input::ApplyAndClearStoredArrays();
			Input::RestoreOldEnries();
		}
	}
} // namespace
