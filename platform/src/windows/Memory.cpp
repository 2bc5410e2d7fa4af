#include "WinAPI/System.h"

#include "Reach.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "WinAPI/Win32.h"

namespace WinAPI
{
	namespace
	{
		using reach::Distance;
		using reach::InReach;
		using reach::kReach;

		// Blocks are placed at allocation boundaries (64 KB), as VirtualAlloc wants for a fixed address.
		std::uintptr_t Granularity()
		{
			static const auto granularity = [] {
				SYSTEM_INFO info{};
				GetSystemInfo(&info);
				return static_cast<std::uintptr_t>(info.dwAllocationGranularity);
			}();
			return granularity;
		}

		std::uintptr_t AlignDown(std::uintptr_t a_address)
		{
			return a_address & ~(Granularity() - 1);
		}
		std::uintptr_t AlignUp(std::uintptr_t a_address)
		{
			return AlignDown(a_address + Granularity() - 1);
		}

		// The run of pages around an address that share one state, as the system reports it.
		struct Region
		{
			std::uintptr_t begin;
			std::uintptr_t end;
			DWORD          state;
			DWORD          protection;
		};

		std::optional<Region> RegionAt(std::uintptr_t a_address)
		{
			MEMORY_BASIC_INFORMATION info{};
			if (VirtualQuery(reinterpret_cast<const void*>(a_address), &info, sizeof(info)) == 0) {
				return std::nullopt; // outside the process's address space
			}
			const auto begin = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
			return Region{ begin, begin + info.RegionSize, info.State, info.Protect };
		}

		// The lowest place at or above a_from (and within reach of a_near) where a free region holds
		// a_size bytes at an allocation boundary.
		std::optional<std::uintptr_t> FreePlaceAbove(std::uintptr_t a_near, std::size_t a_size, std::uintptr_t a_from)
		{
			for (std::uintptr_t address = AlignUp(a_from); Distance(address, a_near) < kReach;) {
				const auto region = RegionAt(address);
				if (!region) {
					return std::nullopt;
				}
				if (region->state == MEM_FREE && address + a_size <= region->end && InReach(address, a_size, a_near)) {
					return address;
				}
				address = AlignUp(region->end);
			}
			return std::nullopt;
		}

		// The highest place that ends at or below a_from (and within reach of a_near) where a free region
		// holds a_size bytes at an allocation boundary.
		std::optional<std::uintptr_t> FreePlaceBelow(std::uintptr_t a_near, std::size_t a_size, std::uintptr_t a_from)
		{
			for (std::uintptr_t address = a_from; Distance(address, a_near) < kReach;) {
				const auto region = RegionAt(address);
				if (!region) {
					return std::nullopt;
				}
				const std::uintptr_t top = std::min(region->end, a_from);
				if (region->state == MEM_FREE && top >= a_size) {
					// The first 64 KB of the address space are never given out.
					const std::uintptr_t start = AlignDown(top - a_size);
					if (start >= region->begin && start >= Granularity() && InReach(start, a_size, a_near)) {
						return start;
					}
				}
				if (region->begin == 0) {
					return std::nullopt;
				}
				address = region->begin - 1;
			}
			return std::nullopt;
		}

		void* AllocateAt(std::uintptr_t a_address, std::size_t a_size)
		{
			return VirtualAlloc(reinterpret_cast<void*>(a_address), a_size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
		}

		// The protection of committed memory at a_address; nothing for free or reserved memory.
		std::optional<DWORD> ProtectionAt(std::uintptr_t a_address)
		{
			const auto region = RegionAt(a_address);
			if (!region || region->state != MEM_COMMIT) {
				return std::nullopt;
			}
			return region->protection;
		}

		// The same protection with writing allowed; execute permission stays as it was, since code of
		// this very page may be running.
		DWORD WritableVariant(DWORD a_protection)
		{
			const DWORD access = a_protection & 0xFF;
			const DWORD modifiers = a_protection & ~static_cast<DWORD>(0xFF);
			const bool  executable = access == PAGE_EXECUTE || access == PAGE_EXECUTE_READ || access == PAGE_EXECUTE_READWRITE ||
									access == PAGE_EXECUTE_WRITECOPY;
			return (executable ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE) | modifiers;
		}
	} // namespace

	void* AllocateExecutableNear(std::uintptr_t a_near, std::size_t a_size)
	{
		if (a_size == 0) {
			return nullptr;
		}
		// The nearer of the best places above and below is tried first. A place can be taken by another
		// thread between the query and the allocation; then the search goes on further out on that side.
		auto above = FreePlaceAbove(a_near, a_size, a_near);
		auto below = FreePlaceBelow(a_near, a_size, a_near);
		while (above || below) {
			const bool           takeAbove = above && (!below || Distance(*above, a_near) <= Distance(*below, a_near));
			const std::uintptr_t place = takeAbove ? *above : *below;
			if (void* block = AllocateAt(place, a_size)) {
				return block;
			}
			if (takeAbove) {
				above = FreePlaceAbove(a_near, a_size, place + Granularity());
			} else {
				below = FreePlaceBelow(a_near, a_size, place - 1);
			}
		}
		return nullptr;
	}

	ScopedWritable::ScopedWritable(std::uintptr_t a_address, std::size_t a_size) :
		_address(a_address),
		_size(std::max<std::size_t>(a_size, 1))
	{
		// VirtualProtect hands back the protection of the first page only, so both ends must share one
		// for putting it back to restore each page as it was.
		const auto first = ProtectionAt(_address);
		const auto last = ProtectionAt(_address + _size - 1);
		if (!first || !last || *first != *last) {
			SetLastError(ERROR_INVALID_ADDRESS);
			return;
		}
		DWORD old = 0;
		_ok = VirtualProtect(reinterpret_cast<void*>(_address), _size, WritableVariant(*first), &old) != 0;
		_oldProtection = old;
	}

	ScopedWritable::~ScopedWritable()
	{
		if (_ok) {
			DWORD ignored = 0;
			VirtualProtect(reinterpret_cast<void*>(_address), _size, _oldProtection, &ignored);
		}
	}

	void FlushInstructionCache(std::uintptr_t a_address, std::size_t a_size)
	{
		::FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<const void*>(a_address), a_size);
	}
} // namespace WinAPI
