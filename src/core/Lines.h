#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

#include "core/Files.h"
#include "core/FormLookup.h"

namespace Input
{
	// The file being run and the line being processed, as the file was written (a removed settings
	// line counts as line 1). Read by the console reporter.
	inline File*        CurrentFile = nullptr;
	inline std::int32_t CurrentLine = 0;

	// Runs one stored file. OnRequest runs (from other plugins) also apply the staged changes at the end.
	template <bool OnRequest>
	void ProcessFile(File& a_file);

	void ProcessLine(std::string_view a_line, int& a_section);

	void _ProcessModifiersForFormHelper(int& a_section, TESFormResult& a_form, std::string_view& a_modifiers);
	void _ProcessModifiersForVectorHelper(int& a_section, std::vector<RE::TESForm*>& a_forms, std::string_view& a_modifiers);
	void GetAndProcessReferenceFromString(std::string_view a_target, std::string_view a_modifiers);
} // namespace Input
