#pragma once

#include <optional>
#include <string>
#include <vector>

// What --list-members prints: the members a world file may give each form type, from the rows the
// world reader uses, with their kinds.
namespace host
{
	// Every type's members, or a_type's; nothing when no type has that name.
	[[nodiscard]] std::optional<std::vector<std::string>> MemberListLines(const std::string& a_type);
} // namespace host
