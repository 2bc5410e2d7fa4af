#pragma once

// A simulated world for the tests of the list operations: forms of every type a list entry can name,
// plus the records whose lists a test edits. The plugin's list code is linked in and edits the game's
// memory directly; debug mode is on so every report reaches the console.

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <RE/Forms.h>

#include "foundation/INI.h"
#include "stages/filters/CustomFilters.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace listtest
{
	using Json = nlohmann::json;

	// The forms entries name, by editor ID. Gun is of a type no list takes.
	inline const Json& NamedForms()
	{
		static const Json forms = [] {
			const std::vector<std::pair<const char*, const char*>> named{
				{ "Keyword", "KwA" },
				{ "Keyword", "KwB" },
				{ "Keyword", "KwC" },
				{ "HeadPart", "HpA" },
				{ "HeadPart", "HpB" },
				{ "HeadPart", "HpC" },
				{ "PlanetContentNode", "NodeA" },
				{ "PlanetContentNode", "NodeB" },
				{ "PCBN", "BranchC" },
				{ "Perk", "PerkA" },
				{ "Perk", "PerkB" },
				{ "Faction", "FactA" },
				{ "Faction", "FactB" },
				{ "Misc", "ItemX" },
				{ "Misc", "ItemY" },
				{ "Misc", "ItemZ" },
				{ "ActorValue", "AvA" },
				{ "ActorValue", "AvB" },
				{ "Quest", "QuestA" },
				{ "Quest", "QuestB" },
				{ "Quest", "Quest_C" },
				{ "ObjectModification", "ModA" },
				{ "ObjectModification", "ModB" },
				{ "Weapon", "Gun" },
			};
			Json          all = Json::array();
			std::uint32_t id = 0x100;
			for (const auto& [type, editorID] : named) {
				all.push_back({ { "type", type }, { "plugin", "Starfield.esm" }, { "id", fmt::format("{:06X}", id++) }, { "editorID", editorID } });
			}
			return all;
		}();
		return forms;
	}

	// One record with the given members; its editor ID is "Holder".
	inline Json Holder(std::string_view a_type, Json a_members)
	{
		a_members["type"] = a_type;
		a_members["plugin"] = "Starfield.esm";
		a_members["id"] = "000800";
		a_members["editorID"] = "Holder";
		return a_members;
	}

	class ListWorld
	{
	public:
		explicit ListWorld(const Json& a_holder) :
			_game(WorldText(a_holder))
		{
			INI::bDebugMode = true;
			INI::bShowWarningsIfFormNotBuilt = true;
		}
		~ListWorld()
		{
			INI::bDebugMode = false;
			INI::bShowWarningsIfFormNotBuilt = false;
			Input::CustomFilters::vFilters.clear();
		}
		ListWorld(const ListWorld&) = delete;
		ListWorld& operator=(const ListWorld&) = delete;

		[[nodiscard]] sim::Game& game() { return _game.game(); }

		[[nodiscard]] RE::TESForm* Form(std::string_view a_editorID)
		{
			RE::TESForm* form = game().FindByEditorID(a_editorID);
			EXPECT_NE(form, nullptr) << a_editorID;
			return form;
		}
		template <class T>
		[[nodiscard]] T& HolderAs()
		{
			return *static_cast<T*>(Form("Holder"));
		}

		// The editor ID of a form of the world, "~" for none.
		[[nodiscard]] std::string Name(const RE::TESForm* a_form)
		{
			if (!a_form) {
				return "~";
			}
			if (_names.empty()) {
				for (const Json& form : NamedForms()) {
					const std::string editorID = form["editorID"];
					_names.emplace(game().FindByEditorID(editorID), editorID);
				}
			}
			const auto found = _names.find(a_form);
			return found != _names.end() ? found->second : fmt::format("{:08X}", a_form->GetFormID());
		}

		// A custom filter of the file being run, as a [Filters] line would leave it.
		void AddFilter(std::string a_name, const std::vector<std::string>& a_forms, std::int32_t a_section)
		{
			Input::CustomFilters::Filter filter{ std::move(a_name), {}, static_cast<Input::Section>(a_section) };
			for (const auto& name : a_forms) {
				filter.forms.push_back(Form(name));
			}
			Input::CustomFilters::vFilters.push_back(std::move(filter));
		}

		[[nodiscard]] const std::vector<std::string>& Console() { return game().ConsoleLines(); }
		[[nodiscard]] bool                            Logged(std::string_view a_line) const { return _log.Contains(a_line); }
		[[nodiscard]] std::string                     LogText() const { return _log.Text(); }

		// Nothing freed twice, nothing freed that the heap never gave out, no other fault of the game.
		void ExpectNoHeapFaults()
		{
			EXPECT_EQ(game().Heap().badFrees, 0u);
			EXPECT_EQ(game().Faults(), std::vector<std::string>{});
		}

	private:
		static std::string WorldText(const Json& a_holder)
		{
			Json world = { { "plugins", { "Starfield.esm" } }, { "settings", Json::object() }, { "forms", NamedForms() } };
			world["forms"].push_back(a_holder);
			return world.dump();
		}

		vtest::InProcessGame                      _game;
		vtest::LogCapture                         _log;
		std::map<const RE::TESForm*, std::string> _names;
	};

	// "ERROR - text", as the console shows a report outside a file run.
	inline std::string Report(std::string_view a_text)
	{
		return fmt::format("ERROR - {}", a_text);
	}

	// The type of a named form in a lookup's report.
	inline std::string WrongType(std::string_view a_text, int a_type, int a_wanted)
	{
		return Report(fmt::format("Found form <{}> type {} is not equal to category it should be in in>>{}", a_text, a_type, a_wanted));
	}

	inline std::string NotFound(std::string_view a_text)
	{
		return Report(fmt::format("Cannot find specified form from line>>{}", a_text));
	}

	inline const std::string kNoFormAllowed = Report("NULL form is not allowed in this case.");

	// The bytes of an element that lie outside the given [offset, offset + size) fields are all zero.
	template <class T>
	[[nodiscard]] testing::AssertionResult BytesOutsideFieldsAreZero(const T& a_element, std::vector<std::pair<std::size_t, std::size_t>> a_fields)
	{
		const auto* bytes = reinterpret_cast<const unsigned char*>(&a_element);
		for (std::size_t at = 0; at < sizeof(T); ++at) {
			bool inField = false;
			for (const auto& [offset, size] : a_fields) {
				inField = inField || (at >= offset && at < offset + size);
			}
			if (!inField && bytes[at] != 0) {
				return testing::AssertionFailure() << "byte " << at << " is " << static_cast<int>(bytes[at]);
			}
		}
		return testing::AssertionSuccess();
	}
} // namespace listtest
