// Staged changes of AVM entries, attach parents and leveled-list entries: one staged copy per form and
// pass, one write at the end of the pass or run, and the exact restore before a data reset (driven
// through the plugin's hooks at the simulated game's call sites). The plugin's code is linked in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "StagingWorld.h"
#include "driver/MyHooks.h"
#include "driver/SharedState.h"

namespace
{
	namespace APPR = Input::AttachParentsArray;
	using Input::ApplyAndClearStoredArrays;
	using Input::RestoreOldEnries;
	using Input::vOldEntries;
	using RE::TESObjectWEAP;

	// The start of the array a write replaced, and the plugin's block the write put there, of any kind.
	const void* ReplacedStart(const Input::RestoreRecord& a_record)
	{
		// The record is a variant with one alternative for each kind of list, and std::visit calls
		// the generic lambda with the alternative held.
		return std::visit(
			[](const auto& a_kind) -> const void* {
				// Chosen at compile time for each kind: the branch not taken is discarded, so it
				// need not compile for a kind that lacks the field it reads.
				if constexpr (requires { a_kind.old._first; }) {
					return a_kind.old._first;
				} else {
					// This kind keeps a bare pointer to the replaced entries instead of a whole
					// range.
					return a_kind.oldEntries;
				}
			},
			a_record);
	}

	const void* OwnBlock(const Input::RestoreRecord& a_record)
	{
		// Null when the write put no block of its own in the form, as for an attach-parent list
		// that was cleared. The restore then has nothing to free for that record.
		return std::visit([](const auto& a_kind) -> const void* { return a_kind.ownBlock; }, a_record);
	}

	// The two helpers belong together: the second checks exactly the state the first leaves once
	// it has been applied. Two tests use them, with debug logging on and off, so both are held to
	// the same result.
	class Staging : public vtest::StagingWorld
	{
	protected:
		// Two edits of each kind of list, on one form of each kind.
		void StageTwoEditsOfEveryKind()
		{
			// One call for each keyword, not a joined "KwB,KwD", so that the second call has to
			// find the record the first one staged. A fresh copy would lose KwB at the write.
			APPR::AddRemoveForm(&Rifle(), "KwB", APPR::AddToArray<TESObjectWEAP>);
			APPR::AddRemoveForm(&Rifle(), "KwD", APPR::AddToArray<TESObjectWEAP>);

			auto* const avm = Input::AVMData::GetOrCreateStoredAVMData(&Colours());
			// A failed ASSERT returns from this helper only, and the calling test goes on with
			// whatever was staged up to that point.
			ASSERT_NE(avm, nullptr);
			avm->entries.push_back(NewEntry("Green", "Textures\\Green.dds"));
			// The caller has to mark the record itself: editing the entries does not, and an
			// unmarked record is dropped at the write.
			avm->changed = true;
			// The second lookup must give the same record, with Green already in it. The intensity
			// set through this pointer then lands beside the first edit in one list of three
			// entries.
			auto* const avmAgain = Input::AVMData::GetOrCreateStoredAVMData(&Colours());
			ASSERT_EQ(avmAgain, avm);
			avmAgain->entries[0].intensity = 7;

			auto* const loot = Input::LeveledLists::GetOrCreateStoredItem(&Loot());
			// Leveled lists are staged in two steps: the lookup makes a record without entries,
			// and this call fills it from the form. Editing before it would work on an empty list.
			ASSERT_TRUE(loot->EntriesCopiedOrValid(&Loot()));
			// Loot starts with two entries, so one is left. Were the next EntriesCopiedOrValid to
			// copy again, the size would be back at two.
			loot->entries.pop_back();
			loot->changed = true;
			auto* const lootAgain = Input::LeveledLists::GetOrCreateStoredItem(&Loot());
			ASSERT_EQ(lootAgain, loot);
			ASSERT_TRUE(lootAgain->EntriesCopiedOrValid(&Loot()));
			ASSERT_EQ(lootAgain->entries.size(), 1u) << "copied once: the first edit is still there";
			lootAgain->entries[0].count = 9;
		}

