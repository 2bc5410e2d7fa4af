#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace RE
{
	// Storage policy of the game's arrays: blocks from the game heap. The plugin's definition calls the
	// game's allocator; the simulated game supplies its own policy with the same layout.
	struct BSTArrayHeapAllocator
	{
		static void* allocate(std::size_t a_bytes);
		static void  deallocate(void* a_block);
	};

	// The game's growable array: count, capacity, elements. Elements are trivially copyable game data.
	template <class T, class Allocator = BSTArrayHeapAllocator>
	class BSTArray
	{
		static_assert(std::is_trivially_copyable_v<T>);

	public:
		using value_type = T;
		using size_type = std::uint32_t;
		using iterator = T*;
		using const_iterator = const T*;

		[[nodiscard]] size_type size() const noexcept { return _size; }
		[[nodiscard]] size_type capacity() const noexcept { return _capacity; }
		[[nodiscard]] bool      empty() const noexcept { return _size == 0; }
		[[nodiscard]] T*        data() noexcept { return _data; }
		[[nodiscard]] const T*  data() const noexcept { return _data; }

		[[nodiscard]] iterator       begin() noexcept { return _data; }
		[[nodiscard]] iterator       end() noexcept { return _data + _size; }
		[[nodiscard]] const_iterator begin() const noexcept { return _data; }
		[[nodiscard]] const_iterator end() const noexcept { return _data + _size; }

		T&       operator[](size_type a_index) noexcept { return _data[a_index]; }
		const T& operator[](size_type a_index) const noexcept { return _data[a_index]; }

		void push_back(const T& a_value) { insert(end(), a_value); }

		// Inserts before a_pos; the array grows on the heap of its allocator. The element is copied byte
		// for byte, padding included, so what the game reads is exactly what was built.
		iterator insert(const_iterator a_pos, const T& a_value)
		{
			const auto    index = static_cast<size_type>(a_pos - _data);
			unsigned char copy[sizeof(T)]; // a_value may live inside the old block
			std::memcpy(copy, std::addressof(a_value), sizeof(T));
			if (_size == _capacity) {
				grow(_capacity ? _capacity * 2 : 4);
			}
			std::memmove(_data + index + 1, _data + index, sizeof(T) * (_size - index));
			std::memcpy(static_cast<void*>(_data + index), copy, sizeof(T));
			++_size;
			return _data + index;
		}

		iterator erase(const_iterator a_first, const_iterator a_last)
		{
			const auto first = static_cast<size_type>(a_first - _data);
			const auto last = static_cast<size_type>(a_last - _data);
			std::memmove(_data + first, _data + last, sizeof(T) * (_size - last));
			_size -= last - first;
			return _data + first;
		}
		iterator erase(const_iterator a_pos) { return erase(a_pos, a_pos + 1); }

		void clear() noexcept { _size = 0; }

		// Gives the storage back to the heap and leaves an empty array.
		void release() noexcept
		{
			if (_data) {
				Allocator::deallocate(_data);
			}
			_data = nullptr;
			_size = 0;
			_capacity = 0;
		}

		void reserve(size_type a_capacity)
		{
			if (a_capacity > _capacity) {
				grow(a_capacity);
			}
		}

		size_type _size;     // 00
		size_type _capacity; // 04
		T*        _data;     // 08

	private:
		void grow(size_type a_capacity)
		{
			auto* block = static_cast<T*>(Allocator::allocate(sizeof(T) * a_capacity));
			if (_size) {
				std::memcpy(block, _data, sizeof(T) * _size);
			}
			if (_data) {
				Allocator::deallocate(_data);
			}
			_data = block;
			_capacity = a_capacity;
		}
	};
	static_assert(sizeof(BSTArray<void*>) == 0x10);
} // namespace RE
