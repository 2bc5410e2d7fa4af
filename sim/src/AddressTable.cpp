#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "sim/AddressLibrary.h"

#if defined(_WIN32)
#	include <WinAPI/Win32.h>
#else
#	include <link.h>
#endif

#include "GameFunctions.h"
#include "sim/Game.h"

// The address-library file of this game: every identifier with its offset from the game executable's
// base, found the same way the plugin's platform finds the base.
namespace sim
{
	namespace
	{
		std::uintptr_t ExecutableBase()
		{
#if defined(_WIN32)
			return reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
#else
			// The first object the loader lists is the executable itself.
			std::uintptr_t base = 0;
			dl_iterate_phdr(
				[](dl_phdr_info* a_info, std::size_t, void* a_base) {
					*static_cast<std::uintptr_t*>(a_base) = a_info->dlpi_addr;
					return 1;
				},
				&base);
			return base;
#endif
		}
	} // namespace

	void Game::PublishAddressTable(const std::filesystem::path& a_gameDir, AddressLibraryFormat a_format) const
	{
		auto published = detail::PublishedAddresses();
		std::ranges::sort(published, {}, &detail::PublishedAddress::id);

		const std::uintptr_t             base = ExecutableBase();
		std::vector<AddressLibraryEntry> entries;
		entries.reserve(published.size());
		for (const auto& address : published) {
			entries.push_back({ address.id, static_cast<std::uint64_t>(address.address - base) });
		}

		AddressLibraryHeader header;
		header.format = static_cast<std::int32_t>(a_format);
		const std::string bytes = EncodeAddressLibrary(header, entries);

		const std::filesystem::path file = a_gameDir / AddressLibraryFile();
		std::filesystem::create_directories(file.parent_path());
		std::ofstream out(file, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		if (!out) {
			throw std::runtime_error("cannot write the address library " + file.string());
		}
	}
} // namespace sim
