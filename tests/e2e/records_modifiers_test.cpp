// [Cell], [Message], [ConditionForm], [VoiceType], [StoryManagerQuestNode] and [PCBN] lines, seen in the
// world the game writes afterwards: each modifier changes its own member and nothing else; message
// buttons are new game records holding one reference on their text; on many forms numbers and forms
// are converted once and dropped when they fail on the first form, while flag names, list entries and
// condition names are read again for every form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <RE/Forms.h>

#include "MemberChanges.h"

namespace
{
	using namespace ptest;

	// The voice type's keyword modifier answers to this hash only; this text is one that has it.
	constexpr const char* kVoiceKeyword = "kwd_mdwemqo";
	// The case table writes this text out again instead of using kVoiceKeyword, so constant,
	// assertion and table must be changed together.
	static_assert(NameHash("kwd_mdwemqo") == 0x18267CAA);

	// Condition items as the world file writes them: the function index is a row of the game's script
	// function table (0 takes no parameter, 3 one form).
	constexpr const char* kItemA = R"({"runOn":0,"functionIndex":0,"flags":0,"value":1.0,"param1":null,"param2":null,"objectRefHandle":0})";
	// The items differ in function, flags and value, so a copy of the wrong one cannot pass for
	// the right one. This one also carries a form parameter, which a copy has to bring along.
	constexpr const char* kItemB = R"({"runOn":1,"functionIndex":3,"flags":32,"value":2.0,"param1":"K1","param2":null,"objectRefHandle":0})";
	constexpr const char* kItemC = R"({"runOn":0,"functionIndex":1,"flags":64,"value":3.0,"param1":null,"param2":null,"objectRefHandle":0})";

	// Every member of every form starts with a value of its own, so a write that strays shows.
	std::string World()
	{
		// The items are passed to fmt::format as arguments, so their own braces need no escaping;
		// only the placeholders in the pattern count. CF1 starts with one item, CF2 with two and
		// CF3 with none, which covers copying onto a filled and an empty list and an index past
		// the end. A1 is an actor and R2 a plain reference, to show that a button takes only the
		// second.
		return MakeWorld({
			{ "Keyword", 0x800, "K1", "" },
			{ "Keyword", 0x801, "K2", "" },
			{ "Quest", 0x802, "Q1", "" },
			{ "Quest", 0x803, "Q2", "" },
			{ "Reference", 0x804, "R1", "" },
			{ "Actor", 0x805, "A1", "" },
			{ "Reference", 0x806, "R2", "" },
			{ "Cell", 0x810, "C1", R"("flags":1,"references":["R1"])" },
			{ "Cell", 0x811, "C2", R"("flags":36)" },
			{ "Cell", 0x812, "C3", R"("flags":0)" },
			{ "Message", 0x820, "M1", R"("ownerQuest":"Q1","buttons":[{"text":"Yes","unk08":null,"reference":"R1"}],"flags":2,"displayTime":5)" },
			{ "Message", 0x821, "M2", R"("displayTime":6)" },
			{ "Message", 0x822, "M3", R"("displayTime":7)" },
			{ "ConditionForm", 0x830, "CF1", fmt::format(R"("conditions":[{}])", kItemA) },
			{ "ConditionForm", 0x831, "CF2", fmt::format(R"("conditions":[{},{}])", kItemB, kItemC) },
			{ "ConditionForm", 0x832, "CF3", R"("conditions":[])" },
			{ "VoiceType", 0x840, "V1", R"("keyword":"K1")" },
			{ "VoiceType", 0x841, "V2", "" },
			{ "VoiceType", 0x842, "V3", "" },
			{ "StoryManagerQuestNode", 0x850, "N1",
			  R"("prevSibling":"N2","maxConcurrentQuests":2,"quests":[{"quest":"Q1","hours":2.5}],"hoursUntilReset":24,"numQuestsToRun":1)" },
			{ "StoryManagerQuestNode", 0x851, "N2", R"("hoursUntilReset":1,"maxConcurrentQuests":3)" },
			{ "StoryManagerQuestNode", 0x852, "N3", R"("hoursUntilReset":2,"maxConcurrentQuests":4)" },
			{ "PlanetContentNode", 0x870, "CN1", "" },
			{ "PlanetContentNode", 0x871, "CN2", "" },
			{ "PCBN", 0x860, "B1", R"("nodes":["CN1"])" },
			{ "PCBN", 0x861, "B2", R"("nodes":[])" },
		});
	}

