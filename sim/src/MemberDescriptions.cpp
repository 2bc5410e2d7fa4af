/*
 * Puts member layouts into words: the kind of one member, a comma-separated list of names, or an
 * indented listing that descends into nested records. DescribeMemberKind assembles its phrase from
 * the kind's name, the record's name, the accepted form types and a note on null, and the listing
 * uses that phrase for each of its lines.
 */
#include <fmt/format.h>

#include "sim/FormLayouts.h"

namespace sim
{
	namespace
	{
		std::string_view KindName(MemberKind a_kind)
		{
			switch (a_kind) {
			case MemberKind::Int8:
				return "int8";
			case MemberKind::UInt8:
				return "uint8";
			case MemberKind::Int16:
				return "int16";
			case MemberKind::UInt16:
				return "uint16";
			case MemberKind::Int32:
				return "int32";
			case MemberKind::UInt32:
				return "uint32";
			case MemberKind::Float:
				return "float";
			case MemberKind::Bool:
				return "bool";
			case MemberKind::Form:
				return "form";
			case MemberKind::PooledString:
				return "text";
			case MemberKind::LocalizedString:
				return "localized text";
			case MemberKind::FormArray:
				return "array of forms";
			case MemberKind::Record:
				return "record";
			case MemberKind::RecordArray:
			case MemberKind::RecordPointerArray:
				return "array";
			case MemberKind::Range:
				return "range";
			case MemberKind::LeveledEntries:
				return "leveled entries";
			case MemberKind::Conditions:
				return "condition items";
			case MemberKind::ConditionValue:
				return "number, or a global with flag 0x04";
			case MemberKind::ConditionParameter:
				return "by the function's parameter: form, integer, number, text or null";
			case MemberKind::ScriptFunction:
				return "script function: name or row number";
			case MemberKind::ModPropertyValue:
				return "two values, by the property's value type";
			}
			// Reached only by a value that matches none of the cases above.
			return "?";
		}

		std::string FormTypes(const MemberLayout& a_member)
		{
			std::string names;
			for (const RE::FormType type : a_member.accepts) {
				const auto* layout = FindFormLayout(type);
				// Zero entries and types without a layout add nothing. If no name remains the
				// result is empty, and the caller then leaves out the parentheses.
				if (type != RE::FormType{} && layout && names.find(layout->name) == std::string::npos) {
					names += (names.empty() ? "" : " or ") + std::string(layout->name);
				}
			}
			return names;
		}

		void AddLines(std::vector<std::string>& a_lines, std::span<const MemberLayout> a_members, std::size_t a_depth)
		{
			// The name column shrinks by as much as the indent grows, so the kinds line up across
			// depths: 28 wide at depth 0, 26 after an indent of 2 at depth 1.
			const auto width = std::max<std::size_t>(28, 2 * a_depth + 2) - 2 * a_depth;
			for (const MemberLayout& member : a_members) {
				// Each nested {} takes its width from the argument after the value it pads.
				a_lines.push_back(fmt::format("{:{}}{:<{}} {}", "", 2 * a_depth, member.name, width, DescribeMemberKind(member)));
				if (member.record) {
					// A record's members follow directly below its own line. Nothing limits the
					// depth, so a record layout must not contain itself.
					AddLines(a_lines, member.record->members, a_depth + 1);
				}
			}
		}
	} // namespace

	std::string DescribeMemberKind(const MemberLayout& a_member)
	{
		std::string text(KindName(a_member.kind));
		// An array kind keeps its word, as in "array of" and the record's name; a plain record is
		// described by its name alone.
		if (a_member.record && a_member.kind != MemberKind::Record) {
			text += " of " + std::string(a_member.record->name);
		} else if (a_member.record) {
			text = std::string(a_member.record->name);
		}
		if (const auto types = FormTypes(a_member); !types.empty()) {
			text += " (" + types + ")";
		}
		if (a_member.holding == Holding::ThroughPointer) {
			text += ", null for none";
		}
		return text;
	}

	std::string MemberNames(std::span<const MemberLayout> a_members)
	{
		std::string names;
		for (const MemberLayout& member : a_members) {
			names += (names.empty() ? "" : ", ") + std::string(member.name);
		}
		return names;
	}

	std::vector<std::string> MemberLines(std::span<const MemberLayout> a_members)
	{
		std::vector<std::string> lines;
		AddLines(lines, a_members, 0);
		return lines;
	}
} // namespace sim
