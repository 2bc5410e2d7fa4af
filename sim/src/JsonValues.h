#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Reading and writing the world file's values, shared by the settings and the form members.
namespace sim::detail
{
	using Json = nlohmann::ordered_json;

	// A place in the world file that cannot be used, thrown while a world loads and turned into a
	// WorldError at its end.
	struct WorldFault
	{
		std::string where;
		std::string reason;
	};

	[[noreturn]] void Refuse(std::string a_where, std::string a_reason);

	// A text from the world file as an error message quotes it: whole when short, otherwise its start
	// and its end, so that no message repeats a long input.
	[[nodiscard]] std::string Excerpt(std::string_view a_text);
	// The excerpt in double quotes.
	[[nodiscard]] std::string Quoted(std::string_view a_text);

	// Adds a member at the end of an object without looking for its key among the others (which an
	// ordered object does at every insert): for keys the caller knows to be new.
	void AppendMember(Json& a_object, std::string a_key, Json a_value);

	[[nodiscard]] std::string_view KindName(const Json& a_value) noexcept;
	[[noreturn]] void              RefuseKind(const std::string& a_where, std::string_view a_expected, const Json& a_value);

	// A JSON number as a float; also "nan", "inf" and "-inf", which the writer uses for values JSON
	// has no number for.
	[[nodiscard]] float FloatFromJson(const Json& a_value, const std::string& a_where);
	// The shortest text that reads back as the same float, so the file shows 0.1 and not 0.100000001.
	[[nodiscard]] Json        FloatToJson(float a_value);
	[[nodiscard]] std::string FloatToText(float a_value);

	template <class T>
	[[nodiscard]] T IntegerFromJson(const Json& a_value, const std::string& a_where)
	{
		if (!a_value.is_number_integer()) {
			RefuseKind(a_where, "an integer", a_value);
		}
		const bool fits = a_value.is_number_unsigned() ? a_value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()) : a_value.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) && a_value.get<std::int64_t>() <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
		if (!fits) {
			Refuse(a_where, "wrong value kind: " + a_value.dump() + " is out of range " + std::to_string(std::numeric_limits<T>::min()) +
								" to " + std::to_string(std::numeric_limits<T>::max()));
		}
		return a_value.is_number_unsigned() ? static_cast<T>(a_value.get<std::uint64_t>()) : static_cast<T>(a_value.get<std::int64_t>());
	}

	[[nodiscard]] bool        BoolFromJson(const Json& a_value, const std::string& a_where);
	[[nodiscard]] std::string StringFromJson(const Json& a_value, const std::string& a_where);

	// A text of the game (a pooled string, a string setting): a JSON string when it is UTF-8, which is
	// all a JSON string can hold; otherwise {"bytes": "..."} with two hexadecimal digits per byte. Both
	// are read back byte for byte.
	[[nodiscard]] Json        TextToJson(std::string_view a_text);
	[[nodiscard]] std::string TextFromJson(const Json& a_value, const std::string& a_where);
} // namespace sim::detail
