/*
 * Gives a plugin the addresses it looks up by identifier: functions that work on the running game,
 * and global variables that point into it. The addresses of these stay the same from game to game;
 * PublishGlobals changes what the variables point to when a game starts or ends. Sim objects
 * travel to the plugin under the game's own types. Without a running game the calls do nothing or
 * return null. GameHeapAllocator at the end lets the sim's own arrays share the heap that the
 * plugin allocates from.
 */
#include "GameFunctions.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include <RE/GameABI.h>
#include <RE/IDs.h>

#include "CallSites.h"
#include "GameArray.h"
#include "GameImpl.h"
#include "JsonValues.h"
#include "Tables.h"

// The game's side of every function the plugin calls by identifier. Each one finds the running game,
// checks that it got the game's own objects back, and records misuse instead of crashing.
namespace sim::detail
{
	namespace
	{
		// The game's globals: the identifier names the variable, which holds the pointer.
		RE::abi::DataHandlerGlobal       g_dataHandler{ nullptr };
		RE::abi::SettingCollectionGlobal g_settingCollection{ nullptr };
		RE::abi::MessageBoxManagerGlobal g_messageBoxManager{ nullptr };
		RE::abi::ConsoleLogGlobal        g_consoleLog{ nullptr };

		// Compares addresses as void pointers because the two types are unrelated, and never reads
		// through the given one. Null counts as foreign.
		template <class T, class Own>
		bool IsOwn(T* a_pointer, Own& a_own)
		{
			return static_cast<const void*>(a_pointer) == static_cast<const void*>(&a_own);
		}

		void LockFormArray(std::uint64_t* a_lockWord)
		{
			if (auto* game = CurrentGame()) {
				game->world.Lock(a_lockWord);
			}
		}

		void UnlockFormArray(std::uint64_t* a_lockWord)
		{
			if (auto* game = CurrentGame()) {
				game->world.Unlock(a_lockWord);
			}
		}

		RE::TESForm* LookupFormByEditorID(const RE::BSFixedString* a_editorID)
		{
			auto* game = CurrentGame();
			if (!game) {
				return nullptr;
			}
			// A null pointer is caught before view() would read through it; the null result looks
			// the same as without a game, but leaves a fault.
			if (!a_editorID) {
				game->faults.Record("lookup by editor ID: null string");
				return nullptr;
			}
			return game->world.LookupByEditorID(a_editorID->view());
		}

		RE::TESForm* LookupFormByID(std::uint32_t a_formID)
		{
			auto* game = CurrentGame();
			return game ? game->world.LookupByFormID(a_formID) : nullptr;
		}

		// The last parameter is ignored but has to stay, since PublishFunction compares the whole
		// signature with the declared one. A null a_text goes on to the pool unchecked.
		void FixedStringSet(RE::BSFixedString* a_string, const char* a_text, std::uint8_t)
		{
			auto* game = CurrentGame();
			if (!game) {
				return;
			}
			if (!a_string) {
				game->faults.Record("string pool: set of a null handle");
				return;
			}
			game->strings.Set(*a_string, a_text);
		}

		void FixedStringRelease(RE::BSFixedString* a_string)
		{
			auto* game = CurrentGame();
			if (!game) {
				return;
			}
			if (!a_string) {
				game->faults.Record("string pool: release through a null pointer");
				return;
			}
			game->strings.Release(*a_string);
		}

		RE::MemoryManager* GetMemoryManager()
		{
			auto* game = CurrentGame();
			return game ? reinterpret_cast<RE::MemoryManager*>(&game->memoryManager) : nullptr;
		}

		void* Allocate(RE::MemoryManager* a_manager, std::size_t a_size, std::uint32_t a_alignment, bool a_aligned)
		{
			auto* game = CurrentGame();
			if (!game) {
				return nullptr;
			}
			if (!IsOwn(a_manager, game->memoryManager)) {
				game->faults.Record(fmt::format("heap: allocation through {}, which is not the memory manager", fmt::ptr(a_manager)));
				return nullptr;
			}
			// The alignment counts only with the flag: 32 with false asks the heap for 0, with
			// true for 32.
			return game->heap.Allocate(a_size, a_aligned ? a_alignment : 0);
		}

		void Deallocate(RE::MemoryManager* a_manager, void* a_block, bool)
		{
			auto* game = CurrentGame();
			// Null is tested ahead of the manager, so freeing nothing through a foreign manager
			// leaves no fault.
			if (!game || !a_block) {
				return; // freeing nothing is allowed, as with free()
			}
			if (!IsOwn(a_manager, game->memoryManager)) {
				game->faults.Record(fmt::format("heap: free through {}, which is not the memory manager", fmt::ptr(a_manager)));
				return;
			}
			game->heap.Free(a_block);
		}

