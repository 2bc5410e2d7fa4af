#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <RE/Forms.h>
#include <RE/GameABI.h>
#include <RE/TESDataHandler.h>
#include <sim/FormLayouts.h>

#include "LoadOrder.h"

// The floor of a pass: the reads and writes its lines ask for, done directly on the simulated world by
// the smallest loop that does them, with no engine around it. Read the stored text once, split lines
// and modifiers, hash names, look forms and settings up through the game's own functions, copy a
// type's form array once per "*" line, narrow it by the line's filters, and touch each selected form's
// member once. Attach parents and leveled entries are staged as the game needs them: one copy of a
// form's array per pass, edited by every line that names the form, written in a new game-heap block
// at the end of the pass and put back (the block freed) before the next one, as a data reset does.
namespace bench
{
	class Floor
	{
	public:
		// Resolves the game's functions once, from the address table published in the working directory.
		explicit Floor(const PatchFolder& a_patches);

		// One pass: Apply, then Restore.
		void Pass();
		// The lines' reads and writes, the staged arrays written at the end.
		void Apply();
		// What a data reset's restore does before the next pass: the world as the game built it.
		void Restore();
		// Apply; a_inspect sees the game; then Restore, and every member, setting and keyword list the
		// lines changed gets back what it held before, so that a pass after it starts from the same game.
		void ApplyAndUndo(const std::function<void()>& a_inspect);

		[[nodiscard]] RE::TESDataHandler& DataHandler() const { return **_game.dataHandler; }

	private:
		// A number member a modifier writes on forms of one type.
		struct Member
		{
			std::uint32_t   offset{ 0 };
			sim::MemberKind kind{ sim::MemberKind::Int32 };
		};

		// Where the lists and the compared value of one form type lie; 0: the type has none.
		struct TypeMembers
		{
			std::uint32_t keywords{ 0 };
			std::uint32_t value{ 0 };
			std::uint32_t attachParents{ 0 };
		};

		struct GameFunctions
		{
			RE::abi::DataHandlerGlobal*       dataHandler;
			RE::abi::SettingCollectionGlobal* settings;
			RE::abi::LockFormArray            lock;
			RE::abi::UnlockFormArray          unlock;
			RE::abi::LookupFormByEditorID     byEditorID;
			RE::abi::LookupFormByID           byFormID;
			RE::abi::FixedStringSet           setString;
			RE::abi::FixedStringRelease       releaseString;
			RE::abi::GetMemoryManager         memoryManager;
			RE::abi::Allocate                 allocate;
			RE::abi::Deallocate               deallocate;
			RE::abi::SettingByName            settingByName;
			RE::abi::SettingChanged           settingChanged;
		};

		// One modifier of a line, its value resolved once for every form of the line.
		struct Action
		{
			enum class Kind
			{
				None,
				Number,
				KeywordAdd,
				KeywordRemove,
				AttachParentAdd,
				AttachParentRemove,
				LeveledAdd,
				LeveledRemove,
			};
			Kind                            kind{ Kind::None };
			std::uint32_t                   hash{ 0 };
			std::string_view                value; // the text between the brackets
			double                          number{ 0 };
			const Member*                   member{ nullptr }; // Number: the member of the section's own type
			std::vector<RE::BGSKeyword*>    keywords;
			std::vector<RE::LEVELED_OBJECT> entries;
		};

		template <class Entry>
		struct Staged
		{
			RE::TESForm*       form;
			std::vector<Entry> entries;
			bool               changed{ false };
		};

		// The staged arrays of one kind in the order they were made. A "*" line visits the forms of a
		// type in the same order as the line before it, so the record after the last one found is tried
		// before the index, as the plugin's own stores do.
		template <class Entry>
		struct StagedStore
		{
			std::vector<Staged<Entry>>                     records;
			std::unordered_map<std::uint32_t, std::size_t> byFormID;
			std::size_t                                    next{ 0 };

			// The form's record, and whether it was made just now (its entries still to be filled).
			std::pair<Staged<Entry>*, bool> FindOrAdd(RE::TESForm& a_form)
			{
				if (next < records.size() && records[next].form == &a_form) {
					return { &records[next++], false };
				}
				const auto [found, added] = byFormID.try_emplace(a_form.formID, records.size());
				if (added) {
					records.push_back(Staged<Entry>{ &a_form, {} });
				}
				next = found->second + 1;
				return { &records[found->second], added };
			}

