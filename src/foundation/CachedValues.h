#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <RE/TESForm.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/NumberOperations.h"
#include "foundation/Values.h"

namespace Input
{
	// One modifier of a many-form line. Its value is converted on the first form and the converted
	// value reused for the rest.
	struct CachedModifier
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

	namespace detail
	{
		using Flags = CachedModifier::Value::Flags;
		using NumberOperations::Operation;

		// An empty optional means "set".
		struct CachedOperation
		{
			std::uint8_t             flag;
			std::optional<Operation> operation;
		};

		// The order in which a cached record's operation bits are tested.
		constexpr std::array kCachedOperations{
			CachedOperation{ Flags::kSet, std::nullopt },
			CachedOperation{ Flags::kAdd, Operation::Add },
			CachedOperation{ Flags::kSubtract, Operation::Subtract },
			CachedOperation{ Flags::kMultiply, Operation::Multiply },
			CachedOperation{ Flags::kDivide, Operation::Divide },
		};

		[[nodiscard]] constexpr std::uint8_t FlagOf(Operation a_operation) noexcept
		{
			for (const auto& cached : kCachedOperations) {
				if (cached.operation == a_operation) {
					return cached.flag;
				}
			}
			return 0;
		}

		// The cache holds a T widened to double, so converting back is exact. The range test keeps a
		// record that was cached for another member type from ever converting out of range.
		template <class T>
		[[nodiscard]] std::optional<T> CachedNumberAs(double a_cached) noexcept
		{
			constexpr auto lowest = static_cast<double>(std::numeric_limits<T>::lowest());
			constexpr auto highest = static_cast<double>(std::numeric_limits<T>::max());
			const bool     inRange = a_cached >= lowest && a_cached <= highest;
			if constexpr (std::floating_point<T>) {
				if (!inRange && std::isfinite(a_cached)) {
					return std::nullopt;
				}
			} else if (!inRange) {
				return std::nullopt;
			}
			return static_cast<T>(a_cached);
		}

		template <class T>
		void ApplyCachedNumber(CachedModifier::Value& a_value, T& a_member)
		{
			LOG_DEBUG("Cached num valid>>{}", a_value.cache.number);
			for (const auto& cached : kCachedOperations) {
				if (!(a_value.flags & cached.flag)) {
					continue;
				}
				const auto operand = CachedNumberAs<T>(a_value.cache.number);
				if (!operand) {
					return;
				}
				if (!cached.operation) {
					a_member = *operand;
				} else if (const auto result = NumberOperations::Apply(*cached.operation, a_member, *operand)) {
					a_member = *result;
				}
				return;
			}
			REPORT("Could not proceed with flags in cached double value>>{}", a_value.flags);
		}

		// Written as soon as the number converts, whatever becomes of it afterwards.
		template <class T>
		void LogConverted(T a_number)
		{
			LOG_DEBUG("Value after converting>>{}. Setting cached value", a_number);
		}

		template <class T>
		void CacheNumber(CachedModifier::Value& a_value, T a_number, std::uint8_t a_operationFlag)
		{
			a_value.flags |= Flags::kCacheValid | a_operationFlag;
			a_value.cache.number = static_cast<double>(a_number);
		}
	} // namespace detail

	// A number modifier of a many-form line: converted on the first form and cached, the cached value then
	// applied to the later forms in the member's own arithmetic.
	template <class T>
	void ApplyMemberNumberMofidier(CachedModifier::Value& a_value, T& a_member)
	{
		LOG_DEBUG("ApplyMemberModifier ALT starts>>{}", a_value.text);
		if (a_value.flags & detail::Flags::kCacheValid) {
			detail::ApplyCachedNumber(a_value, a_member);
			return;
		}

		a_value.flags |= detail::Flags::kConversionTried;
		const auto text = a_value.text;
		if (text.empty()) {
			return;
		}

		if (NumberOperations::IsDecimalDigit(text.front())) {
			const auto number = GetNumberFromString<T>(text);
			if (number) {
				detail::LogConverted(*number);
				detail::CacheNumber(a_value, *number, detail::Flags::kSet);
				a_member = *number;
			}
			return;
		}

		const auto operand = GetNumberFromString<T>(text.substr(1));
		if (!operand) {
			return;
		}
		detail::LogConverted(*operand);
		const auto operation = NumberOperations::OperationFromCharacter(text.front());
		if (!operation) {
			REPORT("Operation not supported>>{}", text);
			return;
		}
		// An integer divided by zero is refused before anything is cached, so the modifier is dropped
		// for the rest of the list.
		const auto result = NumberOperations::Apply(*operation, a_member, *operand);
		if (!result) {
			return;
		}
		detail::CacheNumber(a_value, *operand, detail::FlagOf(*operation));
		a_member = *result;
	}

	void ApplyMemberNumberMofidier(CachedModifier::Value& a_value, bool& a_member);

	// A form modifier of a many-form line: the form is looked up once, with the member's own type (so no
	// pointer of another type can be stored), and "~" means none.
	template <class T>
	void SetFormFromModifier(T*& a_member, CachedModifier::Value& a_value)
	{
		if (a_value.flags & detail::Flags::kCacheValid) {
			LOG_DEBUG("Using cached value");
			a_member = static_cast<T*>(a_value.cache.form);
			return;
		}

		a_value.flags |= detail::Flags::kConversionTried;
		const auto found = LookUpForm(a_value.text, NoForm::kAllowed, T::FORMTYPE);
		if (!found.ok) {
			return;
		}
		a_value.flags |= detail::Flags::kCacheValid;
		a_value.cache.form = found.form;
		LOG_DEBUG("Setting cached value for the first time");
		a_member = static_cast<T*>(found.form);
	}

	// A form modifier on its text, looked up on every call with the member's own type; "~" means none.
	template <class T>
	void SetFormFromModifier(T*& a_member, std::string_view a_value)
	{
		const auto found = LookUpForm(a_value, NoForm::kAllowed, T::FORMTYPE);
		if (found.ok) {
			a_member = static_cast<T*>(found.form);
		}
	}
} // namespace Input
