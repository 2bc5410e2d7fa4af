#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <RE/FormType.h>

// The form types the world file knows and the members it can set and show, one row per member at the
// game's offset. Adding a member for the world file is adding a row here; the reader, the writer and
// the checks of the table follow from the row. Nested records (a block behind a pointer, the elements
// of an array) have member tables of their own, read and written the same way.
namespace sim
{
	enum class MemberKind : std::uint8_t
	{
		Int8,
		UInt8,
		Int16,
		UInt16,
		Int32,
		UInt32,
		Float,           // a number, or "inf", "-inf", "nan"
		Bool,            // one byte holding 0 or 1; the world file writes true / false
		Form,            // RE::TESForm*; a form text or null
		PooledString,    // RE::BSFixedString; a text or null
		LocalizedString, // RE::BGSLocalizedString; a text or null
		FormArray,       // RE::BSTArray<RE::TESForm*>; an array of form texts (null allowed)
		Record,          // a record with its own member table; an object
		RecordArray,     // RE::BSTArray<Record>; an array of objects
		// RE::BSTArray<Record*>, each record its own game-heap block; an array of objects and nulls
		RecordPointerArray,
		// RE::BSTRange over form pointers (no record: form texts) or records (objects); null when all
		// three pointers are null
		Range,
		// a pointer to an entry array whose count is a byte elsewhere in the owner (countOffset); an
		// array of objects, null for no array
		LeveledEntries,
		// RE::TESCondition: a chain of condition items, each its own game-heap block; an array of objects
		Conditions,
		// a condition item's comparison value: a number, or with the item's global flag a global's form
		// text (or null)
		ConditionValue,
		// a condition item's parameter, as the item's script function takes it: a form text, an integer,
		// a number, a text, or null for a parameter the function does not have
		ConditionParameter,
		// an object modification property's value, 16 bytes read as its record's valueType byte says:
		// 1 two bools, 2 two numbers, 3 two integers, 4 a form text (or null) and a number, any other
		// type two raw 32-bit words; an array of two
		ModPropertyValue,
		// a condition item's function: its row in the game's script-function table; the world file
		// gives the function's name or the row's number and writes the number
		ScriptFunction,
	};

	// Where the value of a member lies: in its owner, or in a game-heap block that an 8-byte pointer in
	// the owner points to (null when the owner has none; the world file writes null).
	enum class Holding : std::uint8_t
	{
		InPlace,
		ThroughPointer,
	};

	struct RecordLayout;

	struct MemberLayout
	{
		std::string_view name;   // the key in the world file
		std::size_t      offset; // from the start of the owner (form or record)
		MemberKind       kind;
		// Form, FormArray and Range members of forms: the form types a value may have; both left 0
		// means any type.
		std::array<RE::FormType, 2> accepts{};
		// Record, RecordArray, RecordPointerArray, LeveledEntries, Range over records: the record;
		// Conditions: the condition item's.
		const RecordLayout* record{ nullptr };
		Holding             holding{ Holding::InPlace };
		std::size_t         countOffset{ 0 }; // LeveledEntries: the count byte in the owner

		[[nodiscard]] constexpr bool Accepts(RE::FormType a_type) const noexcept
		{
			const bool any = accepts[0] == RE::FormType{} && accepts[1] == RE::FormType{};
			return any || a_type == accepts[0] || a_type == accepts[1];
		}
	};

	// A record that is not a form: a block, an array element, a condition item.
	struct RecordLayout
	{
		std::string_view              name; // for the world file's reports
		std::size_t                   size; // bytes of one record
		std::span<const MemberLayout> members;
	};

	// Bytes of a member's value where it lies (in its owner or in its block).
	[[nodiscard]] constexpr std::size_t ValueSize(const MemberLayout& a_member) noexcept
	{
		switch (a_member.kind) {
		case MemberKind::Int8:
		case MemberKind::UInt8:
		case MemberKind::Bool:
			return 1;
		case MemberKind::Int16:
		case MemberKind::UInt16:
		case MemberKind::ScriptFunction:
			return 2;
		case MemberKind::Int32:
		case MemberKind::UInt32:
		case MemberKind::Float:
			return 4;
		case MemberKind::Form:
		case MemberKind::PooledString:
		case MemberKind::LocalizedString:
		case MemberKind::LeveledEntries:
		case MemberKind::ConditionValue:
		case MemberKind::ConditionParameter:
			return 8;
		case MemberKind::FormArray:
		case MemberKind::RecordArray:
		case MemberKind::RecordPointerArray:
		case MemberKind::Conditions:
		case MemberKind::ModPropertyValue:
			return 16;
		case MemberKind::Range:
			return 24;
		case MemberKind::Record:
			return a_member.record ? a_member.record->size : 0;
		}
		return 0;
	}

	// Bytes a member takes in its owner.
	[[nodiscard]] constexpr std::size_t MemberSize(const MemberLayout& a_member) noexcept
	{
		return a_member.holding == Holding::ThroughPointer ? 8 : ValueSize(a_member);
	}

	[[nodiscard]] constexpr std::size_t MemberAlignment(const MemberLayout& a_member) noexcept
	{
		if (a_member.holding == Holding::ThroughPointer) {
			return 8;
		}
		if (a_member.kind == MemberKind::Record) {
			std::size_t alignment = 1;
			for (const MemberLayout& member : a_member.record->members) {
				alignment = std::max(alignment, MemberAlignment(member));
			}
			return alignment;
		}
		return std::min<std::size_t>(ValueSize(a_member), 8);
	}

	struct FormLayout
	{
		std::string_view              name; // the world file's "type"
		RE::FormType                  type;
		std::string_view              signature; // four letters, shown in the game's form-type table
		std::size_t                   size;      // bytes of one form object
		std::span<const MemberLayout> members;
		// The pooled editor-ID string some records hold themselves, filled from the world's "editorID";
		// 0 when the form holds none.
		std::size_t editorIDOffset{ 0 };
	};

	// Every form type of the world file, in the order of RE/FormType.h.
	[[nodiscard]] std::span<const FormLayout> FormLayouts() noexcept;
	[[nodiscard]] const FormLayout*           FindFormLayout(std::string_view a_name) noexcept;
	[[nodiscard]] const FormLayout*           FindFormLayout(RE::FormType a_type) noexcept;
} // namespace sim

// The members as a person reads them: for the host's list of members and for the world file's refusal
// of a name no row has.
namespace sim
{
	// The kind of a member's value, e.g. "uint16", "form (Keyword)", "array of weapon data".
	[[nodiscard]] std::string DescribeMemberKind(const MemberLayout& a_member);
	// The names of the members, in the order of their rows, joined by ", ".
	[[nodiscard]] std::string MemberNames(std::span<const MemberLayout> a_members);
	// One line per member, its nested members below it indented by two spaces a level: name, kind.
	[[nodiscard]] std::vector<std::string> MemberLines(std::span<const MemberLayout> a_members);
} // namespace sim