	// Builds a button as the world file writes it. The reference is passed as Json so that it can
	// be null, which is what "~" and a reference that fails both give.
	Json Button(std::string_view a_text, const Json& a_reference)
	{
		return Json{ { "text", a_text }, { "unk08", nullptr }, { "reference", a_reference } };
	}

	// The hours are compared as numbers, so a whole 5 in the world matches 5.0 here.
	Json QuestEntry(std::uint32_t a_quest, double a_hours)
	{
		return Json{ { "quest", Id(a_quest) }, { "hours", a_hours } };
	}

	// The button M1 starts with, pointing to R1. New buttons are appended, so it stays first in
	// every expected list, and it must be defined before the tables that copy it.
	const Json kYes = Button("Yes", Id(0x804));

	// The cell cases below work on single bits. C1 starts at 1, and public (0x20) with
	// can_fst_trvl (0x04) makes it 0x25. C2 starts at 36, or 0x24, and clearing can_fst_trvl
	// leaves 0x20. Names are split at the comma without trimming, so " can_fst_trvl" is refused
	// while public before it is still set, giving 0x21.
	PTEST_MEMBER_CASES(RecordMembers, World)

	const MemberCase kCellCases[] = {
		{ "SetFlags", "[Cell]\nC1|set_flag(public,can_fst_trvl)", "C1", "/flags", 0x25, {} },
		{ "ClearFlag", "[Cell]\nC2|uns_flag(can_fst_trvl)", "C2", "/flags", 0x20, {} },
		{ "BlankIsPartOfTheName", "[Cell]\nC1|set_flag(public, can_fst_trvl)", "C1", "/flags", 0x21, { "Invalid flag for Cell." } },
		{ "NamesAreCaseSensitive", "[Cell]\nC1|set_flag(Public)", "C1", "", {}, { "Invalid flag for Cell." } },
		{ "NoName", "[Cell]\nC1|name(\"x\")", "C1", "", {}, { UnknownModifierReport("CELL", 0x810) } },
		{ "NoMessageFlags", "[Cell]\nC1|set_flag_ab(public)", "C1", "", {}, { UnknownModifierReport("CELL", 0x810) } },
	};
	INSTANTIATE_TEST_SUITE_P(Cell, RecordMembers, testing::ValuesIn(kCellCases), CaseName);

	// M1 starts with flags 2 and display time 5. msg_box is bit 1, so setting it gives 3, and
	// clearing delay_init_dspl, bit 2, gives 0. Taking 6 from 5 wraps to 4294967295 in 32 unsigned
	// bits. public is a flag of cells only: here it is reported, but msg_box from the same value
	// stays set. The number 4s is refused without a report.
	const MemberCase kMessageCases[] = {
		{ "OwnerQuest", "[Message]\nM1|own_qst(Q2)", "M1", "/ownerQuest", Id(0x803), {} },
		{ "OwnerQuestByFormID", "[Message]\nM1|own_qst(Starfield.esm~803)", "M1", "/ownerQuest", Id(0x803), {} },
		{ "OwnerQuestNone", "[Message]\nM1|own_qst(~)", "M1", "/ownerQuest", nullptr, {} },
		{ "OwnerQuestOfAnotherType", "[Message]\nM1|own_qst(M2)", "M1", "", {}, { "Found form <M2> type 118 is not equal to category it should be in in>>91" } },
		{ "OwnerQuestNotFound", "[Message]\nM1|own_qst(Nope)", "M1", "", {}, { "Cannot find specified form from line>>Nope" } },
		{ "DisplayTime", "[Message]\nM1|dspl_time(40)", "M1", "/displayTime", 40, {} },
		{ "DisplayTimeAdds", "[Message]\nM1|dspl_time(+10)", "M1", "/displayTime", 15, {} },
		{ "DisplayTimeWrapsAsUnsigned", "[Message]\nM1|dspl_time(-6)", "M1", "/displayTime", 4294967295u, {} },
		{ "DisplayTimeNotANumber", "[Message]\nM1|dspl_time(4s)", "M1", "", {}, {} },
		{ "SetFlag", "[Message]\nM1|set_flag(msg_box)", "M1", "/flags", 3, {} },
		{ "ClearFlag", "[Message]\nM1|uns_flag(delay_init_dspl)", "M1", "/flags", 0, {} },
		{ "UnknownFlag", "[Message]\nM1|set_flag(msg_box,public)", "M1", "/flags", 3, { "Invalid flag for Message" } },
		{ "Button", "[Message]\nM1|add_but(\"No\":~)", "M1", "/buttons", Json::array({ kYes, Button("No", nullptr) }), {} },
		{ "NoName", "[Message]\nM1|name(\"x\")", "M1", "", {}, { UnknownModifierReport("MESG", 0x820) } },
	};
	// NoName and other case names come back in several tables; the prefix of each registration
	// keeps the full test names distinct.
	INSTANTIATE_TEST_SUITE_P(Message, RecordMembers, testing::ValuesIn(kMessageCases), CaseName);

