#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <fmt/format.h>

#include <RE/BSTArray.h>
#include <RE/GameServices.h>
#include <RE/TESForm.h>

#include "foundation/FormTypeName.h"

// Small text pieces shared by the form dumps and the condition output.
namespace Input::Debug
{
	// A pointer as the dumps print it with "{:08X}".
	[[nodiscard]] inline std::uintptr_t AddressOf(const void* a_pointer) noexcept
	{
		return reinterpret_cast<std::uintptr_t>(a_pointer);
	}

	// A number as C's "%f" writes it (six decimals, fixed), built by the formatting library so that no
	// value can overrun a buffer.
	[[nodiscard]] inline std::string FixedText(float a_value)
	{
		return fmt::format("{:f}", static_cast<double>(a_value));
	}

	// The elements of a game array that can be read: none when the array has a count but no storage.
	template <class T>
	[[nodiscard]] std::span<const T> ReadableElements(const RE::BSTArray<T>& a_array) noexcept
	{
		return a_array.data() ? std::span<const T>(a_array.data(), a_array.size()) : std::span<const T>();
	}
} // namespace Input::Debug
