#pragma once

#include <cstddef>
#include <cstdint>

#include <RE/BSFixedString.h>
#include <RE/TESCondition.h>

#include "foundation/Log.h"

// What the attachment of named conditions and the copy of condition-form items share: walks along a
// game condition list and the game-heap blocks of new items.
namespace Input::Condition
{
	// Far above any list the game builds; a chain this long is taken to be broken (circular).
	inline constexpr std::size_t kConditionListWalkLimit = 100000;

	enum class WalkEnd
	{
		Ended,    // past the last item
		Stopped,  // the visitor asked to stop
		Unending, // the limit was reached (logged)
	};

	// Calls a_visit(item, position) for each item from a_first along the next-item pointers, counting
	// from 0, until it returns false or the chain ends.
	template <class Visit>
	WalkEnd WalkConditionItems(RE::TESConditionItem* a_first, Visit&& a_visit)
	{
		std::size_t position = 0;
		for (RE::TESConditionItem* item = a_first; item; item = item->next, ++position) {
			if (position == kConditionListWalkLimit) {
				LOG_INFO("The condition list from {:08X} does not end within {} items; it is left as it is.", reinterpret_cast<std::uintptr_t>(a_first),
						 kConditionListWalkLimit);
				return WalkEnd::Unending;
			}
			if (!a_visit(*item, position)) {
				return WalkEnd::Stopped;
			}
		}
		return WalkEnd::Ended;
	}

	// A copy of a_image in a 64-byte game-heap block of its own, not linked to anything.
	[[nodiscard]] RE::TESConditionItem* NewConditionItem(const RE::TESConditionItem& a_image);

	// A pooled string set from a_text (null: the empty handle) in an 8-byte game-heap block of its own,
	// as a string parameter slot points to.
	[[nodiscard]] RE::BSFixedString* NewParameterString(const char* a_text);
} // namespace Input::Condition
