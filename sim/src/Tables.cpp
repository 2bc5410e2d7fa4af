#include "Tables.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "sim/FormLayouts.h"

namespace sim::detail
{
	namespace
	{
		constexpr std::size_t kFormTypeCount = 256;

		struct NamedFunction
		{
			std::string_view             name;
			std::array<ParameterKind, 2> parameters{};
			// False for a row that gives its parameter count but no parameters.
			bool publishesParameters{ true };
		};

		// Our own names; the first few read like functions a condition would test and take each kind
		// of parameter, the rest are numbered and take none.
		using enum ParameterKind;
		constexpr NamedFunction kNamedScriptFunctions[]{
			{ "SimAlwaysTrue" },
			{ "SimAlwaysFalse" },
			{ "SimCompareNumber", { Float } },
			{ "SimHasTestKeyword", { Form } },
			{ "SimIsFormOfType", { Form, Integer } },
			{ "SimRollDice", { Integer } },
			{ "SimIsNamedForm", { String } },
			{ "SimTestFlagWord", { Integer, Integer } },
			{ "SimReadsOddParameter", { Unknown } },
			{ "SimHidesItsParameter", {}, false },
			{ "SimComparesNames", { String, String } },
			{ "SimScalesForm", { Form, Float } },
		};

		// Rows further down that the game's table has too: one without a name, and a name used again
		// (which keeps meaning the first row of that name).
		constexpr std::size_t      kUnnamedRow = 950;
		constexpr std::size_t      kRepeatedNameRow = 951;
		constexpr std::string_view kRepeatedName = "SimRollDice";

		// The game's parameter-type code for each kind: a text, an integer, a float, a keyword form,
		// and a code that no condition reader takes.
		constexpr std::uint32_t TypeCode(ParameterKind a_kind) noexcept
		{
			switch (a_kind) {
			case String:
				return 0;
			case Integer:
				return 1;
			case Float:
				return 2;
			case Form:
				return 4;
			case Unknown:
			case None:
				break;
			}
			return 12;
		}

		std::string RowName(std::size_t a_index)
		{
			if (a_index < std::size(kNamedScriptFunctions)) {
				return std::string(kNamedScriptFunctions[a_index].name);
			}
			if (a_index == kUnnamedRow) {
				return {};
			}
			if (a_index == kRepeatedNameRow) {
				return std::string(kRepeatedName);
			}
			return fmt::format("SimFunction{:03}", a_index);
		}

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
			std::array<Parameters, std::size(kNamedScriptFunctions)> parameters{};
			std::array<RE::ScriptFunction, RE::kScriptFunctionCount> rows{};

			ScriptFunctions()
			{
				names.reserve(RE::kScriptFunctionCount);
				for (std::size_t index = 0; index < RE::kScriptFunctionCount; ++index) {
					names.push_back(RowName(index));
				}
				for (std::size_t index = 0; index < RE::kScriptFunctionCount; ++index) {
					rows[index].name = names[index].c_str();
				}
				for (std::size_t index = 0; index < std::size(kNamedScriptFunctions); ++index) {
					Publish(rows[index], parameters[index], kNamedScriptFunctions[index]);
				}
			}

			// The parameters a function takes, in order; a row that hides them still counts one.
			static void Publish(RE::ScriptFunction& a_row, Parameters& a_parameters, const NamedFunction& a_function)
			{
				if (!a_function.publishesParameters) {
					a_row.numParameters = 1;
					return;
				}
				std::uint16_t count = 0;
				for (const ParameterKind kind : a_function.parameters) {
					if (kind == None) {
						break;
					}
					a_parameters[count++].typeCode = TypeCode(kind);
				}
				a_row.numParameters = count;
				a_row.parameters = count ? a_parameters.data() : nullptr;
			}
		};
	} // namespace

	const RE::FormTypeInfo* FormTypeTable() noexcept
	{
		static const FormTypes table;
		return table.rows.data();
	}

	const RE::ScriptFunction* ScriptFunctionTable() noexcept
	{
		static const ScriptFunctions table;
		return table.rows.data();
	}

	std::array<ParameterKind, 2> ScriptFunctionParameters(std::uint16_t a_index) noexcept
	{
		return a_index < std::size(kNamedScriptFunctions) ? kNamedScriptFunctions[a_index].parameters : std::array<ParameterKind, 2>{};
	}
} // namespace sim::detail