			void Clear()
			{
				records.clear();
				byFormID.clear();
				next = 0;
			}
		};

		// One array the floor wrote, and what it replaced.
		struct Written
		{
			RE::TESForm* form;
			bool         leveled;
			void*        saved[3];
			void*        block;
		};

		struct CustomFilter
		{
			std::int32_t              section;
			std::vector<RE::TESForm*> forms;
		};

		void Line(std::string_view a_line, std::int32_t& a_section);
		void FormLine(std::int32_t a_section, std::string_view a_target, std::string_view a_modifiers);
		void FilterLine(std::string_view a_sectionName, std::string_view a_rest);
		void ConditionLine(std::string_view a_name, std::string_view a_items);
		void SettingLine(std::string_view a_names, std::string_view a_value);
		void KeepOldBytes(void* a_place, std::size_t a_size);
		void KeepOldEntries(RE::BSTArray<RE::BGSKeyword*>& a_array);

		void Select(std::int32_t a_section, std::string_view a_filters, std::vector<RE::TESForm*>& a_forms);
		void ListForms(std::int32_t a_section, std::string_view a_names, std::vector<RE::TESForm*>& a_forms);
		void Narrow(std::int32_t a_section, std::string_view a_filters, std::vector<RE::TESForm*>& a_forms);
		void ResolveActions(std::int32_t a_section, std::string_view a_modifiers);
		bool ReuseValue(Action& a_action, std::string_view a_value) const;
		void ApplyActions(RE::TESForm& a_form, std::uint8_t a_type, std::int32_t a_section);

		RE::TESForm*                     Lookup(std::string_view a_text);
		std::vector<RE::BGSKeyword*>     Keywords(std::string_view a_names);
		std::vector<std::uint32_t>       KeywordIDs(std::string_view a_names);
		std::vector<std::uint8_t>        PluginIndexes(std::string_view a_names) const;
		const char*                      Terminated(std::string_view a_text);
		void                             Touch(RE::TESForm& a_form, const Member& a_member, double a_value);
		void                             PushKeyword(RE::BSTArray<RE::BGSKeyword*>& a_array, RE::BGSKeyword* a_keyword);
		Staged<RE::BGSKeyword*>*         StagedAttachParents(RE::TESForm& a_form, std::uint32_t a_offset);
		Staged<RE::LEVELED_OBJECT>*      StagedEntries(RE::TESForm& a_form);
		void                             WriteStaged();
		[[nodiscard]] std::int32_t       SectionOf(std::string_view a_name) const;
		[[nodiscard]] const Member*      NumberMember(std::uint8_t a_type, std::uint32_t a_hash) const;
		[[nodiscard]] const TypeMembers& MembersOf(std::uint8_t a_type) const { return _types[a_type]; }

		const PatchFolder&                                             _patches;
		GameFunctions                                                  _game{};
		std::unordered_map<std::uint32_t, std::int32_t>                _sections;
		std::unordered_map<std::uint64_t, Member>                      _numbers; // by form type and modifier hash
		std::array<TypeMembers, 256>                                   _types{};
		std::unordered_map<std::string_view, std::uint8_t>             _plugins;    // per pass
		std::unordered_map<std::string, CustomFilter>                  _filters;    // per file
		std::unordered_map<std::string, std::vector<std::string_view>> _conditions; // per pass
		std::vector<RE::TESForm*>                                      _selected;
		std::vector<Action>                                            _actions;
		StagedStore<RE::BGSKeyword*>                                   _attachParents;
		StagedStore<RE::LEVELED_OBJECT>                                _leveled;
		std::vector<Written>                                           _written;
		std::string                                                    _terminated;

		// What ApplyAndUndo changed: members, settings and keyword arrays as they were.
		struct OldBytes
		{
			void*       place;
			std::size_t size;
			std::byte   bytes[8];
		};
		struct OldEntries
		{
			RE::BSTArray<RE::BGSKeyword*>* array;
			std::vector<RE::BGSKeyword*>   entries;
		};
		bool                    _keepOldValues{ false };
		std::vector<OldBytes>   _oldBytes;
		std::vector<OldEntries> _oldEntries;
	};
} // namespace bench
