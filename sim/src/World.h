#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <RE/TESDataHandler.h>

#include "Faults.h"
#include "Heap.h"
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
	};

	// The loaded records: the data handler with its files and form arrays, and the lookups. What the
	// world builds inside forms (arrays, blocks, records) lives on the game heap and goes back to it
	// when the world ends, unless the plugin has freed or replaced it by then.
	class World
	{
	public:
		World(FaultLog& a_faults, StringPool& a_strings, GameHeap& a_heap) :
			_faults(a_faults), _strings(a_strings), _heap(a_heap) {}
		~World();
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
		void FillFormArrays();

		// Members of forms and of nested records, by kind (WorldMembers.cpp). a_owner is the form or
		// record that holds the member.
		void LoadMembers(std::byte* a_owner, std::span<const MemberLayout> a_members, const Json& a_object, const std::string& a_where);
		void LoadRecord(std::byte* a_record, const RecordLayout& a_layout, const Json& a_value, const std::string& a_where);
		void LoadMember(std::byte* a_owner, const MemberLayout& a_member, const Json& a_value, const std::string& a_where);
		void LoadValue(std::byte* a_place, std::byte* a_owner, const MemberLayout& a_member, const Json& a_value, const std::string& a_where);
		void LoadRecordArray(std::byte* a_place, const MemberLayout& a_member, const Json& a_value, const std::string& a_where);
		void LoadRange(std::byte* a_place, const MemberLayout& a_member, const Json& a_value, const std::string& a_where);
		void LoadConditions(std::byte* a_place, const MemberLayout& a_member, const Json& a_value, const std::string& a_where);
		void LoadModPropertyValue(std::byte* a_place, const std::byte* a_property, const Json& a_value, const std::string& a_where);
		void LoadConditionParameter(std::byte* a_place, const std::byte* a_item, const MemberLayout& a_member, const Json& a_value, const std::string& a_where);
		// A zeroed block of the game heap that the world owns.
		[[nodiscard]] std::byte* NewBlock(std::size_t a_size, const std::string& a_where);

		[[nodiscard]] Json MembersToJson(const std::byte* a_owner, std::span<const MemberLayout> a_members) const;
		[[nodiscard]] Json MemberToJson(const std::byte* a_owner, const MemberLayout& a_member) const;
		[[nodiscard]] Json ValueToJson(const std::byte* a_place, const std::byte* a_owner, const MemberLayout& a_member) const;
		[[nodiscard]] Json ElementsToJson(const std::byte* a_first, std::size_t a_count, const MemberLayout& a_member) const;
		[[nodiscard]] Json ConditionsToJson(const std::byte* a_place, const MemberLayout& a_member) const;
		[[nodiscard]] Json ModPropertyValueToJson(const std::byte* a_place, const std::byte* a_property) const;
		[[nodiscard]] Json ConditionParameterToJson(const std::byte* a_place, const std::byte* a_item, const MemberLayout& a_member) const;
		// The text for a pointer the world will not follow: not into a live block of the game heap.
		[[nodiscard]] Json NotABlock(const void* a_place, std::size_t a_bytes) const;

		[[nodiscard]] RE::TESForm*               ResolveFormText(const Json& a_text, const MemberLayout& a_member, const std::string& a_where) const;
		[[nodiscard]] Json                       FormToText(const void* a_form) const;
		[[nodiscard]] std::uint32_t              FormID(std::size_t a_plugin, std::uint32_t a_localID) const noexcept;
		[[nodiscard]] std::optional<std::size_t> LockedType(const std::uint64_t* a_lockWord) const noexcept;

		FaultLog&   _faults;
		StringPool& _strings;
		GameHeap&   _heap;

		std::unique_ptr<RE::TESDataHandler>       _dataHandler{ std::make_unique<RE::TESDataHandler>() };
		std::vector<std::string>                  _plugins;
		std::vector<std::unique_ptr<RE::TESFile>> _files;
		std::vector<std::unique_ptr<FormRecord>>  _forms; // world-file order
		// A lookup by identifier or editor ID reaches the form itself, as the game's own tables do, and an
		// editor ID is found from its view without a copy.
		struct Indexed
		{
			FormRecord*  record;
			RE::TESForm* form;
		};
		struct TextHash
		{
			using is_transparent = void;
			std::size_t operator()(std::string_view a_text) const noexcept { return std::hash<std::string_view>{}(a_text); }
		};
		std::unordered_map<std::uint32_t, Indexed>                          _byFormID;
		std::unordered_map<std::string, Indexed, TextHash, std::equal_to<>> _byEditorID;
		std::unordered_map<const void*, FormRecord*>                        _byAddress;
		std::unordered_map<std::uint32_t, std::string>                      _placeOfFormID; // for the duplicate report
		std::unordered_map<std::string, std::string>                        _placeOfEditorID;
		std::vector<void*>                                                  _blocks; // game-heap blocks the world made

		std::atomic<std::size_t> _editorIDLookups{ 0 };
		std::atomic<std::size_t> _formIDLookups{ 0 };

		mutable std::mutex                                  _lockMutex;
		std::array<int, RE::TESDataHandler::kFormTypeSlots> _lockDepth{};
	};
} // namespace sim::detail
