/*
 * Turns the plugin and form lists of the world file into zeroed records in memory and the indexes
 * that find them by form ID, editor ID and address. Load must run on a World that holds nothing
 * yet: LoadPlugins fixes the plugin indexes that LoadForm puts into form IDs, and the indexes
 * LoadForm fills are what ResolveFormText searches while members load. Faulty input ends the load
 * through Refuse or RefuseKind with the path of the offending value.
 */
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include "GameArray.h"
#include "RawMemory.h"
#include "World.h"

// Building the world from the world file: plugins in load order, then every form with its header
// fields, then the members (a member may name a form written later in the file).
namespace sim::detail
{
	namespace
	{
		// Six digits are exactly the 24 bits that FormID keeps for the local part; the largest is
		// FFFFFF.
		constexpr std::size_t kMaxLocalIDDigits = 6;

		// The form's header fields; every other key of a form object is a member.
		constexpr std::string_view kTypeField = "type";
		constexpr std::string_view kPluginField = "plugin";
		constexpr std::string_view kIDField = "id";
		constexpr std::string_view kEditorIDField = "editorID";

		bool IsHeaderField(std::string_view a_key)
		{
			return a_key == kTypeField || a_key == kPluginField || a_key == kIDField || a_key == kEditorIDField;
		}

		// Checks only that the key is present. A null value passes here and is left to the
		// caller's conversion.
		const Json& Required(const Json& a_object, std::string_view a_key, const std::string& a_where)
		{
			const auto found = a_object.find(a_key);
			if (found == a_object.end()) {
				Refuse(a_where + "." + std::string(a_key), "missing field");
			}
			return *found;
		}

		// 1 to 6 hexadecimal digits, nothing else.
		std::optional<std::uint32_t> LocalID(std::string_view a_text)
		{
			if (a_text.empty() || a_text.size() > kMaxLocalIDDigits) {
				return std::nullopt;
			}
			std::uint32_t value = 0;
			const auto    result = std::from_chars(a_text.data(), a_text.data() + a_text.size(), value, 16);
			// from_chars stops at the first character it cannot use, so the whole text must have
			// been consumed: "1G" and "0x12" both stop early and are refused. Zero passes here,
			// and LoadForm refuses it for a form's own ID.
			if (result.ec != std::errc{} || result.ptr != a_text.data() + a_text.size() || a_text.front() == '-' || a_text.front() == '+') {
				return std::nullopt;
			}
			return value;
		}

		std::string TypeName(RE::FormType a_type)
		{
			const auto* layout = FindFormLayout(a_type);
			return layout ? std::string(layout->name) : std::to_string(static_cast<int>(a_type));
		}

		std::string Accepted(const MemberLayout& a_member)
		{
			std::string names = TypeName(a_member.accepts[0]);
			// An unset second type equals FormType{}, so a member that accepts one type gets one
			// name without an "or".
			if (a_member.accepts[1] != RE::FormType{} && a_member.accepts[1] != a_member.accepts[0]) {
				names += " or " + TypeName(a_member.accepts[1]);
			}
			return names;
		}

	} // namespace

	void World::Load(const Json& a_plugins, const Json& a_forms)
	{
		LoadPlugins(a_plugins);
		if (!a_forms.is_array()) {
			RefuseKind("forms", "an array", a_forms);
		}
		for (std::size_t index = 0; index < a_forms.size(); ++index) {
			LoadForm(a_forms[index], fmt::format("forms[{}]", index));
		}
		// Runs only after all forms are indexed, so references can point forward in the file.
		// LoadForm adds exactly one record or throws, which is why _forms[index] belongs to
		// a_forms[index].
		for (std::size_t index = 0; index < a_forms.size(); ++index) {
			const FormRecord& record = *_forms[index];
			LoadMembers(record.memory.get(), record.layout->members, a_forms[index], fmt::format("forms[{}]", index));
		}
		// Comes last, so the data handler's arrays list only forms whose members have loaded.
		FillFormArrays();
	}

