/*
 * Builds the game's settings from the world file's JSON and finds them again by name or by
 * address. Load hands each member to Add, which picks the value type from the name's first letter
 * and stores the converted value; the collection owns the settings, while its two maps hold plain
 * pointers to them. The lookups, NotifyChanged, ToJson and AsText take the mutex, but Load and Add
 * do not, so loading has to finish before other threads use the collection.
 */
#include "Settings.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "JsonValues.h"

namespace sim::detail
{
	// The header compares these offsets with RE::Setting; the fixed numbers here also catch a
	// change made to both declarations alike.
	static_assert(offsetof(GameSetting, value) == 0x08);
	static_assert(offsetof(GameSetting, name) == 0x18);

	std::optional<SettingType> SettingTypeOf(std::string_view a_name) noexcept
	{
		// An empty name has no first letter, so it becomes a null character and falls to the
		// default. Case counts: "bFlag" is Bool, but "BFlag" has no type.
		switch (a_name.empty() ? '\0' : a_name.front()) {
		case 'b':
			return SettingType::Bool;
		case 'i':
			return SettingType::Int;
		case 'u':
			return SettingType::UInt;
		case 'f':
			return SettingType::Float;
		case 's':
		case 'S':
			return SettingType::String;
		default:
			return std::nullopt;
		}
	}

	GameSetting::GameSetting(std::string a_name, SettingType a_type) :
		ownedName(std::move(a_name)),
		type(a_type)
	{
		// Set in the body because name is declared before ownedName: a member initializer would
		// run before ownedName is constructed. The pointer holds while the object stays in place
		// and ownedName is unchanged.
		name = ownedName.c_str();
	}

	// The first two slots only hold the places of functions the plugin never calls.
	void GameSetting::Reserved0() {}
	void GameSetting::Reserved1() {}

	void GameSetting::ValueChanged()
	{
		++valueCallbacks;
	}

	void SettingCollection::Load(const Json& a_settings)
	{
		if (!a_settings.is_object()) {
			RefuseKind("settings", "an object", a_settings);
		}
		for (const auto& [name, value] : a_settings.items()) {
			Add(name, value);
		}
	}

	void SettingCollection::Add(const std::string& a_name, const Json& a_value)
	{
		const std::string where = "settings." + Excerpt(a_name);
		const auto        type = SettingTypeOf(a_name);
		if (!type) {
			Refuse(where, "a setting name must begin with b, i, u, f, s or S (its value type)");
		}
		auto setting = std::make_unique<GameSetting>(a_name, *type);
		switch (*type) {
		case SettingType::Bool:
			setting->value.b = BoolFromJson(a_value, where);
			break;
		case SettingType::Int:
			setting->value.i = IntegerFromJson<std::int32_t>(a_value, where);
			break;
		case SettingType::UInt:
			setting->value.u = IntegerFromJson<std::uint32_t>(a_value, where);
			break;
		case SettingType::Float:
			setting->value.f = FloatFromJson(a_value, where);
			break;
		case SettingType::String: {
			const std::string text = TextFromJson(a_value, where);
			auto* const       block = static_cast<char*>(_heap.Allocate(text.size() + 1));
			if (!block) {
				Refuse(where, "the game heap refused the text");
			}
			std::memcpy(block, text.c_str(), text.size() + 1);
			setting->value.s = block;
			break;
		}
		}
		// A name the file repeats keeps its first setting, as a search from the front would find it.
		_byName.try_emplace(a_name, setting.get());
		_byAddress.emplace(setting.get(), setting.get());
		// Moving the unique_ptr leaves the setting at its address, so the pointers in both maps
		// stay valid, even when the vector grows.
		_settings.push_back(std::move(setting));
	}

	namespace
	{
		Json ValueToJson(const GameSetting& a_setting)
		{
			switch (a_setting.type) {
			case SettingType::Bool:
				return a_setting.value.b;
			case SettingType::Int:
				return a_setting.value.i;
			case SettingType::UInt:
				return a_setting.value.u;
			case SettingType::Float:
				return FloatToJson(a_setting.value.f);
			case SettingType::String:
				return a_setting.value.s ? TextToJson(a_setting.value.s) : Json(nullptr);
			}
			return nullptr;
		}
	} // namespace

	Json SettingCollection::ToJson() const
	{
		const std::scoped_lock lock(_mutex);
		Json                   settings = Json::object();
		for (const auto& setting : _settings) {
			AppendMember(settings, setting->ownedName, ValueToJson(*setting)); // names are unique
		}
		return settings;
	}

	GameSetting* SettingCollection::Find(std::string_view a_name) const
	{
		const std::scoped_lock lock(_mutex);
		const auto             found = _byName.find(a_name);
		return found != _byName.end() ? found->second : nullptr;
	}

	GameSetting* SettingCollection::FromPointer(const void* a_setting) const
	{
		const std::scoped_lock lock(_mutex);
		const auto             found = _byAddress.find(a_setting);
		return found != _byAddress.end() ? found->second : nullptr;
	}

	void SettingCollection::NotifyChanged(GameSetting& a_setting)
	{
		const std::scoped_lock lock(_mutex);
		++a_setting.changedNotifications;
	}

	std::optional<std::string> SettingCollection::AsText(std::string_view a_name) const
	{
		// Find locks the same non-recursive mutex, so it has to return before this method takes
		// the lock.
		const GameSetting* const setting = Find(a_name);
		if (!setting) {
			return std::nullopt;
		}
		const std::scoped_lock lock(_mutex);
		switch (setting->type) {
		case SettingType::Float:
			return FloatToText(setting->value.f);
		case SettingType::String:
			return std::string(setting->value.s ? setting->value.s : "");
		default:
			// Gives plain text such as true or 42. A string would come out of dump with quotes and
			// escapes, so the case above returns it directly.
			return ValueToJson(*setting).dump();
		}
	}
} // namespace sim::detail
