/*
 * Keeps a table of the heap blocks whose allocating stack leads to one loaded library. Each
 * allocation reaches OnAllocated, through sanitizer hooks or through replaced C allocator
 * functions; it walks the stack with OnFrame and inserts the block if the plugin's range decides.
 * Each free reaches OnFreed, which erases the block. PluginMemory sets the address ranges, clears
 * the table and switches counting on and off, and its queries read the table under the same spin
 * lock. All of this state is global, so two instances would share it.
 */
#include "soak/PluginMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#if defined(__linux__)
#	include <cerrno>
#	include <link.h>
#	include <unwind.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#	define VSMK_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#	if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#		define VSMK_SANITIZER_ALLOCATOR 1
#	endif
#endif

#if defined(__linux__)

namespace
{
	struct Range
	{
		std::uintptr_t begin{ 0 };
		std::uintptr_t end{ 0 };

		[[nodiscard]] bool Contains(std::uintptr_t a_address) const noexcept { return a_address >= begin && a_address < end; }
	};

	// The loaded segments of the library or program that holds a_address.
	Range ModuleOf(std::uintptr_t a_address)
	{
		struct Search
		{
			std::uintptr_t address;
			Range          found;
		} search{ a_address, {} };
		dl_iterate_phdr(
			[](dl_phdr_info* a_info, std::size_t, void* a_search) {
				auto& wanted = *static_cast<Search*>(a_search);
				// Starts as an inverted, empty range, so the first loaded segment sets both ends
				// and a module without one contains no address. The result spans from the lowest
				// segment start to the highest end, gaps included.
				Range module{ UINTPTR_MAX, 0 };
				for (int i = 0; i < a_info->dlpi_phnum; ++i) {
					const auto& segment = a_info->dlpi_phdr[i];
					if (segment.p_type == PT_LOAD) {
						const std::uintptr_t start = a_info->dlpi_addr + segment.p_vaddr;
						module.begin = std::min(module.begin, start);
						module.end = std::max(module.end, start + segment.p_memsz);
					}
				}
				if (!module.Contains(wanted.address)) {
					return 0;
				}
				wanted.found = module;
				return 1;
			},
			&search);
		return search.found;
	}

	Range             g_plugin;
	Range             g_program;
	std::atomic<bool> g_counting{ false };
	std::atomic_flag  g_lock = ATOMIC_FLAG_INIT;
	// Set while this thread is inside the counter. Unwinding may itself allocate, and without this
	// flag that allocation would enter OnAllocated again and recurse.
	thread_local bool t_inCounter = false;

	// The live blocks of the plugin: open addressing with linear probing in fixed storage, because the
	// counter runs inside the allocator and must not allocate.
	constexpr std::size_t kSlotBits = 16;
	constexpr std::size_t kSlots = std::size_t{ 1 } << kSlotBits;
	constexpr std::size_t kMaxLive = kSlots / 2;
	// A null address marks a free slot. g_lock guards the table, g_live and g_overflowed.
	soak::HeapBlock       g_slots[kSlots];
	std::size_t           g_live = 0;
	bool                  g_overflowed = false;