	// Plain kwd and kwd_add are tried because they look like the hash-only modifier; both must end
	// as unknown and leave K1 in place.
	const MemberCase kVoiceTypeCases[] = {
		{ "Keyword", "[VoiceType]\nV1|kwd_mdwemqo(K2)", "V1", "/keyword", Id(0x801), {} },
		{ "KeywordNone", "[VoiceType]\nV1|kwd_mdwemqo(~)", "V1", "/keyword", nullptr, {} },
		{ "KeywordOfAnotherType", "[VoiceType]\nV1|kwd_mdwemqo(Q1)", "V1", "", {}, { "Found form <Q1> type 91 is not equal to category it should be in in>>4" } },
		{ "OnlyThatHash", "[VoiceType]\nV1|kwd(K2)", "V1", "", {}, { UnknownModifierReport("VTYP", 0x840) } },
		{ "NoKeywordList", "[VoiceType]\nV1|kwd_add(K2)", "V1", "", {}, { UnknownModifierReport("VTYP", 0x840) } },
	};
	INSTANTIATE_TEST_SUITE_P(VoiceType, RecordMembers, testing::ValuesIn(kVoiceTypeCases), CaseName);

	// N1 starts with the single entry Q1 with 2.5 hours. Entries read as quest:hours, and removing
	// needs both to match as numbers: 2.50 matches and 2 does not. Inserting adds _position, which
	// must be below the current size, so with one entry 0 is accepted and 1 is refused; the end
	// can only be reached by add_entr. hrs_untl_rst(*1.5) turns 24 into 36.
	const MemberCase kQuestNodeCases[] = {
		{ "PreviousSibling", "[StoryManagerQuestNode]\nN1|prev_siblng(N3)", "N1", "/prevSibling", Id(0x852), {} },
		{ "PreviousSiblingNone", "[StoryManagerQuestNode]\nN1|prev_siblng(~)", "N1", "/prevSibling", nullptr, {} },
		{ "PreviousSiblingOfAnotherType", "[StoryManagerQuestNode]\nN1|prev_siblng(Q1)", "N1", "", {}, { "Found form <Q1> type 91 is not equal to category it should be in in>>127" } },
		{ "MaxConcurrentQuests", "[StoryManagerQuestNode]\nN1|max_concur_qsts(9)", "N1", "/maxConcurrentQuests", 9, {} },
		{ "HoursUntilReset", "[StoryManagerQuestNode]\nN1|hrs_untl_rst(*1.5)", "N1", "/hoursUntilReset", 36.0, {} },
		{ "QuestsToRun", "[StoryManagerQuestNode]\nN1|num_qsts_to_run(+3)", "N1", "/numQuestsToRun", 4, {} },
		{ "AddEntry", "[StoryManagerQuestNode]\nN1|add_entr(Q2:1.5,Q1:2.5)", "N1", "/quests", Json::array({ QuestEntry(0x802, 2.5), QuestEntry(0x803, 1.5), QuestEntry(0x802, 2.5) }), {} },
		{ "RemoveEntryHoursAsFloats", "[StoryManagerQuestNode]\nN1|rmv_entr(Q1:2.50)", "N1", "/quests", Json::array(), {} },
		{ "RemoveEntryOtherHours", "[StoryManagerQuestNode]\nN1|rmv_entr(Q1:2)", "N1", "", {}, {} },
		{ "InsertEntryFirst", "[StoryManagerQuestNode]\nN1|ins_entr(Q2:5_0)", "N1", "/quests", Json::array({ QuestEntry(0x803, 5), QuestEntry(0x802, 2.5) }), {} },
		{ "InsertEntryAtTheEndRefused", "[StoryManagerQuestNode]\nN1|ins_entr(Q2:5_1)", "N1", "", {}, { "Cannot insert to pos>>1 because size of array is>> 1" } },
		{ "InsertEntryWithoutPosition", "[StoryManagerQuestNode]\nN1|ins_entr(Q2:5)", "N1", "", {}, { "SMQN::No parameter delimeter _ to specify insert position>>Q2:5" } },
		{ "ReplaceEntry", "[StoryManagerQuestNode]\nN1|rpl_entr(Q1:2.5,Q2:8)", "N1", "/quests", Json::array({ QuestEntry(0x803, 8) }), {} },
		{ "ClearEntriesWhateverTheValue", "[StoryManagerQuestNode]\nN1|clr_entr(x)", "N1", "/quests", Json::array(), {} },
		{ "EntryWithoutHours", "[StoryManagerQuestNode]\nN1|add_entr(Q2)", "N1", "", {}, { "SMQN::No properties for form>>Q2" } },
		{ "NoName", "[StoryManagerQuestNode]\nN1|name(\"x\")", "N1", "", {}, { UnknownModifierReport("SMQN", 0x850) } },
	};
	INSTANTIATE_TEST_SUITE_P(StoryManagerQuestNode, RecordMembers, testing::ValuesIn(kQuestNodeCases), CaseName);

