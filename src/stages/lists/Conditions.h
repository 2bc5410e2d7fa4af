#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <RE/GameABI.h>
#include <RE/TESCondition.h>

#include "foundation/NamedStore.h"

// Named conditions defined by the Condition section and attached to forms by later lines of the pass.
namespace Input::Condition
{
	// One parsed condition item: the image of the game's item, and for each parameter the text of a
	// quoted string, which becomes a pooled string when the item is attached.
	struct TESConditionItemFromString
	{
		static constexpr std::size_t kMaxStringLength = 255;

		struct StringParameter
		{
			bool isString{ false };
			char text[kMaxStringLength + 1]{};
		};

		// The image starts as zero bytes, padding and the unused half of the value included.
		TESConditionItemFromString() noexcept { std::memset(&item, 0, sizeof(item)); }

		RE::TESConditionItem           item;
		std::array<StringParameter, 2> strings{};
	};

	struct TESConditionFromString
	{
		std::string                             name;
		std::vector<TESConditionItemFromString> items{}; // in the order of the line
	};

	// In order of definition; names are unique (exact comparison). Emptied by the end-of-pass apply.
	inline NamedStore<TESConditionFromString> vStoredConditions;

	// The run-on objects by name (exact comparison). Reference has its code but is refused.
	struct RunOnObject
	{
		std::string_view name;
		std::uint8_t     code;
	};
	inline constexpr std::uint8_t kRunOnRefused = 255;
	inline constexpr std::uint8_t kRunOnReference = 254;
	inline constexpr RunOnObject  RunOnObjects[]{
		 { "Subject", 0 },
		 { "Target", 1 },
		 { "Reference", kRunOnReference },
		 { "CombatTarget", 3 },
		 { "LinkedReference", 4 },
		 { "QuestAlias", 5 },
		 { "PackageData", 6 },
		 { "EventData", 7 },
		 { "CommandTarget", 9 },
		 { "EventCameraRef", 10 },
		 { "MyKiller", 11 },
		 { "Player Ship", 14 },
	};

	// How the parser reads a parameter of a script function.
	enum ParamKind : std::uint8_t
	{
		kParamNone = 1,         // the function has no such parameter: its text is ignored
		kParamUndetermined = 2, // the game's type code is not one the parser knows
		kParamString = 3,
		kParamForm = 4,
		kParamInteger = 5,
		kParamFloat = 6,
	};

	// The game's script-parameter type code -> the kind; 0 for the codes the parser does not take
	// (12, 22, 34, 38, 44, 45, 61, 64, 65, 71, 72, 75, 76, 84, 85 and all above 103).
	inline constexpr std::size_t kParamTypeCodeCount = 104;
	namespace detail
	{
		struct CodeRange
		{
			std::uint8_t first;
			std::uint8_t last;
		};

		constexpr std::array<std::uint8_t, kParamTypeCodeCount> MakeParamTypes() noexcept
		{
			constexpr std::uint8_t                        kStrings[]{ 0, 73 };
			constexpr std::uint8_t                        kIntegers[]{ 1, 8, 23, 28, 32, 46, 53, 62, 66, 89, 93, 98, 101, 102 };
			constexpr std::uint8_t                        kFloats[]{ 2 };
			constexpr CodeRange                           kForms[]{ { 3, 7 }, { 9, 11 }, { 13, 21 }, { 24, 27 }, { 29, 31 }, { 33, 33 }, { 35, 37 }, { 39, 43 }, { 47, 52 }, { 54, 60 }, { 63, 63 }, { 67, 70 }, { 74, 74 }, { 77, 83 }, { 86, 88 }, { 90, 92 }, { 94, 97 }, { 99, 100 }, { 103, 103 } };
			std::array<std::uint8_t, kParamTypeCodeCount> kinds{};
			for (const auto code : kStrings) {
				kinds[code] = kParamString;
			}
			for (const auto code : kIntegers) {
				kinds[code] = kParamInteger;
			}
			for (const auto code : kFloats) {
				kinds[code] = kParamFloat;
			}
			for (const auto range : kForms) {
				for (unsigned code = range.first; code <= range.last; ++code) {
					kinds[code] = kParamForm;
				}
			}
			return kinds;
		}
	} // namespace detail
	inline constexpr std::array<std::uint8_t, kParamTypeCodeCount> ParamTypes = detail::MakeParamTypes();

	// The game's script functions by name (exact comparison), each with its row in the game's table.
	struct ScriptFunctionEntry
	{
		std::uint16_t                      index;
		const RE::Script::SCRIPT_FUNCTION* function;
	};
	inline std::map<std::string, ScriptFunctionEntry, std::less<>> ScriptFunctions;

	// One line of the Condition section: the name before the line's first "|", the items after it.
	void ProcessConditionLine(std::string_view a_name, std::string_view a_items);

	// Fills ScriptFunctions from the game's table once; it is kept for the life of the process.
	void GetScriptFunctions();

	// The items of a line, "|"-separated; none at the first invalid item. The name is the caller's.
	[[nodiscard]] std::optional<TESConditionFromString> GetTESConditionFromString(std::string_view a_items);

	// One item "runOn:function:operator:value:param1:param2[:flag...]"; none when it is refused (reported).
	[[nodiscard]] std::optional<TESConditionItemFromString> GetTESConditionItemFromString(std::string_view a_item);

	// The run-on code of a name; kRunOnRefused for an unknown name and for Reference.
	[[nodiscard]] std::uint8_t GetRunOnObject(std::string_view a_name);

	// How a function's 0-based parameter a_index is parsed (a ParamKind).
	[[nodiscard]] std::uint8_t GetParamTypeFromFunction(const RE::Script::SCRIPT_FUNCTION* a_function, std::size_t a_index);

	// Sets the flag bit of one flag word after the parameters; an unknown word is reported and ignored.
	void ProcessAndSetFlag(TESConditionItemFromString& a_item, std::string_view a_flag);

	// The named condition of this name in the store, null when there is none.
	[[nodiscard]] const TESConditionFromString* GetStoredCondition(std::string_view a_name) noexcept;

	// Appends copies of the items of each named condition of a ","-list to a game condition list, in
	// order; the result of the last name.
	bool AddConditionsToConditionArray(RE::TESCondition& a_list, std::string_view a_names);

	// Appends copies of the items of one named condition to the end of a game condition list, each item
	// its own game-heap block; false when no condition has that name (or the list does not end).
	bool AddConditionToConditionArray(RE::TESCondition& a_list, std::string_view a_name);

	// Links a_count new items in their order and stores the first in a_slot (the null next-item slot
	// at the end of a list).
	void AddToTESConditionItemFromArray(RE::TESConditionItem*& a_slot, RE::TESConditionItem* const* a_items, std::size_t a_count);

	// Whether the function of a game condition item takes a string for its 0-based parameter a_index,
	// so that the parameter's slot holds a pooled string. Writes nothing to the log.
	[[nodiscard]] bool HoldsStringParameter(const RE::TESConditionItem& a_item, std::size_t a_index);
} // namespace Input::Condition
