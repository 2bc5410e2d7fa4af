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

	// A setting's type, read from the first letter of its name as the game does.
	[[nodiscard]] SettingType TypeOf(const RE::Setting& a_setting) noexcept;
	// Points a string setting at a game-heap copy of a_text and tells the game.
	void SetString(RE::Setting& a_setting, std::string_view a_text);

	inline RE::SettingCollection* Collection = nullptr;

	void                       Init();
	[[nodiscard]] RE::Setting* GetSettingByName(const std::string& a_name);
} // namespace GameSettings

namespace Input::GameSettingsProcessing
{
	// One line of the GameSettings section: a ","-list of setting names and a quoted text or a number,
	// the number after an optional operation.
	void ProcessGameSettingsLine(std::string_view a_names, std::string_view a_value);
} // namespace Input::GameSettingsProcessing
