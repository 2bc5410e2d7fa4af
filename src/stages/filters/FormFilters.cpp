// The filters of every section (stage 1: plugins, form identifiers, form lists) and the keyword
// filters (stage 2).

#include <algorithm>
#include <concepts>
#include <span>

#include <FormTypeTable.h>
#include <RE/Forms.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "foundation/Split.h"
#include "stages/filters/FilterValues.h"
#include "stages/filters/Filters.h"

namespace Input::Filters
{
	namespace
	{
		using namespace literals;

		constexpr auto kFormList = RE::FormType::FormList;

		[[nodiscard]] std::uint8_t PluginIndexOf(const RE::TESForm& a_form) noexcept
		{
			// The top byte of a form identifier is the index of its plugin: 0x0A001234 shifted
			// right by 24 bits gives 0x0A.
			return static_cast<std::uint8_t>(a_form.GetFormID() >> 24);
		}

		[[nodiscard]] bool Contains(const std::vector<std::uint32_t>& a_ids, std::uint32_t a_id) noexcept
		{
			return std::ranges::find(a_ids, a_id) != a_ids.end();
		}
	} // namespace

	void FilterByIncludePlugins(std::vector<RE::TESForm*>& a_forms, const std::vector<std::uint8_t>& a_indexes)
	{
		// The erase below would remove every form for an empty index list too; this branch adds
		// the log line and saves the walk.
		if (a_indexes.empty()) {
			LOG_DEBUG("no plugins detected in included plugins - clearing all the forms.");
			a_forms.clear();
			return;
		}
		EraseForms(a_forms, [&](const RE::TESForm& a_form) { return std::ranges::find(a_indexes, PluginIndexOf(a_form)) == a_indexes.end(); });
	}

	void FilterByExcludePlugins(std::vector<RE::TESForm*>& a_forms, const std::vector<std::uint8_t>& a_indexes)
	{
		// Without an index the predicate below would be false for each form, so returning early
		// leaves the same result.
		if (a_indexes.empty()) {
			LOG_DEBUG("no plugins detected - skipping the check");
			return;
		}
		EraseForms(a_forms, [&](const RE::TESForm& a_form) { return std::ranges::find(a_indexes, PluginIndexOf(a_form)) != a_indexes.end(); });
	}

