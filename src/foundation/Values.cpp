/*
 * Turns patch value text into numbers, bools and game strings. Number parsing goes through one
 * template built on from_chars, and the bool modifier uses it as a double. String members take a
 * separate path: the quotes are checked and stripped into a stack buffer, and the text is then
 * handed to the game's string functions. Input that is refused on either path leaves the member as
 * it was.
 */
#include "foundation/Values.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <type_traits>

#include <RE/GameServices.h>

#include "foundation/Log.h"
#include "foundation/NumberOperations.h"

// from_chars skips no spaces and takes no leading plus, so " 5" and "+5" give none, as does an
// empty text. For unsigned char, "300" is out of range and also gives none.
template <class T>
std::optional<T> GetNumberFromString(std::string_view a_text)
{
	T                 value{ 0 };
	const char* const first = a_text.data();
	const char* const last = first + a_text.size();

	std::from_chars_result converted{};
	if constexpr (std::is_floating_point_v<T>) {
		converted = std::from_chars(first, last, value, std::chars_format::general);
	} else {
		converted = std::from_chars(first, last, value, 10);
	}

	// 22 and 34 are the errno numbers of the two failures; 0 says a number was read but text is left.
	const int error = static_cast<int>(converted.ec);
	// Both tests are needed: "12a" as an int reads 12 without an error, but ptr stops at the "a".
	// "1.5" as an int stops at the point in the same way.
	if (error != 0 || converted.ptr != last) {
		LOG_DEBUG("Converstion NOT successful>>{}, error>> {}", a_text, error);
		return std::nullopt;
	}
	return value;
}

// The template body is visible only in this file, so a number type that has no line here fails to
// link.
template std::optional<double>         GetNumberFromString<double>(std::string_view);
template std::optional<float>          GetNumberFromString<float>(std::string_view);
template std::optional<int>            GetNumberFromString<int>(std::string_view);
template std::optional<unsigned int>   GetNumberFromString<unsigned int>(std::string_view);
template std::optional<short>          GetNumberFromString<short>(std::string_view);
template std::optional<unsigned short> GetNumberFromString<unsigned short>(std::string_view);
template std::optional<unsigned char>  GetNumberFromString<unsigned char>(std::string_view);
template std::optional<signed char>    GetNumberFromString<signed char>(std::string_view);

namespace Input
{
	void ApplyMemberNumberMofidier(std::string_view a_value, bool& a_member)
	{
		LOG_DEBUG("ApplyMemberFloatMofidier for BOOL {}", a_value);
		if (a_value.empty()) {
			return;
		}
		// Besides the operators, this turns away "-1" and ".5", although both would parse as a
		// double.
		if (!NumberOperations::IsDecimalDigit(a_value.front())) {
			REPORT("Cannot apply mathematical operations on bool modifier>>{}", a_value);
			return;
		}
		const auto number = GetNumberFromString<double>(a_value);
		if (!number) {
			return;
		}
		LOG_DEBUG("Bool result>>{}", *number);
		// Read as a double so that fractions count too: "0" and "0.0" give false, "2" and "0.5"
		// give true.
		a_member = *number != 0.0;
	}

	namespace SFString
	{
		namespace
		{
			constexpr std::size_t kMaxQuotedLength = 255; // quotes included
			constexpr std::size_t kMaxTextLength = kMaxQuotedLength - 2;

			// The text between the quotes, NUL-terminated for the game; false (reported) when the
			// value is no quoted text of an accepted length.
			bool Unquote(std::string_view a_value, char (&a_buffer)[kMaxTextLength + 1])
			{
				// This limit is what keeps the copy below inside the buffer: 255 characters less
				// two quotes are 253, plus the NUL makes 254.
				if (a_value.size() > kMaxQuotedLength) {
					REPORT("Maximum lenght is exceeded for model>>>>{}", a_value);
					return false;
				}
				// A lone quote character would pass the front and back tests as both ends at once,
				// and size() - 2 would then wrap around.
				if (a_value.size() < 2) {
					REPORT("Lenght of string is less than 2(it must be enclosed in quotes)");
					return false;
				}
				if (a_value.front() != '"' || a_value.back() != '"') {
					REPORT("String is not put in quotes");
					return false;
				}
				LOG_DEBUG("new string path>>{}", a_value);
				// Two quotes with nothing between them are accepted and give an empty text. Quotes
				// further inside are copied as they stand.
				const auto text = a_value.substr(1, a_value.size() - 2);
				*std::ranges::copy(text, a_buffer).out = '\0';
				return true;
			}
		} // namespace

		template <class T>
		void Set(T& a_member, std::string_view a_value)
		{
			char text[kMaxTextLength + 1];
			if (!Unquote(a_value, text)) {
				return;
			}
			if constexpr (std::is_same_v<T, RE::BGSLocalizedString>) {
				RE::LocalizedStringAssign(a_member, text);
			} else {
				static_assert(std::is_same_v<T, RE::BSFixedString>);
				// The old string is released only after the value has been accepted; a refused one
				// has already returned with the member untouched.
				RE::GameFixedStringRelease(a_member);
				RE::GameFixedStringSet(a_member, text, 0);
			}
		}

		template void Set<RE::BSFixedString>(RE::BSFixedString&, std::string_view);
		template void Set<RE::BGSLocalizedString>(RE::BGSLocalizedString&, std::string_view);
	} // namespace SFString
} // namespace Input
