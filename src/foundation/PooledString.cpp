/*
 * Takes and gives back references on pooled game strings through the game's own set and release
 * calls. A null data pointer marks a handle that holds nothing. Both moves go through Release,
 * which leaves the source in that state, so its destructor gives nothing back.
 */
#include "foundation/PooledString.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include <RE/GameServices.h>

namespace Input
{
	PooledString::PooledString(std::string_view a_text)
	{
		if (a_text.empty()) {
			return;
		}
		// The pool takes a NUL-terminated text. Most texts (editor IDs, names) fit the buffer on the
		// stack; a longer one is copied to the heap.
		std::array<char, 64> buffer;
		// Strictly less, to leave a byte for the NUL: 63 characters fit, 64 go to the heap.
		if (a_text.size() < buffer.size()) {
			std::memcpy(buffer.data(), a_text.data(), a_text.size());
			buffer[a_text.size()] = '\0';
			RE::GameFixedStringSet(_string, buffer.data(), 0);
			return;
		}
		const std::string text(a_text);
		RE::GameFixedStringSet(_string, text.c_str(), 0);
	}

	PooledString PooledString::Share(const RE::BSFixedString& a_string)
	{
		PooledString shared;
		if (a_string.data()) {
			RE::GameFixedStringSet(shared._string, a_string.data(), 0);
		}
		return shared;
	}

	PooledString::PooledString(PooledString&& a_other) noexcept :
		_string(a_other.Release())
	{}

	PooledString& PooledString::operator=(PooledString&& a_other) noexcept
	{
		// A self-move without this test would release the reference and leave the handle empty.
		if (this != &a_other) {
			GiveBack();
			_string = a_other.Release();
		}
		return *this;
	}

	PooledString::~PooledString()
	{
		GiveBack();
	}

	RE::BSFixedString PooledString::Release() noexcept
	{
		return std::exchange(_string, RE::BSFixedString{ nullptr });
	}

	void PooledString::GiveBack() noexcept
	{
		if (_string.data()) {
			RE::GameFixedStringRelease(_string);
			_string = RE::BSFixedString{ nullptr };
		}
	}
} // namespace Input