	// Two types are accepted as nodes, planet content nodes and PCBN forms, so B2 is a valid entry
	// while the keyword K1 is reported and skipped. The filter lists B2 before B1 and the nodes
	// follow that order, 861 then 860, even with B1 added to itself. Replacing removes and
	// appends: 870, 871 becomes 871, 861.
	const MemberCase kBranchNodeCases[] = {
		{ "AddNodes", "[PCBN]\nB1|node_add(CN2,B2)", "B1", "/nodes", Json::array({ Id(0x870), Id(0x871), Id(0x861) }), {} },
		{ "AddNodeOfAnotherType", "[PCBN]\nB1|node_add(K1,CN2)", "B1", "/nodes", Json::array({ Id(0x870), Id(0x871) }), { "Found form <K1> type 4 is not equal to any categories supported for this values." } },
		{ "AddNodesOfACustomFilter", "[Filters]\nPCBN|+B2,B1|Branches\n[PCBN]\nB1|node_add(^Branches)", "B1", "/nodes", Json::array({ Id(0x870), Id(0x861), Id(0x860) }), {} },
		{ "RemoveNode", "[PCBN]\nB1|node_rmv(CN1)", "B1", "/nodes", Json::array(), {} },
		{ "ReplaceNodeAppendsTheNewOne", "[PCBN]\nB1|node_add(CN2)|node_rpl(CN1,B2)", "B1", "/nodes", Json::array({ Id(0x871), Id(0x861) }), {} },
		{ "ReplaceWithoutComma", "[PCBN]\nB1|node_rpl(CN1)", "B1", "", {}, { "No comma." } },
		{ "ClearNodes", "[PCBN]\nB1|node_clr()", "B1", "/nodes", Json::array(), {} },
		{ "NoName", "[PCBN]\nB1|name(\"x\")", "B1", "", {}, { UnknownModifierReport("PCBN", 0x860) } },
	};
	INSTANTIATE_TEST_SUITE_P(PCBN, RecordMembers, testing::ValuesIn(kBranchNodeCases), CaseName);

	// CF2 has two items, so index 2 is the first one past the end and is reported. An index of -1
	// is not read as a number and the entry fails without a report.
	const MemberCase kConditionFormCases[] = {
		{ "CopyIndexPastTheEnd", "[ConditionForm]\nCF1|add_entry_from(CF2:2)", "CF1", "", {}, { "Could not find the item in source COND form" } },
		{ "CopyIndexNotANumber", "[ConditionForm]\nCF1|add_entry_from(CF2:-1)", "CF1", "", {}, {} },
		{ "CopyFromAnotherType", "[ConditionForm]\nCF1|add_entry_from(M1:0)", "CF1", "", {}, { "Found form <M1> type 118 is not equal to category it should be in in>>188" } },
		{ "CopyWithoutIndex", "[ConditionForm]\nCF1|add_entry_from(CF2)", "CF1", "", {}, { "COND form::No properties for form>>CF2" } },
		{ "NoName", "[ConditionForm]\nCF1|name(\"x\")", "CF1", "", {}, { UnknownModifierReport("CNDF", 0x830) } },
	};
	INSTANTIATE_TEST_SUITE_P(ConditionForm, RecordMembers, testing::ValuesIn(kConditionFormCases), CaseName);

