#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include <FormTypeTable.h>

#include "foundation/NameHash.h"

namespace Input
{
	// The section a line belongs to. A form-type section's number is the game's form-type number of the
	// forms it edits (SectionOf); the pseudo-sections are named here. kNone means no valid section.
	enum class Section : std::int32_t
	{
		kNone = 0,
		kConditions = 254,
		kDebug = 255,
		kFilters = 299,
		kGameSettings = 300,
	};

	[[nodiscard]] constexpr std::int32_t SectionNumber(Section a_section) noexcept
	{
		return static_cast<std::int32_t>(a_section);
	}

	// The section of the forms of a form type.
	[[nodiscard]] constexpr Section SectionOf(RE::FormType a_type) noexcept
	{
		return static_cast<Section>(static_cast<std::int32_t>(a_type));
	}

	template <class T>
	inline constexpr Section kSectionOf = SectionOf(T::FORMTYPE);

	inline constexpr Section kReferenceSection = kSectionOf<RE::TESObjectREFR>;

	// The form type a section's lines edit; none for kNone and the pseudo-sections, whose lines name
	// forms of any type.
	[[nodiscard]] constexpr std::optional<RE::FormType> FormTypeOf(Section a_section) noexcept
	{
		const auto number = SectionNumber(a_section);
		if (number <= 0 || number >= SectionNumber(Section::kConditions)) {
			return std::nullopt;
		}
		return static_cast<RE::FormType>(number);
	}
	static_assert(!FormTypeOf(Section::kDebug) && !FormTypeOf(Section::kNone) && !FormTypeOf(Section::kGameSettings));
	static_assert(FormTypeOf(kReferenceSection) == RE::FormType::Reference);

	// Calls a_visit.template operator()<Form>() for the class of a form-type section whose dispatch kind
	// passes Accept; false for a pseudo-section and a number that is no section row.
	template <auto Accept, class Visitor>
	bool VisitSection(Section a_section, Visitor&& a_visit)
	{
		const auto type = FormTypeOf(a_section);
		return type && FormTypes::VisitSectionOf<Accept>(*type, std::forward<Visitor>(a_visit));
	}

	// Which filter stages a section's "*" lines get.
	using SectionFilterFlags = FormTypes::FilterFlags;
	using enum FormTypes::FilterFlags;

	struct SectionRow
	{
		std::uint32_t hash;
		Section       section;
		std::uint32_t filterFlags;
	};

	// The first row whose hash is the name's hash.
	[[nodiscard]] std::optional<SectionRow> FindSection(std::string_view a_name) noexcept;
	// The filter flags of the first row with that section, 0 when there is none.
	[[nodiscard]] std::uint32_t GetSectionFilterFlags(Section a_section) noexcept;
} // namespace Input

// A section is logged and reported as its number.
template <>
struct fmt::formatter<Input::Section> : fmt::formatter<std::int32_t>
{
	template <class Context>
	auto format(Input::Section a_section, Context& a_context) const
	{
		return fmt::formatter<std::int32_t>::format(Input::SectionNumber(a_section), a_context);
	}
};
