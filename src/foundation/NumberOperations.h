#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>

// The arithmetic of number modifiers, shared by the single-form and the cached many-form variants so
// that both change a member in exactly the same way.
namespace Input::NumberOperations
{
	enum class Operation : char
	{
		Multiply = '*',
		Add = '+',
		Subtract = '-',
		Divide = '/',
	};

	// The operation a value's first character stands for, none for any other character.
	[[nodiscard]] constexpr std::optional<Operation> OperationFromCharacter(char a_first) noexcept
	{
		switch (a_first) {
		case '*':
			return Operation::Multiply;
		case '+':
			return Operation::Add;
		case '-':
			return Operation::Subtract;
		case '/':
			return Operation::Divide;
		default:
			return std::nullopt;
		}
	}

	[[nodiscard]] constexpr bool IsDecimalDigit(char a_character) noexcept
	{
		return a_character >= '0' && a_character <= '9';
	}

	// Integers wrap modulo 2^width (two's complement for the signed ones) and divide truncating
	// towards zero. Every operation is done in 64 bits, where none of them can overflow, and then
	// narrowed, which C++20 defines as the modular wrap; this makes the smallest value divided by -1
	// come back as itself. A zero divisor gives no result.
	template <std::integral T>
	[[nodiscard]] constexpr std::optional<T> Apply(Operation a_operation, T a_member, T a_operand) noexcept
	{
		using Wide = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;
		const Wide member = a_member;
		const Wide operand = a_operand;
		switch (a_operation) {
		case Operation::Multiply:
			return static_cast<T>(member * operand);
		case Operation::Add:
			return static_cast<T>(member + operand);
		case Operation::Subtract:
			return static_cast<T>(member - operand);
		case Operation::Divide:
			if (operand == 0) {
				return std::nullopt;
			}
			return static_cast<T>(member / operand);
		}
		return std::nullopt;
	}

	// Single precision, IEEE rules: a zero divisor gives an infinity or not-a-number.
	template <std::floating_point T>
	[[nodiscard]] constexpr std::optional<T> Apply(Operation a_operation, T a_member, T a_operand) noexcept
	{
		switch (a_operation) {
		case Operation::Multiply:
			return static_cast<T>(a_member * a_operand);
		case Operation::Add:
			return static_cast<T>(a_member + a_operand);
		case Operation::Subtract:
			return static_cast<T>(a_member - a_operand);
		case Operation::Divide:
			return static_cast<T>(a_member / a_operand);
		}
		return std::nullopt;
	}
} // namespace Input::NumberOperations
