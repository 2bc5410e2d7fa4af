/*
 * Turns text lines into named conditions that can be attached to forms later. A line's items are
 * split apart and each is parsed field by field from left to right, because the function named in
 * the second field decides how the two parameters are read. One bad item drops the whole
 * condition, so what is stored is complete. String parameters are kept as bytes next to the item
 * until it is attached. Parsing relies on the script function map, which is filled from the game's
 * table on first use.
 */
#include "stages/lists/Conditions.h"

#include <algorithm>

#include <RE/Forms.h>
#include <RE/GameServices.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/NumberOperations.h"
#include "foundation/Split.h"
#include "foundation/Values.h"
#include "stages/lists/ConditionOutput.h"

namespace Input::Condition
{
	namespace
	{
		// An item has the shape runOn:function:operator:value:parameter1:parameter2, with optional
		// flags after it, each behind a further ":". Several items of one condition are set apart
		// by "|".
		constexpr char kFieldSeparator = ':';
		constexpr char kItemSeparator = '|';
		constexpr char kQuote = '"';
		constexpr auto npos = std::string_view::npos;

		struct Comparison
		{
			std::string_view text;
			std::uint8_t     code;
		};
		// The whole text has to match, so ">=" gives 3 and is not taken for ">". The log output
		// indexes its operator texts by the same codes, so the two tables have to change together.
		constexpr Comparison kComparisons[]{
			{ "=", 0 },
			{ "!", 1 },
			{ ">", 2 },
			{ ">=", 3 },
			{ "<", 4 },
			{ "<=", 5 },
		};
		// Any other operator text, the empty one included.
		constexpr std::uint8_t kOtherComparison = 7;

		struct FlagWord
		{
			std::string_view word;
			std::uint8_t     bit;
		};
		// The global-value bit has no word here: the parser sets it itself when the value names a
		// global.
		constexpr FlagWord kFlagWords[]{
			{ "or", RE::TESConditionItem::kOr },
			{ "use_alias", RE::TESConditionItem::kUseAliasParam },
			{ "use_pdata", RE::TESConditionItem::kPackageDataParam },
			{ "swap_subtar", RE::TESConditionItem::kSwapSubjectAndTarget },
		};

		std::uint8_t ComparisonCode(std::string_view a_text) noexcept
		{
			const auto found = std::ranges::find(kComparisons, a_text, &Comparison::text);
			return found != std::end(kComparisons) ? found->code : kOtherComparison;
		}

		// Lines handed over by other plugins keep the CR of a CR LF line end; it is no part of the items.
		std::string_view WithoutLineEnd(std::string_view a_text) noexcept
		{
			// A CR left in place would stick to the last field; "or" followed by CR, for example,
			// would match no flag word.
			while (!a_text.empty() && a_text.back() == '\r') {
				a_text.remove_suffix(1);
			}
			return a_text;
		}

		// Reads one item text field by field into a_result; every failure is reported where it is found.
		class ItemParser
		{
		public:
			// Keeps a view of a_text and a reference to a_result, so both must outlive the parser.
			// After a failed Parse the result may be partly filled and has to be dropped.
			ItemParser(std::string_view a_text, TESConditionItemFromString& a_result) noexcept :
				_text(a_text), _result(a_result), _item(a_result.item)
			{}

			bool Parse()
			{
				// The order is fixed: each step starts where the one before left _position, and
				// Parameters needs the function that Function found. The first failure stops the
				// rest.
				return RunOn() && Function() && Operator() && Value() && Parameters();
			}

		private:
			// The next field up to the next ":"; false when there is no further ":".
			bool NextField(std::string_view& a_field) noexcept
			{
				// A field counts only when a ":" follows it, so the last piece of the text is
				// never returned here. On failure neither the field nor the position changes.
				const auto end = _text.find(kFieldSeparator, _position);
				if (end == npos) {
					return false;
				}
				a_field = _text.substr(_position, end - _position);
				_position = end + 1;
				return true;
			}

