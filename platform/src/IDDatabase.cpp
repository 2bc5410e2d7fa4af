/*
 * Turns identifiers into offsets from the game executable's base, using the address library file
 * for the supported game version. The first lookup reads and decodes the file into one shared
 * table, and later lookups search that table until reset drops it. One mutex covers loading,
 * searching and dropping. A missing, damaged or foreign file, or an unknown identifier, ends the
 * process with a message for the user.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "AddressLibraryFile.h"
#include "REL/Relocation.h"
#include "SFSE/Fatal.h"

namespace REL
{
	namespace
	{
		using detail::AddressTable;

		std::string FileNameOf(const Version& a_version)
		{
			const auto& parts = a_version.parts;
			return fmt::format("Data/SFSE/Plugins/versionlib-{}-{}-{}-{}.bin", parts[0], parts[1], parts[2], parts[3]);
		}

		// The file is relative to the game's working directory, and read whole: lookups then never touch
		// the disk again.
		std::optional<std::vector<std::byte>> ReadWholeFile(const std::string& a_name)
		{
			std::error_code error;
			const auto      size = std::filesystem::file_size(a_name, error);
			if (error) {
				return std::nullopt;
			}
			std::vector<std::byte> bytes(static_cast<std::size_t>(size));
			std::ifstream          in(a_name, std::ios::binary);
			// A short read sets the stream's fail state, so a partly read file is not returned. An
			// empty file passes and is rejected by the decoder as ending in its header.
			if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
				return std::nullopt;
			}
			return bytes;
		}

		AddressTable ReadTable()
		{
			const auto& name = IDDatabase::file_name();
			const auto  version = detail::VersionText(IDDatabase::game_version);
			const auto  bytes = ReadWholeFile(name);
			if (!bytes) {
				SFSE::Fatal(fmt::format("The address library file {} is missing or unreadable; install the address library for game version {}.",
										name, version));
			}
			auto decoded = detail::DecodeAddressLibrary(*bytes, name, IDDatabase::game_version);
			if (const auto* message = std::get_if<std::string>(&decoded)) {
				SFSE::Fatal(*message);
			}
			// Reached only with a table in the variant, since Fatal does not return.
			return std::get<AddressTable>(std::move(decoded));
		}

		std::mutex                    g_lock;
		std::unique_ptr<AddressTable> g_table;

		// Call with g_lock held, and use the reference only while holding it: reset destroys the
		// table.
		const AddressTable& LoadedTable()
		{
			if (!g_table) {
				g_table = std::make_unique<AddressTable>(ReadTable());
			}
			return *g_table;
		}
	} // namespace

	std::uintptr_t IDDatabase::offset(std::uint64_t a_id)
	{
		const std::lock_guard guard(g_lock);
		const auto            offset = LoadedTable().find(a_id);
		if (!offset) {
			SFSE::Fatal(fmt::format(
				"The address library file {} has no entry for identifier {}; this game version is not supported by the plugin, please wait for an update.",
				file_name(), a_id));
		}
		return static_cast<std::uintptr_t>(*offset);
	}

	// Must not take g_lock: offset and ReadTable call it while the lock is held, and std::mutex is
	// not recursive.
	const std::string& IDDatabase::file_name()
	{
		static const std::string name = FileNameOf(game_version);
		return name;
	}

	void IDDatabase::reset() noexcept
	{
		const std::lock_guard guard(g_lock);
		g_table.reset();
	}
} // namespace REL
