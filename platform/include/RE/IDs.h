/*
 * Gives each game function or global the plugin reaches a compile-time REL::ID. A constant holds
 * just the number: the address library turns it into an offset when an address is asked for, and
 * the executable's base is added then. An unknown number is fatal, but a known number under the
 * wrong name resolves without complaint.
 */
#pragma once

#include "REL/Relocation.h"

// Address-library identifiers of the game version the plugin declares (1.8.86). Nothing else in the
// plugin knows an identifier.
namespace RE::ID
{
	namespace GameDataReset
	{
		inline constexpr REL::ID        Function{ 148887 };
		// A byte distance from the start of Function, not an identifier. Relocation takes it as
		// its second argument, giving base + offset(148887) + 0x144C.
		inline constexpr std::ptrdiff_t BeforeResetCall = 0x144C;
		inline constexpr std::ptrdiff_t AfterResetCall = 0x15C0;
	} // namespace GameDataReset
	namespace GamepassDataLoaded
	{
		inline constexpr REL::ID        Function{ 148945 };
		inline constexpr std::ptrdiff_t DataLoadedCall = 0x1081;
	} // namespace GamepassDataLoaded

	inline constexpr REL::ID DataHandler{ 825890 };
	inline constexpr REL::ID LockFormArray{ 178605 };
	inline constexpr REL::ID UnlockFormArray{ 178609 };
	inline constexpr REL::ID LookupFormByEditorID{ 86123 };
	inline constexpr REL::ID LookupFormByID{ 86125 };
	inline constexpr REL::ID FixedStringSet{ 198219 };
	inline constexpr REL::ID FixedStringRelease{ 36754 };
	// RE::abi has a function type for this, GetMemoryManager, not a global type as for
	// SettingCollection.
	inline constexpr REL::ID MemoryManager{ 33961 };
	inline constexpr REL::ID MemoryManagerAllocate{ 33962 };
	inline constexpr REL::ID MemoryManagerDeallocate{ 34032 };
	inline constexpr REL::ID SettingCollection{ 879099 };
	inline constexpr REL::ID SettingByName{ 88638 };
	inline constexpr REL::ID SettingChanged{ 198258 };
	inline constexpr REL::ID MessageBoxManager{ 878772 };
	inline constexpr REL::ID CreateMessageBoxData{ 81979 };
	inline constexpr REL::ID ShowMessageBox{ 167094 };
	inline constexpr REL::ID DestroyMessageBoxData{ 82034 };
	inline constexpr REL::ID FormTypeNames{ 761416 };
	inline constexpr REL::ID ScriptFunctions{ 841467 };
	inline constexpr REL::ID ConsoleLog{ 879277 };
	inline constexpr REL::ID ConsolePrint{ 166358 };
} // namespace RE::ID
