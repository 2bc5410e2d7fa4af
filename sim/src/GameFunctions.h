#pragma once

#include <cstdint>
#include <vector>

namespace sim::detail
{
	// An identifier of the address library and the address it names in this process.
	struct PublishedAddress
	{
		std::uint64_t  id;
		std::uintptr_t address;
	};

	// Every function, global and table the game publishes, each checked against its declared shape.
	[[nodiscard]] std::vector<PublishedAddress> PublishedAddresses();
} // namespace sim::detail
