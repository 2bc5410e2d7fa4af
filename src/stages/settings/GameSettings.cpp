#include "stages/settings/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <RE/GameServices.h>

#include "foundation/Log.h"
#include "foundation/NumberOperations.h"
#include "foundation/Split.h"

namespace GameSettings
{
	void Init()
	{
		Collection = RE::GetSettingCollection();
		LOG_DEBUG("Game settings initialized");
	}

	RE::Setting* GetSettingByName(const std::string& a_name)
	{
		LOG_DEBUG("Looking for GS with name>>{}", a_name);
		if (!Collection) {
			return nullptr;
		}
		return RE::LookupSettingByName(Collection, a_name.c_str());
	}

	SettingType TypeOf(const RE::Setting& a_setting) noexcept
	{
		if (!a_setting.name) {
			return SettingType::kOther;
		}
		switch (a_setting.name[0]) {
		case 'b':
			return SettingType::kBool;
		case 'c':
			return SettingType::kChar;
		case 'h':
			return SettingType::kUnsignedChar;
		case 'i':
			return SettingType::kInt;
		case 'u':
			return SettingType::kUnsignedInt;
		case 'f':
			return SettingType::kFloat;
		case 'S':
		case 's':
			return SettingType::kString;
		case 'r':
			return SettingType::kRGB;
		case 'a':
			return SettingType::kRGBA;
		default:
			return SettingType::kOther;
		}
	}

	void SetString(RE::Setting& a_setting, std::string_view a_text)
	{
		const char* const oldText = a_setting.value.s ? a_setting.value.s : "";
		LOG_DEBUG("Current setting name>>{}string>>{},Length old>>{},Length new>>{}, New string value>>{}", a_setting.name ? a_setting.name : "", oldText,
				  std::strlen(oldText), a_text.size(), a_text);
		LOG_DEBUG("Assignign a new memory for a new gamesetting.");
		LOG_DEBUG("Assignign a new memory for a new gamesetting 0.5.");
		auto* const block = static_cast<char*>(RE::GameHeapAllocate(a_text.size() + 1));
		LOG_DEBUG("Assignign a new memory for a new gamesetting 1.");
		if (!block) {
			LOG_DEBUG("Could not allocate memory for a new string! Buy some RAM!");
			return;
		}
		LOG_DEBUG("Assignign a new memory for a new gamesetting 2.");
		std::memcpy(block, a_text.data(), a_text.size());
		LOG_DEBUG("Assignign a new memory for a new gamesetting 3.");
		block[a_text.size()] = '\0';
		// The old text stays where it is: the game may still point at it, and it need not be a heap block.
		a_setting.value.s = block;
		RE::NotifySettingChanged(&a_setting);
		LOG_DEBUG("New string value>>{}", a_text);
	}
} // namespace GameSettings

namespace Input::GameSettingsProcessing
{
	namespace
	{
		using GameSettings::SettingType;
		using GameSettings::TypeOf;
		using NumberOperations::Operation;

		constexpr double kLargestFloat = std::numeric_limits<float>::max();
		constexpr double kSmallestInt = std::numeric_limits<std::int32_t>::min();
		constexpr double kLargestInt = std::numeric_limits<std::int32_t>::max();
		constexpr double kLargestUnsigned = std::numeric_limits<std::uint32_t>::max();

		// Calls a_apply with every name of a comma list; every "," separates and nothing is trimmed, so
		// empty names and names beginning with a blank are looked up as they stand.
		template <class Apply>
		void ForEachName(std::string_view a_names, Apply&& a_apply)
		{
			ForEachPiece(a_names, ',', [&](std::string_view a_name) { a_apply(std::string(a_name)); });
		}

		bool IsNumberType(SettingType a_type)
		{
			return a_type == SettingType::kBool || a_type == SettingType::kInt || a_type == SettingType::kUnsignedInt ||
				   a_type == SettingType::kFloat;
		}

		double CurrentNumber(const RE::Setting& a_setting)
		{
			switch (TypeOf(a_setting)) {
			case SettingType::kBool:
				return a_setting.value.b ? 1.0 : 0.0;
			case SettingType::kInt:
				return a_setting.value.i;
			case SettingType::kUnsignedInt:
				return a_setting.value.u;
			default:
				return a_setting.value.f;
			}
		}

		// A value without an operation is set as it stands; in double, where no operation overflows.
		double Calculate(std::optional<Operation> a_operation, double a_current, double a_number)
		{
			return a_operation ? *NumberOperations::Apply(*a_operation, a_current, a_number) : a_number;
		}

