#pragma once

#include <string_view>

#include <RE/BSFixedString.h>

namespace Input
{
	// One reference on a pooled game string that the plugin holds: taken when the handle is made, given
	// back when it is dropped. It moves and is never copied, so no reference is given back twice and
	// none is kept; Release hands the reference on to a record the game owns from then on.
	class PooledString
	{
	public:
		PooledString() noexcept = default;
		// A reference on the pooled copy of a_text; none for the empty text.
		explicit PooledString(std::string_view a_text);
		PooledString(PooledString&& a_other) noexcept;
		PooledString& operator=(PooledString&& a_other) noexcept;
		PooledString(const PooledString&) = delete;
		PooledString& operator=(const PooledString&) = delete;
		~PooledString();

		// Another reference on the text a_string holds; none when it holds none.
		[[nodiscard]] static PooledString Share(const RE::BSFixedString& a_string);

		[[nodiscard]] const RE::BSFixedString& get() const noexcept { return _string; }
		[[nodiscard]] std::string_view         view() const noexcept { return _string.view(); }

		// The string with its reference, which the handle no longer holds.
		[[nodiscard]] RE::BSFixedString Release() noexcept;

	private:
		void GiveBack() noexcept;

		RE::BSFixedString _string{ nullptr };
	};
} // namespace Input
