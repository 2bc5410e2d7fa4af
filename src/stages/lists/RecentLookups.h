#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace Input
{
	// What the last few value texts of a pass looked up to. A "*" or "+" line hands the same value text
	// to every form it selects, and looking its pieces up again for each form (through the game's string
	// pool) costs more than the edit itself. Within one pass a text names the same forms, so the result
	// of its first lookup stands for every later one; the end of a pass and the restore before a data
	// reset forget them. Several slots, because one line often holds two list values (an add and a
	// remove) that alternate form by form. Callers look up for every form in debug mode, so that the log
	// keeps every report of every form in its order.
	template <class Result, std::size_t Slots = 4>
	class RecentLookups
	{
	public:
		template <class LookUp>
		[[nodiscard]] const Result& Get(std::string_view a_text, LookUp&& a_lookUp)
		{
			// The slot of the last hit first: the next form of a line asks for the same text.
			for (std::size_t tried = 0; tried < Slots; ++tried) {
				const std::size_t index = (_last + tried) % Slots;
				const Slot&       slot = _slots[index];
				if (slot.valid && slot.text == a_text) {
					_last = index;
					return slot.result;
				}
			}
			_last = _next;
			Slot& slot = _slots[_next];
			_next = (_next + 1) % Slots;
			slot.valid = false;
			slot.result = a_lookUp(a_text);
			slot.text.assign(a_text);
			slot.valid = true;
			return slot.result;
		}

		void Forget() noexcept
		{
			for (Slot& slot : _slots) {
				slot.valid = false;
			}
		}

	private:
		struct Slot
		{
			std::string text;
			Result      result{};
			bool        valid{ false };
		};

		std::array<Slot, Slots> _slots{};
		std::size_t             _next{ 0 };
		std::size_t             _last{ 0 };
	};
} // namespace Input
