#pragma once

#include <string_view>

#include <RE/BSTArray.h>
#include <RE/Forms.h>

// Lists of form pointers held in a form: keywords, form-list entries and outfit items, head parts and
// a branch node's content nodes. A value names its forms one by one, cut at every ",", or as "^Name",
// the forms of a custom filter of the file being run. Add appends (no duplicate check); remove erases
// the first element of the same form; replace "old,new" erases the old form and appends the new one.
// The clear modifiers set the count to 0 themselves.
namespace Input::KeywordsArray
{
	using List = RE::BSTArray<RE::BGSKeyword*, RE::BSTArrayHeapAllocator>;
	using Action = void (*)(List&, RE::BGSKeyword*);

	void AddRemoveKeywordInArray(List& a_array, std::string_view a_value, Action a_action);
	void ReplaceKeywordInArray(List& a_array, std::string_view a_value);

	void AddKeywordToArray(List& a_array, RE::BGSKeyword* a_keyword);
	void RemoveKeywordFromArray(List& a_array, RE::BGSKeyword* a_keyword);

	// Outside debug mode a value's keywords are looked up once a pass; the end of a pass and the
	// restore before a data reset forget them.
	void ForgetLookedUpKeywords() noexcept;
} // namespace Input::KeywordsArray

namespace Input::FormListArray
{
	using List = RE::BSTArray<RE::TESForm*, RE::BSTArrayHeapAllocator>;
	using Action = void (*)(List&, RE::TESForm*);

	// Forms of any type; "^Name" takes a custom filter of any section.
	void AddRemoveFormListInArray(List& a_array, std::string_view a_value, Action a_action);
	void ReplaceFormListInArray(List& a_array, std::string_view a_value);

	void AddFormToArray(List& a_array, RE::TESForm* a_form);
	void RemoveFormFromArray(List& a_array, RE::TESForm* a_form);
} // namespace Input::FormListArray

// The same operations on a list of one form class, checked against one or two form types: head parts
// (T = RE::BGSHeadPart, type 15) and content nodes (T = KestPlanetContentManagerContentNode, types 190
// and 189) are instantiated.
namespace Input::Array
{
	template <class T>
	using List = RE::BSTArray<T*, RE::BSTArrayHeapAllocator>;

	template <class T>
	void AddRemoveInArray(List<T>& a_array, std::string_view a_value, void (*a_action)(List<T>&, T*), RE::FormType a_type);
	template <class T>
	void AddRemoveInArray(List<T>& a_array, std::string_view a_value, void (*a_action)(List<T>&, T*), RE::FormType a_type, RE::FormType a_type2);

	template <class T>
	void ReplaceFormInArray(List<T>& a_array, std::string_view a_value, RE::FormType a_type);
	template <class T>
	void ReplaceFormInArray(List<T>& a_array, std::string_view a_value, RE::FormType a_type, RE::FormType a_type2);

	template <class T>
	void PushToArray(List<T>& a_array, T* a_form);
	template <class T>
	void RemoveFromArray(List<T>& a_array, T* a_form);
} // namespace Input::Array
