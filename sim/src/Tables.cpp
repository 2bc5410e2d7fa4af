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
		};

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
			std::vector<std::string>                                 names;
			std::array<RE::ScriptFunction, RE::kScriptFunctionCount> rows{};

			ScriptFunctions()
			{
				names.reserve(RE::kScriptFunctionCount);
				for (std::size_t index = 0; index < RE::kScriptFunctionCount; ++index) {
					names.push_back(index < std::size(kNamedScriptFunctions) ? std::string(kNamedScriptFunctions[index].name) : fmt::format("SimFunction{:03}", index));
				}
				for (std::size_t index = 0; index < RE::kScriptFunctionCount; ++index) {
					rows[index].name = names[index].c_str();
				}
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