		RE::Setting* SettingByName(RE::SettingCollection* a_collection, const char* a_name)
		{
			auto* game = CurrentGame();
			if (!game) {
				return nullptr;
			}
			if (!IsOwn(a_collection, game->settings) || !a_name) {
				game->faults.Record("settings: lookup with a foreign collection or a null name");
				return nullptr;
			}
			// The plugin gets the sim's own setting under another type, and SettingChanged later
			// takes the same pointer back. An unknown name gives null without a fault here.
			return reinterpret_cast<RE::Setting*>(game->settings.Find(a_name));
		}

		void SettingChanged(RE::Setting* a_setting)
		{
			auto* game = CurrentGame();
			if (!game) {
				return;
			}
			// Looked up, not cast back, so that a pointer to anything else ends as a fault line.
			GameSetting* const setting = game->settings.FromPointer(a_setting);
			if (!setting) {
				game->faults.Record(fmt::format("settings: change notified for {}, which is no setting", fmt::ptr(a_setting)));
				return;
			}
			game->settings.NotifyChanged(*setting);
		}

		void CreateMessageBoxData(RE::MessageBoxData* a_data, const char* a_title, const char* a_body, std::int32_t a_arg4, std::int32_t a_arg5)
		{
			auto* game = CurrentGame();
			if (!game) {
				return;
			}
			if (!a_data) {
				game->faults.Record("message box: built into a null record");
				return;
			}
			game->messageBoxes.Create(*a_data, a_title, a_body, a_arg4, a_arg5);
		}

		void ShowMessageBox(RE::MessageBoxManager* a_manager, RE::MessageBoxData* a_data)
		{
			auto* game = CurrentGame();
			if (!game) {
				return;
			}
			if (!IsOwn(a_manager, game->messageBoxManager) || !a_data) {
				game->faults.Record("message box: shown with a foreign manager or a null record");
				return;
			}
			game->messageBoxes.Show(*a_data);
		}

		void DestroyMessageBoxData(RE::MessageBoxData* a_data)
		{
			auto* game = CurrentGame();
			if (!game) {
				return;
			}
			if (!a_data) {
				game->faults.Record("message box: destroyed a null record");
				return;
			}
			game->messageBoxes.Destroy(*a_data);
		}

		// One pass over the format for the lines that fit the game's own print buffer; a longer line
		// is measured and formatted again.
		std::string FormatLine(const char* a_format, std::va_list a_arguments)
		{
			char         buffer[1024];
			std::va_list again;
			// The first vsnprintf uses up a_arguments, so the second pass needs a copy taken
			// before it.
			va_copy(again, a_arguments);
			const int   length = std::vsnprintf(buffer, sizeof(buffer), a_format, a_arguments);
			std::string line;
			// The length leaves out the terminating zero: 1023 characters fit the buffer, 1024
			// take the second pass. An empty or failed format gives an empty line.
			if (length > 0 && static_cast<std::size_t>(length) < sizeof(buffer)) {
				line.assign(buffer, static_cast<std::size_t>(length));
			} else if (length > 0) {
				line.resize(static_cast<std::size_t>(length));
				// The extra byte is the string's own terminator, where vsnprintf may write its
				// zero.
				std::vsnprintf(line.data(), line.size() + 1, a_format, again);
			}
			va_end(again);
			return line;
		}

		void ConsolePrint(RE::ConsoleLog* a_console, const char* a_format, ...)
		{
			auto* game = CurrentGame();
			if (!game) {
				return;
			}
			if (!IsOwn(a_console, game->consoleLog) || !a_format) {
				game->faults.Record("console: print with a foreign console or a null format");
				return;
			}
			std::va_list arguments;
			va_start(arguments, a_format);
			std::string line = FormatLine(a_format, arguments);
			va_end(arguments);
			game->console.Print(std::move(line));
		}

		// A signature that drifts from the declared one stops the build; the cast to an integer
		// would otherwise hide it until a call went wrong.
		template <auto Function, class Declared>
		PublishedAddress PublishFunction(REL::ID a_id)
		{
			static_assert(std::is_same_v<decltype(Function), Declared>, "the game function differs from its declared shape");
			return { a_id.id(), reinterpret_cast<std::uintptr_t>(Function) };
		}

