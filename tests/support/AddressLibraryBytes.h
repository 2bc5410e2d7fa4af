#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <sim/AddressLibrary.h>

// Address-library files written byte by byte, apart from the simulated game's writer: entries no writer
// would make, and files that are cut short or otherwise broken.
namespace vtest::addrlib
{
	template <class T>
	[[nodiscard]] std::string LittleEndian(T a_value)
	{
		std::string bytes;
		for (std::size_t i = 0; i < sizeof(T); ++i) {
			bytes.push_back(static_cast<char>((static_cast<std::uint64_t>(a_value) >> (8 * i)) & 0xFF));
		}
		return bytes;
	}
	[[nodiscard]] inline std::string U8(std::uint8_t a_value)
	{
		return LittleEndian(a_value);
	}
	[[nodiscard]] inline std::string U16(std::uint16_t a_value)
	{
		return LittleEndian(a_value);
	}
	[[nodiscard]] inline std::string U32(std::uint32_t a_value)
	{
		return LittleEndian(a_value);
	}
	[[nodiscard]] inline std::string U64(std::uint64_t a_value)
	{
		return LittleEndian(a_value);
	}
	[[nodiscard]] inline std::string I32(std::int32_t a_value)
	{
		return LittleEndian(static_cast<std::uint32_t>(a_value));
	}

	[[nodiscard]] inline std::string Version(const sim::GameVersion& a_version)
	{
		return U32(a_version[0]) + U32(a_version[1]) + U32(a_version[2]) + U32(a_version[3]);
	}

	// Formats 1 and 2: the header with a_count, then a_entries as they are (type byte, identifier bytes,
	// offset bytes for each).
	[[nodiscard]] inline std::string PackedFile(const sim::AddressLibraryHeader& a_header, std::int32_t a_count, std::string_view a_entries)
	{
		return I32(a_header.format) + Version(a_header.version) + U32(static_cast<std::uint32_t>(a_header.executable.size())) +
			   a_header.executable + I32(a_header.pointerSize) + I32(a_count) + std::string(a_entries);
	}

	// Format 5: the header with a_count, then a_offsets.
	[[nodiscard]] inline std::string IndexedFile(const sim::AddressLibraryHeader& a_header, std::int32_t a_count,
												 std::span<const std::uint32_t> a_offsets)
	{
		std::string name = a_header.executable;
		name.resize(64, '\0');
		std::string bytes = I32(a_header.format) + Version(a_header.version) + name + I32(a_header.pointerSize) + I32(1) + I32(a_count);
		for (const auto offset : a_offsets) {
			bytes += U32(offset);
		}
		return bytes;
	}

	[[nodiscard]] inline sim::AddressLibraryHeader Header(sim::AddressLibraryFormat a_format)
	{
		sim::AddressLibraryHeader header;
		header.format = static_cast<std::int32_t>(a_format);
		return header;
	}
} // namespace vtest::addrlib
