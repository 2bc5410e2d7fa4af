/*
 * Bridges plugin code to functions and globals inside the game's executable. A typical wrapper
 * holds a static address object made from an identifier; calling it enters the game, while Read
 * follows it to a pointer the game keeps. The heap functions build on one another: the array
 * allocator uses the checked allocation, which uses the plain one, which first asks the game for
 * its memory manager. References become pointers at the boundary, and what the game returns is
 * passed on unchecked, except by GameHeapAllocateOrFail.
 */
#include "RE/GameServices.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "RE/BSTArray.h"
#include "SFSE/Fatal.h"

namespace RE
{
	namespace
	{
		// Every game address is resolved once, at its first use, and kept (see REL::CachedRelocation).
		template <class T>
		using Address = const REL::CachedRelocation<T>;

		// A global the game publishes: the identifier names the variable that holds the pointer. The
		// variable's address is kept; the variable is read at each use because the game may replace
		// what it points to.
		template <class Global>
		Global Read(Address<Global*>& a_global)
		{
			// A null in the game's variable comes back as it is, so callers have to expect one.
			return *a_global.get();
		}

		MemoryManager* GetMemoryManager()
		{
			// constinit makes the compiler build this object, so it needs no start-up code and no
			// guard on entry; the identifier is looked up only when the address is first used.
			static constinit Address<abi::GetMemoryManager> get{ ID::MemoryManager };
			return get();
		}

		// The part of a display name that points at its translation: "<ID=" and the characters after
		// it, 13 in all (fewer when the old text is shorter).
		std::string_view LocalizationTag(std::string_view a_old)
		{
			constexpr std::string_view kTagStart = "<ID=";
			constexpr std::size_t      kTagLength = 13;
			if (a_old.starts_with(kTagStart)) {
				// The view points into a_old, so it has to be copied before the old text is
				// released.
				return a_old.substr(0, std::min(kTagLength, a_old.size()));
			}
			return {};
		}
	} // namespace

	TESDataHandler* GetDataHandler()
	{
		static constinit Address<abi::DataHandlerGlobal*> global{ ID::DataHandler };
		return Read(global);
	}

	// Takes the lock stored in the entry itself; the same entry must go to UnlockFormArray
	// afterwards.
	void LockFormArray(TESFormArrayEntry& a_entry)
	{
		static constinit Address<abi::LockFormArray> lock{ ID::LockFormArray };
		lock(&a_entry.lock);
	}

	void UnlockFormArray(TESFormArrayEntry& a_entry)
	{
		static constinit Address<abi::UnlockFormArray> unlock{ ID::UnlockFormArray };
		unlock(&a_entry.lock);
	}

	TESForm* LookupFormByEditorID(const BSFixedString& a_editorID)
	{
		static constinit Address<abi::LookupFormByEditorID> lookup{ ID::LookupFormByEditorID };
		return lookup(&a_editorID);
	}

	TESForm* LookupFormByID(std::uint32_t a_formID)
	{
		static constinit Address<abi::LookupFormByID> lookup{ ID::LookupFormByID };
		return lookup(a_formID);
	}

	void GameFixedStringSet(BSFixedString& a_string, const char* a_text, std::uint8_t a_flag)
	{
		static constinit Address<abi::FixedStringSet> set{ ID::FixedStringSet };
		set(&a_string, a_text, a_flag);
	}

	void GameFixedStringRelease(BSFixedString& a_string)
	{
		static constinit Address<abi::FixedStringRelease> release{ ID::FixedStringRelease };
		release(&a_string);
	}

	// Replaces the visible name and keeps the translation tag: old text "<ID=0012ABCD>Rifle" with
	// a_text "Laser" gives "<ID=0012ABCD>Laser", and an old text without a tag gives plain
	// "Laser". A null a_text counts as empty, which leaves the tag alone.
	void LocalizedStringAssign(BGSLocalizedString& a_string, const char* a_text)
	{
		// Built before the release, which may free the old text.
		const std::string text = std::string(LocalizationTag(a_string.view())) + (a_text ? a_text : "");
		GameFixedStringRelease(a_string._text);
		GameFixedStringSet(a_string._text, text.c_str(), 1);
	}

