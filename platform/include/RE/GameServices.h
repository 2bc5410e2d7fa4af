#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "RE/GameABI.h"
#include "RE/IDs.h"

// The plugin's calls into the game. Each is a thin wrapper that resolves its address-library
// identifier once, at its first call, and keeps the address, the way the kit's relocations do.
namespace RE
{
	[[nodiscard]] TESDataHandler* GetDataHandler();
	void                          LockFormArray(TESFormArrayEntry& a_entry);
	void                          UnlockFormArray(TESFormArrayEntry& a_entry);

	[[nodiscard]] TESForm* LookupFormByEditorID(const BSFixedString& a_editorID);
	[[nodiscard]] TESForm* LookupFormByID(std::uint32_t a_formID);

	void GameFixedStringSet(BSFixedString& a_string, const char* a_text, std::uint8_t a_flag = 0);
	void GameFixedStringRelease(BSFixedString& a_string);
	// Sets a display name, keeping a leading 13-character "<ID=" tag of the old text.
	void LocalizedStringAssign(BGSLocalizedString& a_string, const char* a_text);

	// A block from the game heap, or null when the heap refuses.
	[[nodiscard]] void* GameHeapAllocate(std::size_t a_size);
	void                GameHeapFree(void* a_block);
	// A block for a game record: the game heap refusing it ends the process (the kit's "out of memory").
	[[nodiscard]] void* GameHeapAllocateOrFail(std::size_t a_size);

	[[nodiscard]] SettingCollection* GetSettingCollection();
	[[nodiscard]] Setting*           LookupSettingByName(SettingCollection* a_collection, const char* a_name);
	void                             NotifySettingChanged(Setting* a_setting);

	[[nodiscard]] MessageBoxManager* RefreshMessageBoxManager();
	void                             CreateMessageBoxData(MessageBoxData& a_data, const char* a_title, const char* a_body, std::int32_t a_arg4, std::int32_t a_arg5);
	void                             ShowMessageBox(MessageBoxManager* a_manager, MessageBoxData& a_data);
	void                             DestroyMessageBoxData(MessageBoxData& a_data);

	[[nodiscard]] const FormTypeInfo*   GetFormTypeTable();
	[[nodiscard]] const ScriptFunction* GetScriptFunctionTable();

	[[nodiscard]] ConsoleLog* ConsoleLogGet();

	namespace detail
	{
		[[nodiscard]] abi::ConsolePrint ConsolePrintFunction();
	} // namespace detail

	// printf-style print of one console line. User text must be an argument, never the format. Only what
	// a C variadic call passes as it is may be an argument: a std::string or a string_view would be read
	// as a pointer and print garbage, so they are refused when the call is compiled.
	template <class... Args>
	void ConsolePrint(const char* a_format, Args... a_args)
	{
		static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args> || std::is_enum_v<Args>)&&...),
					  "console arguments are numbers, pointers or enums; pass text as .c_str() / .data() with \"%s\"");
		detail::ConsolePrintFunction()(ConsoleLogGet(), a_format, a_args...);
	}
} // namespace RE
