/*
 * Builds the form type table and the script function table that the plugin reads by address, and
 * answers queries about script functions by name or row index. The compile-time list
 * kNamedScriptFunctions is the source for the named rows: the table builder, the parameter query
 * and the description all look there, while other rows get a generated name or one of two odd
 * cases. Each table is a function-local static, built on first use and kept in place, because its
 * rows point at strings and parameter arrays stored beside them.
 */
#include "Tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "sim/FormLayouts.h"
#include "sim/ScriptFunctions.h"

namespace sim::detail
{
	namespace
	{
		// With 256 types the last generated name is "T255", so a generated name always fills the
		// four characters of a signature exactly.
		constexpr std::size_t kFormTypeCount = 256;

		// The game's parameter types that the table's functions take, by their type codes.
		enum class ParameterType : std::uint32_t
		{
			String = 0,
			Integer = 1,
			Float = 2,
			InventoryObject = 3,
			ObjectReference = 4,
			ActorValue = 5,
			Actor = 6,
			Cell = 9,
			Unreadable = 12, // a code no condition reader takes
			Quest = 14,
			Race = 15,
			Class = 16,
			Faction = 17,
			Global = 19,
			Object = 21,
			// A stage is passed as its number, not as a form, so its row below has the kind
			// Integer.
			QuestStage = 23,
			FormList = 37,
			Perk = 39,
			Keyword = 47,
		};

		struct ParameterTypeRow
		{
			ParameterType    type;
			std::string_view name; // as a condition author reads it
			ParameterKind    kind;
		};
		// Ties each type code to its two readings: DescribeScriptFunction prints the name, and
		// ScriptFunctionParameters returns the kind. A new type needs a row here as well as its
		// enumerator.
		constexpr ParameterTypeRow kParameterTypes[]{
			{ ParameterType::String, "text", ParameterKind::String },
			{ ParameterType::Integer, "integer", ParameterKind::Integer },
			{ ParameterType::Float, "number", ParameterKind::Float },
			{ ParameterType::InventoryObject, "inventory object", ParameterKind::Form },
			{ ParameterType::ObjectReference, "reference", ParameterKind::Form },
			{ ParameterType::ActorValue, "actor value", ParameterKind::Form },
			{ ParameterType::Actor, "actor", ParameterKind::Form },
			{ ParameterType::Cell, "cell", ParameterKind::Form },
			{ ParameterType::Unreadable, "unreadable", ParameterKind::Unknown },
			{ ParameterType::Quest, "quest", ParameterKind::Form },
			{ ParameterType::Race, "race", ParameterKind::Form },
			{ ParameterType::Class, "class", ParameterKind::Form },
			{ ParameterType::Faction, "faction", ParameterKind::Form },
			{ ParameterType::Global, "global", ParameterKind::Form },
			{ ParameterType::Object, "object", ParameterKind::Form },
			{ ParameterType::QuestStage, "quest stage", ParameterKind::Integer },
			{ ParameterType::FormList, "form list", ParameterKind::Form },
			{ ParameterType::Perk, "perk", ParameterKind::Form },
			{ ParameterType::Keyword, "keyword", ParameterKind::Form },
		};

		constexpr const ParameterTypeRow& RowOf(ParameterType a_type) noexcept
		{
			for (const auto& row : kParameterTypes) {
				if (row.type == a_type) {
					return row;
				}
			}
			return kParameterTypes[0]; // every type has its row: the check below proves it
		}
		static_assert(std::ranges::all_of(kParameterTypes, [](const ParameterTypeRow& a_row) { return RowOf(a_row.type).type == a_row.type; }));

		struct NamedFunction
		{
			std::size_t                  index;
			std::string_view             name;
			std::uint16_t                count{ 0 }; // parameters
			// Unused slots are zero, which is the code of String, so they look like real
			// parameters. Readers have to stop at count and check publishesParameters first.
			std::array<ParameterType, 2> parameters{};
			// False for a row that gives its parameter count but no parameters.
			bool publishesParameters{ true };
		};

