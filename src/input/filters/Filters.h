#pragma once

#include <string_view>
#include <vector>

#include <RE/TESForm.h>

// Turning a line's target into a list of forms: "*" (all loaded forms of the section's type, narrowed
// by filters) and "+" (an explicit comma list of forms). The target is the whole left side of the line;
// its first character is skipped. The section is read, never changed.
namespace Input
{
	[[nodiscard]] std::vector<RE::TESForm*> GetAllLoadedTypeFormsFromLineAndProcessFilters(int& a_section, std::string_view a_target);
	[[nodiscard]] std::vector<RE::TESForm*> GetListedFormsFromLine(int& a_section, std::string_view a_target);
} // namespace Input
