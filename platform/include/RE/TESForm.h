#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/FormType.h"

namespace RE
{
	// The common head of every game record. Only the members the plugin reads are named; the rest is
	// kept as padding so that derived records line up with the game's layout.
	class TESForm
	{
	public:
		[[nodiscard]] std::uint32_t GetFormID() const noexcept { return formID; }
		[[nodiscard]] FormType      GetFormType() const noexcept { return static_cast<FormType>(formType); }
		[[nodiscard]] bool          Is(FormType a_type) const noexcept { return GetFormType() == a_type; }

		template <class T>
		[[nodiscard]] T* As() noexcept
		{
			return Is(T::FORMTYPE) ? static_cast<T*>(this) : nullptr;
		}

		void*         vtable;      // 00
		std::byte     pad08[0x20]; // 08
		std::uint32_t formID;      // 28
		std::byte     pad2C[0x2];  // 2C
		std::uint8_t  formType;    // 2E
		std::byte     pad2F[0x1];  // 2F
	};
	static_assert(offsetof(TESForm, formID) == 0x28);
	static_assert(offsetof(TESForm, formType) == 0x2E);
	// Several records keep members at 0x30 (a form list's entries, a condition form's conditions).
	static_assert(sizeof(TESForm) == 0x30);
} // namespace RE
