#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <REL/IDDatabaseFile.h>
#include <SFSE/Version.h>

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
		constexpr std::uint32_t kGameVersion = SFSE::PackVersion(1, 8, 86);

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

	void Game::PublishAddressTable(const std::filesystem::path& a_gameDir) const
	{
		auto published = detail::PublishedAddresses();
		std::ranges::sort(published, {}, &detail::PublishedAddress::id);

		const std::uintptr_t          base = ExecutableBase();
		std::vector<REL::file::Entry> entries;
		entries.reserve(published.size());
		for (const auto& address : published) {
			entries.push_back({ address.id, static_cast<std::int64_t>(address.address - base) });
		}

		REL::file::Header header{};
		std::copy(std::begin(REL::file::kMagic), std::end(REL::file::kMagic), header.magic);
		header.format = REL::file::kFormat;
		header.gameVersion = kGameVersion;
		header.count = static_cast<std::uint32_t>(entries.size());

		const std::filesystem::path file = a_gameDir / REL::file::kName;
		std::filesystem::create_directories(file.parent_path());
		std::ofstream out(file, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(&header), sizeof(header));
		out.write(reinterpret_cast<const char*>(entries.data()), static_cast<std::streamsize>(entries.size() * sizeof(REL::file::Entry)));
		if (!out) {
			throw std::runtime_error("cannot write the address library " + file.string());
		}
	}
} // namespace sim