			bool RunOn()
			{
				const auto end = _text.find(kFieldSeparator);
				if (end == npos) {
					REPORT("COND::No properties for RunOnObject>>{}", _text);
					return false;
				}
				const auto name = _text.substr(0, end);
				const auto code = GetRunOnObject(name);
				// Covers an unknown name as well as the reference object, which GetRunOnObject
				// refuses with a report of its own.
				if (code == kRunOnRefused) {
					REPORT("Invalid RunOn object>>{}", name);
					return false;
				}
				_item.runOn = code;
				_position = end + 1;
				LOG_DEBUG("Run on object>>{}", code);
				return true;
			}

			bool Function()
			{
				std::string_view name;
				if (!NextField(name)) {
					REPORT("COND::No properties for function>>{}", _text);
					return false;
				}
				const auto found = ScriptFunctions.find(name);
				if (found == ScriptFunctions.end()) {
					REPORT("Specified function doesn't exist>>{}", name);
					return false;
				}
				_functionName = found->first;
				_function = found->second.function;
				// The index is the function's row in the game's table, which HoldsStringParameter
				// later uses to find the row again from the item alone.
				_item.functionIndex = found->second.index;
				return true;
			}

			bool Operator()
			{
				std::string_view text;
				if (!NextField(text)) {
					REPORT("COND::No properties for Compare operator>>{}", _text);
					return false;
				}
				const auto code = static_cast<std::uint8_t>(ComparisonCode(text) << RE::TESConditionItem::kComparisonShift);
				// Only the comparison bits are replaced; the flags in the same byte stay.
				_item.flags = static_cast<std::uint8_t>((_item.flags & ~RE::TESConditionItem::kComparisonMask) | code);
				return true;
			}

			bool Value()
			{
				std::string_view text;
				if (!NextField(text)) {
					REPORT("COND::No properties for value>>{}", _text);
					return false;
				}
				if (text.empty()) {
					REPORT("Value part is empty>>{}", _text);
					return false;
				}
				// The first character decides: "10.5" is read as a number, while text that starts
				// with anything but a digit is looked up as a form and must be a global.
				if (NumberOperations::IsDecimalDigit(text.front())) {
					const auto number = GetNumberFromString<float>(text);
					if (!number) {
						REPORT("Cannot convert to number from your input>>{}, part>>", _text);
						return false;
					}
					_item.value = *number;
					return true;
				}
				const auto global = LookUpForm(text, NoForm::kRefused, RE::FormType::Global);
				// Cast only a form whose type is checked.
				if (!global.ok || !global.form || !global.form->Is(RE::TESGlobal::FORMTYPE)) {
					LOG_DEBUG("Cannot build formID from your value>>{}, part>>", _text);
					return false;
				}
				_item.global = static_cast<RE::TESGlobal*>(global.form);
				// Without this bit the stored pointer would be read as a number.
				_item.flags |= RE::TESConditionItem::kGlobalValue;
				return true;
			}

			// Where the parameter starting at _position ends: the next ":", unless that ":" stands
			// between a pair of quotes after the start, when it is the first ":" after the pair.
			std::size_t ParameterEnd() const
			{
				auto       end = _text.find(kFieldSeparator, _position);
				const auto open = _text.find(kQuote, _position);
				LOG_DEBUG("New modifier pos>>{},QuotesOpenPos>>{}", end, open);
				if (open != npos) {
					LOG_DEBUG("Detected opening quotes at>>{}.", open);
					const auto close = _text.find(kQuote, open + 1);
					if (close != npos) {
						LOG_DEBUG("Detected closing quotes at>>{}. : pos is >>{}", close, end);
						// Example: for "a:b":5 read from position 0, the quotes are at 0 and 4 and
						// the first ":" at 2, between them. The search goes on after the closing
						// quote and gives 5. A ":" before the opening quote is kept, since the
						// quotes then belong to a later field.
						if (end != npos && open < end && end < close) {
							LOG_DEBUG("Next modifier is in quotes - looking for the next one.");
							end = _text.find(kFieldSeparator, close + 1);
						}
					}
				}
				if (end == npos) {
					LOG_DEBUG("no more properties.");
				} else {
					LOG_DEBUG("Next : delimeter>>>{}", end);
				}
				return end;
			}

