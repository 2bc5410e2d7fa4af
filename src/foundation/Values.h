#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include <RE/BSFixedString.h>

#include "foundation/Log.h"
#include "foundation/NumberOperations.h"
#include "foundation/ReportContext.h"

// Results come in two shapes. A value that the input may fail to give (a number, a parsed list entry)
// is a std::optional: empty when the text was refused, which the producer has reported. A form lookup
// has three outcomes (refused, accepted as no form, a form), so it returns Input::TESFormResult
// (FormLookup.h). Both are failures when default-constructed. A game object that is not there is a
// null pointer. The syntax records of modifier segments keep an ok flag beside their text, because a
// malformed segment's text is still what its report shows.

// The number grammar of patch values: the standard from_chars rules over the whole text.
// Converts the whole text; none (and the failure logged in debug mode) when it does not.
template <class T>
[[nodiscard]] std::optional<T> GetNumberFromString(std::string_view a_text);

namespace Input
{
	namespace detail
	{
		// The last value text converted to a T (up to 15 characters), its number, and the view and line it
		// was last asked for in.
		template <class T>
		struct LastConverted
		{
			const char*      view{ nullptr };
			std::uint64_t    line{ 0 };
			char             text[15]{};
			std::uint8_t     size{ 0xFF };
			std::optional<T> number;
		};
		template <class T>
		constinit inline LastConverted<T> g_lastConverted{};

		// A text not the last one: converted and kept as the last.
		template <class T>
		[[gnu::noinline]] std::optional<T> ConvertAndKeep(std::string_view a_text)
		{
			auto& last = g_lastConverted<T>;
			if (last.size != a_text.size() || std::memcmp(last.text, a_text.data(), a_text.size()) != 0) {
				last.number = GetNumberFromString<T>(a_text);
				std::memcpy(last.text, a_text.data(), a_text.size());
				last.size = static_cast<std::uint8_t>(a_text.size());
			}
			last.view = a_text.data();
			last.line = CurrentLineSerial;
			return last.number;
		}

		// The last value text converted to a T outside debug mode, and its number. The switches that take
		// the value text convert it for every form of a "*" or "+" line, which hands them the same text
		// form after form; the same text gives the same number. The same view during the same line is
		// the same text, so it is known without comparing the characters. In debug mode every
		// conversion runs, so that each writes its own log line. Used under the processing lock, as
		// every switch is.
		template <class T>
		std::optional<T> ConvertOnce(std::string_view a_text)
		{
			const auto& last = g_lastConverted<T>;
			if (INI::bDebugMode || a_text.size() > sizeof(last.text)) {
				return GetNumberFromString<T>(a_text);
			}
			if (last.view == a_text.data() && last.size == a_text.size() && last.line == CurrentLineSerial) {
				return last.number;
			}
			return ConvertAndKeep<T>(a_text);
		}
	} // namespace detail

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
			if (const auto number = detail::ConvertOnce<T>(a_value)) {
				a_member = *number;
			}
			return;
		}

		const auto operand = detail::ConvertOnce<T>(a_value.substr(1));
		if (!operand) {
			return;
		}
		const auto operation = NumberOperations::OperationFromCharacter(a_value.front());
		if (!operation) {
			REPORT("Operation not supported>>{}", a_value);
			return;
		}
		// No result (an integer divided by zero) leaves the member as it is.
		if (const auto result = NumberOperations::Apply(*operation, a_member, *operand)) {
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
