#pragma once

#include <cstdint>
#include <string_view>

#include <RE/TESForm.h>

namespace Input
{
	// One modifier of a many-form line. Its value is converted on the first form and the converted
	// value reused for the rest.
	struct TempModifierAlt
	{
		struct Value
		{
			enum Flags : std::uint8_t
			{
				kCacheValid = 0x01,
				kConversionTried = 0x02,
				kSet = 0x04,
				kAdd = 0x08,
				kSubtract = 0x10,
				kDivide = 0x20,
				kMultiply = 0x40,
			};

			std::string_view text;
			union Cache
			{
				double       number;
				RE::TESForm* form;
			} cache{ 0.0 };
			std::uint8_t flags{ 0 };

			[[nodiscard]] bool Failed() const noexcept { return (flags & kConversionTried) && !(flags & kCacheValid); }
		};

		std::uint32_t hash{ 0 };
		Value         value;
	};

	template <class T>
	void ApplyMemberNumberMofidier(TempModifierAlt::Value& a_value, T& a_member);

	void ApplyMemberNumberMofidier(TempModifierAlt::Value& a_value, bool& a_member);

	template <class T>
	void SetFormFromModifier(T*& a_member, TempModifierAlt::Value& a_value, int a_category);
} // namespace Input