		// The result limited to what the setting's type can hold, or nothing when it must not be stored.
		// A result that is not a number has no integer value: it is refused with the value the user wrote.
		std::optional<double> LimitForType(SettingType a_type, double a_result, const std::string& a_name, std::string_view a_valueText)
		{
			const bool integer = a_type == SettingType::kInt || a_type == SettingType::kUnsignedInt;
			if (integer && std::isnan(a_result)) {
				REPORT("Cannot extract number from modifier>>{}", a_valueText);
				return std::nullopt;
			}
			switch (a_type) {
			case SettingType::kFloat:
				return std::isnan(a_result) ? a_result : std::clamp(a_result, -kLargestFloat, kLargestFloat);
			case SettingType::kInt:
				return std::clamp(a_result, kSmallestInt, kLargestInt);
			case SettingType::kUnsignedInt:
				if (a_result < 0) {
					REPORT("After calculations value has become less than zero>>{}.You cannot set negative values to this Game setting.GameSettingname>>{}",
						   a_result, a_name);
					return std::nullopt;
				}
				return std::min(a_result, kLargestUnsigned);
			default:
				return a_result;
			}
		}

		// Stores a limited result; true when the stored value differs from the old one (for floats also
		// when either is not a number).
		bool Store(RE::Setting& a_setting, SettingType a_type, double a_result)
		{
			auto& value = a_setting.value;
			switch (a_type) {
			case SettingType::kFloat: {
				const float old = value.f;
				value.f = static_cast<float>(a_result);
				return old != value.f || std::isnan(old) || std::isnan(value.f);
			}
			case SettingType::kInt: {
				const std::int32_t old = value.i;
				value.i = static_cast<std::int32_t>(a_result);
				return old != value.i;
			}
			case SettingType::kUnsignedInt: {
				const std::uint32_t old = value.u;
				value.u = static_cast<std::uint32_t>(a_result);
				return old != value.u;
			}
			default: {
				const bool old = value.b;
				value.b = a_result != 0;
				return old != value.b;
			}
			}
		}

		// The number of a value, after the operation its first character names (none: a digit, and the
		// number is set); no number for any other first character.
		std::optional<double> ReadSettingValue(std::string_view a_value, std::optional<Operation>& a_operation)
		{
			if (a_value.empty()) {
				return std::nullopt;
			}
			if (NumberOperations::IsDecimalDigit(a_value.front())) {
				return GetNumberFromString<double>(a_value);
			}
			a_operation = NumberOperations::OperationFromCharacter(a_value.front());
			if (!a_operation) {
				LOG_DEBUG("Operation not supported for GameSetting>>{}", a_value);
				return std::nullopt;
			}
			return GetNumberFromString<double>(a_value.substr(1));
		}

		// a_valueText is the value as the user wrote it, for the reports.
		void SetNumber(double a_number, const std::string& a_name, std::optional<Operation> a_operation, std::string_view a_valueText)
		{
			RE::Setting* const setting = GameSettings::GetSettingByName(a_name);
			if (!setting) {
				REPORT("Game setting with name {} doesn't exists.", a_name);
				return;
			}
			const SettingType type = TypeOf(*setting);
			if (!IsNumberType(type)) {
				REPORT("Setting {} is not a number but {} - cannot set a number value.", a_name, static_cast<int>(type));
				return;
			}
			if (type == SettingType::kBool && a_operation) {
				REPORT("--------------------------------Cannot apply calculation to bool in GameSetting>>{}.", a_name);
				return;
			}

			const auto result = LimitForType(type, Calculate(a_operation, CurrentNumber(*setting), a_number), a_name, a_valueText);
			if (!result) {
				return;
			}
			if (Store(*setting, type, *result)) {
				setting->NotifyValueChanged();
			}
			RE::NotifySettingChanged(setting);
			LOG_DEBUG("Game setting set - name>>{},Modifier>>{}", a_name, *result);
		}

		void SetText(const std::string& a_name, std::string_view a_text)
		{
			RE::Setting* const setting = GameSettings::GetSettingByName(a_name);
			if (!setting) {
				REPORT("Game setting with name {} doesn't exists.", a_name);
				return;
			}
			const SettingType type = TypeOf(*setting);
			if (type != SettingType::kString) {
				REPORT("Setting {} is not a string but {} - cannot set a string value.", a_name, static_cast<int>(type));
				return;
			}
			GameSettings::SetString(*setting, a_text);
		}
	} // namespace

	void ProcessGameSettingsLine(std::string_view a_names, std::string_view a_value)
	{
		LOG_DEBUG("Processing gamesetting line>>{}|{}", a_names, a_value);
		if (a_value.empty()) {
			REPORT("No value for game settings>>{}", a_names);
			return;
		}

		if (a_value.front() == '"') {
			if (a_value.size() < 2 || a_value.find('"', 1) == std::string_view::npos) {
				REPORT("no closing quote for modifier>>{}", a_value);
				return;
			}
			const std::string_view text = a_value.substr(1, a_value.size() - 2);
			ForEachName(a_names, [&](const std::string& a_name) { SetText(a_name, text); });
			return;
		}

		std::optional<Operation> operation;
		const auto               number = ReadSettingValue(a_value, operation);
		if (!number) {
			REPORT("Cannot extract number from modifier>>{}", a_value);
			return;
		}
		ForEachName(a_names, [&](const std::string& a_name) { SetNumber(*number, a_name, operation, a_value); });
	}
} // namespace Input::GameSettingsProcessing
