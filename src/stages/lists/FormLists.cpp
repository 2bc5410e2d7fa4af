/*
 * Adds, removes and replaces form pointers in lists from a text value, which is either "^Name" for
 * the forms of a custom filter or pieces cut at ",". The templates AddRemove and Replace read the
 * value and take what differs between lists from a Family; the caller's action, such as
 * AddKeywordToArray, then changes the list for one form. Outside debug mode keywords take a
 * shorter path, which keeps the forms found for a value in g_keywordLists. The lists hold plain
 * pointers, so an erase leaves the form itself alone.
 */
#include "stages/lists/FormLists.h"

#include <algorithm>
#include <vector>

#include "foundation/FormLookup.h"
#include "foundation/INI.h"
#include "foundation/Log.h"
#include "foundation/Split.h"
#include "stages/filters/CustomFilters.h"
#include "stages/lists/ListElements.h"
#include "stages/lists/RecentLookups.h"

namespace Input
{
	namespace
	{
		using CustomFilters::Filter;

		// What tells the families apart: how a piece becomes a form, which custom filter "^Name" means,
		// which forms of that filter the list takes, and the report of a replace without a comma.
		template <class LookUp, class FindFilter, class Accepts>
		struct Family
		{
			LookUp           lookUp;     // string_view -> TESFormResult, reports its own failures
			FindFilter       findFilter; // name -> Filter* or null, reports a section mismatch itself
			Accepts          accepts;    // a filter's form -> whether it is of the list's types
			// Logged as it stands, as the whole report.
			std::string_view noComma;
		};

		// Runs the action once per accepted form, in the filter's order. The loop walks the
		// filter's forms, not the list, so the action is free to grow or shrink the list
		// meanwhile.
		template <class T, class F>
		void ApplyToFilter(RE::BSTArray<T*>& a_list, std::string_view a_name, void (*a_action)(RE::BSTArray<T*>&, T*), const F& a_family)
		{
			const Filter* filter = a_family.findFilter(a_name);
			if (!filter) {
				REPORT("Cannot find a filter with name>>{}", a_name);
				return;
			}
			for (RE::TESForm* form : filter->forms) {
				// Cast only after the type check: a filter of another type holds nothing for this list.
				if (form && a_family.accepts(*form)) {
					a_action(a_list, static_cast<T*>(form));
				}
			}
		}

		// With "^Name" the whole text after "^" is one filter name, commas included, while "a,b"
		// means two lookups and up to two calls of the action. A piece that fails is passed over
		// and the later ones still run.
		template <class T, class F>
		void AddRemove(RE::BSTArray<T*>& a_list, std::string_view a_value, void (*a_action)(RE::BSTArray<T*>&, T*), const F& a_family)
		{
			// Has to come before front(), which is undefined on an empty string_view.
			if (a_value.empty()) {
				return;
			}
			if (a_value.front() == '^') {
				ApplyToFilter(a_list, a_value.substr(1), a_action, a_family);
				return;
			}
			ForEachPiece(a_value, ',', [&](std::string_view a_piece) {
				const TESFormResult found = a_family.lookUp(a_piece);
				if (found.ok && found.form) {
					a_action(a_list, static_cast<T*>(found.form));
				}
			});
		}

		// Gives the address of the first matching slot, or null instead of end(). It points into
		// the list's storage, so use it before anything else changes the list.
		template <class T>
		T** FindForm(RE::BSTArray<T*>& a_list, const RE::TESForm* a_form)
		{
			const auto found = std::ranges::find_if(a_list, [&](const T* a_element) { return Lists::IsSameForm(a_element, a_form); });
			return found != a_list.end() ? found : nullptr;
		}

		// Both texts are looked up before the list is touched, so a refused half leaves it as it
		// was. Everything after the first "," is looked up as one form, further commas included.
		template <class T, class F>
		void Replace(RE::BSTArray<T*>& a_list, std::string_view a_value, const F& a_family)
		{
			const auto comma = a_value.find(',');
			if (comma == std::string_view::npos) {
				REPORT("{}", a_family.noComma);
				return;
			}
			const TESFormResult old = a_family.lookUp(a_value.substr(0, comma));
			if (!old.ok || !old.form) {
				return;
			}
			const TESFormResult replacement = a_family.lookUp(a_value.substr(comma + 1));
			if (!replacement.ok || !replacement.form) {
				return;
			}
			if (a_list.empty() || !Lists::HasUsableStorage(a_list)) {
				return;
			}
			// The new form goes to the end, not into the old one's slot: A, B, C with "A,D"
			// becomes B, C, D. The erase comes first because push_back may move the storage and
			// leave element dangling. Later duplicates of the old form stay.
			if (T** element = FindForm(a_list, old.form)) {
				a_list.erase(element);
				a_list.push_back(static_cast<T*>(replacement.form));
			}
		}

