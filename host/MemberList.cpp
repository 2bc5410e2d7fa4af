/*
 * Renders form layouts as text, a heading per type with its members indented below, for one named
 * type or, given an empty name, for every layout.
 */
#include "MemberList.h"

#include <fmt/format.h>

#include <sim/FormLayouts.h>

namespace host
{
	namespace
	{
		void AddType(std::vector<std::string>& a_lines, const sim::FormLayout& a_layout)
		{
			// An empty member list is stated in the heading itself.
			a_lines.push_back(fmt::format("{} ({}, form type {}){}", a_layout.name, a_layout.signature, static_cast<int>(a_layout.type),
										  a_layout.members.empty() ? ": no members beyond type, plugin, id and editorID" : ""));
			for (const auto& line : sim::MemberLines(a_layout.members)) {
				a_lines.push_back("  " + line);
			}
		}
	} // namespace

	std::optional<std::vector<std::string>> MemberListLines(const std::string& a_type)
	{
		std::vector<std::string> lines;
		if (!a_type.empty()) {
			const auto* layout = sim::FindFormLayout(a_type);
			if (!layout) {
				// The host's ListMembers turns this into a usage error that names the known types.
				return std::nullopt;
			}
			AddType(lines, *layout);
			return lines;
		}
		for (const auto& layout : sim::FormLayouts()) {
			AddType(lines, layout);
		}
		return lines;
	}
} // namespace host
