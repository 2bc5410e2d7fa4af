// The filters of every section (stage 1: plugins, form identifiers, form lists) and the keyword
// filters (stage 2).

#include <algorithm>

#include "core/FormLookup.h"
#include "core/Log.h"
#include "core/Sections.h"
#include "core/Split.h"
#include "input/filters/FilterValues.h"
#include "input/filters/Filters.h"

namespace Input::Filters
{
	namespace
	{
		using namespace literals;

		// The index that stands for a plugin name that is not loaded. It never enters an index
		// list, so a form whose ID begins with FF is dropped by plugin_incl and kept by
		// plugin_excl.
		constexpr std::uint8_t kNotLoaded = 255;

		[[nodiscard]] std::uint8_t PluginIndexOf(const RE::TESForm& a_form) noexcept
		{
			// The top byte of a form ID is the plugin's index: 0x0A001234 gives 0x0A, which is 10.
			return static_cast<std::uint8_t>(a_form.GetFormID() >> 24);
		}

		[[nodiscard]] bool Contains(const std::vector<std::uint32_t>& a_ids, std::uint32_t a_id) noexcept
		{
			return std::ranges::find(a_ids, a_id) != a_ids.end();
		}
	} // namespace

	void FilterByIncludePlugins(std::vector<RE::TESForm*>& a_forms, const std::vector<std::uint8_t>& a_indexes)
	{
		// A filter that names only plugins that are not loaded selects nothing; it is not treated
		// as if it were absent.
		if (a_indexes.empty()) {
			LOG_DEBUG("no plugins detected in included plugins - clearing all the forms.");
			a_forms.clear();
			return;
		}
		EraseForms(a_forms, [&](const RE::TESForm& a_form) { return std::ranges::find(a_indexes, PluginIndexOf(a_form)) == a_indexes.end(); });
	}

	void FilterByExcludePlugins(std::vector<RE::TESForm*>& a_forms, const std::vector<std::uint8_t>& a_indexes)
	{
		// Here an empty list excludes nothing, the opposite of the include filter, so the forms
		// stay as they are.
		if (a_indexes.empty()) {
			LOG_DEBUG("no plugins detected - skipping the check");
			return;
		}
		EraseForms(a_forms, [&](const RE::TESForm& a_form) { return std::ranges::find(a_indexes, PluginIndexOf(a_form)) != a_indexes.end(); });
	}

	// Collects the indexes of the named plugins that are loaded and lets a_callback decide what an
	// empty list means. Names are not trimmed, so in "A.esm, B.esm" the second lookup is for "
	// B.esm" with its space. A plugin named twice is stored twice, which does not alter the
	// outcome because the list is only searched.
	template <class Callback>
	void ProcessFiltersByPlugins(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, Callback a_callback)
	{
		LOG_DEBUG("ProcessFiltersByPlugins starts");
		std::vector<std::uint8_t> indexes;
		ForEachPiece(a_value, ',', [&](std::string_view a_name) {
			const auto index = LoadedPlugins::GetModIndex(a_name);
			if (index != kNotLoaded) {
				indexes.push_back(index);
				LOG_DEBUG("added mod index of <{}> to Filter array.", a_name);
			}
		});
		a_callback(a_forms, indexes);
	}

	void RemoveFormsByFormIDs(std::vector<RE::TESForm*>& a_forms, const std::vector<std::uint32_t>& a_ids)
	{
		EraseForms(a_forms, [&](const RE::TESForm& a_form) { return Contains(a_ids, a_form.GetFormID()); });
	}

	// formid_excl: the listed forms must be of the section's own type, the only forms the list can hold.
	void ProcessFormIDExclusion(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, std::uint8_t a_section)
	{
		const auto listed = ReadFilterForms(a_value, a_section, false);
		// No result and an empty list are different outcomes: the first leaves the forms alone,
		// the second goes to the common handling of empty filter values.
		if (!listed) {
			return;
		}
		if (listed->empty()) {
			ApplyEmptyFilterValue(a_forms, false, {});
			return;
		}
		// Compares IDs, not pointers.
		RemoveFormsByFormIDs(a_forms, FormIDsOf(*listed));
	}

	void FilterArrayByFormIDs(std::vector<RE::TESForm*>& a_forms, const std::vector<TempModifier>& a_filters, std::int32_t a_section)
	{
		// Filters run in the order given, each on what the previous one left. Two plugin_incl
		// filters for different plugins therefore leave nothing, since a form has a single index;
		// to accept either plugin, both names belong in one comma list.
		for (const auto& filter : a_filters) {
			LOG_DEBUG("NEW FORM FILTER NAME>>>{} VALUE>>{}", filter.hash, filter.value);
			switch (filter.hash) {
			case "formid_excl"_h:
				ProcessFormIDExclusion(a_forms, filter.value, static_cast<std::uint8_t>(a_section));
				break;
			case "plugin_incl"_h:
				ProcessFiltersByPlugins(a_forms, filter.value, FilterByIncludePlugins);
				break;
			case "plugin_excl"_h:
				ProcessFiltersByPlugins(a_forms, filter.value, FilterByExcludePlugins);
				break;
			default:
				// Other names are passed over without a report at this stage.
				break;
			}
		}
	}

	void ProcessKeywordFiltersOfSection(std::int32_t, std::vector<RE::TESForm*>&, const std::vector<TempModifier>&)
	{}
} // namespace Input::Filters