			bool Parameters()
			{
				const auto firstEnd = ParameterEnd();
				// The first parameter must be followed by ":", so an item always has a second
				// parameter field, whatever the function takes.
				if (firstEnd == npos) {
					REPORT("COND::No properties for  form{} >>{}", 1, _text);
					return false;
				}
				if (!Parameter(0, _text.substr(_position, firstEnd - _position))) {
					return false;
				}
				_position = firstEnd + 1;

				const auto secondEnd = ParameterEnd();
				// The second parameter may be the end of the text; it then takes all that is left.
				if (!Parameter(1, _text.substr(_position, secondEnd == npos ? npos : secondEnd - _position))) {
					return false;
				}
				if (secondEnd == npos) {
					LOG_DEBUG("No more properties - returning conditon");
					return true;
				}
				// A flag that is not known is reported and skipped; it does not make the item
				// fail.
				ForEachPiece(_text.substr(secondEnd + 1), kFieldSeparator, [&](std::string_view a_flag) { ProcessAndSetFlag(_result, a_flag); });
				return true;
			}

			// Parameter a_index (0 or 1) into its slot, as the function takes it.
			bool Parameter(std::size_t a_index, std::string_view a_text)
			{
				const std::size_t number = a_index + 1;
				// Checked before the parameter's type, so even a function without parameters needs
				// some filler text in both fields.
				if (a_text.empty()) {
					REPORT("nothing specified for the value>>{},>>{}", number, _text);
					return false;
				}
				auto& slot = _item.params[a_index];
				switch (GetParamTypeFromFunction(_function, a_index)) {
				// The function takes nothing here: the text is accepted unread and the slot is
				// left alone.
				case kParamNone:
					return true;
				case kParamString:
					return StringParameter(a_index, a_text);
				case kParamForm: {
					// Here a text that stands for no form is valid too, so ok with a null form
					// stores null. The form may be of any type.
					const auto form = LookUpForm(a_text, NoForm::kAllowed, kAnyFormType);
					if (!form.ok) {
						LOG_DEBUG("Cannot build form {} from>>{}", a_index, a_text);
						return false;
					}
					slot.vForm = form.form;
					if (form.form) {
						LOG_DEBUG("value is a form>>{:08X}", form.form->GetFormID());
					}
					return true;
				}
				case kParamInteger: {
					const auto integer = GetNumberFromString<int>(a_text);
					if (!integer) {
						REPORT("Function {} requires int as a parameter {}. Cannot convert value to a number", _functionName, number);
						return false;
					}
					slot.vInt = *integer;
					return true;
				}
				case kParamFloat: {
					const auto real = GetNumberFromString<float>(a_text);
					if (!real) {
						REPORT("Function {} requires float as a parameter {}. Cannot convert value to a number", _functionName, number);
						return false;
					}
					slot.vFloat = *real;
					return true;
				}
				// Reached when the parameter's type code could not be mapped; the item is refused,
				// because the slot could not be filled in the right form.
				default:
					REPORT("Cannot determine type of parameter {} for function {}. Please report to Kestrune. <<{}>>", number, _functionName, _text);
					return false;
				}
			}

