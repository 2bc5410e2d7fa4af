/*
 * Converts single JSON values to and from the program's floats, bools and byte strings, and words
 * the errors for values that do not fit. Each reader gets the value together with its place in the
 * document and either returns a usable result or ends in Refuse, which throws, so code after a
 * failed check is not reached. Writers and readers come in pairs: what FloatToJson and TextToJson
 * emit, including their string and object forms for values plain JSON cannot express,
 * FloatFromJson and TextFromJson accept. No state is kept between calls.
 */
#include "JsonValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

namespace sim::detail
{
	void Refuse(std::string a_where, std::string a_reason)
	{
		throw WorldFault{ std::move(a_where), std::move(a_reason) };
	}

	namespace
	{
		constexpr std::size_t      kExcerptEnds = 24; // bytes kept of each end of a long text
		constexpr std::string_view kElided = "...";

		// Shared by TextToJson and TextFromJson, so changing it makes texts already written in
		// this form unreadable.
		constexpr std::string_view kBytesField = "bytes";
		// A digit's position is its value, which both directions rely on: the order must stay.
		constexpr std::string_view kHexDigits = "0123456789ABCDEF";

		// The length of the UTF-8 character a_text starts with; 0 when it starts with no well-formed
		// one (a stray or missing continuation byte, an overlong form, a surrogate, a code point above
		// U+10FFFF).
		std::size_t CharacterLength(std::string_view a_text)
		{
			// Past the end this yields 0, which lies outside every continuation range, so a
			// character cut off by the end of the text fails without a length check of its own.
			const auto byte = [&](std::size_t a_index) { return a_index < a_text.size() ? static_cast<unsigned char>(a_text[a_index]) : 0u; };
			const auto continuation = [&](std::size_t a_index, unsigned a_low = 0x80, unsigned a_high = 0xBF) {
				return byte(a_index) >= a_low && byte(a_index) <= a_high;
			};
			const unsigned first = byte(0);
			if (first < 0x80) {
				return 1;
			}
			// 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII
			// characters.
			if (first >= 0xC2 && first <= 0xDF) {
				return continuation(1) ? 2 : 0;
			}
			if (first >= 0xE0 && first <= 0xEF) {
				// After 0xE0 a smaller second byte would be an overlong form, and after 0xED a
				// larger one a surrogate: ED A0 80 would be U+D800 and gives 0.
				const unsigned low = first == 0xE0 ? 0xA0 : 0x80;
				const unsigned high = first == 0xED ? 0x9F : 0xBF;
				return continuation(1, low, high) && continuation(2) ? 3 : 0;
			}
			if (first >= 0xF0 && first <= 0xF4) {
				// The same narrowing at both ends of the range: F0 needs at least 0x90 to reach
				// U+10000, and F4 at most 0x8F to stay within U+10FFFF.
				const unsigned low = first == 0xF0 ? 0x90 : 0x80;
				const unsigned high = first == 0xF4 ? 0x8F : 0xBF;
				return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
			}
			return 0;
		}

		bool IsUtf8(std::string_view a_text)
		{
			while (!a_text.empty()) {
				const std::size_t length = CharacterLength(a_text);
				// Must come before the prefix is removed: removing 0 bytes would loop forever.
				if (length == 0) {
					return false;
				}
				a_text.remove_prefix(length);
			}
			return true;
		}

		std::string BytesFromHex(std::string_view a_digits, const std::string& a_where)
		{
			// Lower case is folded to upper case first, so "4a" gives 4 and 10 and then the byte
			// 0x4A. Any other character is not found and yields npos.
			const auto value = [](char a_digit) { return kHexDigits.find(static_cast<char>(a_digit >= 'a' && a_digit <= 'f' ? a_digit - 'a' + 'A' : a_digit)); };
			// An even count is also what keeps a_digits[i + 1] in range below.
			if (a_digits.size() % 2 != 0) {
				Refuse(a_where, fmt::format("{} hexadecimal digits: two make each byte", a_digits.size()));
			}
			std::string bytes;
			for (std::size_t i = 0; i < a_digits.size(); i += 2) {
				const auto high = value(a_digits[i]);
				const auto low = value(a_digits[i + 1]);
				if (high == std::string_view::npos || low == std::string_view::npos) {
					Refuse(a_where, "not a hexadecimal byte: " + Quoted(a_digits.substr(i, 2)));
				}
				bytes.push_back(static_cast<char>(high << 4 | low));
			}
			return bytes;
		}

		// A cut in a UTF-8 text moved off continuation bytes, so that no character is split.
		std::size_t CharacterStart(std::string_view a_text, std::size_t a_cut)
		{
			// Continuation bytes have the form 10xxxxxx. With a two-byte character at offsets 23
			// and 24, a cut at 24 moves back to 23.
			while (a_cut > 0 && a_cut < a_text.size() && (static_cast<unsigned char>(a_text[a_cut]) & 0xC0) == 0x80) {
				--a_cut;
			}
			return a_cut;
		}
	} // namespace

	std::string Excerpt(std::string_view a_text)
	{
		// Up to 51 bytes (24 + 3 + 24) the text stays whole, since cutting it would save nothing.
		if (a_text.size() <= 2 * kExcerptEnds + kElided.size()) {
			return std::string(a_text);
		}
		const std::size_t headEnd = CharacterStart(a_text, kExcerptEnds);
		const std::size_t tailStart = CharacterStart(a_text, a_text.size() - kExcerptEnds);
		return std::string(a_text.substr(0, headEnd)) + std::string(kElided) + std::string(a_text.substr(tailStart));
	}

