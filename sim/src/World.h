#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <RE/TESDataHandler.h>

#include "Faults.h"
#include "JsonValues.h"
#include "StringPool.h"
#include "sim/FormLayouts.h"

namespace sim::detail
{
	struct FormRecord
	{
		const FormLayout*            layout;
		std::size_t                  plugin;  // index into the world's plugins
		std::uint32_t                localID; // low 24 bits of the form ID
		std::string                  editorID;
		std::unique_ptr<std::byte[]> memory;

		[[nodiscard]] RE::TESForm* Form() const noexcept { return reinterpret_cast<RE::TESForm*>(memory.get()); }
		[[nodiscard]] std::byte*   Member(const MemberLayout& a_member) const noexcept { return memory.get() + a_member.offset; }
	};

	// The loaded records: the data handler with its files and form arrays, and the lookups.
	class World
	{
	public:
		World(FaultLog& a_faults, StringPool& a_strings) :
			_faults(a_faults), _strings(a_strings) {}
		World(const World&) = delete;
		World& operator=(const World&) = delete;

		// From the world file's "plugins" and "forms"; throws WorldFault.
		void               Load(const Json& a_plugins, const Json& a_forms);
		[[nodiscard]] Json PluginsToJson() const;
		[[nodiscard]] Json FormsToJson() const;

		[[nodiscard]] RE::TESDataHandler* DataHandler() const noexcept { return _dataHandler.get(); }

		[[nodiscard]] RE::TESForm* ByEditorID(std::string_view a_editorID) const;
		[[nodiscard]] RE::TESForm* ByFormID(std::uint32_t a_formID) const;
		// The plugin's lookups, counted.
		[[nodiscard]] RE::TESForm* LookupByEditorID(std::string_view a_editorID);
		[[nodiscard]] RE::TESForm* LookupByFormID(std::uint32_t a_formID);
		[[nodiscard]] std::size_t  EditorIDLookups() const noexcept { return _editorIDLookups; }
		[[nodiscard]] std::size_t  FormIDLookups() const noexcept { return _formIDLookups; }

		// The lock functions take the address of a form array's lock word.
		void              Lock(const std::uint64_t* a_lockWord);
		void              Unlock(const std::uint64_t* a_lockWord);
		[[nodiscard]] int LockDepth(std::uint8_t a_formType) const;

	private:
		void LoadPlugins(const Json& a_plugins);
		void LoadForm(const Json& a_form, const std::string& a_where);
		void LoadMembers(const FormRecord& a_record, const Json& a_form, const std::string& a_where);
		void LoadMember(const FormRecord& a_record, const MemberLayout& a_member, const Json& a_value, const std::string& a_where);
		void FillFormArrays();

		[[nodiscard]] RE::TESForm*               ResolveFormText(const Json& a_text, const MemberLayout& a_member, const std::string& a_where) const;
		[[nodiscard]] Json                       MemberToJson(const FormRecord& a_record, const MemberLayout& a_member) const;
		[[nodiscard]] Json                       FormToText(const void* a_form) const;
		[[nodiscard]] std::uint32_t              FormID(std::size_t a_plugin, std::uint32_t a_localID) const noexcept;
		[[nodiscard]] std::optional<std::size_t> LockedType(const std::uint64_t* a_lockWord) const noexcept;

		FaultLog&   _faults;
		StringPool& _strings;

		std::unique_ptr<RE::TESDataHandler>            _dataHandler{ std::make_unique<RE::TESDataHandler>() };
		std::vector<std::string>                       _plugins;
		std::vector<std::unique_ptr<RE::TESFile>>      _files;
		std::vector<std::unique_ptr<FormRecord>>       _forms; // world-file order
		std::unordered_map<std::uint32_t, FormRecord*> _byFormID;
		std::unordered_map<std::string, FormRecord*>   _byEditorID;
		std::unordered_map<const void*, FormRecord*>   _byAddress;
		std::unordered_map<std::uint32_t, std::string> _placeOfFormID; // for the duplicate report
		std::unordered_map<std::string, std::string>   _placeOfEditorID;

		std::atomic<std::size_t> _editorIDLookups{ 0 };
		std::atomic<std::size_t> _formIDLookups{ 0 };

		mutable std::mutex                                  _lockMutex;
		std::array<int, RE::TESDataHandler::kFormTypeSlots> _lockDepth{};
	};
} // namespace sim::detail