			// A quoted text: the bytes between the quotes are kept for the attach step, which makes the
			// pooled string. The slot stays 0 until then.
			bool StringParameter(std::size_t a_index, std::string_view a_text)
			{
				const std::size_t number = a_index + 1;
				// The length check keeps a single quote character from counting as both the
				// opening and the closing one.
				if (a_text.size() < 2 || a_text.front() != kQuote || a_text.back() != kQuote) {
					REPORT("Function {} requires string for parameter {}. Strings ARE NOT SUPPORTED AT THE MOMENT.", _functionName, number);
					return false;
				}
				const auto text = a_text.substr(1, a_text.size() - 2);
				// The limit counts the bytes without the terminating zero added below, so the
				// buffer needs room for one more.
				if (text.size() > TESConditionItemFromString::kMaxStringLength) {
					REPORT("Function {} takes at most {} bytes between the quotes of parameter {}, found {}>>{}", _functionName,
						   TESConditionItemFromString::kMaxStringLength, number, text.size(), _text);
					return false;
				}
				auto& string = _result.strings[a_index];
				*std::ranges::copy(text, string.text).out = '\0';
				// Tells the attach step to make a string for this slot. A pair of quotes with
				// nothing between them counts as well and gives an empty text.
				string.isString = true;
				return true;
			}

			std::string_view            _text;
			TESConditionItemFromString& _result;
			// The item inside _result, so writing to it fills the result directly.
			RE::TESConditionItem&       _item;
			// Start of the next unread field.
			std::size_t                 _position{ 0 };
			std::string_view            _functionName;
			const RE::ScriptFunction*   _function{ nullptr };
		};

		// The parameter of a function at a_index, null when the function has none there.
		const RE::ScriptParameter* ParameterAt(const RE::Script::SCRIPT_FUNCTION* a_function, std::size_t a_index) noexcept
		{
			// Makes the same checks as GetParamTypeFromFunction but without its log lines and
			// reports.
			if (!a_function || a_index >= a_function->numParameters || !a_function->parameters) {
				return nullptr;
			}
			return &a_function->parameters[a_index];
		}

		std::uint8_t KindOfTypeCode(std::uint32_t a_code) noexcept
		{
			// A code past the end of the table gives 0, the value that also marks a type without a
			// known kind.
			return a_code < ParamTypes.size() ? ParamTypes[a_code] : 0;
		}
	} // namespace

	void ProcessConditionLine(std::string_view a_name, std::string_view a_items)
	{
		// The first condition of a name wins; a later one is reported before any of its items is
		// parsed.
		if (GetStoredCondition(a_name)) {
			REPORT("Condition with that name already exists>>{}", a_name);
			return;
		}
		// Has to come before the parsing, which looks up function names in this map.
		GetScriptFunctions();
		auto condition = GetTESConditionFromString(WithoutLineEnd(a_items));
		if (!condition) {
			LOG_DEBUG("condition non valid");
			return;
		}
		condition->name = a_name;
		LOG_DEBUG("Added new condition with name>>{}, entries count>>{}", condition->name, condition->items.size());
		vStoredConditions.push_back(std::move(*condition));
	}

	void GetScriptFunctions()
	{
		// The map is filled once; later calls find it filled and return.
		if (!ScriptFunctions.empty()) {
			return;
		}
		const RE::ScriptFunction* const table = RE::GetScriptFunctionTable();
		for (std::size_t index = 0; index < RE::kScriptFunctionCount; ++index) {
			const auto& function = table[index];
			// Rows without a name cannot be written in a condition and are left out, so the map
			// can hold fewer entries than the table has rows.
			if (function.name && *function.name) {
				// A name met again keeps its first row.
				ScriptFunctions.try_emplace(function.name, ScriptFunctionEntry{ static_cast<std::uint16_t>(index), &function });
			}
		}
		LOG_DEBUG("Found {} script functions", ScriptFunctions.size());
		LOG_DEBUG("Outputting Script functions.");
	}

