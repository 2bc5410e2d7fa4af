#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <RE/Setting.h>
#include <nlohmann/json.hpp>

#include "Heap.h"

namespace sim::detail
{
	enum class SettingType : std::uint8_t
	{
		Bool,
		Int,
		UInt,
		Float,
		String,
	};

	// A game setting at the layout the plugin reads: the virtual table at 0, the value at 8, the name at
	// 0x18. The plugin calls the third virtual function after it changed a number value. No virtual
	// destructor, so the slots are the three functions below in this order on every ABI.
	class GameSetting final
	{
	public:
		GameSetting(std::string a_name, SettingType a_type);
		GameSetting(const GameSetting&) = delete;
		GameSetting& operator=(const GameSetting&) = delete;

		virtual void Reserved0();
		virtual void Reserved1();
		virtual void ValueChanged(); // slot 2

		union Value
		{
			bool          b;
			std::int32_t  i;
			std::uint32_t u;
			float         f;
			char*         s;
		};

		Value       value{};      // 08
		std::byte   pad10[0x8]{}; // 10
		const char* name;         // 18

		// The game's own bookkeeping, after the part the plugin sees.
		std::string ownedName;
		SettingType type;
		int         changedNotifications{ 0 };
		int         valueCallbacks{ 0 };
	};

	// The plugin reads a setting through the platform's declaration of the game's record.
	static_assert(offsetof(GameSetting, value) == offsetof(RE::Setting, value));
	static_assert(offsetof(GameSetting, name) == offsetof(RE::Setting, name));

	// The settings of the world, found by name in a hashed map as the game keeps them.
	class SettingCollection
	{
	public:
		explicit SettingCollection(GameHeap& a_heap) :
			_heap(a_heap) {}

		// From the world file's "settings" object; throws WorldFault.
		void                                 Load(const nlohmann::ordered_json& a_settings);
		[[nodiscard]] nlohmann::ordered_json ToJson() const;

		[[nodiscard]] GameSetting* Find(std::string_view a_name) const;
		// Is this one of the collection's settings (the plugin hands pointers back).
		[[nodiscard]] GameSetting* FromPointer(const void* a_setting) const;
		void                       NotifyChanged(GameSetting& a_setting);

		[[nodiscard]] std::optional<std::string> AsText(std::string_view a_name) const;

	private:
		void Add(const std::string& a_name, const nlohmann::ordered_json& a_value);

		// Looks names up as views, without building a string for each lookup.
		struct NameHash
		{
			using is_transparent = void;
			[[nodiscard]] std::size_t operator()(std::string_view a_name) const noexcept { return std::hash<std::string_view>{}(a_name); }
		};

		mutable std::mutex                                                       _mutex;
		GameHeap&                                                                _heap;
		std::vector<std::unique_ptr<GameSetting>>                                _settings; // world-file order
		std::unordered_map<std::string, GameSetting*, NameHash, std::equal_to<>> _byName;
		std::unordered_map<const void*, GameSetting*>                            _byAddress;
	};

	// Reads the type letter of a setting name; none for a letter the world file does not support.
	[[nodiscard]] std::optional<SettingType> SettingTypeOf(std::string_view a_name) noexcept;
} // namespace sim::detail