	// Condition forms take copies: of a named condition's items, and of single items of other condition
	// forms, each appended at the end of the list in the order of the value.
	TEST(ConditionForms, NamedConditionsAndCopiedItemsAppendedInOrder)
	{
		Session session;
		session.StartAndPass(World());
		// Taken before the run, as both the source of the expected copies and the proof that CF2
		// is left as it was.
		const Json before = WorldNow(session);
		// Traced for CF1: its own item, one from D, nothing for Nope, two from C, then items 1 and
		// 0 of CF2. D is named before C although it is defined after it, so the result shows the
		// order of the value and not that of the definitions.
		const auto out = session.RunText("[Condition]\nC|Subject:SimAlwaysTrue:=:1:0:0|Subject:SimAlwaysFalse:=:0:0:0\nD|Target:SimHasTestKeyword:>:2:K2:0\n"
										 "[ConditionForm]\nCF1|cnd_add(D,Nope,C)|add_entry_from(CF2:1,CF2:0)\nCF3|add_entry_from(CF2:1)");
		// An unknown condition name is written to the log only and does not count as a report,
		// unlike a form that is not found.
		EXPECT_TRUE(ReportTexts(out).empty()) << out.log;
		EXPECT_TRUE(Contains(out.log, "Condition with specified name not found>>Nope\n")) << out.log;

		Json        after = WorldNow(session);
		// The const_cast is there because FormOf takes a plain reference. Nothing may be written
		// through it, since the snapshot is itself a const object.
		const auto& source = FormOf(const_cast<Json&>(before), "CF2").at("conditions");
		const auto& cf1 = FormOf(after, "CF1").at("conditions");
		// Asserted rather than expected, because the indexed reads below would throw on a shorter
		// list. The sum is 1 + 1 + 2 + 2 = 6.
		ASSERT_EQ(cf1.size(), 6u) << cf1.dump();
		EXPECT_EQ(cf1.at(0), FormOf(const_cast<Json&>(before), "CF1").at("conditions").at(0));
		// D's single item uses row 3 and runs on the target (1); C's two items use rows 0 and 1
		// and run on the subject (0).
		const int functions[] = { 3, 0, 1 };
		const int runOns[] = { 1, 0, 0 };
		for (int i = 0; i < 3; ++i) {
			EXPECT_EQ(cf1.at(1 + i).at("functionIndex"), functions[i]) << cf1.dump();
			EXPECT_EQ(cf1.at(1 + i).at("runOn"), runOns[i]) << cf1.dump();
		}
		// The parameter is K2, while the item in CF2 with the same function holds K1, so the two
		// cannot be confused.
		EXPECT_EQ(cf1.at(1).at("param1"), Id(0x801));
		EXPECT_EQ(cf1.at(1).at("flags"), 0x40);
		// Copies are compared as whole items, parameters and flags included, in the order CF2:1,
		// CF2:0.
		EXPECT_EQ(cf1.at(4), source.at(1));
		EXPECT_EQ(cf1.at(5), source.at(0));
		EXPECT_EQ(FormOf(after, "CF3").at("conditions"), Json::array({ source.at(1) })) << "the copy is the empty list's only item";
		// Copying must not move items out of the source or change them.
		EXPECT_EQ(FormOf(after, "CF2").at("conditions"), source);
		EXPECT_TRUE(session.game().Faults().empty());
	}

	// The button text rules: the whole entry is quoted in every report, and a refused entry adds nothing.
	struct ButtonCase
	{
		const char* name;
		// The text between the parentheses of add_but, used as it stands.
		std::string value;
		Json        added; // the new button, null when the entry is refused
		// The one report expected, or empty for none. It does not depend on the new button: an
		// entry with a bad reference has both.
		std::string report;
	};