		using enum ParameterType;
		// The first rows are the simulated game's own, one for each odd shape a row can have (a
		// parameter of a type no reader takes, a count without parameters, two texts); the tests of the
		// condition reader use them. Further down the game's own functions that conditions test most,
		// with the parameters the game gives them; every other row keeps a numbered placeholder name.
		constexpr NamedFunction kNamedScriptFunctions[]{
			{ 0, "SimAlwaysTrue" },
			{ 1, "SimAlwaysFalse" },
			{ 2, "SimCompareNumber", 1, { Float } },
			{ 3, "SimHasTestKeyword", 1, { ObjectReference } },
			{ 4, "SimIsFormOfType", 2, { ObjectReference, Integer } },
			{ 5, "SimRollDice", 1, { Integer } },
			{ 6, "SimIsNamedForm", 1, { String } },
			{ 7, "SimTestFlagWord", 2, { Integer, Integer } },
			{ 8, "SimReadsOddParameter", 1, { Unreadable } },
			{ 9, "SimHidesItsParameter", 1, {}, false },
			{ 10, "SimComparesNames", 2, { String, String } },
			{ 11, "SimScalesForm", 2, { ObjectReference, Float } },
			{ 12, "GetDistance", 1, { ObjectReference } },
			{ 14, "GetActorValue", 1, { ActorValue } },
			{ 46, "GetDead" },
			{ 47, "GetItemCount", 1, { InventoryObject } },
			{ 56, "GetQuestRunning", 1, { Quest } },
			{ 58, "GetStage", 1, { Quest } },
			{ 59, "GetStageDone", 2, { Quest, QuestStage } },
			{ 67, "GetInCell", 1, { Cell } },
			{ 68, "GetIsClass", 1, { Class } },
			{ 69, "GetIsRace", 1, { Race } },
			{ 71, "GetInFaction", 1, { Faction } },
			{ 72, "GetIsID", 1, { Object } },
			{ 73, "GetFactionRank", 1, { Faction } },
			{ 74, "GetGlobalValue", 1, { Global } },
			{ 77, "GetRandomPercent" },
			{ 80, "GetLevel" },
			{ 136, "GetIsReference", 1, { ObjectReference } },
			{ 182, "GetEquipped", 1, { InventoryObject } },
			{ 254, "GetIsPlayableRace" },
			{ 286, "IsSneaking" },
			{ 289, "IsInCombat" },
			{ 357, "IsInList", 1, { FormList } },
			{ 448, "HasPerk", 1, { Perk } },
			{ 560, "HasKeyword", 1, { Keyword } },
		};
		// Rows of the game's own names: from the first of them on.
		constexpr std::size_t kFirstGameFunctionRow = 12;

		// Rows further down that the game's table has too: one without a name, and a name used again
		// (which keeps meaning the first row of that name).
		constexpr std::size_t      kUnnamedRow = 950;
		constexpr std::size_t      kRepeatedNameRow = 951;
		// The same text as row 5, so a search for it has two candidate rows.
		constexpr std::string_view kRepeatedName = "SimRollDice";

		// Checks what the rest of the code assumes about the list: indices strictly ascend, as the
		// binary search in FindNamed needs; they stay below the odd rows, so no named row hides
		// one of those; and no function has more than two parameters, the size of the arrays that
		// hold them.
		constexpr bool RowsAscendBelowTheOddRows()
		{
			for (std::size_t i = 0; i < std::size(kNamedScriptFunctions); ++i) {
				const auto& row = kNamedScriptFunctions[i];
				if ((i > 0 && row.index <= kNamedScriptFunctions[i - 1].index) || row.index >= kUnnamedRow || row.count > 2) {
					return false;
				}
			}
			return true;
		}
		static_assert(RowsAscendBelowTheOddRows());

		const NamedFunction* FindNamed(std::size_t a_index) noexcept
		{
			// The lower bound is the first row at or after the index, so a gap has to be told from
			// a hit: 13 stops at row 14 and gives null, and 600 runs off the end.
			const auto found = std::ranges::lower_bound(kNamedScriptFunctions, a_index, {}, &NamedFunction::index);
			return found != std::end(kNamedScriptFunctions) && found->index == a_index ? &*found : nullptr;
		}

		// Named rows come first, then the two odd rows, then the placeholder. Row 12 gives
		// "GetDistance", row 13 "SimFunction013" and row 950 an empty string.
		std::string RowName(std::size_t a_index)
		{
			if (const auto* named = FindNamed(a_index)) {
				return std::string(named->name);
			}
			if (a_index == kUnnamedRow) {
				return {};
			}
			if (a_index == kRepeatedNameRow) {
				return std::string(kRepeatedName);
			}
			return fmt::format("SimFunction{:03}", a_index);
		}

		// Puts the first character in the lowest byte: "T005" becomes 0x35303054. Shorter text
		// leaves the upper bytes zero and longer text is cut at four. The cast to unsigned char
		// keeps a character above 0x7F from spreading its sign into the other bytes.
		std::uint32_t Pack(std::string_view a_signature)
		{
			std::uint32_t packed = 0;
			for (std::size_t i = 0; i < 4 && i < a_signature.size(); ++i) {
				packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(a_signature[i])) << (8 * i);
			}
			return packed;
		}

		struct FormTypes
		{
			std::vector<std::string>                     names;
			std::array<RE::FormTypeInfo, kFormTypeCount> rows{};

			FormTypes()
			{
				names.reserve(kFormTypeCount);
				for (std::size_t type = 0; type < kFormTypeCount; ++type) {
					const auto* layout = FindFormLayout(static_cast<RE::FormType>(type));
					names.push_back(layout ? std::string(layout->signature) : fmt::format("T{:03}", type));
				}
				// A second pass, once names is complete: short strings can keep their characters
				// inside the string object, so a vector that still grew could leave these pointers
				// dangling.
				for (std::size_t type = 0; type < kFormTypeCount; ++type) {
					rows[type].name = names[type].c_str();
					rows[type].signature = Pack(names[type]);
				}
			}
		};

