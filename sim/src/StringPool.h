#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <RE/BSFixedString.h>

#include "Faults.h"

namespace sim::detail
{
	// The game's pool of shared strings: one copy of each text, with the number of handles on it.
	class StringPool
	{
	public:
		explicit StringPool(FaultLog& a_faults) :
			_faults(a_faults) {}

		// Points the handle at the pooled copy of the text and counts a reference. The handle's old
		// value is not released, as with the game's own function: the caller releases first.
		void Set(RE::BSFixedString& a_string, const char* a_text);
		// Drops the handle's reference and nulls the handle. A null handle holds nothing; a handle that
		// points at no pooled text is recorded.
		void Release(RE::BSFixedString& a_string);

		[[nodiscard]] std::size_t References(std::string_view a_text) const;
		[[nodiscard]] bool        IsPooled(const char* a_text) const;

	private:
		struct Entry
		{
			std::unique_ptr<char[]> text;
			std::size_t             references{ 0 };
		};

		mutable std::mutex                           _mutex;
		FaultLog&                                    _faults;
		std::unordered_map<std::string, Entry>       _byText;
		std::unordered_map<const char*, std::string> _byPointer;
	};
} // namespace sim::detail
