#pragma once

#include <RE/GameServices.h>
#include <RE/TESForm.h>

namespace Input
{
	// The game's name of the form's type, the empty text when the game's table has none.
	[[nodiscard]] inline const char* FormTypeName(const RE::TESForm& a_form) noexcept
	{
		const RE::FormTypeInfo* const types = RE::GetFormTypeTable();
		return types && types[a_form.formType].name ? types[a_form.formType].name : "";
	}
} // namespace Input