		void ExpectTwoEditsOfEveryKindWritten()
		{
			const auto& rifle = Rifle().attachParents;
			// The added keywords stand behind KwA and KwC, in the order of the two calls.
			EXPECT_EQ(std::vector<RE::BGSKeyword*>(rifle.begin(), rifle.end()),
					  (std::vector<RE::BGSKeyword*>{ Keyword("KwA"), Keyword("KwC"), Keyword("KwB"), Keyword("KwD") }));
			// The written block has no spare room: the end of its storage is the end of its
			// entries.
			EXPECT_EQ(rifle._storageEnd, rifle._last);

			const auto& avm = Colours().entries;
			ASSERT_EQ(avm.size(), 3u);
			EXPECT_EQ(avm.begin()[0].name.view(), "Red");
			// The entry carries the edited intensity, while its colour and its null texture path
			// come through the staged copy unaltered.
			EXPECT_EQ(avm.begin()[0].intensity, 7);
			EXPECT_EQ(avm.begin()[0].color.alpha, 128);
			EXPECT_EQ(avm.begin()[0].texturePath.data(), nullptr) << "an unset string stays unset";
			EXPECT_EQ(avm.begin()[1].texturePath.view(), "Textures\\Blue.dds");
			EXPECT_EQ(avm.begin()[2].name.view(), "Green");

			const auto& loot = Loot().leveledList;
			ASSERT_EQ(loot.numEntries, 1);
			// The entry that was not popped, with the count from the second edit: both edits
			// reached the same copy.
			EXPECT_EQ(loot.entries[0].form, static_cast<RE::TESForm*>(&Rifle()));
			EXPECT_EQ(loot.entries[0].count, 9);
		}
	};

	TEST_F(Staging, EditsOfOneFormInOnePassShareOneCopyAndOneWrite)
	{
		StageTwoEditsOfEveryKind();
		EXPECT_EQ(APPR::v_WeaponBGSEntries.size(), 1u);
		EXPECT_EQ(Input::AVMData::vStored.size(), 1u);
		EXPECT_EQ(Input::LeveledLists::vStored.size(), 1u);
		// Both lines are expected for the rifle: the first edit creates the record and the second
		// one finds it.
		EXPECT_TRUE(_log.Contains("Found stored data,formID>>00000201"));
		EXPECT_TRUE(_log.Contains("Created new stored data for formID>>00000201"));
		EXPECT_EQ(game().StringReferences("Red"), 2u) << "the game's entry and the staged copy";

		// Read after the staging, so the difference below counts only what the write allocates.
		const auto allocations = game().Heap().allocations;
		ApplyAndClearStoredArrays();
		EXPECT_EQ(game().Heap().allocations - allocations, 3u) << "one block for each changed form";
		// One restore record for each written form, not for each edit: six edits on three forms
		// leave three.
		EXPECT_EQ(vOldEntries.size(), 3u);
		EXPECT_TRUE(APPR::v_WeaponBGSEntries.empty() && Input::AVMData::vStored.empty() && Input::LeveledLists::vStored.empty());
		ExpectTwoEditsOfEveryKindWritten();
		EXPECT_EQ(game().StringReferences("Red"), 2u) << "the game's entry and the written one; the staged copy let go";
		// Only the written entry still holds Green. A count of 2 would mean that clearing the
		// store had kept the staged reference.
		EXPECT_EQ(game().StringReferences("Green"), 1u);
		EXPECT_TRUE(_log.Contains("Applying changes for AttachParentsArray::v_WeaponBGSEntries array."));
		EXPECT_TRUE(_log.Contains("Applied changes for>>00000401"));
		EXPECT_FALSE(_log.Contains("Applying changes for AttachParentsArray::v_ArmorBGSEntries array.")) << "an empty store logs nothing";
		ExpectGameBlocksLive();
	}

	TEST_F(Staging, WithDebugModeOffNothingIsLoggedAndTheWritesAreTheSame)
	{
		// Switched off before the staging, because lookups log as well as writes.
		INI::bDebugMode = false;
		StageTwoEditsOfEveryKind();
		ApplyAndClearStoredArrays();
		ExpectTwoEditsOfEveryKindWritten();
		EXPECT_EQ(vOldEntries.size(), 3u);
		RestoreOldEnries();
		EXPECT_TRUE(vOldEntries.empty());
		// Checked after the restore, so the silence covers staging, writing and restoring
		// together.
		EXPECT_TRUE(_log.Lines().empty()) << _log.Text();
		EXPECT_TRUE(Console().empty());
	}