		// No duplicate check: adding a form twice gives two elements. When PrepareForAppend
		// refuses the list, nothing is added.
		template <class T>
		void Append(RE::BSTArray<T*>& a_list, T* a_form)
		{
			if (Lists::PrepareForAppend(a_list)) {
				a_list.push_back(a_form);
			}
		}

		// True when an element was erased.
		template <class T>
		bool EraseFirst(RE::BSTArray<T*>& a_list, const T* a_form)
		{
			if (!Lists::HasUsableStorage(a_list)) {
				return false;
			}
			if (T** element = FindForm(a_list, a_form)) {
				a_list.erase(element);
				return true;
			}
			return false;
		}

		template <class LookUp, class FindFilter, class Accepts>
		constexpr auto MakeFamily(LookUp a_lookUp, FindFilter a_findFilter, Accepts a_accepts, std::string_view a_noComma)
		{
			return Family<LookUp, FindFilter, Accepts>{ a_lookUp, a_findFilter, a_accepts, a_noComma };
		}

		constexpr std::string_view kNoComma = "No comma.";

		// A list of one or two form types; a filter of either section.
		auto TypedFamily(RE::FormType a_type)
		{
			// Captured by value, since the lambdas run after this function has returned. One type
			// drives the lookup, the filter's section and the check, and the casts to T rest on
			// it: a_type must be a form type whose class is T.
			return MakeFamily(
				[a_type](std::string_view a_text) { return LookUpForm(a_text, NoForm::kRefused, a_type); },
				[a_type](std::string_view a_name) { return CustomFilters::GetFilterByNameAndCheckForSection(a_name, SectionOf(a_type)); },
				[a_type](const RE::TESForm& a_form) { return a_form.GetFormType() == a_type; },
				kNoComma);
		}

		auto TypedFamily(RE::FormType a_type, RE::FormType a_type2)
		{
			// A form of either type passes, so T has to be a class that fits both.
			return MakeFamily(
				[a_type, a_type2](std::string_view a_text) { return LookUpForm(a_text, NoForm::kRefused, a_type, a_type2); },
				[a_type, a_type2](std::string_view a_name) { return CustomFilters::GetFilterByNameAndCheckForSection(a_name, SectionOf(a_type), SectionOf(a_type2)); },
				[a_type, a_type2](const RE::TESForm& a_form) { return a_form.GetFormType() == a_type || a_form.GetFormType() == a_type2; },
				kNoComma);
		}

		// For lists of RE::TESForm*, where the cast to T changes nothing; hence no type is checked
		// and a filter is found by its name alone.
		auto AnyTypeFamily()
		{
			return MakeFamily(
				[](std::string_view a_text) { return LookUpForm(a_text, NoForm::kRefused, kAnyFormType); },
				[](std::string_view a_name) { return CustomFilters::GetFilterByName(a_name); },
				[](const RE::TESForm&) { return true; },
				"Replace::No comma between entries.");
		}

		constexpr RE::FormType kKeyword = RE::FormType::Keyword;
	} // namespace

	namespace KeywordsArray
	{
		namespace
		{
			// The keywords of a ","-list value, pieces not found left out: what the lookups for each form
			// of a "*" or "+" line would give, looked up for its first form only.
			RecentLookups<std::vector<RE::BGSKeyword*>> g_keywordLists;
		} // namespace

		// The kept keywords are applied in the value's order, duplicates included, as AddRemove
		// would do it, so both paths change the list alike.
		void AddRemoveKeywordInArray(List& a_array, std::string_view a_value, Action a_action)
		{
			// In debug mode every form looks its keywords up, so that each writes its own reports.
			if (INI::bDebugMode || a_value.empty() || a_value.front() == '^') {
				return AddRemove(a_array, a_value, a_action, TypedFamily(kKeyword));
			}
			const auto& keywords = g_keywordLists.Get(a_value, [](std::string_view a_text) {
				std::vector<RE::BGSKeyword*> found;
				ForEachPiece(a_text, ',', [&](std::string_view a_piece) {
					if (const TESFormResult result = TypedFamily(kKeyword).lookUp(a_piece); result.ok && result.form) {
						found.push_back(static_cast<RE::BGSKeyword*>(result.form));
					}
				});
				return found;
			});
			for (RE::BGSKeyword* const keyword : keywords) {
				a_action(a_array, keyword);
			}
		}

