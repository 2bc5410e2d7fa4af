#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "PatchSession.h"

// What a "*" or "+" line selected, seen from outside: a line whose only modifier is one no form type
// knows ("m") reports it once for every form it reached, in order.
namespace ptest
{
	// The forms a line's modifiers reached, in the order they reached them.
	inline std::vector<std::uint32_t> Reached(const Output& a_out)
	{
		std::vector<std::uint32_t> ids;
		for (const auto& line : a_out.console) {
			if (line.find("Modifier is not valid for ") != std::string::npos) {
				ids.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(line.rfind(">>") + 2), nullptr, 16)));
			}
		}
		return ids;
	}

	// The console's reports other than the unknown-modifier ones, without their file and line.
	inline std::vector<std::string> OtherReports(const Output& a_out)
	{
		std::vector<std::string> reports;
		for (const auto& line : Reports(a_out.console)) {
			if (line.find("Modifier is not valid for ") == std::string::npos) {
				reports.push_back(ReportText(line));
			}
		}
		return reports;
	}

	// The report of a "*" filter piece that narrows nothing: the line still runs on what the other
	// filters left, and the report says so.
	inline std::string IgnoredPiece(std::string_view a_piece, std::string_view a_problem)
	{
		return fmt::format("Filter piece \"{}\" {} - ignored, the selection is not narrowed by it.", a_piece, a_problem);
	}
	inline constexpr std::string_view kNotNameValue = "is not written as name(value)";
	inline constexpr std::string_view kBlankAroundName = "has a blank before or after its name";
	inline constexpr std::string_view kNoSuchFilter = "names no filter";
	inline constexpr std::string_view kNotOfSection = "is a filter this section does not take";
	inline constexpr std::string_view kNoComparison = "has a comparison that is not supported (=, !, > or < and a number)";

	// One line and what it must reach, in order, with the console reports it must give besides.
	struct ReachCase
	{
		const char*                name;
		const char*                text;
		std::vector<std::uint32_t> reached;
		std::vector<std::string>   reports; // other console reports, without the file and line
	};

	// A failing case names itself by its line.
	inline void PrintTo(const ReachCase& a_case, std::ostream* a_out)
	{
		*a_out << a_case.text;
	}

	// Runs the case's line in a_session and checks the forms it reached and the other reports.
	inline void ExpectReach(const Session& a_session, const ReachCase& a_case)
	{
		const auto out = a_session.RunText(a_case.text);
		EXPECT_EQ(Reached(out), a_case.reached) << out.log;
		EXPECT_EQ(OtherReports(out), a_case.reports) << out.log;
	}
} // namespace ptest