	// Null from the game is passed on; callers that cannot handle it use GameHeapAllocateOrFail.
	void* GameHeapAllocate(std::size_t a_size)
	{
		static constinit Address<abi::Allocate> allocate{ ID::MemoryManagerAllocate };
		return allocate(GetMemoryManager(), a_size, 0, false);
	}

	void GameHeapFree(void* a_block)
	{
		// Null stops here, before the manager is fetched, so an unset pointer may be passed.
		if (!a_block) {
			return;
		}
		static constinit Address<abi::Deallocate> deallocate{ ID::MemoryManagerDeallocate };
		deallocate(GetMemoryManager(), a_block, false);
	}

	// Fatal does not return, so a caller gets a non-null block or the process ends. A null answer
	// to a request for 0 bytes would be fatal too.
	void* GameHeapAllocateOrFail(std::size_t a_size)
	{
		void* block = GameHeapAllocate(a_size);
		if (!block) {
			SFSE::Fatal("out of memory");
		}
		return block;
	}

	SettingCollection* GetSettingCollection()
	{
		static constinit Address<abi::SettingCollectionGlobal*> global{ ID::SettingCollection };
		return Read(global);
	}

	Setting* LookupSettingByName(SettingCollection* a_collection, const char* a_name)
	{
		static constinit Address<abi::SettingByName> lookup{ ID::SettingByName };
		return lookup(a_collection, a_name);
	}

	void NotifySettingChanged(Setting* a_setting)
	{
		static constinit Address<abi::SettingChanged> changed{ ID::SettingChanged };
		changed(a_setting);
	}

	// Changes nothing in the game: it reads the manager's pointer anew, so call it again instead
	// of keeping an old result.
	MessageBoxManager* RefreshMessageBoxManager()
	{
		static constinit Address<abi::MessageBoxManagerGlobal*> global{ ID::MessageBoxManager };
		return Read(global);
	}

	// Fills the caller's a_data, which then goes to ShowMessageBox and finally to
	// DestroyMessageBoxData.
	void CreateMessageBoxData(MessageBoxData& a_data, const char* a_title, const char* a_body, std::int32_t a_arg4, std::int32_t a_arg5)
	{
		static constinit Address<abi::CreateMessageBoxData> create{ ID::CreateMessageBoxData };
		create(&a_data, a_title, a_body, a_arg4, a_arg5);
	}

	void ShowMessageBox(MessageBoxManager* a_manager, MessageBoxData& a_data)
	{
		static constinit Address<abi::ShowMessageBox> show{ ID::ShowMessageBox };
		show(a_manager, &a_data);
	}

	void DestroyMessageBoxData(MessageBoxData& a_data)
	{
		static constinit Address<abi::DestroyMessageBoxData> destroy{ ID::DestroyMessageBoxData };
		destroy(&a_data);
	}

	// The tables themselves sit at their identifiers.
	const FormTypeInfo* GetFormTypeTable()
	{
		// No Read here: the resolved address is already the first element, whereas for a global it
		// is the place where a pointer is stored.
		static constinit Address<const FormTypeInfo*> table{ ID::FormTypeNames };
		return table.get();
	}

	const ScriptFunction* GetScriptFunctionTable()
	{
		static constinit Address<const ScriptFunction*> table{ ID::ScriptFunctions };
		return table.get();
	}

	// Returns the address without calling it, leaving the call and its arguments to the caller.
	abi::ConsolePrint detail::ConsolePrintFunction()
	{
		static constinit Address<abi::ConsolePrint> print{ ID::ConsolePrint };
		return print.get();
	}

	ConsoleLog* ConsoleLogGet()
	{
		static constinit Address<abi::ConsoleLogGlobal*> global{ ID::ConsoleLog };
		return Read(global);
	}

	// Array code gets no null from here, as a failed allocation ends the process.
	void* BSTArrayHeapAllocator::allocate(std::size_t a_bytes)
	{
		return GameHeapAllocateOrFail(a_bytes);
	}

	void BSTArrayHeapAllocator::deallocate(void* a_block)
	{
		GameHeapFree(a_block);
	}
} // namespace RE