		// The kept lists are raw form pointers, with failed pieces already left out; after this a
		// value is looked up afresh.
		void ForgetLookedUpKeywords() noexcept
		{
			g_keywordLists.Forget();
		}

		void ReplaceKeywordInArray(List& a_array, std::string_view a_value)
		{
			Replace(a_array, a_value, TypedFamily(kKeyword));
		}

		void AddKeywordToArray(List& a_array, RE::BGSKeyword* a_keyword)
		{
			Append(a_array, a_keyword);
		}

		void RemoveKeywordFromArray(List& a_array, RE::BGSKeyword* a_keyword)
		{
			if (EraseFirst(a_array, a_keyword)) {
				LOG_DEBUG("Removing keyword>>{:08X}", a_keyword->GetFormID());
			}
		}
	} // namespace KeywordsArray

	namespace FormListArray
	{
		void AddRemoveFormListInArray(List& a_array, std::string_view a_value, Action a_action)
		{
			AddRemove(a_array, a_value, a_action, AnyTypeFamily());
		}

		void ReplaceFormListInArray(List& a_array, std::string_view a_value)
		{
			Replace(a_array, a_value, AnyTypeFamily());
		}

		void AddFormToArray(List& a_array, RE::TESForm* a_form)
		{
			Append(a_array, a_form);
		}

		void RemoveFormFromArray(List& a_array, RE::TESForm* a_form)
		{
			EraseFirst(a_array, a_form);
		}
	} // namespace FormListArray

	namespace Array
	{
		template <class T>
		void AddRemoveInArray(List<T>& a_array, std::string_view a_value, void (*a_action)(List<T>&, T*), RE::FormType a_type)
		{
			AddRemove(a_array, a_value, a_action, TypedFamily(a_type));
		}

		template <class T>
		void AddRemoveInArray(List<T>& a_array, std::string_view a_value, void (*a_action)(List<T>&, T*), RE::FormType a_type, RE::FormType a_type2)
		{
			AddRemove(a_array, a_value, a_action, TypedFamily(a_type, a_type2));
		}

		template <class T>
		void ReplaceFormInArray(List<T>& a_array, std::string_view a_value, RE::FormType a_type)
		{
			Replace(a_array, a_value, TypedFamily(a_type));
		}

		template <class T>
		void ReplaceFormInArray(List<T>& a_array, std::string_view a_value, RE::FormType a_type, RE::FormType a_type2)
		{
			Replace(a_array, a_value, TypedFamily(a_type, a_type2));
		}

		template <class T>
		void PushToArray(List<T>& a_array, T* a_form)
		{
			Append(a_array, a_form);
		}

		template <class T>
		void RemoveFromArray(List<T>& a_array, T* a_form)
		{
			EraseFirst(a_array, a_form);
		}

// The template bodies are in this source file, so other sources link against the instantiations
// made here. A further element type needs its own line below, and must derive from RE::TESForm for
// the casts to compile.
#define VSMK_INSTANTIATE_FORM_ARRAY(T)                                                                                 \
	template void AddRemoveInArray<T>(List<T>&, std::string_view, void (*)(List<T>&, T*), RE::FormType);               \
	template void AddRemoveInArray<T>(List<T>&, std::string_view, void (*)(List<T>&, T*), RE::FormType, RE::FormType); \
	template void ReplaceFormInArray<T>(List<T>&, std::string_view, RE::FormType);                                     \
	template void ReplaceFormInArray<T>(List<T>&, std::string_view, RE::FormType, RE::FormType);                       \
	template void PushToArray<T>(List<T>&, T*);                                                                        \
	template void RemoveFromArray<T>(List<T>&, T*)

		VSMK_INSTANTIATE_FORM_ARRAY(RE::BGSHeadPart);
		VSMK_INSTANTIATE_FORM_ARRAY(KestPlanetContentManagerContentNode);
#undef VSMK_INSTANTIATE_FORM_ARRAY
	} // namespace Array
} // namespace Input
