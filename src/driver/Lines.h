#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

#include "driver/Files.h"
#include "foundation/FormLookup.h"
#include "foundation/ReportContext.h"
#include "foundation/Sections.h"

namespace Input
{
	// Runs one stored file. OnRequest runs (from other plugins) also apply the staged changes at the end.
	template <bool OnRequest>
	void ProcessFile(File& a_file);

	void ProcessLine(std::string_view a_line, Section& a_section);

	void DispatchModifiersToForm(Section a_section, const TESFormResult& a_form, std::string_view a_modifiers);
	void DispatchModifiersToForms(Section a_section, std::vector<RE::TESForm*>& a_forms, std::string_view a_modifiers);
	void GetAndProcessReferenceFromString(std::string_view a_target, std::string_view a_modifiers);
} // namespace Input