	TEST_F(Staging, RecordsOnlyLookedUpAreNotWritten)
	{
		const std::string arrays = Arrays();
		const auto        blocks = LiveBlocks();
		const auto        allocations = game().Heap().allocations;

		// Looking a record up copies the form's entries but leaves it unmarked, and the mark is
		// what the write goes by.
		ASSERT_NE(APPR::GetOrCreateStoredData(&Rifle(), APPR::v_WeaponBGSEntries), nullptr);
		ASSERT_NE(APPR::GetOrCreateStoredData(&Suit(), APPR::v_ArmorBGSEntries), nullptr);
		ASSERT_NE(Input::AVMData::GetOrCreateStoredAVMData(&Colours()), nullptr);
		ASSERT_TRUE(Input::LeveledLists::GetOrCreateStoredItem(&Loot())->EntriesCopiedOrValid(&Loot()));
		APPR::AddRemoveForm(&Suit(), "KwD", APPR::RemoveFromArray<RE::TESObjectARMO>); // not there: nothing changes
		// A list whose line set only its flags: marked, but its entries never copied.
		Input::LeveledLists::GetOrCreateStoredItem(&NoList())->changed = true;

		ApplyAndClearStoredArrays();
		EXPECT_EQ(Arrays(), arrays);
		EXPECT_TRUE(vOldEntries.empty());
		// The total of allocations is compared as well as the live blocks: a block allocated and
		// freed again would leave the live count equal and still show here.
		EXPECT_EQ(game().Heap().allocations, allocations);
		EXPECT_EQ(LiveBlocks(), blocks);
		EXPECT_EQ(References(), (std::vector<std::size_t>{ 1, 1, 1 })) << "the staged copies let go of their strings";
		EXPECT_TRUE(Input::AVMData::vStored.empty() && Input::LeveledLists::vStored.empty());
	}

	// A pass and two runs on request, each changing the same forms: three writes since the reset,
	// undone from the last, so the forms end with the arrays they had before the pass.
	TEST_F(Staging, EveryWriteSinceTheResetIsUndoneLastFirst)
	{
		const std::string arrays = Arrays();
		const auto        blocks = LiveBlocks();
		// Texts passed in are counted after the fixture's own three, so the strings of the added
		// entry are watched too.
		const auto        references = References({ "Green" });

		// Each run edits the same two forms, the AVM form and the rifle, so each leaves two
		// restore records. A later run stages from what the earlier one wrote, not from the game's
		// first arrays.
		const std::vector<std::function<void()>> runs{
			[&] {
				auto* avm = Input::AVMData::GetOrCreateStoredAVMData(&Colours());
				avm->entries.push_back(NewEntry("Green", "Textures\\Green.dds"));
				avm->changed = true;
				APPR::AddRemoveForm(&Rifle(), "KwB", APPR::AddToArray<TESObjectWEAP>);
			},
			[&] {
				auto* avm = Input::AVMData::GetOrCreateStoredAVMData(&Colours());
				// The list holds Red, Blue and Green by now. Red goes, and Blue and Green are left
				// for the third run.
				avm->entries.erase(avm->entries.begin());
				avm->changed = true;
				APPR::ClearArray(&Rifle()); // written as three null pointers
			},
			[&] {
				auto* avm = Input::AVMData::GetOrCreateStoredAVMData(&Colours());
				// The last entry is Green, at index 1 of the two that are left.
				avm->entries.back().color.red = 99;
				avm->changed = true;
				// Added to the list the second run emptied, so KwD ends up alone in it.
				APPR::AddRemoveForm(&Rifle(), "KwD", APPR::AddToArray<TESObjectWEAP>);
			},
		};
		for (std::size_t run = 0; run < runs.size(); ++run) {
			runs[run]();
			ApplyAndClearStoredArrays();
			// The records pile up over the runs, 2, 4, then 6, because nothing but a restore
			// removes them.
			ASSERT_EQ(vOldEntries.size(), 2 * (run + 1));
		}
		// Each write replaced what the write before it put there.
		for (std::size_t index = 2; index < vOldEntries.size(); ++index) {
			// With two records a run in a fixed order, the same form's earlier write is two places
			// back. At index 5 both sides are null: the third run replaced the empty list that
			// record 3 had written.
			EXPECT_EQ(ReplacedStart(vOldEntries[index]), OwnBlock(vOldEntries[index - 2])) << index;
		}
		// Within a run the AVM record comes before the weapon's, so index 3 is the rifle in the
		// second run.
		EXPECT_EQ(OwnBlock(vOldEntries[3]), nullptr) << "the emptied list has no block of its own";
		EXPECT_EQ(Rifle().attachParents.size(), 1u);
		EXPECT_EQ(Colours().entries.size(), 2u);
		EXPECT_EQ(Colours().entries.begin()[1].color.red, 99);

		// The order matters: undone from the first to the last, the rifle would end with what
		// record 5 replaced, the empty list, instead of KwA and KwC.
		RestoreOldEnries();
		EXPECT_TRUE(vOldEntries.empty());
		EXPECT_EQ(Arrays(), arrays);
		EXPECT_EQ(LiveBlocks(), blocks) << "every block the plugin wrote is freed";
		EXPECT_EQ(References({ "Green" }), references);
		// Three runs with two forms each.
		EXPECT_TRUE(_log.Contains("Restoring old entries before reset,count>>6"));
		EXPECT_TRUE(_log.Contains("Restoring WEAP"));
		EXPECT_TRUE(_log.Contains("Deleting AVM VSMK entries done."));
		ExpectGameBlocksLive();
	}

