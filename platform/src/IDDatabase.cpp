#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "REL/IDDatabaseFile.h"
#include "REL/Relocation.h"
#include "SFSE/Fatal.h"

namespace REL
{
	namespace
	{
		using Table = std::vector<file::Entry>;

		[[noreturn]] void FailUnreadable()
		{
			SFSE::Fatal(fmt::format(
				"The address library file {} is missing or unreadable; install the address library for this game version.",
				file::kName));
		}

		[[noreturn]] void FailMalformed(const char* a_why)
		{
			SFSE::Fatal(fmt::format(
				"The address library file {} is damaged ({}); reinstall the address library for this game version.",
				file::kName, a_why));
		}

		// The file is relative to the game's working directory. Its length is checked against the
		// header's count, so a short or foreign file never yields wrong addresses.
		Table ReadTable()
		{
			std::ifstream in(file::kName, std::ios::binary);
			if (!in) {
				FailUnreadable();
			}
			file::Header header{};
			if (!in.read(reinterpret_cast<char*>(&header), sizeof(header))) {
				FailMalformed("no header");
			}
			if (std::memcmp(header.magic, file::kMagic, sizeof(file::kMagic)) != 0) {
				FailMalformed("not an address library");
			}
			if (header.format != file::kFormat) {
				FailMalformed("unknown format");
			}
			in.seekg(0, std::ios::end);
			const auto fileSize = static_cast<std::uint64_t>(in.tellg());
			if (fileSize < sizeof(header) || (fileSize - sizeof(header)) / sizeof(file::Entry) < header.count) {
				FailMalformed("shorter than its header says");
			}
			in.seekg(sizeof(header));
			Table      table(header.count);
			const auto bytes = static_cast<std::streamsize>(table.size() * sizeof(file::Entry));
			if (!in.read(reinterpret_cast<char*>(table.data()), bytes)) {
				FailUnreadable();
			}
			// Lookups search by identifier; the order of the file is not trusted.
			std::sort(table.begin(), table.end(), [](const file::Entry& a_left, const file::Entry& a_right) { return a_left.id < a_right.id; });
			return table;
		}

		std::mutex             g_lock;
		std::unique_ptr<Table> g_table;

		const Table& LoadedTable()
		{
			if (!g_table) {
				g_table = std::make_unique<Table>(ReadTable());
			}
			return *g_table;
		}

		std::uintptr_t Lookup(const Table& a_table, std::uint64_t a_id)
		{
			const auto entry = std::lower_bound(a_table.begin(), a_table.end(), a_id,
												[](const file::Entry& a_entry, std::uint64_t a_wanted) { return a_entry.id < a_wanted; });
			if (entry == a_table.end() || entry->id != a_id) {
				SFSE::Fatal(fmt::format(
					"The address library has no entry for identifier {}; this game version is not supported by the plugin, please wait for an update.",
					a_id));
			}
			return static_cast<std::uintptr_t>(entry->offset);
		}
	} // namespace

	std::uintptr_t IDDatabase::offset(std::uint64_t a_id)
	{
		const std::lock_guard guard(g_lock);
		return Lookup(LoadedTable(), a_id);
	}

	const char* IDDatabase::file_name() noexcept
	{
		return file::kName;
	}

	void IDDatabase::reset() noexcept
	{
		const std::lock_guard guard(g_lock);
		g_table.reset();
	}
} // namespace REL
