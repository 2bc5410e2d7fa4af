#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "PatchSession.h"

// What one modifier line does to a world, seen in the world file the game writes: the whole world after
// the line compared with the world before it, so a write that lands on the wrong member, or spills into
// a neighbour, shows up as a difference.
namespace ptest
{
	using Json = nlohmann::json;

	[[nodiscard]] inline Json WorldNow(const Session& a_session)
	{
		return Json::parse(a_session.game().ToJson());
	}

	// The form of a world with this editor ID.
	[[nodiscard]] inline Json& FormOf(Json& a_world, std::string_view a_editorID)
	{
		for (auto& form : a_world.at("forms")) {
			if (form.value("editorID", "") == a_editorID) {
				return form;
			}
		}
		ADD_FAILURE() << "no form " << a_editorID << " in the world";
		static Json none;
		return none;
	}

	// How the world file names a form of Starfield.esm, the one plugin of MakeWorld.
	[[nodiscard]] inline std::string Id(std::uint32_t a_localID)
	{
		return fmt::format("Starfield.esm~{:06X}", a_localID);
	}

	// One line on one form of a fresh world: the member (a JSON pointer into the form, empty when nothing
	// may change) and the value it must hold afterwards, and the console reports the line must give.
	struct MemberCase
	{
		const char*              name;
		const char*              line;
		const char*              editorID;
		const char*              member;
		Json                     value;
		std::vector<std::string> reports;
	};

	// A failing case names itself by its line.
	inline void PrintTo(const MemberCase& a_case, std::ostream* a_out)
	{
		*a_out << a_case.line;
	}

	// Runs the case's line on a_world, just loaded, and checks that exactly the case's member changed,
	// to the case's value, with the case's reports.
	inline void ExpectOnlyMemberChanged(std::string_view a_world, const MemberCase& a_case)
	{
		Session session;
		session.StartAndPass(a_world);
		const Json before = WorldNow(session);
		const auto out = session.RunText(a_case.line);

		Json expected = before;
		if (*a_case.member) {
			const Json::json_pointer member(a_case.member);
			auto&                    form = FormOf(expected, a_case.editorID);
			ASSERT_TRUE(form.contains(member)) << a_case.member;
			EXPECT_NE(form.at(member), a_case.value) << "the world must start with another value at " << a_case.member;
			form[member] = a_case.value;
		}
		const Json after = WorldNow(session);
		EXPECT_TRUE(after == expected) << "differences from the expected world: " << Json::diff(expected, after).dump() << "\n"
									   << out.log;
		EXPECT_EQ(ReportTexts(out), a_case.reports) << out.log;
	}

	// A fresh session on World for each test, and the forms as the world file holds them now.
	template <std::string (*World)()>
	class WorldSession : public testing::Test
	{
	protected:
		void SetUp() override { session.StartAndPass(World()); }

		[[nodiscard]] Json Form(std::string_view a_editorID) const
		{
			auto world = WorldNow(session);
			return FormOf(world, a_editorID);
		}

		Session session;
	};
} // namespace ptest

// Declares a_suite, the table of MemberCase lines on the world a_world() makes, each checked by
// ExpectOnlyMemberChanged; tables join it with INSTANTIATE_TEST_SUITE_P(..., a_suite, ..., CaseName).
#define PTEST_MEMBER_CASES(a_suite, a_world)                           \
	class a_suite : public testing::TestWithParam<::ptest::MemberCase> \
	{};                                                                \
	TEST_P(a_suite, ChangeOnlyTheirMember)                             \
	{                                                                  \
		::ptest::ExpectOnlyMemberChanged(a_world(), GetParam());       \
	}
