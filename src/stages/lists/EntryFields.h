#pragma once

#include <optional>
#include <string_view>

#include <RE/TESForm.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/Values.h"

// The fields of a list entry, "form:number" and its longer kin, read the one way every entry parser
// shares; the parsers differ only in their labels and in what follows the form.
namespace Input::Lists
{
	// The fields of one entry, cut at ":" from left to right; whatever follows the last field taken is
	// the rest, ":" included.
	class Fields
	{
	public:
		explicit Fields(std::string_view a_entry) noexcept :
			_rest(a_entry) {}

		// The text up to the next ":", which is passed over; none when no ":" is left.
		[[nodiscard]] std::optional<std::string_view> Next() noexcept
		{
			const auto colon = _rest.find(':');
			if (colon == std::string_view::npos) {
				return std::nullopt;
			}
			const auto field = _rest.substr(0, colon);
			_rest.remove_prefix(colon + 1);
			return field;
		}

		[[nodiscard]] std::string_view Rest() const noexcept { return _rest; }

	private:
		std::string_view _rest;
	};

	// The first field of an entry, up to its first ":"; none, reported as "<label>::No properties for
	// form>>entry", when the entry has no ":".
	[[nodiscard]] inline std::optional<std::string_view> FirstField(Fields& a_fields, std::string_view a_entry, std::string_view a_label)
	{
		const auto first = a_fields.Next();
		if (!first) {
			REPORT("{}::No properties for form>>{}", a_label, a_entry);
		}
		return first;
	}

	// The form an entry begins with, "form:...", looked up as a_noForm and a_type say; none when there is
	// no ":" (reported with a_label) or the lookup fails (reported by the lookup). a_fields is left at
	// the field after the form.
	[[nodiscard]] inline std::optional<TESFormResult> LeadingForm(Fields& a_fields, std::string_view a_entry, std::string_view a_label,
																  NoForm a_noForm, std::optional<RE::FormType> a_type)
	{
		const auto text = FirstField(a_fields, a_entry, a_label);
		if (!text) {
			return std::nullopt;
		}
		const auto form = LookUpForm(*text, a_noForm, a_type);
		if (!form.ok) {
			return std::nullopt;
		}
		return form;
	}

	template <class Number>
	struct FormAndNumber
	{
		RE::TESForm* form;
		Number       number;
	};

	// What a "form:number" entry's reports say: its label, and what its number is ("" for no report of a
	// number that does not convert).
	struct EntryWords
	{
		std::string_view label;
		std::string_view number;
	};

	// "form:number": the form and the number of the whole rest after its ":". A number that does not
	// convert is reported as "<label>::Cannot convert <number> to a number>>entry".
	template <class Number>
	[[nodiscard]] std::optional<FormAndNumber<Number>> ReadFormAndNumber(std::string_view a_entry, EntryWords a_words, NoForm a_noForm,
																		 std::optional<RE::FormType> a_type)
	{
		Fields     fields(a_entry);
		const auto form = LeadingForm(fields, a_entry, a_words.label, a_noForm, a_type);
		if (!form) {
			return std::nullopt;
		}
		const auto number = GetNumberFromString<Number>(fields.Rest());
		if (!number) {
			if (!a_words.number.empty()) {
				REPORT("{}::Cannot convert {} to a number>>{}", a_words.label, a_words.number, a_entry);
			}
			return std::nullopt;
		}
		return FormAndNumber<Number>{ form->form, *number };
	}
} // namespace Input::Lists
