#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <RE/GameABI.h>

#include "core/Values.h"

namespace GameSettings
{
	enum class SettingType : std::uint8_t
	{
		kBool = 0,
		kChar = 1,
		kUnsignedChar = 2,
		kInt = 3,
		kUnsignedInt = 4,
		kFloat = 5,
		kString = 6,
		kRGB = 7,
		kRGBA = 8,
		kOther = 9,
	};

	// The plugin's view of one game setting object, at the game's layout.
	struct qqSetting
	{
		union SettingValue
		{
			bool          b;
			std::int32_t  i;
			std::uint32_t u;
			float         f;
			char*         s;
		};

		void**       vtable;     // 00; the third slot is called after a number value changed
		SettingValue value;      // 08
		std::byte    pad10[0x8]; // 10
		const char*  name;       // 18

		[[nodiscard]] SettingType GetType() const noexcept;
		void                      SetString(std::string_view& a_text);
	};
	static_assert(offsetof(qqSetting, value) == 0x08);
	static_assert(offsetof(qqSetting, name) == 0x18);

	inline RE::SettingCollection* Collection = nullptr;

	void                     Init();
	[[nodiscard]] qqSetting* GetSettingByName(const std::string& a_name);
} // namespace GameSettings

namespace Input::GameSettingsProcessing
{
	void                                   ProcessGameSettingsLine(std::string_view a_names, std::string_view a_value);
	[[nodiscard]] NumberFromString<double> ProcessModifiersForGameSetting(std::string_view a_value, unsigned char& a_operation);
	// a_valueText is the value as the user wrote it, for the reports.
	void ProcessGameSettingForNumberedModifier(double a_number, std::string a_name, unsigned char& a_operation, std::string_view a_valueText);
	void ProcessGameSettingForStringModifier(std::string a_name, std::string_view& a_text);
} // namespace Input::GameSettingsProcessing
