// [AVMData] lines as a mod author sees them: the entry texts each AVM type takes, which entries remove
// and replace find, the list the world holds after the pass, and what the game holds while it resets.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <RE/Forms.h>

#include "MemberChanges.h"
#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// The order of the members is the order of the braces in the tables: { 1, 2, 3, 4 } means red
	// 1 and alpha 4. Empty braces give four zeros.
	struct Colour
	{
		int red, green, blue, alpha;
	};

	// An entry as the world file writes it; an unset text is null.
	Json Entry(const char* a_name, const char* a_value, Colour a_colour = {}, int a_intensity = 64)
	{
		// The null check has to come first, as a string cannot be built from a null pointer. The
		// defaults of this function, colour zero and intensity 64, are also what the tables expect
		// of an entry newly added to a form of type 0 or 1.
		const auto text = [](const char* a_text) { return a_text ? Json(a_text) : Json(nullptr); };
		return Json{ { "name", text(a_name) },
					 { "texturePath", text(a_value) },
					 { "color", { { "red", a_colour.red }, { "green", a_colour.green }, { "blue", a_colour.blue }, { "alpha", a_colour.alpha } } },
					 { "intensity", a_intensity } };
	}

	// One AVM form per type, each starting with entries of its own. AVN has none; AV4 has a type no
	// entry text knows.
	std::string World()
	{
		// Gives a piece of member text to put behind the avmType, which is why those raw strings
		// end in a comma. Every element is an object and not a pair of name and value, so the list
		// becomes a JSON array even with a single element.
		const auto entries = [](std::initializer_list<Json> a_entries) { return "\"entries\":" + Json(a_entries).dump(); };
		// The two entries of AV3 share their name and differ in colour and intensity, so a result
		// shows which one was found. The intensities 5, 7, 9 and 10 differ from the default 64, so
		// an edit that resets the intensity shows as well.
		return MakeWorld({
			{ "AVMData", 0x810, "AV0", R"("avmType":0,)" + entries({ Entry("N0", "t0.dds", { 1, 2, 3, 4 }, 5) }) },
			{ "AVMData", 0x811, "AV1", R"("avmType":1,)" + entries({ Entry("A", "B", {}, 10), Entry("Foo", "Bar") }) },
			{ "AVMData", 0x812, "AV2", R"("avmType":2,)" + entries({ Entry("A", "B", { 1, 2, 3, 4 }, 7) }) },
			{ "AVMData", 0x813, "AV3", R"("avmType":3,)" + entries({ Entry("Red", nullptr, { 10, 20, 30, 40 }), Entry("Red", nullptr, { 1, 1, 1, 1 }, 9) }) },
			{ "AVMData", 0x814, "AV4", R"("avmType":4,)" + entries({ Entry("Odd", "One") }) },
			{ "AVMData", 0x815, "AVN", R"("avmType":1)" },
		});
	}

	// Must match the entries World() gives AV1, as the expected lists are built from it. It also
	// has to stay above the case tables: objects of one file are initialized in the order they are
	// declared.
	const Json kAV1 = { Entry("A", "B", {}, 10), Entry("Foo", "Bar") };
	const Json kAV3 = { Entry("Red", nullptr, { 10, 20, 30, 40 }), Entry("Red", nullptr, { 1, 1, 1, 1 }, 9) };

	// Takes the list by value, so the shared kAV1 and kAV3 stay as they are. The entry goes to the
	// end, where add_entr puts it.
	Json Plus(Json a_entries, const Json& a_entry)
	{
		a_entries.push_back(a_entry);
		return a_entries;
	}

	// The two lengths lie on either side of the limit: a text of 254 characters is taken, one of
	// 255 is refused.
	const std::string     kLongText(255, 'n');
	const std::string     kLongestText(254, 'n');
	// These lines are kept as named strings because the tables take their c_str(): the text has to
	// be built before the table and live as long as the tests do.
	const std::string     kLongNameLine = "[AVMData]\nAV1|add_entr(1:" + kLongText + ":v)";
	const std::string     kLongValueLine = "[AVMData]\nAV1|add_entr(1:n:" + kLongText + ")";
	const std::string     kLongestNameLine = "[AVMData]\nAV1|add_entr(1:" + kLongestText + ":v)";
	const std::string     kLongNameReport = "Maximum lenght is exceeded for name>>>>1:" + kLongText + ":v";
	const std::string     kLongValueReport = "Maximum lenght is exceeded for value>>>>1:n:" + kLongText;
	// Comes as a second report after the reason whenever add_entr or rmv_entr refuses its entry. A
	// refused replacement in rpl_entr gives the reason alone.
	constexpr const char* kNotExtracted = "AVMData - could not extract Decoded object";

	class AVMEntryTexts : public testing::TestWithParam<MemberCase>
	{};

	TEST_P(AVMEntryTexts, ChangeOnlyTheirFormsEntries)
	{
		// Each case gets a newly built world, so the cases do not depend on each other or on their
		// order.
		ExpectOnlyMemberChanged(World(), GetParam());
	}

	// An entry text is type:name:value, cut at the colons. The Count in a report is the index of
	// the empty field, from zero: 0 for an empty text, 1 for 1::Y and 2 for 1:X: with nothing
	// after the last colon. A value left out together with its colon is no error and stays null. A
	// form without entries is reported but still takes the new one.
	const MemberCase kNameAndValueCases[] = {
		{ "Type0", "[AVMData]\nAV0|add_entr(0:X:Y)", "AV0", "/entries", Json{ Entry("N0", "t0.dds", { 1, 2, 3, 4 }, 5), Entry("X", "Y") }, {} },
		{ "Type1", "[AVMData]\nAV1|add_entr(1:X:Y)", "AV1", "/entries", Plus(kAV1, Entry("X", "Y")), {} },
		{ "Type2SetsTheWholeColour", "[AVMData]\nAV2|add_entr(2:X:Y)", "AV2", "/entries", Json{ Entry("A", "B", { 1, 2, 3, 4 }, 7), Entry("X", "Y", { 255, 255, 255, 255 }) }, {} },
		{ "FourthFieldIgnored", "[AVMData]\nAV1|add_entr(1:X:Y:Z)", "AV1", "/entries", Plus(kAV1, Entry("X", "Y")), {} },
		{ "NameOnly", "[AVMData]\nAV1|add_entr(1:X)", "AV1", "/entries", Plus(kAV1, Entry("X", nullptr)), {} },
		{ "CommaStaysInTheName", "[AVMData]\nAV1|add_entr(1:X,Z:Y)", "AV1", "/entries", Plus(kAV1, Entry("X,Z", "Y")), {} },
		{ "QuotesStripped", "[AVMData]\nAV1|add_entr(1:\"X\":\"a b\")", "AV1", "/entries", Plus(kAV1, Entry("X", "a b")), {} },
		{ "TwoQuotesStay", "[AVMData]\nAV1|add_entr(1:\"\":Y)", "AV1", "/entries", Plus(kAV1, Entry("\"\"", "Y")), {} },
		{ "DuplicatesAdded", "[AVMData]\nAV1|add_entr(1:Foo:Bar)", "AV1", "/entries", Plus(kAV1, Entry("Foo", "Bar")), {} },
		{ "LongestName", kLongestNameLine.c_str(), "AV1", "/entries", Plus(kAV1, Entry(kLongestText.c_str(), "v")), {} },
		{ "ToAFormWithoutEntries", "[AVMData]\nAVN|add_entr(1:X:Y)", "AVN", "/entries", Json{ Entry("X", "Y") }, { "No first entry in form>>00000815" } },
		{ "OtherType", "[AVMData]\nAV1|add_entr(0:X:Y)", "AV1", "", {}, { "Type from the line 0 doesn't correspond with current AVMD type 1 - CANNOT ADD.Section>>0:X:Y", kNotExtracted } },
		{ "TypeNotANumber", "[AVMData]\nAV1|add_entr(one:X:Y)", "AV1", "", {}, { "Cannot convert to number from your input>>one:X:Y, part>>", kNotExtracted } },
		{ "Empty", "[AVMData]\nAV1|add_entr()", "AV1", "", {}, { "Lenght of current part is 0,Count>>0,string>>", kNotExtracted } },
		{ "EmptyName", "[AVMData]\nAV1|add_entr(1::Y)", "AV1", "", {}, { "Lenght of current part is 0,Count>>1,string>>", kNotExtracted } },
		{ "EmptyValue", "[AVMData]\nAV1|add_entr(1:X:)", "AV1", "", {}, { "Lenght of current part is 0,Count>>2,string>>", kNotExtracted } },
		{ "NameTooLong", kLongNameLine.c_str(), "AV1", "", {}, { kLongNameReport, kNotExtracted } },
		{ "ValueTooLong", kLongValueLine.c_str(), "AV1", "", {}, { kLongValueReport, kNotExtracted } },
		// An unknown type is first an entry of another type than the form's.
		{ "UnknownTypeOnAKnownForm", "[AVMData]\nAV1|add_entr(4:X:Y)", "AV1", "", {}, { "Type from the line 4 doesn't correspond with current AVMD type 1 - CANNOT ADD.Section>>4:X:Y", kNotExtracted } },
		{ "UnknownTypeOnAFormOfThatType", "[AVMData]\nAV4|add_entr(4:X:Y)", "AV4", "", {}, { "Type from the line 4 doesn't correspond with any known current AVMD types  - CANNOT ADD.Section>>4:X:Y", kNotExtracted } },
		{ "KnownTypeOnAnUnknownForm", "[AVMData]\nAV4|add_entr(1:X:Y)", "AV4", "", {}, { "Type from the line 1 doesn't correspond with current AVMD type 4 - CANNOT ADD.Section>>1:X:Y", kNotExtracted } },
	};
	INSTANTIATE_TEST_SUITE_P(NameAndValue, AVMEntryTexts, testing::ValuesIn(kNameAndValueCases), CaseName);

	// For type 3 the fields after the name are red, green, blue and alpha, and the texture path
	// stays null. Bytes left out at the end are zero, so 5:6 gives 5, 6, 0, 0. A byte outside 0 to
	// 255 refuses the whole entry: with 10:20:300:40 not even the 10 and 20 arrive. The empty
	// field in 3:Blue:1::1:1 is number 3, counted from the type.
	const MemberCase kColourCases[] = {
		{ "AllFour", "[AVMData]\nAV3|add_entr(3:Blue:5:6:7:8)", "AV3", "/entries", Plus(kAV3, Entry("Blue", nullptr, { 5, 6, 7, 8 })), {} },
		{ "NameOnly", "[AVMData]\nAV3|add_entr(3:Blue)", "AV3", "/entries", Plus(kAV3, Entry("Blue", nullptr)), {} },
		{ "TwoBytes", "[AVMData]\nAV3|add_entr(3:Blue:5:6)", "AV3", "/entries", Plus(kAV3, Entry("Blue", nullptr, { 5, 6, 0, 0 })), {} },
		{ "SeventhFieldIgnored", "[AVMData]\nAV3|add_entr(3:Blue:5:6:7:8:9)", "AV3", "/entries", Plus(kAV3, Entry("Blue", nullptr, { 5, 6, 7, 8 })), {} },
		{ "ByteOutOfRange", "[AVMData]\nAV3|add_entr(3:Blue:10:20:300:40)", "AV3", "", {}, { "Cannot convert to number from your input>>3:Blue:10:20:300:40, part>>", kNotExtracted } },
		{ "ByteNegative", "[AVMData]\nAV3|add_entr(3:Blue:-1:0:0:0)", "AV3", "", {}, { "Cannot convert to number from your input>>3:Blue:-1:0:0:0, part>>", kNotExtracted } },
		{ "EmptyByte", "[AVMData]\nAV3|add_entr(3:Blue:1::1:1)", "AV3", "", {}, { "Lenght of current part is 0,Count>>3,string>>", kNotExtracted } },
		{ "NameAndValueOnAColourForm", "[AVMData]\nAV3|add_entr(1:X:Y)", "AV3", "", {}, { "Type from the line 1 doesn't correspond with current AVMD type 3 - CANNOT ADD.Section>>1:X:Y", kNotExtracted } },
	};
	INSTANTIATE_TEST_SUITE_P(Colour, AVMEntryTexts, testing::ValuesIn(kColourCases), CaseName);

	// Remove and replace find the first entry equal by the form's type: texts for the types 0 to 2
	// (colour and intensity never compared), texts and colour for type 3. Replace keeps the place and
	// the intensity, and the colour unless the form is of type 3.
	const MemberCase kEqualityCases[] = {
		{ "RemoveByTexts", "[AVMData]\nAV1|rmv_entr(1:Foo:Bar)", "AV1", "/entries", Json{ Entry("A", "B", {}, 10) }, {} },
		{ "RemoveIgnoresIntensity", "[AVMData]\nAV1|rmv_entr(1:A:B)", "AV1", "/entries", Json{ Entry("Foo", "Bar") }, {} },
		{ "RemoveIsCaseSensitive", "[AVMData]\nAV1|rmv_entr(1:Foo:bar)", "AV1", "", {}, {} },
		{ "RemoveNeedsTheValue", "[AVMData]\nAV1|rmv_entr(1:Foo)", "AV1", "", {}, {} },
		{ "RemoveOnType2IgnoresTheColour", "[AVMData]\nAV2|rmv_entr(2:A:B)|add_entr(2:X:Y)", "AV2", "/entries", Json{ Entry("X", "Y", { 255, 255, 255, 255 }) }, {} },
		{ "RemoveOnType3ComparesTheColour", "[AVMData]\nAV3|rmv_entr(3:Red:1:1:1:1)", "AV3", "/entries", Json{ Entry("Red", nullptr, { 10, 20, 30, 40 }) }, {} },
		{ "RemoveOnType3OfAnotherColour", "[AVMData]\nAV3|rmv_entr(3:Red:1:1:1:2)", "AV3", "", {}, {} },
		{ "RemoveRefusedEntry", "[AVMData]\nAV1|rmv_entr(0:Foo:Bar)", "AV1", "", {}, { "Type from the line 0 doesn't correspond with current AVMD type 1 - CANNOT ADD.Section>>0:Foo:Bar", kNotExtracted } },
		{ "ReplaceInPlace", "[AVMData]\nAV1|rpl_entr(1:A:B,1:C:D)", "AV1", "/entries", Json{ Entry("C", "D", {}, 10), Entry("Foo", "Bar") }, {} },
		{ "ReplaceOnType2KeepsTheColour", "[AVMData]\nAV2|rpl_entr(2:A:B,2:C:D)", "AV2", "/entries", Json{ Entry("C", "D", { 1, 2, 3, 4 }, 7) }, {} },
		{ "ReplaceOnType3TakesTheColour", "[AVMData]\nAV3|rpl_entr(3:Red:1:1:1:1,3:Blue:5:6:7:8)", "AV3", "/entries", Json{ Entry("Red", nullptr, { 10, 20, 30, 40 }), Entry("Blue", nullptr, { 5, 6, 7, 8 }, 9) }, {} },
		{ "ReplaceWithTheSameText", "[AVMData]\nAV1|rpl_entr(1:Foo:Bar,1:Foo:Bar)", "AV1", "", {}, {} },
		{ "ReplaceOfNothingEqual", "[AVMData]\nAV1|rpl_entr(1:X:Y,1:C:D)", "AV1", "", {}, {} },
		{ "ReplaceCutsAtTheFirstComma", "[AVMData]\nAV1|rpl_entr(1:A:B,1:C,D:E)", "AV1", "/entries", Json{ Entry("C,D", "E", {}, 10), Entry("Foo", "Bar") }, {} },
		{ "ReplaceNeedsAComma", "[AVMData]\nAV1|rpl_entr(1:A:B)", "AV1", "", {}, { "No comma in>>1:A:B" } },
		{ "ReplaceWithARefusedEntry", "[AVMData]\nAV1|rpl_entr(1:A:B,2:C:D)", "AV1", "", {}, { "Type from the line 2 doesn't correspond with current AVMD type 1 - CANNOT ADD.Section>>2:C:D" } },
		// An emptied list is not written: the form keeps its entries.
		{ "ClearedListIsNotWritten", "[AVMData]\nAV1|clr_entr(anything)", "AV1", "", {}, {} },
		{ "RemovingEveryEntryIsNotWritten", "[AVMData]\nAV2|rmv_entr(2:A:B)", "AV2", "", {}, {} },
		{ "ClearThenAdd", "[AVMData]\nAV1|clr_entr()|add_entr(1:X:Y)", "AV1", "/entries", Json{ Entry("X", "Y") }, {} },
		{ "TypeOfTheForm", "[AVMData]\nAV1|type(3)", "AV1", "/avmType", 3, {} },
		{ "NoName", "[AVMData]\nAV1|name(\"x\")", "AV1", "", {}, { UnknownModifierReport("AVMD", 0x811) } },
	};
	// The type 2 removal adds an entry in the same line because an emptied list is not written,
	// and the removal alone would leave nothing to see. In 1:A:B,1:C,D:E the first comma ends the
	// entry to find, so the rest, 1:C,D:E, is the name C,D with the value E. On AV3 the entry with
	// intensity 9 is found by a text that carries none, and the replacement keeps that 9.
	INSTANTIATE_TEST_SUITE_P(Equality, AVMEntryTexts, testing::ValuesIn(kEqualityCases), CaseName);

	// Every test gets a session of its own and starts it itself, since some need patch files in
	// place before the pass and one has to measure the game before it.
	class AVMEntries : public testing::Test
	{
	protected:
		// Reads the world anew on each call, so it shows the state at that moment. The form is
		// returned by value because the world it is taken from ends with the call.
		Json Form(std::string_view a_editorID)
		{
			auto world = WorldNow(session);
			return FormOf(world, a_editorID);
		}
		// Reaches the live object in the game, for checks on addresses and for spoiling its data.
		// The cast is unchecked, so the editor ID must name an existing AVMData form.
		BGSAVMData& Data(std::string_view a_editorID) { return *static_cast<BGSAVMData*>(session.game().FindByEditorID(a_editorID)); }

		Session session;
	};

	TEST_F(AVMEntries, TypeSetEarlierInTheLineChecksTheLaterEntries)
	{
		session.StartAndPass(World());
		// The modifiers act from left to right. The form is of type 1 when 2:P:Q comes, which is
		// refused; after type(2) the entry 2:X:Y fits and 1:Z:Z no longer does.
		const auto out = session.RunText("[AVMData]\nAV1|add_entr(2:P:Q)|type(2)|add_entr(2:X:Y)|add_entr(1:Z:Z)");
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ "Type from the line 2 doesn't correspond with current AVMD type 1 - CANNOT ADD.Section>>2:P:Q", kNotExtracted,
															   "Type from the line 1 doesn't correspond with current AVMD type 2 - CANNOT ADD.Section>>1:Z:Z", kNotExtracted }))
			<< out.log;
		EXPECT_EQ(Form("AV1")["avmType"], 2);
		// Changing the type leaves the old entries alone; only the entry added as type 2 has all
		// four colour bytes at 255.
		EXPECT_EQ(Form("AV1")["entries"], Plus(kAV1, Entry("X", "Y", { 255, 255, 255, 255 })));
	}

	// The pass reads the entry and dumps it; the edits of one form from several lines and files go to one
	// staged copy, written once at the end.
	TEST_F(AVMEntries, EditsOfAPassAreWrittenOnceAtItsEnd)
	{
		// Two lines here and one in the second file make three edits of the same form: the first
		// creates the stored data, the other two find it, and one write follows. The counts below
		// are these 1, 2 and 1.
		session.Patch("a.txt", "[AVMData]\nAV1|add_entr(1:X:Y)\nAV1|add_entr(1:P:Q)");
		session.Patch("b.txt", "[AVMData]\nAV1|rmv_entr(1:Foo:Bar)");
		session.StartAndPass(World());
		const std::string log = session.Log();
		EXPECT_EQ(Count(log, "Created new stored data for formID>>00000811\n"), 1u) << log;
		EXPECT_EQ(Count(log, "Found stored data,formID>>00000811\n"), 2u) << log;
		EXPECT_EQ(Count(log, "---------------Applying AVDM Changes for 00000811\n"), 1u) << log;
		// Cutting the log here keeps text from before this entry out of the comparisons. They then
		// follow one entry through its steps: the type is read before the texts, the finished
		// entry is dumped, and only then is it added to the list.
		const std::string add = log.substr(At(log, "Getting AVMD entry starts from>>1:X:Y\n"));
		EXPECT_LT(At(add, "Current part>>1\n"), At(add, "type of entry>>1\n")) << add;
		EXPECT_LT(At(add, "type of entry>>1\n"), At(add, "Current part>>X\n"));
		EXPECT_LT(At(add, "Current part>>Y\n"), At(add, "Outputting entry, bValid>>true\n"));
		EXPECT_LT(At(add, "Outputting entry, bValid>>true\n"), At(add, "-----------------outputting entry\n"));
		EXPECT_LT(At(add, "entry.name.c_str() value>>X\n"), At(add, "Decoded object found\n"));
		EXPECT_LT(At(add, "Decoded object found\n"), At(add, "Adding entry to vector\n"));
		// The new entries stand in the order of their lines, and the removal from the second file
		// acts on the same list, so Foo is gone while both additions remain.
		EXPECT_EQ(Form("AV1")["entries"], (Json{ Entry("A", "B", {}, 10), Entry("X", "Y"), Entry("P", "Q") }));
		EXPECT_TRUE(session.game().Faults().empty());
	}

	TEST_F(AVMEntries, AFormWithoutValidEntriesCannotBeEdited)
	{
		session.StartAndPass(World());
		BGSAVMData& form = Data("AV1");
		// The copy is needed to undo the next line, which spoils the form's own range.
		const auto  range = form.entries;
		// A first entry without a last one is a broken range. That differs from AVN, which has no
		// first entry either and can still be edited.
		form.entries._last = nullptr;
		const auto out = session.RunText("[AVMData]\nAV1|add_entr(1:X:Y)|clr_entr()");
		// Put back before the world is read again, so that the last check compares the form's real
		// entries.
		form.entries = range;
		const std::string noLast = "No last entry in form>>00000811. DATA IS NOT VALID - CANNOT EDIT THIS FORM";
		// Both modifiers are refused, clr_entr as well as add_entr, with two reports each, which
		// makes four.
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ noLast, "Critical error - cannot edit form", noLast, "Critical error - cannot edit form" })) << out.log;
		EXPECT_EQ(Form("AV1")["entries"], kAV1);
	}

	// Every text the edits touch, with the references the world holds on each.
	constexpr std::string_view kTexts[] = { "A", "B", "Foo", "Bar", "X", "Y", "C", "D", "N0", "t0.dds" };

	// The counts follow the order of kTexts, so the results of two calls can be compared as a
	// whole. A text used by a new edit in the test below has to be added to that list, or a
	// reference left on it would go unnoticed.
	std::vector<std::size_t> References(const sim::Game& a_game)
	{
		std::vector<std::size_t> counts;
		for (const auto text : kTexts) {
			counts.push_back(a_game.StringReferences(text));
		}
		return counts;
	}

	// Before each reset the game gets its own entries back at their own address, every string reference
	// the plugin took is given back and every block it wrote is freed; the pass after the reset writes
	// the edits again. A pass followed by runs on request that change the same form restores in one step.
	TEST_F(AVMEntries, RestoreGivesBackTheGamesEntriesAndEveryReference)
	{
		session.Patch("a.txt", "[AVMData]\nAV1|rpl_entr(1:A:B,1:C:D)|add_entr(1:X:Y)\nAV0|clr_entr()");
		// Start alone does not run the pass. The address, the references and the number of blocks
		// have to be taken between it and DataLoaded, while the game still holds only its own
		// data.
		auto&             plugin = session.Start(World());
		auto&             game = session.game();
		const auto* const original = Data("AV1").entries._first;
		const auto        baseline = References(game);
		const std::size_t liveBefore = game.Heap().liveBlocks;
		plugin.DataLoaded();

		EXPECT_NE(Data("AV1").entries._first, original);
		// C:D stands in the place of A:B and keeps its intensity of 10; Foo:Bar is untouched and
		// X:Y comes last.
		const Json edited{ Entry("C", "D", {}, 10), Entry("Foo", "Bar"), Entry("X", "Y") };
		EXPECT_EQ(Form("AV1")["entries"], edited);
		// Parsing the text and staging the edit may take references of their own, but none of them
		// may be left after the write.
		EXPECT_EQ(game.StringReferences("X"), 1u) << "one reference, held by the written entry";
		EXPECT_EQ(Form("AV0")["entries"], (Json{ Entry("N0", "t0.dds", { 1, 2, 3, 4 }, 5) })) << "an emptied list is not written";

		// Both runs edit the list as the pass left it, so AV1 has by now been written three times.
		// The restore must still go back to the game's first array and not to the one before the
		// last write.
		session.RunText("[AVMData]\nAV1|add_entr(1:C:D)");
		session.RunText("[AVMData]\nAV1|rmv_entr(1:Foo:Bar)");
		EXPECT_EQ(Form("AV1")["entries"], (Json{ Entry("C", "D", {}, 10), Entry("X", "Y"), Entry("C", "D") }));

		// Counts the calls of the lambda. Without it the checks inside could be skipped unnoticed
		// if the lambda never ran.
		int resets = 0;
		// Runs while the reset is under way, which is the only moment the restored state can be
		// seen: once RunDataReset returns, the edits are back.
		game.DuringGameCall(sim::CallSite::BeforeDataReset, [&] {
			++resets;
			EXPECT_EQ(Data("AV1").entries._first, original) << "the game's own entries, at their own address";
			EXPECT_EQ(Form("AV1")["entries"], kAV1);
			// Covers the replaced texts too: A and B must be held as often as before the pass, and
			// C, D, X and Y must be back at their starting counts.
			EXPECT_EQ(References(game), baseline);
			EXPECT_EQ(game.Heap().liveBlocks, liveBefore) << "every block the plugin wrote is freed";
		});
		// What comes back is the edit from the patch file alone. The changes of the two runs on
		// request are gone: Foo:Bar is there again and the second C:D is not. Repeating the reset
		// shows that restoring and writing again leaves nothing behind that adds up.
		for (int cycle = 0; cycle < 5; ++cycle) {
			game.RunDataReset(0);
			EXPECT_EQ(Form("AV1")["entries"], edited) << "cycle " << cycle;
		}
		EXPECT_EQ(resets, 5);
		EXPECT_EQ(game.Heap().badFrees, 0u);
		EXPECT_TRUE(game.Faults().empty());
	}
} // namespace
