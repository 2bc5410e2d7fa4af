#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <RE/BSTArray.h>
#include <RE/BSTRange.h>

// Game memory as plain words: the world reads and writes members by copying bytes, whatever class
// the plugin sees there.
namespace sim::detail
{
	template <class T>
	[[nodiscard]] T Read(const std::byte* a_place) noexcept
	{
		T value;
		std::memcpy(&value, a_place, sizeof(T));
		return value;
	}

	template <class T>
	void Store(std::byte* a_place, T a_value) noexcept
	{
		std::memcpy(a_place, &a_value, sizeof(T));
	}

	// The words of an RE::BSTArray of any element type.
	struct ArrayWords
	{
		std::uint32_t size;
		std::uint32_t capacity;
		std::byte*    data;
	};
	static_assert(sizeof(ArrayWords) == sizeof(RE::BSTArray<void*>));
	static_assert(offsetof(ArrayWords, data) == offsetof(RE::BSTArray<void*>, _data));

	// The words of an RE::BSTRange of any element type.
	struct RangeWords
	{
		std::byte* first;
		std::byte* last;
		std::byte* storageEnd;
	};
	static_assert(sizeof(RangeWords) == sizeof(RE::BSTRange<void*>));
	static_assert(offsetof(RangeWords, last) == offsetof(RE::BSTRange<void*>, _last));
	static_assert(offsetof(RangeWords, storageEnd) == offsetof(RE::BSTRange<void*>, _storageEnd));
} // namespace sim::detail
