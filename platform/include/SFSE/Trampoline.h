#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace SFSE
{
	// A small block of executable memory within reach (+-2 GB) of the game's code, carved into jump
	// slots. write_call redirects a 5-byte relative CALL in the game to a function of ours through one
	// slot and hands back the function the site called before, so the hook can call through.
	class Trampoline
	{
	public:
		explicit Trampoline(std::string a_name) :
			_name(std::move(a_name)) {}
		Trampoline(const Trampoline&) = delete;
		Trampoline& operator=(const Trampoline&) = delete;

		// Allocates a_size bytes near a_near (the game executable's base when 0). Fatal when no such
		// memory can be had.
		void create(std::size_t a_size, std::uintptr_t a_near = 0);

		// Writes "call slot" over the 5-byte CALL at a_src, the slot jumping to a_dst. Returns the old
		// call target (a_src + 5 + old displacement). Fatal when a_src is no CALL, the block is full or
		// the slot is out of reach.
		template <std::size_t N>
		std::uintptr_t write_call(std::uintptr_t a_src, std::uintptr_t a_dst)
		{
			static_assert(N == 5, "only the 5-byte relative call is supported");
			return write_call5(a_src, a_dst);
		}

		[[nodiscard]] std::size_t        capacity() const noexcept { return _capacity; }
		[[nodiscard]] std::size_t        allocated_size() const noexcept { return _used; }
		[[nodiscard]] std::size_t        free_size() const noexcept { return _capacity - _used; }
		[[nodiscard]] const std::string& name() const noexcept { return _name; }

	private:
		std::uintptr_t write_call5(std::uintptr_t a_src, std::uintptr_t a_dst);
		std::byte*     allocate_slot(std::size_t a_size);

		std::string _name;
		std::byte*  _block{ nullptr };
		std::size_t _capacity{ 0 };
		std::size_t _used{ 0 };
	};

	// The kit's "Default Trampoline".
	[[nodiscard]] Trampoline& GetTrampoline();
	void                      AllocTrampoline(std::size_t a_size);
} // namespace SFSE