	TEST_F(Staging, EmptiedListsAreWrittenAndGivenBack)
	{
		const std::string arrays = Arrays();
		const auto        blocks = LiveBlocks();

		APPR::ClearArray(&Rifle());
		APPR::ClearArray(&Bare()); // already without an array: still written
		auto* const loot = Input::LeveledLists::GetOrCreateStoredItem(&Loot());
		ASSERT_TRUE(loot->EntriesCopiedOrValid(&Loot()));
		// The entries must be copied before they are cleared. A marked record whose entries were
		// never copied is not written at all, so the list would keep its two entries.
		loot->entries.clear();
		loot->changed = true;
		auto* const avm = Input::AVMData::GetOrCreateStoredAVMData(&Colours());
		avm->entries.clear();
		avm->changed = true;
		ApplyAndClearStoredArrays();

		const auto& rifle = Rifle().attachParents;
		EXPECT_TRUE(rifle._first == nullptr && rifle._last == nullptr && rifle._storageEnd == nullptr);
		EXPECT_EQ(Bare().attachParents._first, nullptr);
		const auto& list = Loot().leveledList;
		EXPECT_EQ(list.numEntries, 0);
		ASSERT_NE(list.entries, nullptr) << "an emptied list keeps an array, never a null pointer";
		EXPECT_TRUE(game().IsLiveHeapBlock(list.entries));
		// Four forms are marked but only three are written. The AVM list is refused when empty,
		// while the other two kinds accept it.
		EXPECT_EQ(Colours().entries.size(), 2u) << "an emptied AVM list is not written";
		EXPECT_TRUE(_log.Contains("---------------Entries are empty after all changes - cannot apply."));
		ASSERT_EQ(vOldEntries.size(), 3u) << "both weapons and the leveled list";
		// The weapons are written before the leveled list, so index 0 is a cleared attach-parent
		// list, which has no block.
		EXPECT_EQ(OwnBlock(vOldEntries[0]), nullptr);
		// The arrays the writes replaced stay allocated, since the restore records still point at
		// them, so the count can only grow by new blocks.
		EXPECT_EQ(LiveBlocks(), blocks + 1) << "only the leveled list's block";
		ExpectGameBlocksLive();

		RestoreOldEnries();
		EXPECT_EQ(Arrays(), arrays);
		EXPECT_EQ(LiveBlocks(), blocks);
		ExpectGameBlocksLive();
	}

	TEST_F(Staging, AnEmptiedLeveledListTheHeapHasNoRoomForGetsCountZeroOnItsOwnArray)
	{
		const std::string arrays = Arrays();
		// Kept to show that the write leaves the pointer alone and that the restore brings the
		// count back.
		auto* const       entries = Loot().leveledList.entries;
		const auto        count = Loot().leveledList.numEntries;
		const auto        blocks = LiveBlocks();
		auto* const       loot = Input::LeveledLists::GetOrCreateStoredItem(&Loot());
		ASSERT_TRUE(loot->EntriesCopiedOrValid(&Loot()));
		loot->entries.clear();
		loot->changed = true;
		// Armed after the staging, so that the one refusal falls on the block the write asks for.
		// The refused count below confirms that it did ask.
		game().RefuseAllocations(1);
		ApplyAndClearStoredArrays();

		EXPECT_EQ(game().Heap().refused, 1u);
		EXPECT_EQ(Loot().leveledList.numEntries, 0);
		EXPECT_EQ(Loot().leveledList.entries, entries) << "the game's array stays in place";
		ASSERT_EQ(vOldEntries.size(), 1u);
		EXPECT_EQ(OwnBlock(vOldEntries[0]), nullptr) << "nothing for the restore to free";
		// Falling back to the game's own array counts as a successful write, so no error may be
		// printed.
		EXPECT_TRUE(std::ranges::none_of(Console(), [](const std::string& a_line) { return a_line.starts_with("ERROR"); }));

		RestoreOldEnries();
		// Pointer and block never changed here, so the count is what the restore has to put back.
		EXPECT_EQ(Loot().leveledList.numEntries, count);
		EXPECT_EQ(Arrays(), arrays);
		EXPECT_EQ(LiveBlocks(), blocks);
		ExpectGameBlocksLive();
	}