		struct ScriptFunctions
		{
			using Parameters = std::array<RE::ScriptParameter, 2>;

			std::vector<std::string>                                 names;
			// Indexed by position in kNamedScriptFunctions, not by function index.
			std::array<Parameters, std::size(kNamedScriptFunctions)> parameters{};
			std::map<std::string, std::uint16_t, std::less<>>        rowOfName; // the first row of each name
			std::array<RE::ScriptFunction, RE::kScriptFunctionCount> rows{};

			ScriptFunctions()
			{
				names.reserve(RE::kScriptFunctionCount);
				for (std::size_t index = 0; index < RE::kScriptFunctionCount; ++index) {
					names.push_back(RowName(index));
				}
				for (std::size_t index = 0; index < RE::kScriptFunctionCount; ++index) {
					// An unnamed row points at an empty string, not at null;
					// DescribeScriptFunction reads the first character without a null check.
					rows[index].name = names[index].c_str();
					if (!names[index].empty()) {
						// emplace does not replace an existing key, and the loop runs upwards, so
						// "SimRollDice" stays at row 5 when row 951 brings it again. The empty
						// name is left out, so searching for it finds nothing.
						rowOfName.emplace(names[index], static_cast<std::uint16_t>(index));
					}
				}
				for (std::size_t named = 0; named < std::size(kNamedScriptFunctions); ++named) {
					const NamedFunction& function = kNamedScriptFunctions[named];
					Publish(rows[function.index], parameters[named], function);
				}
			}

			// The parameters a function takes, in order; a row that hides them still counts one.
			static void Publish(RE::ScriptFunction& a_row, Parameters& a_parameters, const NamedFunction& a_function)
			{
				// Returns before parameters is set, so the row shows a count with no list behind
				// it.
				if (!a_function.publishesParameters) {
					a_row.numParameters = 1;
					return;
				}
				for (std::uint16_t i = 0; i < a_function.count; ++i) {
					a_parameters[i].typeCode = static_cast<std::uint32_t>(a_function.parameters[i]);
				}
				a_row.numParameters = a_function.count;
				// Points into the table's own array, so the table must not be copied or moved
				// after this.
				a_row.parameters = a_function.count ? a_parameters.data() : nullptr;
			}
		};

		const ScriptFunctions& Functions()
		{
			static const ScriptFunctions table;
			return table;
		}
	} // namespace

	const RE::FormTypeInfo* FormTypeTable() noexcept
	{
		static const FormTypes table;
		return table.rows.data();
	}

	const RE::ScriptFunction* ScriptFunctionTable() noexcept
	{
		return Functions().rows.data();
	}

	std::array<ParameterKind, 2> ScriptFunctionParameters(std::uint16_t a_index) noexcept
	{
		// Value-initialized kinds are None, which is what unnamed rows, hidden parameters and
		// unused slots keep. Row 4 gives Form and Integer; row 9 gives None twice although its
		// count is 1.
		std::array<ParameterKind, 2> kinds{};
		if (const auto* named = FindNamed(a_index); named && named->publishesParameters) {
			for (std::uint16_t i = 0; i < named->count; ++i) {
				kinds[i] = RowOf(named->parameters[i]).kind;
			}
		}
		return kinds;
	}
} // namespace sim::detail

namespace sim
{
	std::optional<std::uint16_t> FindScriptFunction(std::string_view a_name) noexcept
	{
		// The map's transparent comparison searches with the view itself, without building a
		// string. Placeholder names are found too: "SimFunction013" gives 13.
		const auto& rows = detail::Functions().rowOfName;
		const auto  found = rows.find(a_name);
		return found != rows.end() ? std::optional(found->second) : std::nullopt;
	}

	std::string DescribeScriptFunction(std::uint16_t a_index)
	{
		// The range test has to come first, as it guards the table access after it.
		if (a_index >= RE::kScriptFunctionCount || !*detail::ScriptFunctionTable()[a_index].name) {
			return {};
		}
		std::string text = std::string(detail::ScriptFunctionTable()[a_index].name) + "(";
		// Row 59 reads "GetStageDone(quest, quest stage)". Row 9 hides its parameter and row 13 is
		// a placeholder, so both end in empty parentheses.
		if (const auto* named = detail::FindNamed(a_index)) {
			for (std::uint16_t i = 0; i < named->count && named->publishesParameters; ++i) {
				text += std::string(i ? ", " : "") + std::string(detail::RowOf(named->parameters[i]).name);
			}
		}
		return text + ")";
	}

	bool IsGameScriptFunction(std::uint16_t a_index) noexcept
	{
		// Both tests are needed: row 5 is named but lies below the game's rows, and row 13 lies
		// above the limit but has just a placeholder name.
		return a_index >= detail::kFirstGameFunctionRow && detail::FindNamed(a_index) != nullptr;
	}
} // namespace sim
