#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

#include "foundation/Sections.h"

// The value of a list filter: a comma list of forms, or "^Name" for the forms of a custom filter, and
// the two ways a filter applies what the value resolved to.
namespace Input::Filters
{
	// The forms a filter value names, looked up with the given type (the custom filter must have been made
	// for that section). No value (an unknown "^Name") means the filter changes nothing; an empty list is
	// a value that resolved to nothing.
	[[nodiscard]] std::optional<std::vector<RE::TESForm*>> ReadFilterForms(std::string_view a_value, Section a_section, bool a_keywords);

	[[nodiscard]] std::vector<std::uint32_t> FormIDsOf(const std::vector<RE::TESForm*>& a_forms);

	// The filter stages narrow the forms of a "*" line, which come from the game's array of the section's
	// own type: each form is of that type, so it is cast without reading its type again, which would
	// cost a cache miss per form.
	template <class T>
	[[nodiscard]] const T& OfSectionType(const RE::TESForm& a_form) noexcept
	{
		return static_cast<const T&>(a_form);
	}

	// Removes, in place and keeping the order of the rest, every form for which a_remove is true.
	template <class Predicate>
	void EraseForms(std::vector<RE::TESForm*>& a_forms, Predicate a_remove)
	{
		std::erase_if(a_forms, [&](RE::TESForm* a_form) { return a_remove(*a_form); });
	}

	// An include filter whose value resolved to nothing keeps nothing; an exclude filter removes nothing.
	void ApplyEmptyFilterValue(std::vector<RE::TESForm*>& a_forms, bool a_include, std::string_view a_clearingLog);
} // namespace Input::Filters
