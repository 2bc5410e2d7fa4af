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
		// A global the game publishes: the identifier names the variable that holds the pointer, and
		// the variable is read at each use because the game may replace what it points to.
		template <class Global>
		Global ReadGlobal(REL::ID a_id)
		{
			const REL::Relocation<Global*> global{ a_id };
			return *global.get();
		}

		MemoryManager* GetMemoryManager()
		{
			const REL::Relocation<abi::GetMemoryManager> get{ ID::MemoryManager };
			return get();
		}

		// The part of a display name that points at its translation: "<ID=" and the characters after
		// it, 13 in all (fewer when the old text is shorter).
		std::string_view LocalizationTag(std::string_view a_old)
		{
			constexpr std::string_view kTagStart = "<ID=";
			constexpr std::size_t      kTagLength = 13;
			if (a_old.starts_with(kTagStart)) {
				return a_old.substr(0, std::min(kTagLength, a_old.size()));
			}
			return {};
		}
	} // namespace

	TESDataHandler* GetDataHandler()
	{
		return ReadGlobal<abi::DataHandlerGlobal>(ID::DataHandler);
	}

	void LockFormArray(TESFormArrayEntry& a_entry)
	{
		const REL::Relocation<abi::LockFormArray> lock{ ID::LockFormArray };
		lock(&a_entry.lock);
	}

	void UnlockFormArray(TESFormArrayEntry& a_entry)
	{
		const REL::Relocation<abi::UnlockFormArray> unlock{ ID::UnlockFormArray };
		unlock(&a_entry.lock);
	}

	TESForm* LookupFormByEditorID(const BSFixedString& a_editorID)
	{
		const REL::Relocation<abi::LookupFormByEditorID> lookup{ ID::LookupFormByEditorID };
		return lookup(&a_editorID);
	}

	TESForm* LookupFormByID(std::uint32_t a_formID)
	{
		const REL::Relocation<abi::LookupFormByID> lookup{ ID::LookupFormByID };
		return lookup(a_formID);
	}

	void GameFixedStringSet(BSFixedString& a_string, const char* a_text, std::uint8_t a_flag)
	{
		const REL::Relocation<abi::FixedStringSet> set{ ID::FixedStringSet };
		set(&a_string, a_text, a_flag);
	}

	void GameFixedStringRelease(BSFixedString& a_string)
	{
		const REL::Relocation<abi::FixedStringRelease> release{ ID::FixedStringRelease };
		release(&a_string);
	}

	void LocalizedStringAssign(BGSLocalizedString& a_string, const char* a_text)
	{
		// Built before the release, which may free the old text.
		const std::string text = std::string(LocalizationTag(a_string.view())) + (a_text ? a_text : "");
		GameFixedStringRelease(a_string._text);
		GameFixedStringSet(a_string._text, text.c_str(), 1);
	}

	void* GameHeapAllocate(std::size_t a_size)
	{
		const REL::Relocation<abi::Allocate> allocate{ ID::MemoryManagerAllocate };
		return allocate(GetMemoryManager(), a_size, 0, false);
	}

	void GameHeapFree(void* a_block)
	{
		if (!a_block) {
			return;
		}
		const REL::Relocation<abi::Deallocate> deallocate{ ID::MemoryManagerDeallocate };
		deallocate(GetMemoryManager(), a_block, false);
	}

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
		return ReadGlobal<abi::SettingCollectionGlobal>(ID::SettingCollection);
	}

	Setting* LookupSettingByName(SettingCollection* a_collection, const char* a_name)
	{
		const REL::Relocation<abi::SettingByName> lookup{ ID::SettingByName };
		return lookup(a_collection, a_name);
	}

	void NotifySettingChanged(Setting* a_setting)
	{
		const REL::Relocation<abi::SettingChanged> changed{ ID::SettingChanged };
		changed(a_setting);
	}

	MessageBoxManager* RefreshMessageBoxManager()
	{
		return ReadGlobal<abi::MessageBoxManagerGlobal>(ID::MessageBoxManager);
	}

	void CreateMessageBoxData(MessageBoxData& a_data, const char* a_title, const char* a_body, std::int32_t a_arg4, std::int32_t a_arg5)
	{
		const REL::Relocation<abi::CreateMessageBoxData> create{ ID::CreateMessageBoxData };
		create(&a_data, a_title, a_body, a_arg4, a_arg5);
	}

	void ShowMessageBox(MessageBoxManager* a_manager, MessageBoxData& a_data)
	{
		const REL::Relocation<abi::ShowMessageBox> show{ ID::ShowMessageBox };
		show(a_manager, &a_data);
	}

	void DestroyMessageBoxData(MessageBoxData& a_data)
	{
		const REL::Relocation<abi::DestroyMessageBoxData> destroy{ ID::DestroyMessageBoxData };
		destroy(&a_data);
	}

	// The tables themselves sit at their identifiers.
	const FormTypeInfo* GetFormTypeTable()
	{
		return REL::Relocation<const FormTypeInfo*>{ ID::FormTypeNames }.get();
	}

	const ScriptFunction* GetScriptFunctionTable()
	{
		return REL::Relocation<const ScriptFunction*>{ ID::ScriptFunctions }.get();
	}

	ConsoleLog* ConsoleLogGet()
	{
		return ReadGlobal<abi::ConsoleLogGlobal>(ID::ConsoleLog);
	}

	void* BSTArrayHeapAllocator::allocate(std::size_t a_bytes)
	{
		return GameHeapAllocateOrFail(a_bytes);
	}

	void BSTArrayHeapAllocator::deallocate(void* a_block)
	{
		GameHeapFree(a_block);
	}
} // namespace RE
