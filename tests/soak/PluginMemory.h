#pragma once

#include <cstddef>
#include <vector>

// The plugin's own share of the process heap. A block belongs to the plugin when the first code on the
// allocating stack that is neither the C or C++ runtime nor a sanitizer lies in the plugin library;
// the simulated game and the tests are in the test program, so what the plugin asks the game for
// (game-heap blocks, pooled strings, console lines) counts as the game's.
namespace soak
{
	struct HeapBlock
	{
		const void* address;
		std::size_t size;
	};

	// Counts from its construction to its destruction; one at a time.
	class PluginMemory
	{
	public:
		// Whether this build can tell the plugin's blocks (Linux with glibc, or AddressSanitizer).
		[[nodiscard]] static bool Supported() noexcept;

		// a_insidePlugin: any address inside the loaded plugin library, such as one of its exports.
		explicit PluginMemory(const void* a_insidePlugin);
		~PluginMemory();
		PluginMemory(const PluginMemory&) = delete;
		PluginMemory& operator=(const PluginMemory&) = delete;

		// The blocks the plugin allocated since the start and has not freed.
		[[nodiscard]] std::vector<HeapBlock> LiveBlocks() const;
		// More blocks were live at once than the count can hold; the count is then incomplete.
		[[nodiscard]] bool Overflowed() const noexcept;
	};
} // namespace soak
