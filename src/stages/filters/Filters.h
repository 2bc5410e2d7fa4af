#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

#include "foundation/Sections.h"
#include "foundation/Segments.h"

// Turning a line's target into a list of forms: "*" (all loaded forms of the section's type, narrowed
// by filters) and "+" (an explicit comma list of forms). The target is the whole left side of the line;
// its first character is skipped. The section is read, never changed.
namespace Input
{
	[[nodiscard]] std::vector<RE::TESForm*> GetAllLoadedTypeFormsFromLineAndProcessFilters(Section a_section, std::string_view a_target);
	[[nodiscard]] std::vector<RE::TESForm*> GetListedFormsFromLine(Section a_section, std::string_view a_target);
} // namespace Input

namespace Input::Filters
{
	// The filters of a "*" target (the text after the "*"): pieces between "+" holding "name(value)",
	// in line order. Pieces without "(" or ")" are skipped (ReportIgnoredFilterPieces reports them).
	[[nodiscard]] std::vector<TextModifier> GetAllFiltersFromLine(std::string_view a_text);

	// Reports, in debug mode, every piece of a "*" target (the text after the "*") that narrows nothing:
	// one without "name(value)", a name with a blank around it, a name no filter has, a filter that
	// section a_section does not take. The selection stays as it is; the report says so.
	void ReportIgnoredFilterPieces(Section a_section, std::string_view a_text);
	// The report of one such piece; a_problem says what is wrong with it.
	void ReportIgnoredFilterPiece(std::string_view a_piece, std::string_view a_problem);

	// The names of the stage 3 filters: of any section, and of a_section.
	[[nodiscard]] bool IsLinkOrFlagFilter(std::uint32_t a_hash) noexcept;
	[[nodiscard]] bool TakesLinkOrFlagFilter(Section a_section, std::uint32_t a_hash) noexcept;

	// Stage 1, every section: formid_excl, plugin_incl, plugin_excl, frml_incl and frml_excl, in line order.
	void FilterArrayByFormIDs(std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters, Section a_section);

	// The later stages, each for the sections that take it: the keyword filters (stage 2), the link and
	// flag filters of a few sections (stage 3), then weight (stage 4) and value (stage 5) comparisons.
	void ProcessKeywordFiltersOfSection(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters);
	void ProcessLinkAndFlagFiltersOfSection(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters);
	void ProcessWeightFiltersOfSection(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters);
	void ProcessValueFiltersOfSection(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters);
} // namespace Input::Filters
