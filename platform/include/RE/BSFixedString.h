#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace RE
{
	namespace detail
	{
		// A handle to a string in the game's string pool. The pool counts references; setting and
		// releasing go through the game (see RE/GameFunctions.h). The handle itself is plain data so
		// that game records holding one keep the game's layout.
		template <class CharT, bool CS>
		class BSFixedString
		{
		public:
			[[nodiscard]] const CharT*                  c_str() const noexcept { return _data ? _data : empty_text(); }
			[[nodiscard]] const CharT*                  data() const noexcept { return _data; }
			[[nodiscard]] bool                          empty() const noexcept { return !_data || *_data == 0; }
			[[nodiscard]] std::basic_string_view<CharT> view() const noexcept { return c_str(); }

			const CharT* _data; // 00

		private:
			static const CharT* empty_text() noexcept
			{
				static constexpr CharT nothing[1]{};
				return nothing;
			}
		};
	} // namespace detail

	using BSFixedString = detail::BSFixedString<char, false>;
	static_assert(sizeof(BSFixedString) == 0x8);

	// A display name: a pooled string whose text may begin with a 13-character "<ID=...>" tag that the
	// game uses to find the translated text.
	class BGSLocalizedString
	{
	public:
		[[nodiscard]] const char*      c_str() const noexcept { return _text.c_str(); }
		[[nodiscard]] std::string_view view() const noexcept { return _text.view(); }

		BSFixedString _text; // 00
	};
	static_assert(sizeof(BGSLocalizedString) == 0x8);
} // namespace RE