	// Resolves plugin names to load indexes and passes over those not loaded: with A.esp loaded
	// and B.esp not, plugin_incl(A.esp,B.esp) keeps the forms of A.esp. The callback is called
	// even when no index was found, so each callback has to handle an empty list itself.
	template <class Callback>
	void ProcessFiltersByPlugins(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, Callback a_callback)
	{
		LOG_DEBUG("ProcessFiltersByPlugins starts");
		std::vector<std::uint8_t> indexes;
		ForEachPiece(a_value, ',', [&](std::string_view a_name) {
			const auto index = LoadedPlugins::GetModIndex(a_name);
			if (index != LoadedPlugins::kNotLoaded) {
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
	void ProcessFormIDExclusion(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, Section a_section)
	{
		const auto listed = ReadFilterForms(a_value, a_section, false);
		if (!listed) {
			return;
		}
		// The empty case is handled apart so that it is logged; removing by an empty list would
		// change nothing either.
		if (listed->empty()) {
			ApplyEmptyFilterValue(a_forms, false, {});
			return;
		}
		RemoveFormsByFormIDs(a_forms, FormIDsOf(*listed));
	}

	namespace
	{
		bool IsEntryOf(const RE::BGSListForm& a_list, std::uint32_t a_id)
		{
			const auto& entries = a_list.forms;
			// A list without storage counts as having no entries, whatever its size says, because
			// any_of would otherwise start from a null pointer.
			if (!entries.data()) {
				return false;
			}
			// Null entries are stepped over, since the identifier is read through the pointer.
			return std::ranges::any_of(entries, [a_id](const RE::TESForm* a_entry) { return a_entry && a_entry->GetFormID() == a_id; });
		}

		bool IsEntryOfAny(const std::vector<RE::BGSListForm*>& a_lists, const RE::TESForm& a_form)
		{
			return std::ranges::any_of(a_lists, [&](const RE::BGSListForm* a_list) { return IsEntryOf(*a_list, a_form.GetFormID()); });
		}
	} // namespace

	// Being in one of the lists is enough, so frml_incl(L1,L2) keeps the union of both. Written as
	// frml_incl(L1)+frml_incl(L2), the second filter sees only what the first one left, which
	// gives the intersection.
	void KeepFormsInFormLists(std::vector<RE::TESForm*>& a_forms, const std::vector<RE::BGSListForm*>& a_lists)
	{
		EraseForms(a_forms, [&](const RE::TESForm& a_form) { return !IsEntryOfAny(a_lists, a_form); });
	}

	void RemoveFormsInFormLists(std::vector<RE::TESForm*>& a_forms, const std::vector<RE::BGSListForm*>& a_lists)
	{
		EraseForms(a_forms, [&](const RE::TESForm& a_form) { return IsEntryOfAny(a_lists, a_form); });
	}

	// A form-list filter: its value as form lists, then the callback, or the rule for a value that names
	// no form list.
	template <bool Include, class Callback>
	void ProcessFiltersByForms(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, Callback a_callback, RE::FormType a_type)
	{
		// The value is looked up as a_type and not as the type of the line's section, so a "^Name"
		// given here must be a custom filter made for the form list section.
		const auto listed = ReadFilterForms(a_value, SectionOf(a_type), false);
		if (!listed) {
			return;
		}
		std::vector<RE::BGSListForm*> lists;
		lists.reserve(listed->size());
		for (RE::TESForm* form : *listed) {
			// As gives null for a form of another type, and such a form is left out.
			if (auto* list = form->As<RE::BGSListForm>()) {
				lists.push_back(list);
			}
		}
		// Testing lists rather than listed covers both an empty value and one whose forms were all
		// of another type.
		if (lists.empty()) {
			ApplyEmptyFilterValue(a_forms, Include, "Removing forms");
			return;
		}
		a_callback(a_forms, lists);
	}

	void FilterArrayByFormIDs(std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters, Section a_section)
	{
		for (const auto& filter : a_filters) {
			LOG_DEBUG("NEW FORM FILTER NAME>>>{} VALUE>>{}", filter.hash, filter.value);
			// The names are hashed at compile time, so two cases with the same hash would stop the
			// build instead of shadowing each other. Names that belong to other stages reach the
			// default and are left to them.
			switch (filter.hash) {
			case "formid_excl"_h:
				ProcessFormIDExclusion(a_forms, filter.value, a_section);
				break;
			case "plugin_incl"_h:
				ProcessFiltersByPlugins(a_forms, filter.value, FilterByIncludePlugins);
				break;
			case "plugin_excl"_h:
				ProcessFiltersByPlugins(a_forms, filter.value, FilterByExcludePlugins);
				break;
			case "frml_incl"_h:
				ProcessFiltersByForms<true>(a_forms, filter.value, KeepFormsInFormLists, kFormList);
				break;
			case "frml_excl"_h:
				ProcessFiltersByForms<false>(a_forms, filter.value, RemoveFormsInFormLists, kFormList);
				break;
			default:
				break;
			}
		}
	}

	namespace
	{
		// The member must be exactly this array type; a type whose keywords member is anything
		// else does not satisfy the concept, and ProcessKeywordFiltersOfSection does nothing for
		// it.
		template <class T>
		concept HasKeywords = requires(T& a_form)
		{
			{
				a_form.keywords
				} -> std::same_as<RE::BSTArray<RE::BGSKeyword*>&>;
		};

		// Every section whose "*" lines take the keyword filters has a keyword list to filter on.
		consteval bool KeywordSectionsHaveKeywords()
		{
			bool sound = true;
			FormTypes::ForEachRow([&]<std::size_t I>() {
				constexpr auto& row = std::get<I>(FormTypes::kRows);
				if constexpr ((row.filterFlags & FormTypes::kKeywordFilters) != 0) {
					sound = sound && HasKeywords<FormTypes::FormOfRow<I>>;
				}
			});
			return sound;
		}
		// Without this check, a row that has the keyword flag but no such list would be passed
		// over silently by the if constexpr in ProcessKeywordFiltersOfSection, and its filters
		// would have no effect.
		static_assert(KeywordSectionsHaveKeywords());

		// The keywords of a form of the section's type; a list without storage has none.
		template <class T>
		std::span<RE::BGSKeyword* const> KeywordsOf(const RE::TESForm& a_form)
		{
			const auto& keywords = OfSectionType<T>(a_form).keywords;
			if (!keywords.data()) {
				return {};
			}
			// The span looks straight into the form's own array without a copy, so it must not
			// outlive a change to that array. The filters use it only within one predicate call.
			return { keywords.data(), keywords.size() };
		}

		bool HasKeyword(std::span<RE::BGSKeyword* const> a_keywords, std::uint32_t a_id)
		{
			// Null entries count as no match. Keywords are compared by identifier, not by address.
			return std::ranges::any_of(a_keywords, [a_id](const RE::BGSKeyword* a_keyword) { return a_keyword && a_keyword->GetFormID() == a_id; });
		}

		// One call per form, the walk over the identifiers inside it: the filters ask this of every
		// form a "*" line selects.
		bool HasAllKeywords(std::span<RE::BGSKeyword* const> a_keywords, const std::vector<std::uint32_t>& a_ids)
		{
			// all_of is true for an empty identifier list. ProcessFiltersByFormIDs returns before
			// its callback in that case, so the keyword filters never get here with one.
			return std::ranges::all_of(a_ids, [&](std::uint32_t a_id) { return HasKeyword(a_keywords, a_id); });
		}

		bool HasAnyKeyword(std::span<RE::BGSKeyword* const> a_keywords, const std::vector<std::uint32_t>& a_ids)
		{
			return std::ranges::any_of(a_ids, [&](std::uint32_t a_id) { return HasKeyword(a_keywords, a_id); });
		}
	} // namespace

	template <class T>
	void KeepFormsWithAllKeywords(std::vector<RE::TESForm*>& a_forms, const std::vector<std::uint32_t>& a_ids)
	{
		EraseForms(a_forms, [&](const RE::TESForm& a_form) {
			const auto keywords = KeywordsOf<T>(a_form);
			// A form without keywords is removed at once, without walking the identifiers; this
			// holds even if a_ids were empty, where HasAllKeywords alone would keep it.
			return keywords.empty() || !HasAllKeywords(keywords, a_ids);
		});
	}

	// One match is enough here: a form with keywords K1 and K2 stays under keyw_incl_any(K1,K3),
	// while keyw_incl(K1,K3) removes it for lacking K3.
	template <class T>
	void KeepFormsWithAnyKeyword(std::vector<RE::TESForm*>& a_forms, const std::vector<std::uint32_t>& a_ids)
	{
		EraseForms(a_forms, [&](const RE::TESForm& a_form) {
			const auto keywords = KeywordsOf<T>(a_form);
			return !HasAnyKeyword(keywords, a_ids);
		});
	}

	// A form without keywords has no match and therefore stays, the opposite of the two keep
	// filters.
	template <class T>
	void RemoveFormsWithAnyKeyword(std::vector<RE::TESForm*>& a_forms, const std::vector<std::uint32_t>& a_ids)
	{
		EraseForms(a_forms, [&](const RE::TESForm& a_form) {
			const auto keywords = KeywordsOf<T>(a_form);
			return HasAnyKeyword(keywords, a_ids);
		});
	}

	// A keyword filter: its value as keyword identifiers, then the callback, or the rule for a value that
	// names no keyword.
	template <bool Include, class T, class Callback>
	void ProcessFiltersByFormIDs(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, Callback a_callback)
	{
		// The lookup uses the keyword section, whatever section the line belongs to, so a "^Name"
		// must be a custom filter of keywords. The last argument only turns on the log lines about
		// keywords.
		const auto keywords = ReadFilterForms(a_value, SectionOf(RE::FormType::Keyword), true);
		if (!keywords) {
			return;
		}
		if (keywords->empty()) {
			ApplyEmptyFilterValue(a_forms, Include, "Cleaning forms");
			return;
		}
		// The identifiers are collected once, before the walk over the forms, so the predicates
		// compare plain numbers instead of reading each listed keyword again for every form.
		a_callback(a_forms, FormIDsOf(*keywords));
	}

	template <class T>
	void ProcessKeywordFilters(std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters)
	{
		// Each filter works on what the one before it left, so two keyword filters on a line must
		// both be passed by a form that stays.
		for (const auto& filter : a_filters) {
			switch (filter.hash) {
			case "keyw_incl"_h:
				ProcessFiltersByFormIDs<true, T>(a_forms, filter.value, KeepFormsWithAllKeywords<T>);
				break;
			case "keyw_incl_any"_h:
				ProcessFiltersByFormIDs<true, T>(a_forms, filter.value, KeepFormsWithAnyKeyword<T>);
				break;
			// Both names share one rule: a single listed keyword is enough to remove a form, so
			// keyw_excl(A,B) removes a form that has only A.
			case "keyw_excl"_h:
			case "keyw_excl_any"_h:
				ProcessFiltersByFormIDs<false, T>(a_forms, filter.value, RemoveFormsWithAnyKeyword<T>);
				break;
			default:
				break;
			}
		}
	}

	void ProcessKeywordFiltersOfSection(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters)
	{
		VisitSection<FormTypes::AnyDispatch>(a_section, [&]<class T>() {
			// The body is compiled for types of many sections, and KeywordsOf reads T's keywords
			// member, so types without one must be discarded at compile time. Whether the section
			// takes keyword filters at all is tested earlier, in ApplyFilterStages.
			if constexpr (HasKeywords<T>) {
				ProcessKeywordFilters<T>(a_forms, a_filters);
			}
		});
	}
} // namespace Input::Filters
