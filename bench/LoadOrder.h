#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <RE/FormType.h>

// Synthetic load orders: a world of N forms over every form type the simulated game can hold, P
// plugins and S game settings, and patch folders of M lines in a chosen mix of line kinds.
namespace bench
{
	struct Size
	{
		std::size_t forms;
		std::size_t lines;
		std::size_t plugins;
		std::size_t settings;

		[[nodiscard]] bool operator==(const Size&) const = default;
	};

	// One form of the world as a patch line names it.
	struct FormEntry
	{
		RE::FormType  type;
		std::uint32_t plugin; // index into World::plugins
		std::uint32_t localID;
		std::string   editorID;
	};

	struct SettingEntry
	{
		std::string name; // its first letter is its type: b, i, u, f or s
	};

	struct World
	{
		std::string               json;
		std::vector<std::string>  plugins;
		std::vector<FormEntry>    forms;
		std::vector<SettingEntry> settings;
		// Indexes into forms, per form-type number, for the types a patch line can target.
		std::vector<std::vector<std::size_t>> targetsByType;
		std::vector<RE::FormType>             targetTypes;
		std::vector<std::size_t>              keywords;       // indexes into forms: the keywords
		std::vector<std::uint32_t>            holdingPlugins; // indexes into plugins: those that hold forms

		[[nodiscard]] std::size_t FormsOfType(RE::FormType a_type) const;
	};

	// How often each line kind occurs in a mix; only the ratios count. The staged edits add and remove the
	// same entries, so that the pass (which starts from the arrays the restore gave back) and its floor
	// (which runs after it) start from lists of the same length.
	struct LineWeights
	{
		unsigned editorID{ 0 };  // "EditorID|mod(v)"
		unsigned formID{ 0 };    // "Plugin.esm~hex|mod(v)"
		unsigned list{ 0 };      // "+A,B,...|mod(v)"
		unsigned selection{ 0 }; // "*|mod(v)": every form of the section's type
		unsigned setting{ 0 };   // "[GameSettings]" numbers, texts and name lists
		// "*" lines narrowed by filters, on armors, ammunition and NPCs, whose modifiers the plugin knows
		unsigned keywordFilter{ 0 };   // "*keyw_incl_any(K,K,K)|..." or "*keyw_excl(K)|..."
		unsigned pluginFilter{ 0 };    // "*plugin_incl(P,P,P)|..." or "*plugin_excl(P,P,P)|..."
		unsigned valueFilter{ 0 };     // "*flt_value(>n)|weight(v)" or with "<n"
		unsigned customFilter{ 0 };    // "[Filters]" lines ("*" with a filter, or "+" lists) and "^Name|..." lines
		unsigned keywordEdit{ 0 };     // "EditorID|kwd_rmv(K,K)|kwd_add(K,K)", every fifth target a "+" list
		unsigned attachParent{ 0 };    // "EditorID|add_APPR(K,K)|rmv_APPR(K,K)" on weapons and armors (staged)
		unsigned attachParentAll{ 0 }; // "*|add_APPR(K)|rmv_APPR(K)" on weapons and armors (staged)
		unsigned leveled{ 0 };         // "EditorID|add(F:l:1:0,F:l:1:0)|rmv(the same)" on leveled lists (staged)
		unsigned leveledAll{ 0 };      // "*|add(F:l:1:0)|rmv(F:l:1:0)" on leveled lists (staged)
		// Work by name: a "[Filters]" line of one armor under a name of its own, and a "^Name" line using it
		unsigned namedFilter{ 0 };
		unsigned namedCondition{ 0 }; // a "[Condition]" line under a name of its own

		// Whether some lines select every form of a type ("*"): their work grows with N as well as M.
		[[nodiscard]] constexpr bool SelectEveryForm() const noexcept
		{
			return selection + keywordFilter + pluginFilter + valueFilter + customFilter + attachParentAll + leveledAll > 0;
		}
	};

	// A number modifier the plugin knows, and the world member it writes.
	struct NumberModifier
	{
		RE::FormType     type;
		std::string_view name;
		std::string_view member;
		bool             filtered{ true }; // used by the lines of the filter mixes
	};
	// The filter mixes' modifiers, and those of the other mixes (named after the type's first number
	// member, see ModifierNameOf) that the type's switch knows; the switch of every other type reports
	// the name as unknown and writes nothing, and so does the floor.
	inline constexpr NumberModifier kNumberModifiers[]{
		{ RE::FormType::Armor, "val", "value" },
		{ RE::FormType::Armor, "weight", "weight" },
		{ RE::FormType::Ammo, "val", "value" },
		{ RE::FormType::Ammo, "weight", "weight" },
		{ RE::FormType::NPC, "lvl", "level" },
		{ RE::FormType::Ingestible, "weight", "weight", false },
		{ RE::FormType::Reference, "scale", "scale", false },
		{ RE::FormType::Actor, "scale", "scale", false },
	};

	// A mix of the benchmark: one small table entry. Its line count is the benchmark's M divided by
	// lineDivisor, because some kinds do much more work per line than others.
	struct Mix
	{
		std::string_view name;
		std::string_view description;
		LineWeights      weights;
		std::size_t      linesPerFile{ 0 }; // 0: one file holds every line
		std::size_t      lineDivisor{ 1 };
		bool             debugMode{ false };
		// Measured at a growing number of names (filters, conditions or files) instead of in the table
		// of sizes; with runByName each file is run by name through fn_ext_ProcessFileByName instead of
		// by a data reset.
		bool byName{ false };
		bool runByName{ false };
	};

	struct PatchFile
	{
		std::string name;
		std::string text;
	};

	struct PatchFolder
	{
		std::vector<PatchFile> files;
		std::size_t            lines{ 0 };
		std::size_t            bytes{ 0 };
		std::size_t            largestSelection{ 0 }; // forms of the largest list one line selects
	};

	[[nodiscard]] World       GenerateWorld(const Size& a_size);
	[[nodiscard]] PatchFolder GeneratePatches(const World& a_world, const Mix& a_mix, std::size_t a_lines);

	// The name of the member a line of this type changes, and the text of its value.
	[[nodiscard]] std::string_view ModifierNameOf(RE::FormType a_type);
} // namespace bench