	std::string Quoted(std::string_view a_text)
	{
		return "\"" + Excerpt(a_text) + "\"";
	}

	void AppendMember(Json& a_object, std::string a_key, Json a_value)
	{
		// The object's underlying vector is appended to directly, so a key already present would
		// end up in it twice.
		a_object.get_ref<Json::object_t&>().emplace_back(std::move(a_key), std::move(a_value));
	}

	std::string_view KindName(const Json& a_value) noexcept
	{
		switch (a_value.type()) {
		case Json::value_t::null:
			return "null";
		case Json::value_t::boolean:
			return "a bool";
		case Json::value_t::number_integer:
		case Json::value_t::number_unsigned:
			return "an integer";
		case Json::value_t::number_float:
			return "a number";
		case Json::value_t::string:
			return "a string";
		case Json::value_t::array:
			return "an array";
		case Json::value_t::object:
			return "an object";
		default:
			return "something else";
		}
	}

	void RefuseKind(const std::string& a_where, std::string_view a_expected, const Json& a_value)
	{
		Refuse(a_where, "wrong value kind: expected " + std::string(a_expected) + ", found " + std::string(KindName(a_value)));
	}

	float FloatFromJson(const Json& a_value, const std::string& a_where)
	{
		if (a_value.is_string()) {
			const auto& text = a_value.get_ref<const std::string&>();
			if (text == "nan") {
				return std::numeric_limits<float>::quiet_NaN();
			}
			if (text == "inf" || text == "-inf") {
				return text == "inf" ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
			}
		}
		// Strings other than the three above end here too and are reported as a wrong kind.
		if (!a_value.is_number()) {
			RefuseKind(a_where, "a number", a_value);
		}
		const double     number = a_value.get<double>();
		constexpr double largest = std::numeric_limits<float>::max();
		// Numbers up to half a step above the largest float still round to it.
		constexpr double roundsToLargest = 3.4028235677973366e38;
		if (std::abs(number) > roundsToLargest) {
			Refuse(a_where, "wrong value kind: " + a_value.dump() + " is out of range for a float");
		}
		// The largest float's shortest text, 3.4028235e+38, read as a double lies slightly above
		// that float. Clamping brings it back into range before the cast, so the value FloatToJson
		// writes for it is read back.
		return static_cast<float>(std::clamp(number, -largest, largest));
	}

	std::string FloatToText(float a_value)
	{
		if (std::isnan(a_value)) {
			return "nan";
		}
		if (std::isinf(a_value)) {
			return a_value > 0 ? "inf" : "-inf";
		}
		char       text[32];
		// to_chars without a precision gives the shortest text that reads back exactly. It writes
		// no terminating zero, hence the end pointer.
		const auto end = std::to_chars(text, text + sizeof(text), a_value).ptr;
		return std::string(text, end);
	}

	Json FloatToJson(float a_value)
	{
		if (!std::isfinite(a_value)) {
			return FloatToText(a_value);
		}
		// Goes through the text because widening 0.1f directly would give 0.10000000149011612;
		// parsing "0.1" as a double gives the value that is written as 0.1.
		const std::string text = FloatToText(a_value);
		double            shortest = 0;
		std::from_chars(text.data(), text.data() + text.size(), shortest);
		return shortest;
	}

	bool BoolFromJson(const Json& a_value, const std::string& a_where)
	{
		if (!a_value.is_boolean()) {
			RefuseKind(a_where, "a bool", a_value);
		}
		return a_value.get<bool>();
	}

	std::string StringFromJson(const Json& a_value, const std::string& a_where)
	{
		// The {"bytes": ...} form is refused here; only TextFromJson takes it.
		if (!a_value.is_string()) {
			RefuseKind(a_where, "a string", a_value);
		}
		return a_value.get<std::string>();
	}

	Json TextToJson(std::string_view a_text)
	{
		if (IsUtf8(a_text)) {
			return std::string(a_text);
		}
		std::string digits;
		digits.reserve(2 * a_text.size());
		for (const char c : a_text) {
			// Unsigned first: a negative char would give a negative index. The lone byte 0xE9 is
			// not UTF-8 and becomes {"bytes": "E9"}.
			const auto byte = static_cast<unsigned char>(c);
			digits.push_back(kHexDigits[byte >> 4]);
			digits.push_back(kHexDigits[byte & 0x0F]);
		}
		Json object = Json::object();
		object[std::string(kBytesField)] = std::move(digits);
		return object;
	}

	std::string TextFromJson(const Json& a_value, const std::string& a_where)
	{
		if (a_value.is_string()) {
			return a_value.get<std::string>();
		}
		if (!a_value.is_object()) {
			RefuseKind(a_where, "a string", a_value);
		}
		// The key is checked before it is indexed, because operator[] on a const object requires
		// it to exist.
		if (a_value.size() != 1 || !a_value.contains(kBytesField) || !a_value[std::string(kBytesField)].is_string()) {
			Refuse(a_where, "a text as an object is a text that is not UTF-8, written {\"bytes\": \"hexadecimal digits\"} and nothing else");
		}
		return BytesFromHex(a_value[std::string(kBytesField)].get<std::string>(), a_where + "." + std::string(kBytesField));
	}
} // namespace sim::detail
