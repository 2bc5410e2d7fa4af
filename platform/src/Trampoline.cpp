/*
 * Redirects existing five-byte calls in the game's code to plugin functions. A rel32 call cannot
 * reach every address, so the call is pointed at a small slot in a nearby executable block, and
 * the slot jumps on to the full 64-bit destination. The block must be created before slots are
 * taken from it; slots are then handed out in order and not returned one by one. Patching a call
 * yields its former target, so a hook can pass the call on.
 */
#include "SFSE/Trampoline.h"

#include <array>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "REL/Relocation.h"
#include "SFSE/Fatal.h"
#include "WinAPI/System.h"

namespace SFSE
{
	namespace
	{
		constexpr std::uint8_t kCallOpcode = 0xE8;
		constexpr std::size_t  kCallSize = 5;
		// jmp qword ptr [rip+0], followed by the absolute target.
		constexpr std::array<std::uint8_t, 6> kAbsoluteJump = { 0xFF, 0x25, 0x00, 0x00, 0x00, 0x00 };
		// Six bytes of instruction plus eight of address make 14 bytes per hook, so a 64-byte
		// block holds four hooks with 8 bytes left over.
		constexpr std::size_t                 kJumpSlotSize = kAbsoluteJump.size() + sizeof(std::uint64_t);

		std::int32_t ReadDisplacement(std::uintptr_t a_src)
		{
			std::int32_t displacement = 0;
			std::memcpy(&displacement, reinterpret_cast<const void*>(a_src + 1), sizeof(displacement));
			return displacement;
		}

		// The jump reads its target from the address right after its own six bytes, so the two
		// copies must stay adjacent. It pushes nothing: a_dst returns straight to the instruction
		// after the patched call.
		void WriteAbsoluteJump(std::byte* a_slot, std::uintptr_t a_dst)
		{
			const auto target = static_cast<std::uint64_t>(a_dst);
			std::memcpy(a_slot, kAbsoluteJump.data(), kAbsoluteJump.size());
			std::memcpy(a_slot + kAbsoluteJump.size(), &target, sizeof(target));
			WinAPI::FlushInstructionCache(reinterpret_cast<std::uintptr_t>(a_slot), kJumpSlotSize);
		}

		// Whether a displacement can be encoded as a call's rel32.
		bool FitsRel32(std::intptr_t a_displacement)
		{
			return a_displacement >= std::numeric_limits<std::int32_t>::min() &&
				   a_displacement <= std::numeric_limits<std::int32_t>::max();
		}
	} // namespace

	void Trampoline::create(std::size_t a_size, std::uintptr_t a_near)
	{
		// Not "near": <windows.h>, which spdlog brings in on Windows, defines that as a macro.
		const std::uintptr_t nearby = a_near ? a_near : REL::Module::base();
		void*                block = WinAPI::AllocateExecutableNear(nearby, a_size);
		if (!block) {
			Fatal(fmt::format("The trampoline \"{}\" found no {} bytes of executable memory near the game's code; restart the game and try again.",
							  _name, a_size));
		}
		// An earlier block is kept: calls written through it still jump from there.
		_block = static_cast<std::byte*>(block);
		_capacity = a_size;
		_used = 0;
	}

	std::byte* Trampoline::allocate_slot(std::size_t a_size)
	{
		if (a_size > free_size()) {
			Fatal(fmt::format("The trampoline \"{}\" is full ({} of {} bytes used, {} more needed); the plugin reserved too little room for its hooks.",
							  _name, _used, _capacity, a_size));
		}
		std::byte* slot = _block + _used;
		_used += a_size;
		return slot;
	}

	std::uintptr_t Trampoline::write_call5(std::uintptr_t a_src, std::uintptr_t a_dst)
	{
		const auto opcode = *reinterpret_cast<const std::uint8_t*>(a_src);
		if (opcode != kCallOpcode) {
			Fatal(fmt::format("The game code at {:#x} is not the call the plugin expects (first byte {:02X}); this game version is not supported by the plugin.",
							  a_src, opcode));
		}
		// Relative to the end of the call: a site at 0x1000 with displacement 0x20 targets 0x1025.
		// The signed widening keeps backward calls right, so -0x10 gives 0xFF5.
		const std::uintptr_t oldTarget = a_src + kCallSize + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(ReadDisplacement(a_src)));

		std::byte*          slot = allocate_slot(kJumpSlotSize);
		const std::intptr_t displacement = reinterpret_cast<std::intptr_t>(slot) - static_cast<std::intptr_t>(a_src + kCallSize);
		if (!FitsRel32(displacement)) {
			Fatal(fmt::format("The trampoline \"{}\" is out of reach of the game code at {:#x}; restart the game and try again.", _name, a_src));
		}
		// The slot is filled before the site is changed, so a thread running the patched call
		// finds a complete jump.
		WriteAbsoluteJump(slot, a_dst);

		// Lives until the function returns, so the old protection comes back only after the bytes
		// are written and flushed.
		const WinAPI::ScopedWritable writable(a_src, kCallSize);
		if (!writable.ok()) {
			// The site keeps calling its old target, which the caller stores as the call-through.
			if (auto* logger = spdlog::default_logger_raw()) {
				logger->error("Cannot make the game code at {:#x} writable: {}", a_src, WinAPI::GetLastErrorText());
			}
			return oldTarget;
		}
		std::array<std::uint8_t, kCallSize> call{ kCallOpcode };
		const auto                          rel32 = static_cast<std::int32_t>(displacement);
		std::memcpy(call.data() + 1, &rel32, sizeof(rel32));
		std::memcpy(reinterpret_cast<void*>(a_src), call.data(), call.size());
		WinAPI::FlushInstructionCache(a_src, kCallSize);
		return oldTarget;
	}

	Trampoline& GetTrampoline()
	{
		static Trampoline trampoline("Default Trampoline");
		return trampoline;
	}

	void AllocTrampoline(std::size_t a_size)
	{
		GetTrampoline().create(a_size);
	}
} // namespace SFSE