	// The two lengths on either side of the limit, counted without the quotes: 252 characters are
	// accepted and 253 refused.
	const std::string kText252(252, 'x');
	const std::string kText253(253, 'x');

	// The text ends at the first colon, so "ab:c" is cut to a piece without a closing quote and
	// refused. Only the outer quotes are taken off, which lets a quote inside through. The
	// shortest text is three characters with its quotes, so a"b passes and an empty pair, of
	// length 2, does not. A reference that is missing or of the wrong type does not refuse the
	// entry: the button is added with a null reference and the problem is reported.
	const ButtonCase kButtonCases[] = {
		{ "OneCharacter", "\"a\":~", Button("a", nullptr), "" },
		{ "QuoteInside", "\"a\"b\":~", Button("a\"b", nullptr), "" },
		{ "Longest", "\"" + kText252 + "\":~", Button(kText252, nullptr), "" },
		{ "TooLong", "\"" + kText253 + "\":~", nullptr, "Maximum lenght is exceeded for button text>>>>\"" + kText253 + "\":~" },
		{ "NoColon", "\"a\"", nullptr, "MSGBUTT::No properties for form>>\"a\"" },
		{ "Empty", "", nullptr, "MSGBUTT::No properties for form>>" },
		{ "NoText", ":~", nullptr, "MSGBUTT:No text for button>>:~" },
		{ "TwoQuotesOnly", "\"\":~", nullptr, "MSGBUTT:Text for button is less than 3>>\"\":~, lenght>>2" },
		{ "NoFirstQuote", "Go\":~", nullptr, "MSGBUTT:First symbol for text is not a quote>>Go\":~" },
		{ "NoLastQuote", "\"Go:~", nullptr, "MSGBUTT:Last symbol for text is not a quote>>\"Go:~" },
		{ "TextEndsAtTheFirstColon", "\"ab:c\":~", nullptr, "MSGBUTT:Last symbol for text is not a quote>>\"ab:c\":~" },
		{ "Reference", "\"Go\":R2", Button("Go", Id(0x806)), "" },
		{ "ReferenceByFormID", "\"Go\":Starfield.esm~806", Button("Go", Id(0x806)), "" },
		{ "ActorIsNoPlacedReference", "\"Go\":A1", Button("Go", nullptr), "Found form <A1> type 75 is not equal to category it should be in in>>74" },
		{ "ReferenceOfAnotherType", "\"Go\":K1", Button("Go", nullptr), "Found form <K1> type 4 is not equal to category it should be in in>>74" },
		{ "ReferenceNotFound", "\"Go\":Nope", Button("Go", nullptr), "Cannot find specified form from line>>Nope" },
	};

	// No state is kept in the fixture; the test hands a new world to the check for each entry.
	class MessageButtonEntries : public testing::TestWithParam<ButtonCase>
	{};

	TEST_P(MessageButtonEntries, FollowTheTextRules)
	{
		const auto&       c = GetParam();
		// Kept in a variable because the case below takes its c_str(), which has to stay valid
		// until the check is done.
		const std::string line = fmt::format("[Message]\nM1|add_but({})", c.value);
		// Starts as the refused case, where an empty member means that nothing may change, and is
		// filled in below when a button is expected.
		MemberCase        member{ c.name, line.c_str(), "M1", "", {}, {} };
		if (!c.added.is_null()) {
			member.member = "/buttons";
			// The whole list is expected, so the old button must still be there, in front and
			// unchanged.
			member.value = Json::array({ kYes, c.added });
		}
		if (!c.report.empty()) {
			member.reports = { c.report };
		}
		ExpectOnlyMemberChanged(World(), member);
	}

	INSTANTIATE_TEST_SUITE_P(Message, MessageButtonEntries, testing::ValuesIn(kButtonCases), CaseName);

	// Counts over every form in the world, so that the sum can be set against the number of
	// references the game holds on the same text.
	std::size_t ButtonsWithText(const Json& a_world, std::string_view a_text)
	{
		std::size_t count = 0;
		for (const auto& form : a_world.at("forms")) {
			// Forms without buttons give an empty array and are passed over.
			for (const auto& button : form.value("buttons", Json::array())) {
				count += button.at("text") == a_text ? 1 : 0;
			}
		}
		return count;
	}

