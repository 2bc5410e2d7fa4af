#pragma once

#include <cstring>
#include <type_traits>

#include <RE/BSTArray.h>
#include <RE/TESForm.h>

#include "foundation/Log.h"

// What every edit of a game list shares: when two form references name the same form, when a game
// array may be touched at all, and how a parsed entry starts.
namespace Input::Lists
{
	// The pointers are compared before anything is read through them; a null reference names no form,
	// so it matches nothing.
	[[nodiscard]] inline bool IsSameForm(const RE::TESForm* a_left, const RE::TESForm* a_right) noexcept
	{
		if (!a_left || !a_right) {
			return false;
		}
		return a_left == a_right || a_left->GetFormID() == a_right->GetFormID();
	}

	// A game array without storage beside a non-zero count cannot be read or grown: it is left as it is.
	template <class T>
	[[nodiscard]] bool HasUsableStorage(const RE::BSTArray<T>& a_list)
	{
		if (a_list.data() || a_list.empty()) {
			return true;
		}
		LOG_DEBUG("The list has no storage beside a count of {} - left unchanged.", a_list.size());
		return false;
	}

	// An append needs storage it can write: an array without storage beside a non-zero count is left as it
	// is, and one without storage beside a count of 0 has no room whatever its capacity says, so its
	// capacity is taken as 0 and the append allocates instead of writing through a null pointer.
	template <class T>
	[[nodiscard]] bool PrepareForAppend(RE::BSTArray<T>& a_list)
	{
		if (!HasUsableStorage(a_list)) {
			return false;
		}
		if (!a_list.data()) {
			a_list._capacity = 0;
		}
		return true;
	}

	// A parsed entry with every byte zero, padding included, before its fields are set: an add copies
	// it into the game's list byte for byte.
	template <class Record>
	[[nodiscard]] Record ZeroedRecord() noexcept
	{
		static_assert(std::is_trivially_copyable_v<Record>);
		Record record;
		std::memset(static_cast<void*>(&record), 0, sizeof(Record));
		return record;
	}
} // namespace Input::Lists
