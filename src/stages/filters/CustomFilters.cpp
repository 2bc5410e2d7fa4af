/*
 * Builds named lists of forms from filter lines and hands them out to later lookups. A line is
 * checked in stages (section, delimiter, forms, name) and is stored only once all of them pass, so
 * a refused line leaves vFilters as it was. The lookups return pointers into that shared store,
 * and the section-checking ones add the rule that a list serves only the kind of section it was
 * collected for.
 */
#include "stages/filters/CustomFilters.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "stages/filters/Filters.h"

namespace Input::CustomFilters
{
	namespace
	{
		std::vector<RE::TESForm*> CollectFilterForms(Section a_section, std::string_view a_forms, std::string_view a_rest)
		{
			// front() needs at least one character; CreateFilterFromLine provides it by refusing a
			// pipe at position 0 before it calls.
			switch (a_forms.front()) {
			case '*':
				return GetAllLoadedTypeFormsFromLineAndProcessFilters(a_section, a_forms);
			case '+':
				return GetListedFormsFromLine(a_section, a_forms);
			default:
				REPORT("First symbol is not specified(can be * for filters or + for multiple forms),cannot find any forms>>{}", a_rest);
				return {};
			}
		}
	} // namespace

	bool CreateFilterFromLine(std::string_view a_sectionName, std::string_view a_rest)
	{
		const auto row = FindSection(a_sectionName);
		if (!row) {
			REPORT("No filter section with that name found>>{}.", a_sectionName);
			return false;
		}
		const auto pipe = a_rest.find('|');
		if (pipe == std::string_view::npos) {
			REPORT("Custom filter:::No delimeter between forms and filter name>>{}", a_rest);
			return false;
		}
		if (pipe == 0) {
			REPORT("Custom filter::between forms and filter name is empty>>{}", a_rest);
			return false;
		}

		auto forms = CollectFilterForms(row->section, a_rest.substr(0, pipe), a_rest);
		// Refusing an empty result here is what keeps the rule that a stored filter has at least
		// one form.
		if (forms.empty()) {
			LOG_DEBUG("No forms found for filters.");
			return false;
		}
		// Later pipes belong to the name: in "+A,B|Mine|x" the first pipe is at 4, so the name is
		// "Mine|x".
		const std::string_view name = a_rest.substr(pipe + 1);
		if (GetFilterByName(name)) {
			REPORT("Cannot add another filter with the same name>>{}", name);
			return false;
		}
		LOG_DEBUG("Added new filter>>{}, forms>>{}", name, forms.size());
		// The name is copied because it is a view into the line's text. The forms are moved away
		// here, so their count has to be logged before this.
		vFilters.push_back({ std::string(name), std::move(forms), row->section });
		return true;
	}

	Filter* GetFilterByName(std::string_view a_name) noexcept
	{
		return vFilters.Find(a_name);
	}

	Filter* GetFilterByNameAndCheckForSection(std::string_view a_name, Section a_section)
	{
		Filter* const filter = GetFilterByName(a_name);
		if (!filter) {
			return nullptr;
		}
		if (filter->section != a_section) {
			REPORT("Cannot accept filter forms for current section {}. Section in filters>>{}", SectionNumber(a_section), SectionNumber(filter->section));
			return nullptr;
		}
		return filter;
	}

	Filter* GetFilterByNameAndCheckForSection(std::string_view a_name, Section a_first, Section a_second)
	{
		const auto ofEither = [&](const Filter& a_filter) {
			return a_filter.section == a_first || a_filter.section == a_second;
		};
		// The first of that name is found at once; only when it is of neither section can a later one be.
		Filter* const first = GetFilterByName(a_name);
		if (first && ofEither(*first)) {
			return first;
		}
		// With no filter of that name the search is skipped and found is set to end(), so both
		// ways of failing share the one report below.
		const auto found = first ? std::ranges::find_if(vFilters, [&](const Filter& a_filter) { return a_filter.name == a_name && ofEither(a_filter); })
								 : vFilters.end();
		if (found == vFilters.end()) {
			REPORT("Cannot accept filter forms for current section. No filters with allowed sections.");
			return nullptr;
		}
		return &*found;
	}
} // namespace Input::CustomFilters
