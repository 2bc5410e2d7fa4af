/*
 * Turns the text of a list filter into forms and settles what a filter does when that text gave
 * none. A value starting with '^' is taken from the custom filters, any other is read as a comma
 * list. The result keeps two cases apart: nullopt, after which the filters leave the selection
 * alone, and an empty list, which leads them to ApplyEmptyFilterValue.
 */
#include "stages/filters/FilterValues.h"

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/Split.h"
#include "stages/filters/CustomFilters.h"

namespace Input::Filters
{
	namespace
	{
		std::optional<std::vector<RE::TESForm*>> FormsOfCustomFilter(std::string_view a_name, Section a_section, bool a_keywords)
		{
			const CustomFilters::Filter* const filter = CustomFilters::GetFilterByNameAndCheckForSection(a_name, a_section);
			if (!filter) {
				REPORT("Cannot find a filter with name>>{}", a_name);
				return std::nullopt;
			}
			if (a_keywords) {
				for (const RE::TESForm* form : filter->forms) {
					LOG_DEBUG("Adding keyword to Filters from a custom filter>>{:08X}", form->GetFormID());
				}
			}
			// The list is copied into the result, so nothing a caller does with it reaches the
			// stored filter.
			return filter->forms;
		}

		std::vector<RE::TESForm*> FormsOfCommaList(std::string_view a_value, Section a_section, bool a_keywords)
		{
			std::vector<RE::TESForm*> forms;
			forms.reserve(4);
			ForEachPiece(a_value, ',', [&](std::string_view a_item) {
				const auto found = LookUpForm(a_item, NoForm::kRefused, FormTypeOf(a_section));
				// An item that gives no form is dropped and the rest still count: three items with
				// one unknown give two forms. If all of them fail, the result is an empty list,
				// not nullopt.
				if (found.ok && found.form) {
					if (a_keywords) {
						LOG_DEBUG("Adding keyword to Filters");
					}
					forms.push_back(found.form);
				}
			});
			return forms;
		}
	} // namespace

	std::optional<std::vector<RE::TESForm*>> ReadFilterForms(std::string_view a_value, Section a_section, bool a_keywords)
	{
		if (a_value.empty()) {
			// An include filter with an empty value therefore clears the selection, while one with
			// an unknown "^Name" leaves it as it is.
			return std::vector<RE::TESForm*>{};
		}
		if (a_value.front() == '^') {
			return FormsOfCustomFilter(a_value.substr(1), a_section, a_keywords);
		}
		return FormsOfCommaList(a_value, a_section, a_keywords);
	}

	std::vector<std::uint32_t> FormIDsOf(const std::vector<RE::TESForm*>& a_forms)
	{
		std::vector<std::uint32_t> ids;
		ids.reserve(a_forms.size());
		for (const RE::TESForm* form : a_forms) {
			ids.push_back(form->GetFormID());
		}
		return ids;
	}

	void ApplyEmptyFilterValue(std::vector<RE::TESForm*>& a_forms, bool a_include, std::string_view a_clearingLog)
	{
		LOG_DEBUG("Filters are empty");
		// a_clearingLog is read only for an include filter, so an exclude filter may pass an empty
		// one.
		if (a_include) {
			LOG_DEBUG("{}", a_clearingLog);
			a_forms.clear();
		}
	}
} // namespace Input::Filters
