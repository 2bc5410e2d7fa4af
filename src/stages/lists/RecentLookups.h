#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ReportContext.h"

namespace Input
{
	// What the last few value texts of a pass looked up to. A "*" or "+" line hands the same value text
	// to every form it selects, and looking its pieces up again for each form (through the game's string
	// pool) costs more than the edit itself. Within one pass a text names the same forms, so the result
	// of its first lookup stands for every later one; the end of a pass and the restore before a data
	// reset forget them. Several slots, because one line often holds two list values (an add and a
	// remove) that alternate form by form. Callers look up for every form in debug mode, so that the log
	// keeps every report of every form in its order.
	//
	// The texts are views of the line being processed, which hands the very same views to each of its
	// forms: a view seen before during the same line is known to hold the same text without comparing
	// its characters again. Two views of one line may hold the same text (an add and a remove of the
	// same keywords), so views are kept apart from the texts they hold.
	template <class Result, std::size_t Slots = 4>
	class RecentLookups
	{
	public:
		template <class LookUp>
		[[nodiscard]] const Result& Get(std::string_view a_text, LookUp&& a_lookUp)
		{
			if (const auto known = SlotOfView(a_text)) {
				return _slots[*known].result;
			}
			return GetUnseenView(a_text, a_lookUp);
		}

		void Forget() noexcept
		{
			for (Slot& slot : _slots) {
				slot.valid = false;
			}
			_views = {};
		}

	private:
		// Out of the way of the views found, which are nearly every call of a "*" or "+" line.
		template <class LookUp>
		[[gnu::noinline]] const Result& GetUnseenView(std::string_view a_text, LookUp& a_lookUp)
		{
			if (const auto same = SlotOfText(a_text)) {
				RememberView(a_text, *same);
				return _slots[*same].result;
			}
			const std::size_t index = _next;
			_next = (_next + 1) % Slots;
			ForgetViewsOf(index);
			Slot& slot = _slots[index];
			slot.valid = false;
			slot.result = a_lookUp(a_text);
			slot.text.assign(a_text);
			slot.valid = true;
			RememberView(a_text, index);
			return slot.result;
		}

		struct Slot
		{
			std::string text;
			Result      result{};
			bool        valid{ false };
		};

		// Where the line being processed holds a text, and the slot of that text.
		struct View
		{
			const char*   data{ nullptr };
			std::size_t   size{ 0 };
			std::uint64_t line{ 0 };
			std::size_t   slot{ Slots };
		};

		std::optional<std::size_t> SlotOfView(std::string_view a_text) const noexcept
		{
			for (const View& view : _views) {
				if (view.data == a_text.data() && view.size == a_text.size() && view.line == CurrentLineSerial && view.slot < Slots) {
					return view.slot;
				}
			}
			return std::nullopt;
		}

		std::optional<std::size_t> SlotOfText(std::string_view a_text) const noexcept
		{
			for (std::size_t index = 0; index < Slots; ++index) {
				if (_slots[index].valid && _slots[index].text == a_text) {
					return index;
				}
			}
			return std::nullopt;
		}

		void RememberView(std::string_view a_text, std::size_t a_slot) noexcept
		{
			_views[_nextView] = { a_text.data(), a_text.size(), CurrentLineSerial, a_slot };
			_nextView = (_nextView + 1) % Slots;
		}

		void ForgetViewsOf(std::size_t a_slot) noexcept
		{
			for (View& view : _views) {
				if (view.slot == a_slot) {
					view = {};
				}
			}
		}

		std::array<Slot, Slots> _slots{};
		std::array<View, Slots> _views{};
		std::size_t             _next{ 0 };
		std::size_t             _nextView{ 0 };
	};
} // namespace Input