		// Publishes where the variable is, not what it holds, so a plugin that reads through the
		// address sees each change made by PublishGlobals.
		template <class Declared, class Variable>
		PublishedAddress PublishGlobal(REL::ID a_id, Variable& a_variable)
		{
			static_assert(std::is_same_v<Variable, Declared>, "the game global differs from its declared type");
			return { a_id.id(), reinterpret_cast<std::uintptr_t>(&a_variable) };
		}
	} // namespace

	std::vector<PublishedAddress> PublishedAddresses()
	{
		namespace abi = RE::abi;
		namespace id = RE::ID;
		// The entries in plain braces arrive as finished addresses and so skip the type check of
		// PublishFunction and PublishGlobal; a change to one of them needs checking by hand.
		return {
			{ id::GameDataReset::Function.id(), CallSites::ResetFunction() },
			{ id::GamepassDataLoaded::Function.id(), CallSites::DataLoadedFunction() },
			PublishGlobal<abi::DataHandlerGlobal>(id::DataHandler, g_dataHandler),
			PublishFunction<&LockFormArray, abi::LockFormArray>(id::LockFormArray),
			PublishFunction<&UnlockFormArray, abi::UnlockFormArray>(id::UnlockFormArray),
			PublishFunction<&LookupFormByEditorID, abi::LookupFormByEditorID>(id::LookupFormByEditorID),
			PublishFunction<&LookupFormByID, abi::LookupFormByID>(id::LookupFormByID),
			PublishFunction<&FixedStringSet, abi::FixedStringSet>(id::FixedStringSet),
			PublishFunction<&FixedStringRelease, abi::FixedStringRelease>(id::FixedStringRelease),
			PublishFunction<&GetMemoryManager, abi::GetMemoryManager>(id::MemoryManager),
			PublishFunction<&Allocate, abi::Allocate>(id::MemoryManagerAllocate),
			PublishFunction<&Deallocate, abi::Deallocate>(id::MemoryManagerDeallocate),
			PublishGlobal<abi::SettingCollectionGlobal>(id::SettingCollection, g_settingCollection),
			PublishFunction<&SettingByName, abi::SettingByName>(id::SettingByName),
			PublishFunction<&SettingChanged, abi::SettingChanged>(id::SettingChanged),
			PublishGlobal<abi::MessageBoxManagerGlobal>(id::MessageBoxManager, g_messageBoxManager),
			PublishFunction<&CreateMessageBoxData, abi::CreateMessageBoxData>(id::CreateMessageBoxData),
			PublishFunction<&ShowMessageBox, abi::ShowMessageBox>(id::ShowMessageBox),
			PublishFunction<&DestroyMessageBoxData, abi::DestroyMessageBoxData>(id::DestroyMessageBoxData),
			{ id::FormTypeNames.id(), reinterpret_cast<std::uintptr_t>(FormTypeTable()) },
			{ id::ScriptFunctions.id(), reinterpret_cast<std::uintptr_t>(ScriptFunctionTable()) },
			PublishGlobal<abi::ConsoleLogGlobal>(id::ConsoleLog, g_consoleLog),
			PublishFunction<&ConsolePrint, abi::ConsolePrint>(id::ConsolePrint),
		};
	}

	// Called with the game once it has loaded, and with null when it is destroyed, so no global
	// outlives what it points to.
	void PublishGlobals(Game::Impl* a_game) noexcept
	{
		g_dataHandler = a_game ? a_game->world.DataHandler() : nullptr;
		// From here on these must be the very addresses that IsOwn compares with, or every call
		// through them would be recorded as misuse.
		g_settingCollection = a_game ? reinterpret_cast<RE::SettingCollection*>(&a_game->settings) : nullptr;
		g_messageBoxManager = a_game ? reinterpret_cast<RE::MessageBoxManager*>(&a_game->messageBoxManager) : nullptr;
		g_consoleLog = a_game ? reinterpret_cast<RE::ConsoleLog*>(&a_game->consoleLog) : nullptr;
	}

	// No game and a refusal both come out as null and are thrown, so an array never goes on with
	// null storage; during a load FromJson turns the throw into a WorldError.
	void* GameHeapAllocator::allocate(std::size_t a_bytes)
	{
		auto* game = CurrentGame();
		void* block = game ? game->heap.Allocate(a_bytes) : nullptr;
		if (!block) {
			Refuse("", "the game heap refused a block for the world");
		}
		return block;
	}

	// Does nothing once no game is current, as while the Impl's members are destroyed: the heap
	// goes with the same Impl.
	void GameHeapAllocator::deallocate(void* a_block)
	{
		if (auto* game = CurrentGame()) {
			game->heap.Free(a_block);
		}
	}
} // namespace sim::detail
