#include "JsonDocument.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sim::detail
{
	namespace
	{
		// An object up to this many members finds a repeated key by looking through them; a larger one
		// keeps an index of its keys.
		constexpr std::size_t kMembersWithoutIndex = 8;

		// An array or an object whose elements are still being read.
		struct OpenValue
		{
			explicit OpenValue(bool a_isObject) :
				isObject(a_isObject) {}

			bool                                         isObject;
			std::vector<Json>                            elements;
			std::vector<std::pair<std::string, Json>>    members; // not the object's own map: see Close
			std::unordered_map<std::string, std::size_t> index;   // key to member, for large objects
			std::string                                  key;     // the member whose value comes next

			void AddMember(Json&& a_value)
			{
				if (const auto earlier = FindMember(key)) {
					members[*earlier].second = std::move(a_value);
					return;
				}
				members.emplace_back(std::move(key), std::move(a_value));
				if (members.size() > kMembersWithoutIndex) {
					if (index.empty()) {
						for (std::size_t i = 0; i < members.size(); ++i) {
							index.emplace(members[i].first, i);
						}
					} else {
						index.emplace(members.back().first, members.size() - 1);
					}
				}
			}

			[[nodiscard]] std::optional<std::size_t> FindMember(const std::string& a_key) const
			{
				if (!index.empty()) {
					const auto found = index.find(a_key);
					return found != index.end() ? std::optional(found->second) : std::nullopt;
				}
				for (std::size_t i = 0; i < members.size(); ++i) {
					if (members[i].first == a_key) {
						return i;
					}
				}
				return std::nullopt;
			}

			// The finished value. The members are gathered apart and moved into the object's map once it
			// has room for all: that map holds its keys const, so growing it would copy every value.
			[[nodiscard]] Json Close()
			{
				if (!isObject) {
					Json array(Json::value_t::array);
					array.get_ref<Json::array_t&>() = std::move(elements);
					return array;
				}
				Json  object(Json::value_t::object);
				auto& map = object.get_ref<Json::object_t&>();
				map.reserve(members.size());
				for (auto& [name, value] : members) {
					map.emplace_back(std::move(name), std::move(value));
				}
				return object;
			}
		};

		// Builds the document from the reader's events (nlohmann's SAX interface).
		class DocumentBuilder
		{
		public:
			DocumentBuilder() { _open.reserve(kMaxJsonDepth); }

			bool null() { return Add(nullptr); }
			bool boolean(bool a_value) { return Add(a_value); }
			bool number_integer(Json::number_integer_t a_value) { return Add(a_value); }
			bool number_unsigned(Json::number_unsigned_t a_value) { return Add(a_value); }
			bool number_float(Json::number_float_t a_value, const Json::string_t&) { return Add(a_value); }
			bool string(Json::string_t& a_value) { return Add(std::move(a_value)); }
			bool binary(Json::binary_t& a_value) { return Add(Json::binary(std::move(a_value))); }
			bool start_object(std::size_t) { return Open(true); }
			bool start_array(std::size_t) { return Open(false); }
			bool key(Json::string_t& a_key)
			{
				_open.back().key = std::move(a_key);
				return true;
			}
			bool end_object() { return Close(); }
			bool end_array() { return Close(); }

			bool parse_error(std::size_t a_position, const std::string& a_lastToken, const nlohmann::detail::exception& a_error)
			{
				_error = Error{ a_position, a_lastToken, a_error.id, a_error.what() };
				return false;
			}

			struct Error
			{
				std::size_t byte; // bytes read when the reader stopped
				std::string lastToken;
				int         id;
				std::string message;
			};

			[[nodiscard]] bool                        TooDeep() const noexcept { return _tooDeep; }
			[[nodiscard]] const std::optional<Error>& ParseError() const noexcept { return _error; }
			[[nodiscard]] Json                        TakeDocument() { return std::move(_document); }

		private:
			bool Open(bool a_isObject)
			{
				if (_open.size() == kMaxJsonDepth) {
					_tooDeep = true;
					return false;
				}
				_open.emplace_back(a_isObject);
				return true;
			}

			bool Close()
			{
				Json value = _open.back().Close();
				_open.pop_back();
				return Add(std::move(value));
			}

			bool Add(Json&& a_value)
			{
				if (_open.empty()) {
					_document = std::move(a_value);
				} else if (_open.back().isObject) {
					_open.back().AddMember(std::move(a_value));
				} else {
					_open.back().elements.push_back(std::move(a_value));
				}
				return true;
			}

			std::vector<OpenValue> _open; // outermost first
			Json                   _document;
			bool                   _tooDeep{ false };
			std::optional<Error>   _error;
		};

		// "line 3, column 7" for the a_byte-th byte of the text (counted from 1).
		std::string PositionOf(std::string_view a_text, std::size_t a_byte)
		{
			const std::size_t end = std::min(a_byte, a_text.size());
			std::size_t       line = 1;
			std::size_t       lineStart = 0;
			for (std::size_t i = 0; i + 1 < end; ++i) {
				if (a_text[i] == '\n') {
					++line;
					lineStart = i + 1;
				}
			}
			return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart);
		}

		// The byte (counted from 1) of the bracket that opens the first array or object nested deeper
		// than a_depth. The reader has accepted the text up to there, so its strings are well formed.
		std::size_t ByteOfDepth(std::string_view a_text, std::size_t a_depth)
		{
			std::size_t depth = 0;
			bool        inString = false;
			for (std::size_t i = 0; i < a_text.size(); ++i) {
				const char c = a_text[i];
				if (inString) {
					if (c == '\\') {
						++i;
					} else if (c == '"') {
						inString = false;
					}
				} else if (c == '"') {
					inString = true;
				} else if (c == '[' || c == '{') {
					if (++depth > a_depth) {
						return i + 1;
					}
				} else if (c == ']' || c == '}') {
					--depth;
				}
			}
			return a_text.size();
		}

		// The reader's message without its own prefix and position ("[json.exception...] parse error at
		// line 1, column 2: "), with the text it last read cut to an excerpt.
		std::string SyntaxProblem(const DocumentBuilder::Error& a_error)
		{
			const std::string& message = a_error.message;
			const auto         column = message.find("column ");
			const auto         colon = column == std::string::npos ? message.find(": ") : message.find(": ", column);
			std::string        problem = colon == std::string::npos ? message : message.substr(colon + 2);

			constexpr std::string_view lastRead = "; last read: '";
			const auto                 read = problem.find(lastRead);
			if (read == std::string::npos) {
				return problem;
			}
			const auto  expected = problem.rfind("'; expected ");
			std::string tail = expected != std::string::npos && expected > read ? problem.substr(expected + 1) : std::string();
			return problem.substr(0, read) + std::string(lastRead) + Excerpt(a_error.lastToken) + "'" + tail;
		}

		constexpr int kNumberOverflow = 406; // nlohmann's out_of_range error for a number beyond a double

		[[noreturn]] void RefuseText(std::string_view a_text, const DocumentBuilder::Error& a_error)
		{
			if (a_error.id == kNumberOverflow) {
				// Point at the number's first digit, not past its last.
				const std::size_t start = a_error.byte >= a_error.lastToken.size() ? a_error.byte - a_error.lastToken.size() + 1 : 1;
				Refuse(PositionOf(a_text, start), "number out of range: " + Excerpt(a_error.lastToken) + " does not fit in a double");
			}
			Refuse(PositionOf(a_text, a_error.byte), "not valid JSON: " + SyntaxProblem(a_error));
		}
	} // namespace

	Json ReadJsonDocument(std::string_view a_text)
	{
		DocumentBuilder builder;
		if (Json::sax_parse(a_text.begin(), a_text.end(), &builder)) {
			return builder.TakeDocument();
		}
		if (builder.TooDeep()) {
			Refuse(PositionOf(a_text, ByteOfDepth(a_text, kMaxJsonDepth)),
				   "nested too deep: more than " + std::to_string(kMaxJsonDepth) + " levels of arrays and objects");
		}
		if (const auto& error = builder.ParseError()) {
			RefuseText(a_text, *error);
		}
		Refuse("", "not valid JSON");
	}
} // namespace sim::detail
