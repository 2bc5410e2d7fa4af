#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSFixedString.h"
#include "RE/TESDataHandler.h"
#include "RE/TESForm.h"

// The shapes of the game's functions and tables that the plugin reaches through the address library.
// The plugin calls through these types and the simulated game implements them with the same types, so
// both sides are checked by the compiler against one declaration.
namespace RE
{
	struct MemoryManager;
	struct Setting;
	struct SettingCollection;
	struct MessageBoxManager;
	struct ConsoleLog;

	// Filled, read and destroyed by the game; the plugin only zeroes it.
	struct MessageBoxData
	{
		std::byte data[60];
	};
	static_assert(sizeof(MessageBoxData) == 60);

	// One row of the game's form-type table, indexed by the form-type byte.
	struct FormTypeInfo
	{
		const char*   name;      // 00
		std::uint32_t signature; // 08
		std::uint32_t pad0C;     // 0C
	};
	static_assert(sizeof(FormTypeInfo) == 16);

	// One parameter of a script function: what the function takes, as the game's parameter-type code.
	struct ScriptParameter
	{
		std::byte     pad00[0x8]; // 00
		std::uint32_t typeCode;   // 08
		std::byte     pad0C[0x4]; // 0C
	};
	static_assert(offsetof(ScriptParameter, typeCode) == 0x08);
	static_assert(sizeof(ScriptParameter) == 0x10);

	// One row of the game's script-function table; conditions name a function by its row.
	struct ScriptFunction
	{
		const char*      name;          // 00
		std::byte        pad08[0x1A];   // 08
		std::uint16_t    numParameters; // 22
		std::byte        pad24[0x4];    // 24
		ScriptParameter* parameters;    // 28: numParameters of them, or null
		std::byte        pad30[0x28];   // 30
	};
	static_assert(offsetof(ScriptFunction, name) == 0x00);
	static_assert(offsetof(ScriptFunction, numParameters) == 0x22);
	static_assert(offsetof(ScriptFunction, parameters) == 0x28);
	static_assert(sizeof(ScriptFunction) == 88);
	inline constexpr std::size_t kScriptFunctionCount = 961;

	namespace Script
	{
		using SCRIPT_FUNCTION = ScriptFunction;
	} // namespace Script

	namespace abi
	{
		using DataResetBefore = bool (*)(std::int64_t);
		using DataResetAfter = std::int64_t (*)(std::int64_t);
		using DataLoaded = std::int64_t (*)(std::int64_t);

		using LockFormArray = void (*)(std::uint64_t* a_lockWord);
		using UnlockFormArray = void (*)(std::uint64_t* a_lockWord);
		using LookupFormByEditorID = TESForm* (*)(const BSFixedString* a_editorID);
		using LookupFormByID = TESForm* (*)(std::uint32_t a_formID);
		using FixedStringSet = void (*)(BSFixedString* a_string, const char* a_text, std::uint8_t a_flag);
		using FixedStringRelease = void (*)(BSFixedString* a_string);
		using GetMemoryManager = MemoryManager* (*)();
		using Allocate = void* (*)(MemoryManager*, std::size_t a_size, std::uint32_t a_alignment, bool a_aligned);
		using Deallocate = void (*)(MemoryManager*, void* a_block, bool a_aligned);
		using SettingByName = Setting* (*)(SettingCollection*, const char* a_name);
		using SettingChanged = void (*)(Setting*);
		using CreateMessageBoxData = void (*)(MessageBoxData*, const char* a_title, const char* a_body, std::int32_t, std::int32_t);
		using ShowMessageBox = void (*)(MessageBoxManager*, MessageBoxData*);
		using DestroyMessageBoxData = void (*)(MessageBoxData*);
		using ConsolePrint = void (*)(ConsoleLog*, const char* a_format, ...);

		// Globals the game publishes: the address-library identifier names a variable that holds these.
		using DataHandlerGlobal = TESDataHandler*;
		using SettingCollectionGlobal = SettingCollection*;
		using MessageBoxManagerGlobal = MessageBoxManager*;
		using ConsoleLogGlobal = ConsoleLog*;
	} // namespace abi
} // namespace RE
