#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <RE/GameABI.h>
#include <sim/FormLayouts.h>

#include "LoadOrder.h"

// The floor of a pass: the reads and writes its lines ask for, done directly on the simulated world by
// the smallest loop that does them, with no engine around it. Read the stored text once, split lines
// and modifiers, hash names, look forms and settings up through the game's own functions, copy a
// type's form array once per "*" line and touch each selected form's member once.
namespace bench
{
	class Floor
	{
	public:
		// Resolves the game's functions once, from the address table published in the working directory.
		explicit Floor(const PatchFolder& a_patches);

		void Pass();

	private:
		// The member a line's modifier changes on a form of one type; hash 0 when the type has none.
		struct Member
		{
			std::uint32_t   hash{ 0 };
			std::uint32_t   offset{ 0 };
			sim::MemberKind kind{ sim::MemberKind::Int32 };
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
			RE::abi::SettingByName            settingByName;
			RE::abi::SettingChanged           settingChanged;
		};

		void Line(std::string_view a_line, std::int32_t& a_section);
		void FormLine(std::int32_t a_section, std::string_view a_target, std::string_view a_modifiers);
		void SettingLine(std::string_view a_names, std::string_view a_value);

		RE::TESForm*               Lookup(std::string_view a_text);
		const char*                Terminated(std::string_view a_text);
		void                       Touch(RE::TESForm& a_form, std::uint32_t a_hash, double a_value);
		[[nodiscard]] std::int32_t SectionOf(std::string_view a_name) const;

		const PatchFolder&                                 _patches;
		GameFunctions                                      _game{};
		std::unordered_map<std::uint32_t, std::int32_t>    _sections;
		std::array<Member, 256>                            _members{};
		std::unordered_map<std::string_view, std::uint8_t> _plugins; // per pass
		std::vector<RE::TESForm*>                          _selected;
		std::string                                        _terminated;
	};
} // namespace bench