	// Each button is a block of its own holding exactly one reference on its text: the parsed entries
	// give theirs back, a refused entry keeps none, and buttons added again after every data reset
	// (nothing puts them back) hold one each.
	TEST(MessageButtons, OneStringReferencePerButtonAcrossResets)
	{
		Session session;
		// One pass adds three Fresh buttons, one on each message, and one Yes button on M1. The
		// Bad entry lacks its closing quote and is refused after its text has been read, the case
		// where a reference could be left behind.
		session.Patch("a.txt", "[Message]\nM1|add_but(\"Fresh\":~,\"Yes\":R2,\"Bad:~)\n+M2,M3|add_but(\"Fresh\":R1)");
		auto& plugin = session.Start(World());
		// This makes the first pass; the resets in the loop make the later ones.
		plugin.DataLoaded();
		// The counts grow with the passes because a reset does not take the added buttons away:
		// Fresh goes 3, 6, 9 and Yes goes 2, 3, 4, as the world already has one Yes button.
		for (std::size_t passes = 1; passes <= 3; ++passes) {
			const Json world = WorldNow(session);
			EXPECT_EQ(ButtonsWithText(world, "Fresh"), 3 * passes);
			// More references than buttons would mean that a parsed entry kept its own; fewer
			// would mean that buttons share one and could lose their text early.
			EXPECT_EQ(session.game().StringReferences("Fresh"), 3 * passes);
			EXPECT_EQ(ButtonsWithText(world, "Yes"), 1 + passes);
			EXPECT_EQ(session.game().StringReferences("Yes"), 1 + passes);
			EXPECT_EQ(session.game().StringReferences("Bad"), 0u);
			for (const char* editorID : { "M1", "M2", "M3" }) {
				// Reads the message in memory, since the world file cannot show where a button was
				// allocated. The cast is unchecked and relies on these three editor IDs being
				// messages.
				const auto* message = static_cast<const RE::BGSMessage*>(session.game().FindByEditorID(editorID));
				for (const auto* button : message->buttons) {
					EXPECT_TRUE(session.game().IsLiveHeapBlock(button)) << editorID;
				}
			}
			// Runs after the checks, so each round sees one more pass; the last reset is covered
			// only by the fault check after the loop.
			session.game().RunDataReset(0);
		}
		EXPECT_TRUE(session.game().Faults().empty());
	}

	// Lines on many forms: numbers and forms are converted on the first form and reused (one lookup per
	// line), a value that fails there is dropped for the others; flags, buttons, entries, nodes and
	// condition names are read for every form and never dropped, even when they fail on the first.
	class RecordLists : public WorldSession<World>
	{};

