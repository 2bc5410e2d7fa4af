#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// The game's address-library file, as the players install it next to SFSE's plugins: every identifier
// with its offset from the game executable's base.
namespace sim
{
	// The version of the simulated game: major, minor, build and a fourth number, 0 for released builds.
	using GameVersion = std::array<std::uint32_t, 4>;
	inline constexpr GameVersion kGameVersion{ 1, 8, 86, 0 };

	// The layouts the simulated game can write its address library in.
	enum class AddressLibraryFormat : std::int32_t
	{
		Packed = 2,  // each entry packed against the one before, in identifier order
		Indexed = 5, // one 32-bit offset per identifier, at the identifier's index
	};

	struct AddressLibraryEntry
	{
		std::uint64_t id;
		std::uint64_t offset;
	};

	// A file's header. Any format number can be written, so that tests can make files a reader must
	// refuse: 5 gets the indexed layout, every other number the packed one (formats 1 and 2 share it).
	struct AddressLibraryHeader
	{
		std::int32_t format{ static_cast<std::int32_t>(AddressLibraryFormat::Packed) };
		GameVersion  version{ kGameVersion };
		std::string  executable{ "Starfield.exe" };
		std::int32_t pointerSize{ 8 };
	};

	// "Data/SFSE/Plugins/versionlib-1-8-86-0.bin": the file of a game version, relative to the game folder.
	[[nodiscard]] std::filesystem::path AddressLibraryFile(const GameVersion& a_version = kGameVersion);

	// The bytes of a whole file. The packed layout keeps the entries in the order given and writes each
	// in its shortest form: the identifier and the offset each as a step from the entry before or as a
	// number, the offset in pointer-size units where that is shorter. The indexed layout needs every
	// offset to fit 32 bits and gives identifiers missing between the others offset 0. Throws
	// std::invalid_argument for entries the layout cannot hold.
	[[nodiscard]] std::string EncodeAddressLibrary(const AddressLibraryHeader& a_header, std::span<const AddressLibraryEntry> a_entries);
} // namespace sim
