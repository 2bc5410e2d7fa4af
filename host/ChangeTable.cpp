#include "ChangeTable.h"

#include <algorithm>
#include <map>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sim/ScriptFunctions.h>

namespace host
{
	namespace
	{
		using Json = nlohmann::ordered_json;

		constexpr std::string_view kNoValue = "-";
		// A value longer than this is cut in the table; the world file holds it whole.
		constexpr std::size_t kMaxValueWidth = 100;
		constexpr std::size_t kMaxColumnWidth = 48;

		// Form texts as their editor IDs, where the form has one: what a person knows the form by.
		using FormNames = std::map<std::string, std::string, std::less<>>;

		std::string Shown(const Json& a_value, const FormNames& a_names);

		// An entry of a list of records on one line: its members as name=value, without the empty ones;
		// a condition item's function by its name.
		std::string RecordText(const Json& a_record, const FormNames& a_names)
		{
			std::string text;
			for (const auto& [key, value] : a_record.items()) {
				const bool internalZero = (key.starts_with("unk") || key == "objectRefHandle") && value == 0;
				if (value.is_null() || (value.is_array() && value.empty()) || internalZero) {
					continue;
				}
				if (key == "functionIndex" && value.is_number_unsigned()) {
					text += (text.empty() ? "" : " ") + ("function=" + sim::DescribeScriptFunction(value.get<std::uint16_t>()));
					continue;
				}
				std::string shown;
				if (value.is_array()) {
					shown = fmt::format("[{} {}]", value.size(), value.size() == 1 ? "item" : "items");
				} else {
					shown = Shown(value, a_names);
				}
				text += (text.empty() ? "" : " ") + key + "=" + (shown.empty() ? value.dump() : shown);
			}
			return text;
		}

		std::string Shown(const Json& a_value, const FormNames& a_names)
		{
			std::string text = a_value.is_string() ? a_value.get<std::string>() : a_value.is_object() ? RecordText(a_value, a_names)
																									  : a_value.dump();
			if (const auto name = a_names.find(text); a_value.is_string() && name != a_names.end()) {
				text = name->second;
			}
			if (text.size() > kMaxValueWidth) {
				std::size_t cut = kMaxValueWidth - 3;
				while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
					--cut; // not inside a character of several bytes
				}
				text = text.substr(0, cut) + "...";
			}
			return text;
		}

		bool IsRecordWithMembers(const Json& a_value)
		{
			return a_value.is_object() && !a_value.empty();
		}

		bool SameEntries(const Json& a_before, const Json& a_after)
		{
			if (a_before.size() != a_after.size() || !std::ranges::all_of(a_before, IsRecordWithMembers) || !std::ranges::all_of(a_after, IsRecordWithMembers)) {
				return false;
			}
			for (std::size_t i = 0; i < a_before.size(); ++i) {
				if (a_before[i].begin().key() != a_after[i].begin().key() || a_before[i].front() != a_after[i].front()) {
					return false;
				}
			}
			return true;
		}

		class Comparer
		{
		public:
			Comparer(std::vector<Change>& a_changes, const FormNames& a_names) :
				_changes(a_changes),
				_names(a_names)
			{}

			void Compare(const std::string& a_subject, const std::string& a_member, const Json& a_before, const Json& a_after)
			{
				if (a_before == a_after) {
					return;
				}
				// A list or a block the game did not have (a null pointer) reads as an empty one, so that
				// a list the plugin created shows its entries.
				const auto either = [&](auto a_is) { return (a_is(a_before) || a_before.is_null()) && (a_is(a_after) || a_after.is_null()); };
				if (either([](const Json& a_value) { return a_value.is_array(); })) {
					return CompareArrays(a_subject, a_member, a_before.is_null() ? Json::array() : a_before, a_after.is_null() ? Json::array() : a_after);
				}
				if (either([](const Json& a_value) { return a_value.is_object(); })) {
					return CompareObjects(a_subject, a_member, a_before.is_null() ? Json::object() : a_before, a_after.is_null() ? Json::object() : a_after);
				}
				Add(a_subject, a_member, Shown(a_before), Shown(a_after));
			}

			[[nodiscard]] std::string Shown(const Json& a_value) const { return host::Shown(a_value, _names); }

		private:
			void Add(const std::string& a_subject, const std::string& a_member, std::string a_before, std::string a_after)
			{
				_changes.push_back({ a_subject, a_member, std::move(a_before), std::move(a_after) });
			}

			static std::string Join(const std::string& a_member, std::string_view a_key)
			{
				return a_member.empty() ? std::string(a_key) : a_member + "." + std::string(a_key);
			}

			void CompareObjects(const std::string& a_subject, const std::string& a_member, const Json& a_before, const Json& a_after)
			{
				for (const auto& [key, value] : a_before.items()) {
					Compare(a_subject, Join(a_member, key), value, a_after.contains(key) ? a_after.at(key) : Json());
				}
				for (const auto& [key, value] : a_after.items()) {
					if (!a_before.contains(key)) {
						Compare(a_subject, Join(a_member, key), Json(), value);
					}
				}
			}

