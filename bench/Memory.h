#pragma once

#include <cstddef>
#include <functional>
#include <optional>

// What one piece of work did to the heap of this process (every library in it, the simulated game's
// too): the most it held above what it held before, and what it still holds after.
namespace bench::memory
{
	struct Usage
	{
		std::size_t    peak{ 0 };
		std::ptrdiff_t kept{ 0 };
	};

	// Nothing when this build does not count its allocations (the sanitizer build counts with its own).
	[[nodiscard]] std::optional<Usage> Measure(const std::function<void()>& a_work);
} // namespace bench::memory
