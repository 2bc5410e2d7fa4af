// Attach-parent lines of armors and weapons as a mod author sees them: the list the world holds after the pass,
// after data resets, and what the game holds while it resets.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include <RE/Forms.h>

#include "MemberChanges.h"
#include "PatchSession.h"

namespace
{
	using namespace ptest;

	// The armor A1 with the attach parents K1, K2; A2 without any; keywords K1 to K3.
	constexpr const char* kWorld = R"({"plugins":["Starfield.esm"],"settings":{},"forms":[
		{"type":"Keyword","plugin":"Starfield.esm","id":"000700","editorID":"K1"},
		{"type":"Keyword","plugin":"Starfield.esm","id":"000701","editorID":"K2"},
		{"type":"Keyword","plugin":"Starfield.esm","id":"000702","editorID":"K3"},
		{"type":"Armor","plugin":"Starfield.esm","id":"000800","editorID":"A1","attachParents":["K1","K2"]},
		{"type":"Armor","plugin":"Starfield.esm","id":"000801","editorID":"A2"}]})";

	// How the world file names the keywords.
	const std::string K1 = "Starfield.esm~000700";
	const std::string K2 = "Starfield.esm~000701";
	const std::string K3 = "Starfield.esm~000702";

	std::vector<std::string> AttachParentsOf(const Session& a_session, std::string_view a_editorID)
	{
		auto                     world = WorldNow(a_session);
		const auto&              parents = FormOf(world, a_editorID).value("attachParents", Json::array());
		std::vector<std::string> names;
		for (const auto& parent : parents) {
			names.push_back(parent.is_null() ? "null" : parent.get<std::string>());
		}
		return names;
	}

	struct AttachCase
	{
		const char*              name;
		const char*              line; // on A1 (K1, K2)
		std::vector<std::string> after;
	};

	class ArmorAttachParents : public testing::TestWithParam<AttachCase>
	{};

	TEST_P(ArmorAttachParents, EditTheListOnceAtTheEndOfThePass)
	{
		const auto& c = GetParam();
		Session     session;
		session.Patch("a.txt", std::string("[Armor]\n") + c.line);
		session.StartAndPass(kWorld);
		EXPECT_EQ(AttachParentsOf(session, "A1"), c.after) << session.Log();
		EXPECT_TRUE(session.game().Faults().empty());
	}

	const AttachCase kAttachCases[] = {
		{ "Add", "A1|add_APPR(K3)", { K1, K2, K3 } },
		{ "AddTwiceThenRemoveOnce", "A1|add_APPR(K3,K3)|rmv_APPR(K3)", { K1, K2, K3 } },
		{ "AddSkipsEmptyPieces", "A1|add_APPR(K3,,K1)", { K1, K2, K3, K1 } },
		{ "Remove", "A1|rmv_APPR(K1)", { K2 } },
		{ "ReplaceAppendsTheNewOne", "A1|rpl_APPR(K1,K3)", { K2, K3 } },
		{ "ReplaceOfAnAbsentKeywordAddsNothing", "A1|rpl_APPR(K3,K1)", { K1, K2 } },
		{ "TwoLinesSeeEachOthersEdits", "A1|add_APPR(K3)\nA1|rmv_APPR(K3)|add_APPR(K1)", { K1, K2, K1 } },
		{ "Clear", "A1|clr_APPR()", {} },
		{ "ListOfArmors", "+A1,A2|add_APPR(K3)", { K1, K2, K3 } },
	};

	INSTANTIATE_TEST_SUITE_P(Table, ArmorAttachParents, testing::ValuesIn(kAttachCases), CaseName);

	// Out of debug mode a line looks its keywords up once for all the forms it selects: every form still
	// gets what its own lookup would give, also when the line's two values alternate form by form, when a
	// piece names nothing, and when the next line's value has the same length; and again after a reset.
	TEST(AttachParentLines, EveryFormOfALineGetsItsOwnKeywordsOutOfDebugMode)
	{
		Session session(kQuietIni);
		session.Patch("a.txt", "[Armor]\n*|add_APPR(K3,Nope,K3)|rmv_APPR(K1)\n+A2,A1|add_APPR(K1)|rmv_APPR(K3)\n*|rmv_APPR(K2)");
		session.StartAndPass(kWorld);
		for (int pass = 0; pass < 2; ++pass) {
			EXPECT_EQ(AttachParentsOf(session, "A1"), (std::vector<std::string>{ K3, K1 })) << "pass " << pass;
			EXPECT_EQ(AttachParentsOf(session, "A2"), (std::vector<std::string>{ K3, K1 })) << "pass " << pass;
			session.game().RunDataReset(0);
		}
		EXPECT_TRUE(session.game().Faults().empty());
	}

	// The same world with weapons in place of armors.
	std::string WorldOf(std::string_view a_type)
	{
		const std::string from = "\"Armor\"";
		const std::string to = "\"" + std::string(a_type) + "\"";
		std::string       world = kWorld;
		for (std::size_t at = world.find(from); at != std::string::npos; at = world.find(from, at + to.size())) {
			world.replace(at, from.size(), to);
		}
		return world;
	}

	template <class T>
	const auto& AttachParentsIn(const Session& a_session, std::string_view a_editorID)
	{
		return static_cast<T*>(a_session.game().FindByEditorID(a_editorID))->attachParents;
	}

	// The pass writes the list once; before every reset the game gets its own array back at its own
	// address, and the pass after the reset writes the edit again.
	template <class T>
	class AttachParentsAcrossResets : public testing::Test
	{};
	using AttachParentForms = testing::Types<RE::TESObjectARMO, RE::TESObjectWEAP>;
	TYPED_TEST_SUITE(AttachParentsAcrossResets, AttachParentForms);

	TYPED_TEST(AttachParentsAcrossResets, GameArrayComesBackBeforeEachResetAndTheEditAfterIt)
	{
		const std::string_view section = std::is_same_v<TypeParam, RE::TESObjectWEAP> ? "Weapon" : "Armor";
		Session                session;
		session.Patch("a.txt", fmt::format("[{0}]\nA1|add_APPR(K3)\nA2|add_APPR(K1)\n[{0}]\nA1|rmv_APPR(K2)", section));
		auto&             plugin = session.Start(WorldOf(section));
		auto&             game = session.game();
		const auto* const original = AttachParentsIn<TypeParam>(session, "A1")._first;
		plugin.DataLoaded();

		// The pass writes its own block in place of the game's array.
		EXPECT_NE(AttachParentsIn<TypeParam>(session, "A1")._first, original);
		EXPECT_EQ(AttachParentsOf(session, "A1"), (std::vector<std::string>{ K1, K3 }));
		EXPECT_EQ(AttachParentsOf(session, "A2"), (std::vector<std::string>{ K1 }));

		std::vector<const void*> seenInReset;
		game.DuringGameCall(sim::CallSite::BeforeDataReset, [&] {
			seenInReset.push_back(AttachParentsIn<TypeParam>(session, "A1")._first);
			EXPECT_EQ(AttachParentsOf(session, "A1"), (std::vector<std::string>{ K1, K2 }));
			EXPECT_EQ(AttachParentsIn<TypeParam>(session, "A2")._first, nullptr) << "A2 had no list before the plugin";
		});
		std::size_t liveAfterFirst = 0;
		for (int cycle = 0; cycle < 20; ++cycle) {
			game.RunDataReset(0);
			EXPECT_EQ(AttachParentsOf(session, "A1"), (std::vector<std::string>{ K1, K3 }));
			if (cycle == 0) {
				liveAfterFirst = game.Heap().liveBlocks;
			}
			EXPECT_EQ(game.Heap().liveBlocks, liveAfterFirst) << "cycle " << cycle;
		}
		EXPECT_EQ(seenInReset.size(), 20u);
		for (const void* first : seenInReset) {
			EXPECT_EQ(first, original) << "the game's own array, at its own address";
		}
		EXPECT_EQ(game.Heap().badFrees, 0u);
		EXPECT_TRUE(game.Faults().empty());
	}
} // namespace
