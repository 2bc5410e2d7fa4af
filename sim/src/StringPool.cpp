/*
 * Shares one copy of each text between handles and counts the handles on it. Two maps stay in step
 * under one mutex: one finds the entry by text, the other finds the text by the address given out.
 * Set adds to both on first use, and Release removes from both at the last reference.
 */
#include "StringPool.h"

#include <cstring>

#include <fmt/format.h>

namespace sim::detail
{
	void StringPool::Set(RE::BSFixedString& a_string, const char* a_text)
	{
		if (!a_text) {
			_faults.Record("string pool: set with a null text");
			a_string._data = nullptr;
			return;
		}
		const std::scoped_lock lock(_mutex);
		auto [found, added] = _byText.try_emplace(a_text);
		Entry& entry = found->second;
		if (added) {
			// The block is allocated on its own, so its address stays valid when either map
			// rehashes; handles keep that address until the entry goes.
			const std::size_t length = found->first.size();
			entry.text = std::make_unique<char[]>(length + 1);
			std::memcpy(entry.text.get(), found->first.c_str(), length + 1);
			_byPointer.emplace(entry.text.get(), found->first);
		}
		++entry.references;
		a_string._data = entry.text.get();
	}

	void StringPool::Release(RE::BSFixedString& a_string)
	{
		const char* const text = a_string._data;
		a_string._data = nullptr;
		if (!text) {
			return; // an empty handle holds nothing, as in the game
		}
		const std::scoped_lock lock(_mutex);
		const auto             pointer = _byPointer.find(text);
		if (pointer == _byPointer.end()) {
			_faults.Record(fmt::format("string pool: release of {}, which is no pooled text", fmt::ptr(text)));
			return;
		}
		const auto entry = _byText.find(pointer->second);
		if (--entry->second.references == 0) {
			_byPointer.erase(pointer);
			_byText.erase(entry);
		}
	}

	std::size_t StringPool::References(std::string_view a_text) const
	{
		const std::scoped_lock lock(_mutex);
		const auto             entry = _byText.find(std::string(a_text));
		return entry != _byText.end() ? entry->second.references : 0;
	}

	// Compares addresses, not characters: an equal text stored elsewhere is not pooled.
	bool StringPool::IsPooled(const char* a_text) const
	{
		const std::scoped_lock lock(_mutex);
		return _byPointer.contains(a_text);
	}
} // namespace sim::detail