	void World::LoadPlugins(const Json& a_plugins)
	{
		if (!a_plugins.is_array()) {
			RefuseKind("plugins", "an array", a_plugins);
		}
		auto& files = AsGameArray<RE::TESFile*>(&_dataHandler->files);
		for (std::size_t index = 0; index < a_plugins.size(); ++index) {
			const std::string where = fmt::format("plugins[{}]", index);
			std::string       name = StringFromJson(a_plugins[index], where);
			// The tilde separates plugin and ID in a form text, so a name that held one could not
			// be referred to.
			if (name.empty() || name.find('~') != std::string::npos) {
				Refuse(where, "a plugin file name must not be empty nor hold '~'");
			}
			if (std::ranges::find(_plugins, name) != _plugins.end()) {
				Refuse(where, "duplicate plugin " + Quoted(name));
			}
			auto       file = std::make_unique<RE::TESFile>();
			// A name too long for the buffer is cut, leaving its last byte for the terminator. The
			// full name stays in _plugins, and form texts are matched against that one.
			const auto kept = std::min(name.size(), sizeof(file->fileName) - 1);
			std::memcpy(file->fileName, name.data(), kept);
			files.push_back(file.get());
			_files.push_back(std::move(file));
			_plugins.push_back(std::move(name));
		}
	}

	void World::LoadForm(const Json& a_form, const std::string& a_where)
	{
		if (!a_form.is_object()) {
			RefuseKind(a_where, "an object", a_form);
		}
		const std::string typeName = StringFromJson(Required(a_form, kTypeField, a_where), a_where + ".type");
		const auto* const layout = FindFormLayout(typeName);
		if (!layout) {
			Refuse(a_where + ".type", "unknown form type " + Quoted(typeName));
		}
		const std::string pluginName = StringFromJson(Required(a_form, kPluginField, a_where), a_where + ".plugin");
		const auto        plugin = std::ranges::find(_plugins, pluginName);
		if (plugin == _plugins.end()) {
			Refuse(a_where + ".plugin", "unknown plugin " + Quoted(pluginName) + " (not in plugins)");
		}
		const std::string idText = StringFromJson(Required(a_form, kIDField, a_where), a_where + ".id");
		const auto        localID = LocalID(idText);
		if (!localID || *localID == 0) {
			Refuse(a_where + ".id", "bad hex: " + Quoted(idText) + " is not a hexadecimal form id of 1 to 6 digits (not 0)");
		}

		auto record = std::make_unique<FormRecord>();
		record->layout = layout;
		record->plugin = static_cast<std::size_t>(plugin - _plugins.begin());
		record->localID = *localID;
		const std::uint32_t formID = FormID(record->plugin, record->localID);
		// Compares the combined ID and not the text, so "1a" and "00001A" in the same plugin count
		// as duplicates.
		if (const auto earlier = _placeOfFormID.find(formID); earlier != _placeOfFormID.end()) {
			Refuse(a_where + ".id", fmt::format("duplicate form id {:08X} (also {})", formID, earlier->second));
		}

		if (const auto editorID = a_form.find(kEditorIDField); editorID != a_form.end()) {
			record->editorID = StringFromJson(*editorID, a_where + ".editorID");
			if (record->editorID.empty() || record->editorID.find('~') != std::string::npos) {
				Refuse(a_where + ".editorID", "an editor ID must not be empty nor hold '~'");
			}
			if (const auto earlier = _placeOfEditorID.find(record->editorID); earlier != _placeOfEditorID.end()) {
				Refuse(a_where + ".editorID", "duplicate editor ID " + Quoted(record->editorID) + " (also " + earlier->second + ")");
			}
		}

		// LoadMembers ignores keys that the layout does not know, so a misspelled member has to be
		// caught here.
		for (const auto& [key, value] : a_form.items()) {
			if (!IsHeaderField(key) && std::ranges::find(layout->members, key, &MemberLayout::name) == layout->members.end()) {
				Refuse(a_where + "." + Excerpt(key), "unknown member of " + std::string(layout->name) + " (its members: " + MemberNames(layout->members) +
														 "; vessmark-sim --list-members " + std::string(layout->name) + " shows their kinds)");
			}
		}

		// A zeroed record: no virtual table, the form ID and the type byte where the plugin reads them.
		record->memory = std::make_unique<std::byte[]>(layout->size);
		Store(record->memory.get() + offsetof(RE::TESForm, formID), formID);
		Store(record->memory.get() + offsetof(RE::TESForm, formType), static_cast<std::uint8_t>(layout->type));

		// An offset of 0 means the layout has no place for the editor ID. The form can still be
		// found by it through _byEditorID.
		if (layout->editorIDOffset != 0 && !record->editorID.empty()) {
			_strings.Set(*std::launder(reinterpret_cast<RE::BSFixedString*>(record->memory.get() + layout->editorIDOffset)), record->editorID.c_str());
		}

		// Taken before the move. The record stays at this address when _forms grows, because the
		// vector moves only the owning pointers, so the indexes can keep raw pointers to it.
		FormRecord* const added = record.get();
		_forms.push_back(std::move(record));
		_byFormID.emplace(formID, Indexed{ added, added->Form() });
		_byAddress.emplace(added->memory.get(), added);
		_placeOfFormID.emplace(formID, a_where);
		if (!added->editorID.empty()) {
			_byEditorID.emplace(added->editorID, Indexed{ added, added->Form() });
			_placeOfEditorID.emplace(added->editorID, a_where);
		}
	}

