/*
 * Writes the debug log lines for modifiers that the dispatchers take but do not apply. A single
 * form is shown by its ID in eight hex digits, a list only by its count.
 */
#include "input/modifiers/Dispatch.h"

#include "core/Log.h"

namespace Input::detail
{
	void LogModifiersNotApplied(std::int32_t a_formType, const RE::TESForm& a_form, std::string_view a_modifiers)
	{
		LOG_DEBUG("Modifiers of form type {} are not applied yet, formID>>{:08X}, modifiers>>{}", a_formType, a_form.GetFormID(), a_modifiers);
	}

	void LogModifiersNotApplied(std::int32_t a_formType, std::size_t a_formCount, std::string_view a_modifiers)
	{
		LOG_DEBUG("Modifiers of form type {} are not applied yet, forms>>{}, modifiers>>{}", a_formType, a_formCount, a_modifiers);
	}
} // namespace Input::detail
