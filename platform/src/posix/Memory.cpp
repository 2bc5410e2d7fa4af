#include "WinAPI/System.h"

#include "Reach.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace WinAPI
{
	namespace
	{
		using reach::InReach;
		using reach::kReach;

		// Hint addresses are tried at this spacing, nearest first.
		constexpr std::uintptr_t kHintStep = 0x10000;
		// Below this the kernel refuses mappings (mmap_min_addr).
		constexpr std::uintptr_t kLowestAddress = 0x10000;

		std::uintptr_t PageSize()
		{
			static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
			return size;
		}

		std::uintptr_t PageStart(std::uintptr_t a_address)
		{
			return a_address & ~(PageSize() - 1);
		}
		std::uintptr_t PageEnd(std::uintptr_t a_address)
		{
			return PageStart(a_address + PageSize() - 1);
		}

		// Maps a_size bytes read/write/execute exactly at a_hint, or nothing when that place is taken.
		void* MapAt(std::uintptr_t a_hint, std::size_t a_size, std::uintptr_t a_near)
		{
			void* block = mmap(reinterpret_cast<void*>(a_hint), a_size, PROT_READ | PROT_WRITE | PROT_EXEC,
							   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
			if (block == MAP_FAILED) {
				return nullptr;
			}
			// Kernels before 4.17 treat the flag as a plain hint and may put the block anywhere.
			if (!InReach(reinterpret_cast<std::uintptr_t>(block), a_size, a_near)) {
				munmap(block, a_size);
				return nullptr;
			}
			return block;
		}

		// The protection of the mapping that holds a_address, from the kernel's list of this process's
		// mappings.
		std::optional<int> ProtectionAt(std::uintptr_t a_address)
		{
			std::ifstream maps("/proc/self/maps");
			std::string   line;
			while (std::getline(maps, line)) {
				const auto dash = line.find('-');
				const auto space = line.find(' ');
				if (dash == std::string::npos || space == std::string::npos || space < dash || line.size() < space + 4) {
					continue;
				}
				const auto start = std::stoull(line.substr(0, dash), nullptr, 16);
				const auto end = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
				if (a_address < start || a_address >= end) {
					continue;
				}
				int protection = PROT_NONE;
				protection |= line[space + 1] == 'r' ? PROT_READ : 0;
				protection |= line[space + 2] == 'w' ? PROT_WRITE : 0;
				protection |= line[space + 3] == 'x' ? PROT_EXEC : 0;
				return protection;
			}
			return std::nullopt;
		}
	} // namespace

	void* AllocateExecutableNear(std::uintptr_t a_near, std::size_t a_size)
	{
		if (a_size == 0) {
			return nullptr;
		}
		const std::size_t    size = PageEnd(a_size);
		const std::uintptr_t center = PageStart(a_near);
		// Outwards from a_near, above and below in turn, so the block lands as close as it can.
		for (std::uintptr_t distance = kHintStep; distance < kReach; distance += kHintStep) {
			if (center <= std::numeric_limits<std::uintptr_t>::max() - distance - size) {
				if (void* block = MapAt(center + distance, size, a_near)) {
					return block;
				}
			}
			if (center >= kLowestAddress + distance) {
				if (void* block = MapAt(center - distance, size, a_near)) {
					return block;
				}
			}
		}
		return nullptr;
	}

	ScopedWritable::ScopedWritable(std::uintptr_t a_address, std::size_t a_size) :
		_address(PageStart(a_address)),
		_size(PageEnd(a_address + a_size) - PageStart(a_address))
	{
		// Both ends must share one protection, so that putting it back restores each page as it was.
		const auto first = ProtectionAt(a_address);
		const auto last = ProtectionAt(a_address + std::max<std::size_t>(a_size, 1) - 1);
		if (!first || !last || *first != *last) {
			return;
		}
		_oldProtection = static_cast<std::uint32_t>(*first);
		// Code of this very page may be running, so execute permission stays.
		const int writable = PROT_READ | PROT_WRITE | (*first & PROT_EXEC);
		_ok = mprotect(reinterpret_cast<void*>(_address), _size, writable) == 0;
	}

	ScopedWritable::~ScopedWritable()
	{
		if (_ok) {
			mprotect(reinterpret_cast<void*>(_address), _size, static_cast<int>(_oldProtection));
		}
	}

	void FlushInstructionCache(std::uintptr_t a_address, std::size_t a_size)
	{
		auto* first = reinterpret_cast<char*>(a_address);
		__builtin___clear_cache(first, first + a_size);
	}
} // namespace WinAPI