	// A form text as the plugin reads one: "Plugin.esm~hex" or an editor ID; null for no form.
	RE::TESForm* World::ResolveFormText(const Json& a_text, const MemberLayout& a_member, const std::string& a_where) const
	{
		if (a_text.is_null()) {
			return nullptr;
		}
		const std::string text = StringFromJson(a_text, a_where);
		const FormRecord* found = nullptr;
		// Editor IDs cannot hold a tilde, so its presence settles which kind of text this is.
		// "Plugin.esm~1A2B" is split at the first tilde, and the plugin name must match exactly,
		// letter case included. An unknown plugin, a malformed ID and an unused ID all leave found
		// null and share the refusal below.
		if (const auto tilde = text.find('~'); tilde != std::string::npos) {
			const auto plugin = std::ranges::find(_plugins, std::string_view(text).substr(0, tilde));
			const auto localID = LocalID(std::string_view(text).substr(tilde + 1));
			if (plugin != _plugins.end() && localID) {
				const auto byID = _byFormID.find(FormID(static_cast<std::size_t>(plugin - _plugins.begin()), *localID));
				found = byID != _byFormID.end() ? byID->second.record : nullptr;
			}
		} else if (const auto byEditorID = _byEditorID.find(text); byEditorID != _byEditorID.end()) {
			found = byEditorID->second.record;
		}
		if (!found) {
			Refuse(a_where, "dangling reference: no form " + Quoted(text) + " in the world");
		}
		if (!a_member.Accepts(found->layout->type)) {
			Refuse(a_where, "wrong form type: " + Quoted(text) + " is a " + std::string(found->layout->name) + ", expected " + Accepted(a_member));
		}
		return found->Form();
	}

	void World::FillFormArrays()
	{
		// Within one form type, the array keeps the order of the world file.
		for (const auto& record : _forms) {
			auto& entry = _dataHandler->GetFormArray(static_cast<std::uint8_t>(record->layout->type));
			AsGameArray<RE::TESForm*>(&entry.forms).push_back(record->Form());
		}
	}

	std::uint32_t World::FormID(std::size_t a_plugin, std::uint32_t a_localID) const noexcept
	{
		// The plugin index goes into the top byte and the local ID below it: plugin 2 with local
		// ID 0x1A2B gives 0x02001A2B.
		return static_cast<std::uint32_t>((a_plugin & 0xFF) << 24) | (a_localID & 0xFFFFFF);
	}
} // namespace sim::detail