	TEST_F(Staging, LeveledListsAreWrittenOnlyWithinTheirOneByteCount)
	{
		// Stages the list anew, brings it to the given size with copies of its first entry and
		// tells whether one more would fit. Each call needs the store cleared by an apply before
		// it, or it would go on with the old record.
		const auto fill = [&](std::size_t a_count) {
			auto* const loot = Input::LeveledLists::GetOrCreateStoredItem(&Loot());
			// EXPECT and not ASSERT, because ASSERT returns without a value and this lambda
			// returns a bool.
			EXPECT_TRUE(loot->EntriesCopiedOrValid(&Loot()));
			loot->entries.resize(a_count, loot->entries.front());
			loot->changed = true;
			return loot->CanAddNewItem();
		};

		const std::string arrays = Arrays();
		// One entry too many: 256 stored in one byte would read as 0.
		EXPECT_FALSE(fill(256));
		ApplyAndClearStoredArrays();
		EXPECT_EQ(Arrays(), arrays) << "never written: the count would wrap";
		EXPECT_TRUE(vOldEntries.empty());
		EXPECT_EQ(Console().back(), "ERROR - Leveled list>>00000501 has 256 entries, more than the 255 a list can hold - not written.");

		// The largest list that can be written. It is full, so CanAddNewItem says no, yet the
		// write accepts it.
		EXPECT_FALSE(fill(255));
		ApplyAndClearStoredArrays();
		EXPECT_EQ(Loot().leveledList.numEntries, 255);
		EXPECT_EQ(vOldEntries.size(), 1u);

		// The game's list now has the 255 entries written above. The new copy is cut to 254, which
		// leaves one place.
		EXPECT_TRUE(fill(254)) << "one more fits";
	}

	TEST_F(Staging, ALeveledListWithoutAnArrayCannotBeEditedInThePass)
	{
		// The lookup succeeds even for a form without an array. The refusal comes from the step
		// that copies the entries, so callers have to test that result.
		auto* const none = Input::LeveledLists::GetOrCreateStoredItem(&NoList());
		ASSERT_NE(none, nullptr);
		EXPECT_FALSE(none->EntriesCopiedOrValid(&NoList()));
		EXPECT_TRUE(none->invalid);
		EXPECT_TRUE(_log.Contains("No leveled list in form>>00000502"));
		// The second refusal is answered from the invalid flag and logs another message, without
		// looking at the form again.
		EXPECT_FALSE(none->EntriesCopiedOrValid(&NoList()));
		EXPECT_TRUE(_log.Contains("Entries are not valid for >> 00000502"));

		auto* const loot = Input::LeveledLists::GetOrCreateStoredItem(&Loot());
		EXPECT_FALSE(loot->EntriesCopiedOrValid(&NoList())) << "another list's entries are never copied into a record";
		EXPECT_FALSE(loot->entriesCopied);
		// The mismatch above did not mark the record invalid, so its own list can still be copied.
		EXPECT_TRUE(loot->EntriesCopiedOrValid(&Loot()));
		EXPECT_EQ(loot->entries.size(), 2u);
		EXPECT_TRUE(_log.Contains("COPYING--Form in original array>>00000301"));
	}

