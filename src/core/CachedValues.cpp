/*
 * Applies one modifier's text to a member of one form after another, converting the text once and
 * reusing the result. The first successful call stores the operand or form in the modifier's cache
 * and sets kCacheValid; later calls take the cached branch and never look at the text again. A
 * call that fails leaves kConversionTried set without kCacheValid, which is what Failed() reports.
 * Number and form share one union and no flag tells them apart, so a modifier must stay with one
 * kind for its whole life.
 */
#include "core/CachedValues.h"

#include <array>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

#include <RE/Forms.h>

#include "core/FormLookup.h"
#include "core/Log.h"
#include "core/NumberOperations.h"
#include "core/Values.h"

namespace Input
{
	namespace
	{
		using Flags = TempModifierAlt::Value::Flags;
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

		// Reverse lookup in the same table that ApplyCachedNumber walks, so the bit stored and the
		// bit tested cannot drift apart. The "set" row holds an empty optional and therefore never
		// equals an operation.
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
				// Infinities and NaN fail the range test or lie outside it, yet a floating-point
				// member can hold them, so only finite numbers are refused here. For integers
				// everything out of range is refused: 300 does not fit an unsigned char, whose
				// limits are 0 and 255.
				if (!inRange && std::isfinite(a_cached)) {
					return std::nullopt;
				}
			} else if (!inRange) {
				return std::nullopt;
			}
			return static_cast<T>(a_cached);
		}

		template <class T>
		void ApplyCachedNumber(TempModifierAlt::Value& a_value, T& a_member)
		{
			LOG_DEBUG("Cached num valid>>{}", a_value.cache.number);
			// The first matching bit decides and the loop ends there, so one call applies at most
			// one operation.
			for (const auto& cached : kCachedOperations) {
				if (!(a_value.flags & cached.flag)) {
					continue;
				}
				const auto operand = CachedNumberAs<T>(a_value.cache.number);
				if (!operand) {
					return;
				}
				if (!cached.operation) {
					// A set replaces the member outright; the other operations start from the
					// value this particular form holds. If Apply gives no result, the member keeps
					// its value and the cache stays valid for the next form.
					a_member = *operand;
				} else if (const auto result = NumberOperations::Apply(*cached.operation, a_member, *operand)) {
					a_member = *result;
				}
				return;
			}
			// Reached when the cache is valid but carries no operation bit, as after the bool
			// overload, which caches with 0.
			REPORT("Could not proceed with flags in cached double value>>{}", a_value.flags);
		}

		// Written as soon as the number converts, whatever becomes of it afterwards.
		template <class T>
		void LogConverted(T a_number)
		{
			LOG_DEBUG("Value after converting>>{}. Setting cached value", a_number);
		}

		// Takes the operand, not the finished result, because each form has its own starting
		// value: an operand of 5 cached for adding turns 10 into 15 on one form and 20 into 25 on
		// the next.
		template <class T>
		void CacheNumber(TempModifierAlt::Value& a_value, T a_number, std::uint8_t a_operationFlag)
		{
			a_value.flags |= Flags::kCacheValid | a_operationFlag;
			a_value.cache.number = static_cast<double>(a_number);
		}
	} // namespace

	template <class T>
	void ApplyMemberNumberMofidier(TempModifierAlt::Value& a_value, T& a_member)
	{
		LOG_DEBUG("ApplyMemberModifier ALT starts>>{}", a_value.text);
		if (a_value.flags & Flags::kCacheValid) {
			ApplyCachedNumber(a_value, a_member);
			return;
		}

		a_value.flags |= Flags::kConversionTried;
		const auto text = a_value.text;
		if (text.empty()) {
			return;
		}

		// A leading digit means "set", so "25" stores 25. Anything else is read as an operator
		// followed by its operand, which is why "-5" is the operand 5 behind a '-' and not the
		// number -5.
		if (NumberOperations::IsDecimalDigit(text.front())) {
			const auto number = GetNumberFromString<T>(text);
			if (number.ok) {
				LogConverted(number.value);
				CacheNumber(a_value, number.value, Flags::kSet);
				a_member = number.value;
			}
			return;
		}

		// For a one-character text substr(1) is valid and yields an empty operand. The operand is
		// converted before the operator is looked up, so a bad operand returns without the
		// unsupported-operation report.
		const auto operand = GetNumberFromString<T>(text.substr(1));
		if (!operand.ok) {
			return;
		}
		LogConverted(operand.value);
		const auto operation = NumberOperations::OperationFromCharacter(text.front());
		if (!operation) {
			REPORT("Operation not supported>>{}", text);
			return;
		}
		// An integer divided by zero is refused before anything is cached, so the modifier is dropped
		// for the rest of the list.
		const auto result = NumberOperations::Apply(*operation, a_member, operand.value);
		if (!result) {
			return;
		}
		CacheNumber(a_value, operand.value, FlagOf(*operation));
		a_member = *result;
	}

	// The template bodies live in this source file, so a member type used elsewhere needs its own
	// instantiation here or the program will not link.
	template void ApplyMemberNumberMofidier<float>(TempModifierAlt::Value&, float&);
	template void ApplyMemberNumberMofidier<int>(TempModifierAlt::Value&, int&);
	template void ApplyMemberNumberMofidier<unsigned int>(TempModifierAlt::Value&, unsigned int&);
	template void ApplyMemberNumberMofidier<unsigned char>(TempModifierAlt::Value&, unsigned char&);

	// Zero is false and any other number is true, so 2 and 0.5 both set the member. No operation
	// bit is cached because the cached branch only compares the number with zero.
	void ApplyMemberNumberMofidier(TempModifierAlt::Value& a_value, bool& a_member)
	{
		LOG_DEBUG("ApplyMemberModifier ALT starts for BOOL>>{}", a_value.text);
		if (a_value.flags & Flags::kCacheValid) {
			a_member = a_value.cache.number != 0.0;
			return;
		}

		a_value.flags |= Flags::kConversionTried;
		const auto text = a_value.text;
		if (text.empty()) {
			return;
		}
		if (!NumberOperations::IsDecimalDigit(text.front())) {
			REPORT("Cannot apply mathematical operations on bool modifier>>{}", text);
			return;
		}
		const auto number = GetNumberFromString<double>(text);
		if (!number.ok) {
			return;
		}
		LogConverted(number.value);
		CacheNumber(a_value, number.value, 0);
		a_member = number.value != 0.0;
	}

	// The category is checked only during the first lookup. The cached branch casts the stored
	// pointer straight to T, so later calls must pass the same T and category as the first.
	template <class T>
	void SetFormFromModifier(T*& a_member, TempModifierAlt::Value& a_value, int a_category)
	{
		if (a_value.flags & Flags::kCacheValid) {
			LOG_DEBUG("Using cached value");
			a_member = static_cast<T*>(a_value.cache.form);
			return;
		}

		a_value.flags |= Flags::kConversionTried;
		const auto found = GetFormFromStringAndCheckForCategory<true, int>(a_value.text, a_category);
		// Success is judged by ok rather than by the pointer; on failure the member keeps its old
		// form.
		if (!found.ok) {
			return;
		}
		a_value.flags |= Flags::kCacheValid;
		a_value.cache.form = found.form;
		LOG_DEBUG("Setting cached value for the first time");
		a_member = static_cast<T*>(found.form);
	}

	template void SetFormFromModifier<RE::BGSProjectile>(RE::BGSProjectile*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<RE::TESAmmo>(RE::TESAmmo*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<RE::TESWaterForm>(RE::TESWaterForm*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<RE::BGSPerk>(RE::BGSPerk*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<RE::BGSKeyword>(RE::BGSKeyword*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<BGSStoryManagerQuestNode>(BGSStoryManagerQuestNode*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<RE::TESQuest>(RE::TESQuest*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<RE::SpellItem>(RE::SpellItem*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<RE::BGSListForm>(RE::BGSListForm*&, TempModifierAlt::Value&, int);
	template void SetFormFromModifier<RE::BGSTerminalMenu>(RE::BGSTerminalMenu*&, TempModifierAlt::Value&, int);
} // namespace Input
