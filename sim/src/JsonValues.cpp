/*
 * Turns JSON values from the world file into C++ values and back, and words the errors when one
 * does not fit. The readers check the kind first and end in Refuse, so bad input leaves as a
 * WorldFault carrying the place given in a_where. Floats go out by way of FloatToText, whose
 * spellings of the non-finite values FloatFromJson accepts again.
 */
#include "JsonValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace sim::detail
{
	// WorldFault has no base class, so a handler for std::exception does not catch it.
	void Refuse(std::string a_where, std::string a_reason)
	{
		throw WorldFault{ std::move(a_where), std::move(a_reason) };
	}

	namespace
	{
		constexpr std::size_t      kExcerptEnds = 24; // bytes kept of each end of a long text
		constexpr std::string_view kElided = "...";

		// A cut in a UTF-8 text moved off continuation bytes, so that no character is split.
		std::size_t CharacterStart(std::string_view a_text, std::size_t a_cut)
		{
			// Bytes of the form 10xxxxxx continue a character. With a two-byte character at 23 and
			// 24, a cut at 24 moves back to 23.
			while (a_cut > 0 && a_cut < a_text.size() && (static_cast<unsigned char>(a_text[a_cut]) & 0xC0) == 0x80) {
				--a_cut;
			}
			return a_cut;
		}
	} // namespace

	std::string Excerpt(std::string_view a_text)
	{
		// The limit is 2 * 24 + 3 = 51 bytes; up to there a cut would not make the text shorter.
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
		// Other strings fall through to the number check and are refused there as a string.
		if (a_value.is_string()) {
			const auto& text = a_value.get_ref<const std::string&>();
			if (text == "nan") {
				return std::numeric_limits<float>::quiet_NaN();
			}
			if (text == "inf" || text == "-inf") {
				return text == "inf" ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
			}
		}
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
		// The clamp brings a value in that last half step back to the largest float, so the cast
		// gets none beyond a float's range.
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
		const auto end = std::to_chars(text, text + sizeof(text), a_value).ptr;
		return std::string(text, end);
	}

	Json FloatToJson(float a_value)
	{
		if (!std::isfinite(a_value)) {
			return FloatToText(a_value);
		}
		// Widening 0.1f directly would give 0.10000000149011612; going through the text "0.1"
		// gives the double that prints as 0.1.
		const std::string text = FloatToText(a_value);
		double            shortest = 0;
		std::from_chars(text.data(), text.data() + text.size(), shortest);
		return shortest;
	}

	bool BoolFromJson(const Json& a_value, const std::string& a_where)
	{
		// Checked first because get<bool> on another kind throws the library's own exception
		// instead of a WorldFault; 0 and 1 are not taken as bools.
		if (!a_value.is_boolean()) {
			RefuseKind(a_where, "a bool", a_value);
		}
		return a_value.get<bool>();
	}

	std::string StringFromJson(const Json& a_value, const std::string& a_where)
	{
		if (!a_value.is_string()) {
			RefuseKind(a_where, "a string", a_value);
		}
		return a_value.get<std::string>();
	}
} // namespace sim::detail
