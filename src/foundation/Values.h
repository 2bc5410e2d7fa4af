#pragma once

#include <cstdint>
#include <string_view>

#include <RE/BSFixedString.h>

#include "foundation/Log.h"
#include "foundation/NumberOperations.h"

// The number grammar of patch values: the standard from_chars rules over the whole text. A result that
// nothing filled in is a failure.
template <class T>
struct NumberFromString
{
	bool ok{ false };
	T    value{ 0 };
};

// Converts the whole text; ok is false (and the failure logged in debug mode) when it does not.
template <class T>
[[nodiscard]] NumberFromString<T> GetNumberFromString(std::string_view a_text);

namespace Input
{
	// A number modifier: a leading digit sets; "*", "+", "-", "/" change the member by the rest, in
	// the member's own arithmetic (integers wrap, integer division by zero is refused).
	template <class T>
	void ApplyMemberNumberMofidier(std::string_view a_value, T& a_member)
	{
		LOG_DEBUG("ApplyMemberFloatMofidier {}", a_value);
		if (a_value.empty()) {
			return;
		}

		if (NumberOperations::IsDecimalDigit(a_value.front())) {
			if (const auto number = GetNumberFromString<T>(a_value); number.ok) {
				a_member = number.value;
			}
			return;
		}

		const auto operand = GetNumberFromString<T>(a_value.substr(1));
		if (!operand.ok) {
			return;
		}
		const auto operation = NumberOperations::OperationFromCharacter(a_value.front());
		if (!operation) {
			REPORT("Operation not supported>>{}", a_value);
			return;
		}
		// No result (an integer divided by zero) leaves the member as it is.
		if (const auto result = NumberOperations::Apply(*operation, a_member, operand.value)) {
			a_member = *result;
		}
	}

	// A bool modifier: a number, non-zero meaning true; no operations.
	void ApplyMemberNumberMofidier(std::string_view a_value, bool& a_member);

	namespace SFString
	{
		// A quoted text (at most 255 characters, quotes included) into a game string member.
		template <class T>
		void Set(T& a_member, std::string_view a_value);
	} // namespace SFString
} // namespace Input
