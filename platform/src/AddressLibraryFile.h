#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "REL/Version.h"

// The address-library file the players install for a game version, decoded whole. Two layouts exist:
// formats 1 and 2 pack (identifier, offset) pairs against the pair before; format 5 lists one 32-bit
// offset per identifier, at the identifier's index.
namespace REL::detail
{
	// Identifier -> offset from the game executable's base, as one file gives them.
	class AddressTable
	{
	public:
		using Pair = std::pair<std::uint64_t, std::uint64_t>; // identifier, offset

		// Formats 1 and 2: the pairs in any order; looked up by binary search.
		static AddressTable FromPairs(std::vector<Pair> a_pairs);
		// Format 5: the offset of identifier N at index N; 0 marks an identifier the game does not have.
		static AddressTable FromIndex(std::vector<std::uint32_t> a_offsets);

		[[nodiscard]] std::optional<std::uint64_t> find(std::uint64_t a_id) const;

	private:
		std::vector<Pair>          _sorted;
		std::vector<std::uint32_t> _byIndex;
		bool                       _indexed{ false };
	};

	// The table of a file, or the whole fatal-error message for it (naming a_fileName) when the file is
	// not the address library of a_version or is damaged.
	[[nodiscard]] std::variant<AddressTable, std::string> DecodeAddressLibrary(std::span<const std::byte> a_file,
																			   std::string_view a_fileName, const Version& a_version);

	// "1.8.86.0"
	[[nodiscard]] std::string VersionText(const Version& a_version);
} // namespace REL::detail
