#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <RE/FormType.h>

// The form types the world file knows and the members it can set and show, one row per member at the
// game's offset. Adding a member for the world file is adding a row here; the reader, the writer and
// the checks of the table follow from the row.
namespace sim
{
	enum class MemberKind : std::uint8_t
	{
		Int32,
		UInt32,
		Int16,
		UInt16,
		UInt8,
		Float,
		Bool,            // one byte holding 0 or 1; the world file writes true / false
		Form,            // RE::TESForm*; a form text or null
		PooledString,    // RE::BSFixedString; a text or null
		LocalizedString, // RE::BGSLocalizedString; a text or null
		FormArray,       // RE::BSTArray<RE::TESForm*> held in the form; an array of form texts (null allowed)
	};

	// Bytes a member of a kind takes in the form (also its alignment).
	[[nodiscard]] constexpr std::size_t MemberSize(MemberKind a_kind) noexcept
	{
		switch (a_kind) {
		case MemberKind::Int32:
		case MemberKind::UInt32:
		case MemberKind::Float:
			return 4;
		case MemberKind::Int16:
		case MemberKind::UInt16:
			return 2;
		case MemberKind::UInt8:
		case MemberKind::Bool:
			return 1;
		case MemberKind::Form:
		case MemberKind::PooledString:
		case MemberKind::LocalizedString:
			return 8;
		case MemberKind::FormArray:
			return 16;
		}
		return 0;
	}
	[[nodiscard]] constexpr std::size_t MemberAlignment(MemberKind a_kind) noexcept
	{
		return a_kind == MemberKind::FormArray ? 8 : MemberSize(a_kind);
	}

	struct MemberLayout
	{
		std::string_view name;   // the key in the world file
		std::uint32_t    offset; // from the start of the form
		MemberKind       kind;
		// Form and FormArray members: the form types a value may have; both left 0 means any type.
		std::array<RE::FormType, 2> accepts{};

		[[nodiscard]] constexpr bool Accepts(RE::FormType a_type) const noexcept
		{
			const bool any = accepts[0] == RE::FormType{} && accepts[1] == RE::FormType{};
			return any || a_type == accepts[0] || a_type == accepts[1];
		}
	};

	struct FormLayout
	{
		std::string_view              name; // the world file's "type"
		RE::FormType                  type;
		std::string_view              signature; // four letters, shown in the game's form-type table
		std::size_t                   size;      // bytes of one form object
		std::span<const MemberLayout> members;
	};

	// Every form type of the world file, in the order of RE/FormType.h.
	[[nodiscard]] std::span<const FormLayout> FormLayouts() noexcept;
	[[nodiscard]] const FormLayout*           FindFormLayout(std::string_view a_name) noexcept;
	[[nodiscard]] const FormLayout*           FindFormLayout(RE::FormType a_type) noexcept;
} // namespace sim
