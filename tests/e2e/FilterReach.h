#pragma once

#include <cstdint>
#include <string>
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
				reports.push_back(line.substr(line.find(" - ") + 3));
			}
		}
		return reports;
	}
} // namespace ptest
