#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include <RE/TESForm.h>

#include "foundation/Log.h"

// The two line shapes of the form dumps: a member's value, and a form pointer with its identifier.
// Both write only in debug mode, and format nothing otherwise.
namespace Input::Debug
{
	// "{label} value>>{value}": text, decimal numbers (8-bit ones as numbers, not characters), floats in
	// the formatting library's shortest single-precision form, bools as true/false.
	template <class T>
	requires(std::same_as<T, const char*> || std::same_as<T, unsigned char> || std::same_as<T, unsigned short> ||
			 std::same_as<T, unsigned int> || std::same_as<T, int> || std::same_as<T, float> || std::same_as<T, bool>) void CheckFormForForMemberValueAndPrintOut(std::string a_label, T a_value)
	{
		if (!INI::bDebugMode) {
			return;
		}
		if constexpr (std::same_as<T, unsigned char>) {
			LOG_INFO("{} value>>{}", a_label, static_cast<unsigned int>(a_value));
		} else if constexpr (std::same_as<T, const char*>) {
			LOG_INFO("{} value>>{}", a_label, a_value ? a_value : "");
		} else {
			LOG_INFO("{} value>>{}", a_label, a_value);
		}
	}

	// "{label} exists,formID>>{:08X}" or "{label} doesn't exist(NULL)".
	template <class T>
	requires std::derived_from<T, RE::TESForm>
	void CheckFormForForMemberFormAndPrintOut(std::string a_label, const T* a_form)
	{
		if (!INI::bDebugMode) {
			return;
		}
		if (a_form) {
			LOG_INFO("{} exists,formID>>{:08X}", a_label, a_form->formID);
		} else {
			LOG_INFO("{} doesn't exist(NULL)", a_label);
		}
	}
} // namespace Input::Debug