	// The three kinds of value are mixed in one line: a form to look up, a number that fails, a
	// number that works, and a list of button entries with one bad entry.
	TEST_F(RecordLists, MessagesConvertOnceAndDropWhatFailsOnTheFirst)
	{
		const std::size_t lookups = session.game().EditorIDLookups();
		// The messages are named by form ID, so looking up Q2 is the only use of an editor ID in
		// the run.
		const auto        out = session.RunText("[Message]\n+Starfield.esm~820,Starfield.esm~821,Starfield.esm~822|own_qst(Q2)|dspl_time(x)|dspl_time(+1)|add_but(\"Go\":~,\"Bad)");
		// One lookup serves three messages; converting again for each would give 3.
		EXPECT_EQ(session.game().EditorIDLookups() - lookups, 1u) << out.log;
		// The bad time is dropped on the first message, so the line about it appears once.
		EXPECT_EQ(Count(out.log, "x is NOT valid - erasing from modifiers."), 1u) << out.log;
		// The bad button entry is the opposite case: it stays in the list and is reported for all
		// three messages, while Go beside it is added each time.
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>(3, "MSGBUTT::No properties for form>>\"Bad")) << out.log;
		// The number is converted once but added to each message's own time: 5, 6 and 7 become 6,
		// 7 and 8.
		const std::pair<const char*, int> times[]{ { "M1", 6 }, { "M2", 7 }, { "M3", 8 } };
		for (const auto& [message, time] : times) {
			const auto form = Form(message);
			EXPECT_EQ(form["ownerQuest"], Id(0x803)) << message;
			EXPECT_EQ(form["displayTime"], time) << message;
			// Only the last button is compared, because M1 already has its Yes button.
			EXPECT_EQ(form["buttons"].back(), Button("Go", nullptr)) << message;
		}
	}

	TEST_F(RecordLists, QuestNodesAddToTheirOwnHoursAndDropASiblingNotFound)
	{
		const auto out = session.RunText("[StoryManagerQuestNode]\n*|hrs_untl_rst(+24)|prev_siblng(NoSuchNode)|add_entr(Q2:1,Nope:1)");
		// NoSuchNode is reported for the first node alone, as the modifier is then dropped. Nope
		// follows once for each node, because list entries are read again.
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ "Cannot find specified form from line>>NoSuchNode", "Cannot find specified form from line>>Nope",
															   "Cannot find specified form from line>>Nope", "Cannot find specified form from line>>Nope" }))
			<< out.log;
		// The 24 hours are added to 24, 1 and 2.
		const std::pair<const char*, double> hours[]{ { "N1", 48 }, { "N2", 25 }, { "N3", 26 } };
		for (const auto& [node, hour] : hours) {
			const auto form = Form(node);
			EXPECT_EQ(form["hoursUntilReset"], hour) << node;
			EXPECT_EQ(form["quests"].back(), QuestEntry(0x803, 1)) << node;
		}
		// The failed sibling must not clear the one N1 had.
		EXPECT_EQ(Form("N1")["prevSibling"], Id(0x851));
	}

	TEST_F(RecordLists, VoiceTypesLookTheKeywordUpOnce)
	{
		const std::size_t lookups = session.game().EditorIDLookups();
		// The star picks the voice types without an editor ID lookup, so the single one counted
		// below is that of K2.
		const auto        out = session.RunText(fmt::format("[VoiceType]\n*|{}(K2)", kVoiceKeyword));
		EXPECT_EQ(session.game().EditorIDLookups() - lookups, 1u) << out.log;
		for (const char* voice : { "V1", "V2", "V3" }) {
			EXPECT_EQ(Form(voice)["keyword"], Id(0x801)) << voice;
		}
	}

	TEST_F(RecordLists, CellsWalkTheirFlagNamesForEveryCell)
	{
		// C2 is left out of the filter on purpose: it has can_fst_trvl set, so a line that reached
		// it would clear the bit and show.
		const auto out = session.RunText("[Filters]\nCell|+C1,C3|Two\n[Cell]\n^Two|set_flag(bogus,public)|uns_flag(can_fst_trvl)");
		EXPECT_EQ(ReportTexts(out), std::vector<std::string>(2, "Invalid flag for Cell.")) << out.log;
		// C1 goes from 1 to 0x21 and C3 from 0 to 0x20, as public is set although bogus before it
		// was refused. Clearing a flag that is not set changes nothing, and C2 keeps 0x24.
		EXPECT_EQ(Form("C1")["flags"], 0x21);
		EXPECT_EQ(Form("C2")["flags"], 0x24);
		EXPECT_EQ(Form("C3")["flags"], 0x20);
	}

	TEST_F(RecordLists, BranchNodesAndConditionFormsEditedOnEveryForm)
	{
		// Each line has a value that fails on the first form beside one that works, so a dropped
		// modifier would leave B2 without its node or a report short for CF3.
		const auto        out = session.RunText("[PCBN]\n+B1,B2|node_add(K1,CN2)\n[Condition]\nC|Subject:SimAlwaysTrue:=:1:0:0\n"
													   "[ConditionForm]\n+CF1,CF3|cnd_add(C)|add_entry_from(CF2:5)");
		const std::string notANode = "Found form <K1> type 4 is not equal to any categories supported for this values.";
		const std::string noItem = "Could not find the item in source COND form";
		// The branch node reports come before those of the condition forms, two of each, one for
		// each form of the list.
		EXPECT_EQ(ReportTexts(out), (std::vector<std::string>{ notANode, notANode, noItem, noItem })) << out.log;
		EXPECT_EQ(Form("B1")["nodes"], Json::array({ Id(0x870), Id(0x871) }));
		EXPECT_EQ(Form("B2")["nodes"], Json::array({ Id(0x871) }));
		// One item from C is added to both: CF1 goes from 1 to 2 and CF3 from 0 to 1. CF2:5 is
		// past the end and adds nothing.
		EXPECT_EQ(Form("CF1")["conditions"].size(), 2u);
		EXPECT_EQ(Form("CF3")["conditions"].size(), 1u);
	}
} // namespace