	// A form whose range pointers are not a valid range gets no record; one without a first entry is
	// staged empty.
	TEST_F(Staging, RangesThatAreNotValidAreNotStaged)
	{
		enum class Kind
		{
			AVM,
			Weapon
		};
		struct Case
		{
			const char*    name;
			Kind           kind;
			std::ptrdiff_t lastOffset; // bytes from the first entry; 0 with nullLast: a null past-last pointer
			bool           nullLast;
			// A logged line has to begin with this text; it may go on after it.
			std::string    log;
			// The exact console line expected, or empty when the case may print nothing.
			std::string    console;
		};
		// For the weapon, whose entries are 8-byte pointers, -8 puts the end one whole entry
		// before the start, and 12 is one and a half entries.
		const std::vector<Case> cases{
			{ "AVM without a last entry", Kind::AVM, 0, true, "No last entry in form>>00000401. DATA IS NOT VALID - CANNOT EDIT THIS FORM",
			  "ERROR - No last entry in form>>00000401. DATA IS NOT VALID - CANNOT EDIT THIS FORM" },
			{ "weapon without a last entry", Kind::Weapon, 0, true, "No last entry in form>>00000201. DATA IS NOT VALID - CANNOT EDIT THIS FORM", "" },
			{ "AVM last before first", Kind::AVM, -24, false, "Last entry is less than first entry - should not happen - CANNOT EDIT THIS FORM>>00000401", "" },
			{ "weapon last before first", Kind::Weapon, -8, false, "Last entry is less than first entry - should not happen - CANNOT EDIT THIS FORM>>00000201", "" },
			{ "AVM part of an entry", Kind::AVM, 30, false, "Pointers of entries are messed up - should not happen - CANNOT EDIT THIS FORM>>00000401", "" },
			{ "weapon part of an entry", Kind::Weapon, 12, false, "Pointers of entries are messed up - should not happen - CANNOT EDIT THIS FORM>>00000201", "" },
		};
		// Points the range's past-last pointer elsewhere for one staging attempt.
		const auto stageWithLast = [](auto& a_range, const Case& a_case, auto a_stage) {
			// The whole range is saved and put back before returning, so the form is damaged only
			// while a_stage runs and the next case starts from valid pointers.
			const auto saved = a_range;
			// Counted in bytes because an offset such as 12 falls inside an entry, which
			// arithmetic on the typed pointer could not reach.
			auto*      first = reinterpret_cast<std::byte*>(a_range._first);
			a_range._last = a_case.nullLast ? nullptr : reinterpret_cast<decltype(a_range._last)>(first + a_case.lastOffset);
			const bool staged = a_stage() != nullptr;
			a_range = saved;
			return staged;
		};
		for (const Case& c : cases) {
			SCOPED_TRACE(c.name);
			_log.Clear();
			// The console is not cleared between cases, unlike the log, so new lines are told by
			// the count from before.
			const auto seen = Console().size();
			// The lookup is passed as a lambda so that it runs after the pointer has been moved.
			// As a plain argument it would run first and see a valid range.
			const bool staged = c.kind == Kind::AVM
									? stageWithLast(Colours().entries, c, [&] { return Input::AVMData::GetOrCreateStoredAVMData(&Colours()); })
									: stageWithLast(Rifle().attachParents, c, [&] { return APPR::GetOrCreateStoredData(&Rifle(), APPR::v_WeaponBGSEntries); });

			EXPECT_FALSE(staged);
			// A record left behind would also spoil the next case on the same form, whose lookup
			// would find it and not check the range.
			EXPECT_TRUE(Input::AVMData::vStored.empty() && APPR::v_WeaponBGSEntries.empty());
			EXPECT_TRUE(std::ranges::any_of(_log.Lines(), [&](const std::string& a_line) { return a_line.starts_with(c.log); })) << _log.Text();
			EXPECT_TRUE(_log.Contains("DATA NOT VALID - not creating."));
			if (c.console.empty()) {
				EXPECT_EQ(Console().size(), seen);
			} else {
				ASSERT_GT(Console().size(), seen);
				EXPECT_EQ(Console().back(), c.console);
			}
		}

		// A null first entry is an empty list, not a broken one, so the form gets a record and
		// keywords can still be added to it.
		auto* const bare = APPR::GetOrCreateStoredData(&Bare(), APPR::v_WeaponBGSEntries);
		ASSERT_NE(bare, nullptr);
		EXPECT_TRUE(bare->entries.empty());
		EXPECT_TRUE(_log.Contains("No first entry in form>>00000202"));
	}

