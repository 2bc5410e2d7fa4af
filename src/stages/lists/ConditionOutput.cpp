/*
 * Renders condition items as readable log lines. The chain is walked from its first item; for each
 * one the raw fields are logged, then a single line of text is put together from the run-on name,
 * the function name, the operator and the value. The names come from the same tables the parser
 * uses, so the script function map has to be filled before an item is written. The items
 * themselves are only read.
 */
#include "stages/lists/ConditionOutput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <RE/Forms/Records.h>

#include "foundation/DumpText.h"
#include "foundation/Log.h"
#include "foundation/MemberPrinters.h"
#include "stages/lists/Conditions.h"

namespace Input::Condition
{
	namespace
	{
		// A chain longer than this is cut: a broken or circular list never keeps the dump going.
		constexpr std::size_t kMaxOutputItems = 100;

		// Indexed by the comparison code, numbered as the parser's table numbers them: code 3
		// gives ">=", and code 1, typed as "!", is shown as "!=". The last two are empty, so code
		// 7, stored for operator text the parser does not know, prints nothing.
		constexpr std::string_view kOperatorTexts[]{ "=", "!=", ">", ">=", "<", "<=", "", "" };

		std::string_view OperatorText(const RE::TESConditionItem& a_item) noexcept
		{
			// The comparison shares its byte with the flag bits, so it is masked out before the
			// shift turns it into an index.
			return kOperatorTexts[(a_item.flags & RE::TESConditionItem::kComparisonMask) >> RE::TESConditionItem::kComparisonShift];
		}

		std::string_view RunOnName(std::uint8_t a_code) noexcept
		{
			const auto found = std::ranges::find(RunOnObjects, a_code, &RunOnObject::code);
			return found != std::end(RunOnObjects) ? found->name : "UNIDENTFIFIED";
		}

		unsigned FlagBit(const RE::TESConditionItem& a_item, std::uint8_t a_bit) noexcept
		{
			return (a_item.flags & a_bit) ? 1u : 0u;
		}

		// The first function of the name-ordered map with this index, with its name.
		const ScriptFunctionEntry* FindFunction(std::uint16_t a_index, std::string_view& a_name)
		{
			// A search through the whole map, because it is keyed by name while an item stores
			// only the index. a_name is left as it was when nothing matches.
			for (const auto& [name, entry] : ScriptFunctions) {
				if (entry.index == a_index) {
					a_name = name;
					return &entry;
				}
			}
			return nullptr;
		}

		void OutputParameter(const RE::Script::SCRIPT_FUNCTION* a_function, const RE::TESConditionItem& a_item, std::size_t a_index)
		{
			const RE::TESConditionItem::Param& slot = a_item.params[a_index];
			// The slot does not say what it holds; the type the function declares decides which
			// member may be read.
			const auto                         kind = GetParamTypeFromFunction(a_function, a_index);
			switch (kind) {
			case kParamNone:
				LOG_DEBUG("Function doesn't have param {}", a_index);
				break;
			case kParamUndetermined:
				LOG_DEBUG("Invalid param type for {}. Please report to Kestrune", a_index);
				break;
			case kParamString:
				LOG_DEBUG("Param {} is a string.", a_index);
				if (slot.vString) {
					LOG_DEBUG("string>>{}", slot.vString->c_str());
				} else {
					LOG_DEBUG("string is NULL. If you're reading output for just created condition from VSMK - the string is not yet created. It will be when added to any form.");
				}
				break;
			case kParamForm:
				LOG_DEBUG("Param {} is a form.", a_index);
				Debug::CheckFormForForMemberFormAndPrintOut<RE::TESForm>("Curr->params[i].vForm", slot.vForm);
				break;
			case kParamInteger:
				LOG_DEBUG("Param {} is a int", a_index);
				LOG_DEBUG("int>>{}", slot.vInt);
				break;
			case kParamFloat:
				LOG_DEBUG("Param {} is a float", a_index);
				LOG_DEBUG("First param is float>>{}", slot.vFloat);
				break;
			default:
				LOG_DEBUG("PARAM 1 IS UNDEFINED>>{}", kind);
				break;
			}
		}

