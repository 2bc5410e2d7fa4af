#include "stages/lists/EntryLists.h"

#include <new>

namespace Input
{
	namespace ElementOperators
	{
		namespace
		{
			// The block comes from the game heap through the arrays' own allocation, which ends the
			// process with "out of memory" when the heap refuses; the array starts empty.
			template <class T>
			RE::BSTArray<T>* CreateEmptyArray(RE::BSTArray<T>*& a_member)
			{
				LOG_DEBUG("CREATING NEW COMP ARRAY.");
				void* const block = RE::BSTArrayHeapAllocator::allocate(sizeof(RE::BSTArray<T>));
				auto* const array = ::new (block) RE::BSTArray<T>{ 0, 0, nullptr };
				a_member = array;
				LOG_DEBUG("CREATING NEW COMP ARRAY DONE.");
				return array;
			}
		} // namespace

		RE::BSTArray<RE::PropertyTuple>* CreatePointerBSTArrayIdNotExist(RE::BSTArray<RE::PropertyTuple>*& a_member)
		{
			return CreateEmptyArray(a_member);
		}

		RE::BSTArray<RE::CurveTuple>* CreatePointerBSTArrayIdNotExist(RE::BSTArray<RE::CurveTuple>*& a_member)
		{
			return CreateEmptyArray(a_member);
		}
	} // namespace ElementOperators

	namespace ArrayNonForm
	{
		void Insert(RE::BSTArray<BGSStoryManagerQuestNode::QuestEntry>& a_list, StoryManagerQuestNode::QuestEntryData& a_entry)
		{
			if (!Lists::HasUsableStorage(a_list)) {
				return;
			}
			const std::uint32_t position = a_entry.position;
			if (position >= a_list.size()) {
				REPORT("Cannot insert to pos>>{} because size of array is>> {}", position, a_list.size());
				return;
			}
			const BGSStoryManagerQuestNode::QuestEntry& entry = a_entry;
			a_list.insert(a_list.begin() + position, entry);
			LOG_DEBUG("Inserted at pos >>{}", position);
		}
	} // namespace ArrayNonForm
} // namespace Input
