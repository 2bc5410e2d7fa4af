#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace RE
{
	// A range of elements on the game heap kept as three pointers: the first element, one past the
	// last, and one past the storage. All three are null for a record that holds no elements.
	template <class T>
	struct BSTRange
	{
		static_assert(std::is_trivially_copyable_v<T>);

		using value_type = T;
		using iterator = T*;
		using const_iterator = const T*;

		[[nodiscard]] std::size_t size() const noexcept { return _first && _last > _first ? static_cast<std::size_t>(_last - _first) : 0; }
		[[nodiscard]] bool        empty() const noexcept { return size() == 0; }

		[[nodiscard]] iterator       begin() noexcept { return _first; }
		[[nodiscard]] iterator       end() noexcept { return _first + size(); }
		[[nodiscard]] const_iterator begin() const noexcept { return _first; }
		[[nodiscard]] const_iterator end() const noexcept { return _first + size(); }

		T* _first;      // 00
		T* _last;       // 08
		T* _storageEnd; // 10
	};
	static_assert(sizeof(BSTRange<void*>) == 0x18);
} // namespace RE