	std::size_t SlotOf(const void* a_block) noexcept
	{
		// The shift drops low bits that barely differ between aligned blocks; keeping the top 16
		// bits of the product gives an index below kSlots.
		return static_cast<std::size_t>(((reinterpret_cast<std::uintptr_t>(a_block) >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
	}

	void Insert(const void* a_block, std::size_t a_size) noexcept
	{
		// At most 32768 of the 65536 slots are filled, so a probe in Insert or Erase always meets
		// an empty slot and ends. A block refused here is unknown to Erase, which then does
		// nothing.
		if (g_live >= kMaxLive) {
			g_overflowed = true;
			return;
		}
		std::size_t slot = SlotOf(a_block);
		while (g_slots[slot].address) {
			slot = (slot + 1) % kSlots;
		}
		g_slots[slot] = { a_block, a_size };
		++g_live;
	}

	// Removes a_block if it is counted; the entries after it move back so that every probe chain stays whole.
	void Erase(const void* a_block) noexcept
	{
		std::size_t slot = SlotOf(a_block);
		while (g_slots[slot].address != a_block) {
			if (!g_slots[slot].address) {
				return;
			}
			slot = (slot + 1) % kSlots;
		}
		for (std::size_t next = (slot + 1) % kSlots; g_slots[next].address; next = (next + 1) % kSlots) {
			const std::size_t home = SlotOf(g_slots[next].address);
			// An entry may fill the hole unless its home lies cyclically after the hole and up to
			// its own slot, where a probe would no longer find it. With the hole at 5 and an entry
			// at 7, home 5 moves and home 6 stays. The second form handles wrapping: hole 65534,
			// entry at 1, home 65535 stays.
			const bool        reachable = slot <= next ? (home <= slot || home > next) : (home <= slot && home > next);
			if (reachable) {
				g_slots[slot] = g_slots[next];
				slot = next;
			}
		}
		g_slots[slot] = {};
		--g_live;
	}

	// The lock is not reentrant: a thread that takes it twice spins forever.
	class Locked
	{
	public:
		Locked() noexcept
		{
			while (g_lock.test_and_set(std::memory_order_acquire)) {
			}
		}
		~Locked() { g_lock.clear(std::memory_order_release); }
		Locked(const Locked&) = delete;
		Locked& operator=(const Locked&) = delete;
	};

	// Walks the allocating stack: first the frames of this program's allocator entry and of this
	// counter, then the runtimes and sanitizers; the first frame after them decides.
	struct Walk
	{
		int  frames{ 0 };
		bool leading{ true };
		bool plugin{ false };
	};

	// For a plugin's new expression the walk may pass malloc in the program, then operator new in
	// the C++ runtime, then reach the plugin and stop. A walk that ends undecided, or goes past 64
	// frames, leaves the block uncounted.
	_Unwind_Reason_Code OnFrame(_Unwind_Context* a_context, void* a_walk)
	{
		auto&                walk = *static_cast<Walk*>(a_walk);
		const std::uintptr_t address = _Unwind_GetIP(a_context);
		if (address == 0 || ++walk.frames > 64) {
			return _URC_END_OF_STACK;
		}
		const bool inProgram = g_program.Contains(address);
		if (walk.leading && inProgram) {
			return _URC_NO_REASON;
		}
		walk.leading = false;
		if (g_plugin.Contains(address)) {
			walk.plugin = true;
			return _URC_END_OF_STACK;
		}
		return inProgram ? _URC_END_OF_STACK : _URC_NO_REASON;
	}

	void OnAllocated(const volatile void* a_block, std::size_t a_size) noexcept
	{
		if (!a_block || !g_counting.load(std::memory_order_relaxed) || t_inCounter) {
			return;
		}
		t_inCounter = true;
		Walk walk;
		// The walk runs before the lock is taken, so other threads wait only for the table update.
		_Unwind_Backtrace(OnFrame, &walk);
		if (walk.plugin) {
			const Locked locked;
			Insert(const_cast<const void*>(a_block), a_size);
		}
		t_inCounter = false;
	}

	void OnFreed(const volatile void* a_block) noexcept
	{
		if (!a_block || !g_counting.load(std::memory_order_relaxed) || t_inCounter) {
			return;
		}
		t_inCounter = true;
		{
			const Locked locked;
			Erase(const_cast<const void*>(a_block));
		}
		t_inCounter = false;
	}
} // namespace

#	if defined(VSMK_SANITIZER_ALLOCATOR)

// The sanitizer's allocator tells every allocation and free to hooks installed here.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*a_malloc)(const volatile void*, std::size_t),
														 void (*a_free)(const volatile void*));

namespace
{
	// Initialised for its side effect; the hooks ignore every call until g_counting is set.
	[[maybe_unused]] const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(OnAllocated, OnFreed) != 0;
}

#	else

// The C library's allocator, replaced in this program by entries that pass every call on to glibc and
// tell the counter; the plugin library, loaded later, binds to these too.
extern "C"
{
	void* __libc_malloc(std::size_t) noexcept;
	void* __libc_calloc(std::size_t, std::size_t) noexcept;
	void* __libc_realloc(void*, std::size_t) noexcept;
	void* __libc_memalign(std::size_t, std::size_t) noexcept;
	void* __libc_valloc(std::size_t) noexcept;
	void* __libc_pvalloc(std::size_t) noexcept;
	void  __libc_free(void*) noexcept;

	void* malloc(std::size_t a_size) noexcept
	{
		void* const block = __libc_malloc(a_size);
		OnAllocated(block, a_size);
		return block;
	}
	void* calloc(std::size_t a_count, std::size_t a_size) noexcept
	{
		void* const block = __libc_calloc(a_count, a_size);
		// If this product overflows, calloc has returned null and OnAllocated ignores the size.
		OnAllocated(block, a_count * a_size);
		return block;
	}
	void* realloc(void* a_block, std::size_t a_size) noexcept
	{
		void* const moved = __libc_realloc(a_block, a_size);
		// A null result with a nonzero size means failure: the old block is still live and stays
		// counted. A resized block is judged anew, by the stack that called realloc.
		if (moved || a_size == 0) {
			OnFreed(a_block);
		}
		OnAllocated(moved, a_size);
		return moved;
	}
	void* memalign(std::size_t a_alignment, std::size_t a_size) noexcept
	{
		void* const block = __libc_memalign(a_alignment, a_size);
		OnAllocated(block, a_size);
		return block;
	}
	void* aligned_alloc(std::size_t a_alignment, std::size_t a_size) noexcept
	{
		// Counted inside memalign; reporting it here too would insert the block twice.
		return memalign(a_alignment, a_size);
	}
	int posix_memalign(void** a_block, std::size_t a_alignment, std::size_t a_size) noexcept
	{
		// An alignment of 24 passes the first test but fails the second, since 24 & 23 is 16.
		if (a_alignment % sizeof(void*) != 0 || (a_alignment & (a_alignment - 1)) != 0) {
			return EINVAL;
		}
		void* const block = memalign(a_alignment, a_size);
		if (!block) {
			return ENOMEM;
		}
		*a_block = block;
		return 0;
	}
	void* valloc(std::size_t a_size) noexcept
	{
		void* const block = __libc_valloc(a_size);
		OnAllocated(block, a_size);
		return block;
	}
	void* pvalloc(std::size_t a_size) noexcept
	{
		void* const block = __libc_pvalloc(a_size);
		OnAllocated(block, a_size);
		return block;
	}
	void free(void* a_block) noexcept
	{
		// Erased before the release, because afterwards another thread could receive the same
		// address and have its new entry removed.
		OnFreed(a_block);
		__libc_free(a_block);
	}
}

#	endif

namespace soak
{
	bool PluginMemory::Supported() noexcept
	{
		return true;
	}

	PluginMemory::PluginMemory(const void* a_insidePlugin)
	{
		// Both ranges are set before counting starts, since OnFrame reads them without the lock.
		// Blocks allocated earlier are not in the table, so freeing them changes nothing.
		g_plugin = ModuleOf(reinterpret_cast<std::uintptr_t>(a_insidePlugin));
		g_program = ModuleOf(reinterpret_cast<std::uintptr_t>(&ModuleOf));
		const Locked locked;
		std::fill(std::begin(g_slots), std::end(g_slots), HeapBlock{});
		g_live = 0;
		g_overflowed = false;
		g_counting = true;
	}

	PluginMemory::~PluginMemory()
	{
		g_counting = false;
	}

	std::vector<HeapBlock> PluginMemory::LiveBlocks() const
	{
		std::vector<HeapBlock> blocks;
		// Room for the largest possible count, so push_back does not allocate while the lock is
		// held.
		blocks.reserve(kMaxLive);
		t_inCounter = true;
		{
			const Locked locked;
			for (const auto& slot : g_slots) {
				if (slot.address) {
					blocks.push_back(slot);
				}
			}
		}
		t_inCounter = false;
		return blocks;
	}

	bool PluginMemory::Overflowed() const noexcept
	{
		const Locked locked;
		return g_overflowed;
	}
} // namespace soak

#else

namespace soak
{
	// Here the counter is a stub: an empty LiveBlocks says nothing about the plugin, so callers
	// check Supported first.
	bool PluginMemory::Supported() noexcept
	{
		return false;
	}
	PluginMemory::PluginMemory(const void*) {}
	PluginMemory::~PluginMemory() = default;
	std::vector<HeapBlock> PluginMemory::LiveBlocks() const
	{
		return {};
	}
	bool PluginMemory::Overflowed() const noexcept
	{
		return false;
	}
} // namespace soak

#endif