			// Records edited in place (as many as before, each still the entry of the same form: its first
			// member) show their members; other lists show which entries went and which came, each entry
			// as often as it did.
			void CompareArrays(const std::string& a_subject, const std::string& a_member, const Json& a_before, const Json& a_after)
			{
				if (SameEntries(a_before, a_after)) {
					for (std::size_t i = 0; i < a_before.size(); ++i) {
						Compare(a_subject, fmt::format("{}[{}]", a_member, i), a_before[i], a_after[i]);
					}
					return;
				}
				std::map<std::string, int> balance; // entry text: how many more after than before
				for (const auto& entry : a_before) {
					--balance[Shown(entry)];
				}
				for (const auto& entry : a_after) {
					++balance[Shown(entry)];
				}
				const std::size_t first = _changes.size();
				AddEntries(a_subject, a_member, a_before, balance, -1);
				AddEntries(a_subject, a_member, a_after, balance, +1);
				if (_changes.size() == first) {
					Add(a_subject, a_member, "", "the same entries in another order");
				}
			}

			// In the order of the list, each entry whose balance has a_sign, once, with how often it went or
			// came when that was more than once.
			void AddEntries(const std::string& a_subject, const std::string& a_member, const Json& a_list, std::map<std::string, int>& a_balance, int a_sign)
			{
				for (const auto& entry : a_list) {
					auto&     left = a_balance[Shown(entry)];
					const int times = left * a_sign;
					if (times > 0) {
						left = 0;
						Add(a_subject, a_member, "", (a_sign > 0 ? "+ " : "- ") + Shown(entry) + (times > 1 ? fmt::format(" ({} times)", times) : ""));
					}
				}
			}

			std::vector<Change>& _changes;
			const FormNames&     _names;
		};

		std::string FormKey(const Json& a_form)
		{
			return a_form.value("plugin", "") + "~" + a_form.value("id", "");
		}

		std::string FormSubject(const Json& a_form)
		{
			const std::string name = a_form.contains("editorID") ? a_form.value("editorID", "") : FormKey(a_form);
			return a_form.value("type", "Form") + " " + name;
		}

		// A form's members: every key but the header fields.
		Json Members(const Json& a_form)
		{
			Json members = a_form;
			for (const char* header : { "type", "plugin", "id", "editorID" }) {
				members.erase(header);
			}
			return members;
		}
	} // namespace

	std::vector<Change> CompareWorlds(std::string_view a_before, std::string_view a_after)
	{
		const Json          before = Json::parse(a_before);
		const Json          after = Json::parse(a_after);
		const Json          formsBefore = before.value("forms", Json::array());
		const Json          formsAfter = after.value("forms", Json::array());
		std::vector<Change> changes;
		FormNames           names;
		for (const auto& form : formsAfter) {
			if (form.contains("editorID")) {
				names.emplace(FormKey(form), form.value("editorID", ""));
			}
		}
		Comparer comparer(changes, names);

		std::map<std::string, const Json*> formBefore;
		for (const auto& form : formsBefore) {
			formBefore.emplace(FormKey(form), &form);
		}
		for (const auto& form : formsAfter) {
			const auto found = formBefore.find(FormKey(form));
			comparer.Compare(FormSubject(form), "", found != formBefore.end() ? Members(*found->second) : Json::object(), Members(form));
		}

		const Json settingsBefore = before.value("settings", Json::object());
		const Json settingsAfter = after.value("settings", Json::object());
		for (const auto& [name, value] : settingsAfter.items()) {
			comparer.Compare("Setting " + name, "", settingsBefore.contains(name) ? settingsBefore.at(name) : Json(std::string(kNoValue)), value);
		}
		return changes;
	}

	std::vector<std::string> ChangeTableLines(const std::vector<Change>& a_changes, std::size_t a_maxRows)
	{
		if (a_changes.empty()) {
			return { "changes: none (the run left every form and setting as the world file gave it)" };
		}
		const std::size_t shown = std::min(a_changes.size(), a_maxRows);
		std::size_t       subjectWidth = 0;
		std::size_t       memberWidth = 0;
		for (std::size_t i = 0; i < shown; ++i) {
			subjectWidth = std::max(subjectWidth, std::min(a_changes[i].subject.size(), kMaxColumnWidth));
			memberWidth = std::max(memberWidth, std::min(a_changes[i].member.size(), kMaxColumnWidth));
		}
		std::vector<std::string> lines{ fmt::format("changes: {} in the run, from the world file to the world after the run", a_changes.size()) };
		for (std::size_t i = 0; i < shown; ++i) {
			const Change& change = a_changes[i];
			const auto    what = change.before.empty() ? change.after : change.before + " \u2192 " + change.after;
			lines.push_back(fmt::format("  {:<{}}  {:<{}}  {}", change.subject, subjectWidth, change.member, memberWidth, what));
		}
		if (shown < a_changes.size()) {
			lines.push_back(fmt::format("  ... and {} more (the world after the run holds them all)", a_changes.size() - shown));
		}
		return lines;
	}
} // namespace host