	std::optional<TESConditionFromString> GetTESConditionFromString(std::string_view a_items)
	{
		TESConditionFromString condition;

		// Returning false for a bad item ends the walk, and the items read so far are dropped with
		// the condition.
		const bool parsed = ForEachPiece(a_items, kItemSeparator, [&](std::string_view a_item) {
			auto item = GetTESConditionItemFromString(a_item);
			if (!item) {
				REPORT("One of the conditions is not valid.");
				return false;
			}
			if (INI::bDebugMode) {
				// String parameters are not made yet at this point, so their slots are still null
				// in this output.
				OutputTESConditionItem(&item->item);
			}
			condition.items.push_back(std::move(*item));
			return true;
		});
		if (!parsed) {
			return std::nullopt;
		}
		return condition;
	}

	std::optional<TESConditionItemFromString> GetTESConditionItemFromString(std::string_view a_item)
	{
		TESConditionItemFromString result;
		if (!ItemParser(a_item, result).Parse()) {
			return std::nullopt;
		}
		return result;
	}

	std::uint8_t GetRunOnObject(std::string_view a_name)
	{
		const auto found = std::ranges::find(RunOnObjects, a_name, &RunOnObject::name);
		if (found == std::end(RunOnObjects)) {
			return kRunOnRefused;
		}
		if (found->code == kRunOnReference) {
			REPORT("References are not supported atm.");
			return kRunOnRefused;
		}
		return found->code;
	}

	std::uint8_t GetParamTypeFromFunction(const RE::Script::SCRIPT_FUNCTION* a_function, std::size_t a_index)
	{
		if (!a_function) {
			return kParamNone;
		}
		LOG_DEBUG("GetParamTypeFromFunction, Num params>>{},iParamCount>>{}", a_function->numParameters, a_index);
		if (a_function->numParameters == 0) {
			return kParamNone;
		}
		// a_index counts from 0: with one parameter, index 1 is past the end and the kind is none.
		if (a_index >= a_function->numParameters) {
			LOG_DEBUG("param exceeds NumParams of the function>>{}", a_function->numParameters);
			return kParamNone;
		}
		if (!a_function->parameters) {
			LOG_DEBUG("Params are NULL");
			return kParamNone;
		}
		const std::uint32_t code = a_function->parameters[a_index].typeCode;
		LOG_DEBUG("Param type from script>>{}", code);
		const auto kind = KindOfTypeCode(code);
		// Kept apart from kParamNone, which the parser accepts without reading the text; an
		// undetermined kind makes it refuse the item.
		if (kind == 0) {
			REPORT("CANNOT FIND PARAMETER type in the array");
			return kParamUndetermined;
		}
		LOG_DEBUG("Param type is>>{}", kind);
		return kind;
	}

	void ProcessAndSetFlag(TESConditionItemFromString& a_item, std::string_view a_flag)
	{
		// Empty pieces, as from a ":" at the very end of the item, are no error.
		if (a_flag.empty()) {
			return;
		}
		const auto found = std::ranges::find(kFlagWords, a_flag, &FlagWord::word);
		if (found == std::end(kFlagWords)) {
			REPORT("Current Function flag is not supported>>{}", a_flag);
			return;
		}
		// Flags add up, and giving one twice changes nothing. The comparison bits in the same byte
		// are kept.
		a_item.item.flags |= found->bit;
	}

	const TESConditionFromString* GetStoredCondition(std::string_view a_name) noexcept
	{
		return vStoredConditions.Find(a_name);
	}

	bool HoldsStringParameter(const RE::TESConditionItem& a_item, std::size_t a_index)
	{
		// The item may come from the game rather than from the parser, so its index is checked
		// before it is used on the table.
		if (a_item.functionIndex >= RE::kScriptFunctionCount) {
			return false;
		}
		const auto* parameter = ParameterAt(&RE::GetScriptFunctionTable()[a_item.functionIndex], a_index);
		// The copying of items relies on this answer: only a slot declared as a string may be
		// followed as a string pointer, since other kinds keep numbers or forms there.
		return parameter && KindOfTypeCode(parameter->typeCode) == kParamString;
	}
} // namespace Input::Condition
