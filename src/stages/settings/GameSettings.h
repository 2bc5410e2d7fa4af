#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <RE/GameABI.h>
#include <RE/Setting.h>

#include "foundation/Values.h"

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

	// The plugin's view of one game setting object: the game's record and what the plugin asks of it.
	struct qqSetting : RE::Setting
	{
		[[nodiscard]] SettingType GetType() const noexcept;
		void                      SetString(std::string_view& a_text);
	};
	static_assert(sizeof(qqSetting) == sizeof(RE::Setting));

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