	TEST(AVMEntryEquality, ComparesTextsAndForColourEntriesTheColour)
	{
		// Points the strings straight at the literals without the game's pool, which this test
		// does not set up. The comparisons only read them.
		const auto entry = [](const char* a_name, const char* a_path, RE::AVMData::Entry::Color a_color, std::int32_t a_intensity = 64) {
			RE::AVMData::Entry made{};
			made.name._data = a_name;
			made.texturePath._data = a_path;
			made.color = a_color;
			made.intensity = a_intensity;
			return made;
		};
		static const char redCopy[] = "Red"; // the same text at another address
		struct Case
		{
			const char*        name;
			RE::AVMData::Entry left;
			RE::AVMData::Entry right;
			bool               sameText;
			// Can be true only if sameText is. The rows whose texts differ use equal colours, so
			// their second false comes from the text alone.
			bool               sameTextAndColor;
		};
		const Case cases[]{
			{ "identical", entry("Red", "a", { 1, 2, 3, 4 }), entry(redCopy, "a", { 1, 2, 3, 4 }), true, true },
			{ "intensity is never compared", entry("Red", "a", { 1, 2, 3, 4 }, 1), entry("Red", "a", { 1, 2, 3, 4 }, 2), true, true },
			{ "unset path equals the empty text", entry("Red", nullptr, {}), entry("Red", "", {}), true, true },
			{ "unset name equals the empty text", entry(nullptr, "a", {}), entry("", "a", {}), true, true },
			{ "names differ in case", entry("Red", "a", {}), entry("red", "a", {}), false, false },
			{ "paths differ", entry("Red", "a", {}), entry("Red", "ab", {}), false, false },
			{ "alpha differs", entry("Red", "a", { 1, 2, 3, 4 }), entry("Red", "a", { 1, 2, 3, 5 }), true, false },
			{ "red differs", entry("Red", "a", { 1, 2, 3, 4 }), entry("Red", "a", { 0, 2, 3, 4 }), true, false },
		};
		for (const Case& c : cases) {
			EXPECT_EQ(Input::AVMData::IsSameEntryText(c.left, c.right), c.sameText) << c.name;
			EXPECT_EQ(Input::AVMData::IsSameEntryTextAndColor(c.left, c.right), c.sameTextAndColor) << c.name;
		}
	}

	// The same world with the plugin's data-reset hooks written into the game's call sites.
	class StagingAcrossResets : public Staging
	{
	protected:
		StagingAcrossResets()
		{
			// ASSERT cannot be used in a constructor. Throwing keeps the test body from running
			// without hooks, where a missing restore would look like a fault of the staging.
			if (!MyHooks::Install()) {
				throw std::runtime_error("the data-reset hooks could not be installed");
			}
			InitializeProcessingLock();
		}
		// The flag is global and outlives the fixture, so it is taken back here, before the base
		// class takes the world down.
		~StagingAcrossResets() override { bProcessingLockReady.store(false); }

		// Edits of every kind, written as at the end of a pass: a new keyword, an emptied armor, a new
		// AVM entry with a text of its own, a removed leveled entry.
		void StageAndApply()
		{
			// Two names in one call give one record, so each StageAndApply writes four forms in
			// all.
			APPR::AddRemoveForm(&Rifle(), "KwB,KwD", APPR::AddToArray<TESObjectWEAP>);
			APPR::ClearArray(&Suit());
			auto* const avm = Input::AVMData::GetOrCreateStoredAVMData(&Colours());
			avm->entries.push_back(NewEntry("Extra", "Textures\\Extra.dds"));
			avm->changed = true;
			auto* const loot = Input::LeveledLists::GetOrCreateStoredItem(&Loot());
			ASSERT_TRUE(loot->EntriesCopiedOrValid(&Loot()));
			// Run a second time without a reset, this takes the one entry left, and the list is
			// written empty.
			loot->entries.erase(loot->entries.begin());
			loot->changed = true;
			ApplyAndClearStoredArrays();
		}
	};

	TEST_F(StagingAcrossResets, InsideTheGamesResetEveryArrayIsTheGamesOwnAtItsAddress)
	{
		const std::string arrays = Arrays();
		StageAndApply(); // the pass
		StageAndApply(); // a run on request, on top of it
		// Four forms, written twice. The second run also writes the suit, though it is already
		// empty.
		ASSERT_EQ(vOldEntries.size(), 8u);
		// Without a real change here, the equality checked during the reset would prove nothing.
		ASSERT_NE(Arrays(), arrays);

		std::string during;
		// Starts away from 0, so the check for 0 fails if the callback was never run.
		std::size_t recordsDuring = 99;
		// Runs inside the game's own call, after the hook has had its turn: what is read here is
		// what the game would find when it resets its data.
		game().DuringGameCall(sim::CallSite::BeforeDataReset, [&] {
			during = Arrays();
			recordsDuring = vOldEntries.size();
		});
		game().RunDataReset(0);

		EXPECT_EQ(during, arrays);
		EXPECT_EQ(recordsDuring, 0u);
		EXPECT_EQ(Arrays(), arrays) << "the pass after the reset had nothing to stage";
		EXPECT_TRUE(_log.Contains("Restoring old entries before reset,count>>8"));
		ExpectGameBlocksLive();
	}