		// Appends the comparison value: the global's value or the number, each in "%f" form.
		void AppendValue(const RE::TESConditionItem& a_item, std::string& a_text)
		{
			// This flag alone tells whether the item holds a plain number or a pointer to a
			// global.
			if (!(a_item.flags & RE::TESConditionItem::kGlobalValue)) {
				a_text += Debug::FixedText(a_item.value);
				LOG_DEBUG("Value is float >>{}", a_item.value);
				return;
			}
			if (const RE::TESGlobal* const global = a_item.global) {
				a_text += Debug::FixedText(global->value);
				LOG_DEBUG("Global formID>>{:08X}", global->GetFormID());
				Debug::CheckFormForForMemberValueAndPrintOut<float>("Curr->global->value", global->value);
			} else {
				a_text += "NULL";
				LOG_DEBUG("Global Variable form is NULL.");
			}
			// Added for a null global too: a global of 5 gives "5.000000(GLOBAL)", a null one
			// "NULL(GLOBAL)".
			a_text += "(GLOBAL)";
		}

		void OutputItem(const RE::TESConditionItem& a_item, std::size_t a_position)
		{
			LOG_DEBUG("New condition,pos>>{},unk0>>{:08X},ObjectRefHandle>>{:08X},address>>{:08X}", a_position, a_item.unk00, a_item.objectRefHandle,
					  Debug::AddressOf(&a_item));
			const std::string_view runOnName = RunOnName(a_item.runOn);
			LOG_DEBUG("OR>>{},AliasParam>>{},ValueGlobal>>{},PackDataParam>>{},SwapSubjAndTarget>>{},Object>>{}({})", FlagBit(a_item, RE::TESConditionItem::kOr),
					  FlagBit(a_item, RE::TESConditionItem::kUseAliasParam), FlagBit(a_item, RE::TESConditionItem::kGlobalValue),
					  FlagBit(a_item, RE::TESConditionItem::kPackageDataParam), FlagBit(a_item, RE::TESConditionItem::kSwapSubjectAndTarget), a_item.runOn, runOnName);

			std::string      text(runOnName);
			std::string_view functionName;
			if (const ScriptFunctionEntry* const function = FindFunction(a_item.functionIndex, functionName)) {
				text += ".";
				text += functionName;
				LOG_DEBUG("Function is>>{}", functionName);
				// Both slots are asked for whatever the function takes; one it lacks is logged as
				// such.
				OutputParameter(function->function, a_item, 0);
				OutputParameter(function->function, a_item, 1);
			} else {
				LOG_DEBUG("Could not find function info by ID");
				// Also reached for a table row without a name, since such rows do not enter the
				// map.
				text += ".UNKFunction";
			}
			text += " ";
			text += OperatorText(a_item);
			text += " ";
			AppendValue(a_item, text);
			if (a_item.objectRefHandle != 0) {
				LOG_DEBUG("ObjectRefHandle>>{:08X}", a_item.objectRefHandle);
			}
			LOG_DEBUG("Function as text>>{}", text);
		}
	} // namespace

	void OutputTESConditionItem(const RE::TESConditionItem* a_first)
	{
		// Stands before the early return, so the map gets filled even when nothing is written;
		// once it has entries, the call returns at once.
		GetScriptFunctions();
		if (!a_first || !INI::bDebugMode) {
			return;
		}
		std::size_t position = 0;
		for (const RE::TESConditionItem* item = a_first; item; item = item->next, ++position) {
			OutputItem(*item, position);
			// Position 99 is the hundredth item. The cut needs a further item after it, so a list
			// of exactly 100 is written whole and ends with the "Last entry" line.
			if (position + 1 == kMaxOutputItems && item->next) {
				REPORT("No more than 100 entries can be outputted.Please report to Kestrune.");
				return;
			}
			if (!item->next) {
				LOG_DEBUG("Last entry");
			}
		}
	}
} // namespace Input::Condition