	TEST_F(StagingAcrossResets, AThousandResetCyclesLeaveTheHeapAndThePoolAsTheFirst)
	{
		INI::bDebugMode = false; // a thousand cycles of debug lines say nothing more
		const std::vector<std::string> added{ "Extra", "Textures\\Extra.dds" };
		const auto                     cycle = [&] {
            StageAndApply();
            game().RunDataReset(0);
		};
		// The state after one full cycle is the baseline, so the other 999 are compared with a
		// world that has already been staged, written and reset once.
		cycle();
		const auto blocks = LiveBlocks();
		const auto references = References(added);
		// The fixture's own three strings keep one reference each, and the two added texts are
		// back at none.
		EXPECT_EQ(references, (std::vector<std::size_t>{ 1, 1, 1, 0, 0 }));
		const std::string arrays = Arrays();

		// Starts at 1 because the baseline cycle was the first, which makes the 1000 calls checked
		// below.
		for (int index = 1; index < 1000; ++index) {
			cycle();
		}
		EXPECT_EQ(LiveBlocks(), blocks);
		EXPECT_EQ(References(added), references);
		EXPECT_EQ(Arrays(), arrays);
		EXPECT_EQ(game().Called(sim::CallSite::BeforeDataReset).calls, 1000);
		ExpectGameBlocksLive();
	}
	// A store answers each form with its own record whatever the order of the questions: the order of
	// creation (which a "*" or "+" line repeats), another order, a form asked twice, one never staged, a
	// second object of a staged identifier, and after it was cleared.
	TEST(StagedStore, FindsEachFormsOwnRecordInAnyOrder)
	{
		// A std::map keeps its elements in place when others are added, so references to forms
		// handed out earlier stay valid.
		std::map<std::uint32_t, RE::TESForm> forms;
		// The return type is spelled out because plain deduction would drop the reference and give
		// a copy of the form.
		const auto                           form = [&](std::uint32_t a_formID) -> RE::TESForm& {
            RE::TESForm& found = forms[a_formID];
            found.formID = a_formID;
            return found;
		};
		Input::StagedStore<std::uint32_t> store;
		// Not in rising order: 0x30 is added before 0x20, so a search that took the records as
		// sorted by identifier would fail.
		const std::vector<std::uint32_t>  formIDs{ 0x10, 0x30, 0x20, 0x40, 0x50 };
		for (const std::uint32_t formID : formIDs) {
			// The stored value differs from the identifier, so a record answered for the wrong
			// form shows up in the comparison.
			store.Add(form(formID), formID + 1);
		}
		const std::vector<std::vector<std::uint32_t>> orders{
			formIDs,
			{ 0x50, 0x40, 0x20, 0x30, 0x10 },
			{ 0x10, 0x20, 0x30, 0x40, 0x50 },
			{ 0x30, 0x30, 0x50, 0x10, 0x40, 0x20 },
		};
		for (const auto& order : orders) {
			for (const std::uint32_t formID : order) {
				const std::uint32_t* const found = store.Find(form(formID));
				ASSERT_NE(found, nullptr) << std::hex << formID;
				EXPECT_EQ(*found, formID + 1) << std::hex << formID;
			}
		}
		EXPECT_EQ(store.Find(form(0x60)), nullptr);
		EXPECT_EQ(*store.Find(form(0x10)), 0x11u) << "a miss leaves the next guess sound";
		EXPECT_EQ(*store.Find(form(0x30)), 0x31u);
		RE::TESForm copy = form(0x20);
		EXPECT_EQ(*store.Find(copy), 0x21u) << "another object of a staged identifier";
		store.clear();
		EXPECT_EQ(store.Find(form(0x10)), nullptr);
		EXPECT_EQ(store.Find(form(0x30)), nullptr);
		// Added with a new value: an answer of 0x31 would be the record from before the clear.
		store.Add(form(0x30), 7);
		EXPECT_EQ(*store.Find(form(0x30)), 7u);
		EXPECT_EQ(store.Find(form(0x20)), nullptr) << "no identifier of before the clear is left";
	}
} // namespace
