// Fuzz target for the address-library reader. Every input is read twice:
//   - as a whole file: the reader gives a table, or a message that names the file and says what to
//     install; nothing else, and it never reads outside the file;
//   - as entries (a pointer size, then identifier and offset pairs) that the simulated game writes in
//     both layouts: the reader gives back every identifier's offset, and nothing for an identifier the
//     file does not hold.
// Besides crashes and sanitizer reports, an input that breaks one of these stops the fuzzer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include <REL/Relocation.h>
#include <sim/AddressLibrary.h>

#include "AddressLibraryFile.h"

namespace
{
	using REL::detail::AddressTable;

	const std::string kFileName = sim::AddressLibraryFile().generic_string();

	[[noreturn]] void Finding(const std::string& a_what)
	{
		std::fprintf(stderr, "==vessmark-fuzz== %s\n", a_what.c_str());
		std::fflush(stderr);
		std::abort();
	}

	std::variant<AddressTable, std::string> Decode(std::string_view a_bytes)
	{
		return REL::detail::DecodeAddressLibrary(std::as_bytes(std::span(a_bytes.data(), a_bytes.size())), kFileName,
												 REL::IDDatabase::game_version);
	}

	void ReadAsFile(std::string_view a_input)
	{
		const auto decoded = Decode(a_input);
		if (const auto* message = std::get_if<std::string>(&decoded)) {
			const std::string start = "The address library file " + kFileName + " ";
			if (!message->starts_with(start) || !message->ends_with(" the address library for game version 1.8.86.0.")) {
				Finding("a refusal that does not name the file and what to install: " + *message);
			}
			return;
		}
		// Lookups of any identifier give an offset or nothing.
		const auto& table = std::get<AddressTable>(decoded);
		for (std::uint64_t id = 0; id < 64; ++id) {
			static_cast<void>(table.find(id));
		}
	}

	// Little-endian numbers from the input, zero past its end.
	class Bytes
	{
	public:
		explicit Bytes(std::string_view a_bytes) :
			_bytes(a_bytes) {}

		[[nodiscard]] bool Empty() const noexcept { return _bytes.empty(); }

		template <class T>
		T Take()
		{
			std::uint64_t value = 0;
			for (std::size_t i = 0; i < sizeof(T) && !_bytes.empty(); ++i) {
				value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(_bytes.front())) << (8 * i);
				_bytes.remove_prefix(1);
			}
			return static_cast<T>(value);
		}

	private:
		std::string_view _bytes;
	};

	// The first offset of each identifier, in the order the input gives them.
	struct Entries
	{
		std::vector<sim::AddressLibraryEntry>  list;
		std::map<std::uint64_t, std::uint64_t> offsets;
		std::int32_t                           pointerSize{ 8 };
	};

	// Identifiers stay small enough for the indexed layout to be written, and its offsets fit 32 bits.
	Entries EntriesOf(std::string_view a_input, bool a_indexed)
	{
		Bytes   in(a_input);
		Entries entries;
		entries.pointerSize = 1 + in.Take<std::uint8_t>() % 16;
		while (!in.Empty()) {
			const std::uint64_t id = a_indexed ? in.Take<std::uint16_t>() : in.Take<std::uint64_t>();
			const std::uint64_t offset = a_indexed ? in.Take<std::uint32_t>() : in.Take<std::uint64_t>();
			if (entries.offsets.emplace(id, offset).second) {
				entries.list.push_back({ id, offset });
			}
		}
		return entries;
	}

	void WriteAndReadBack(std::string_view a_input, sim::AddressLibraryFormat a_format)
	{
		const bool    indexed = a_format == sim::AddressLibraryFormat::Indexed;
		const Entries entries = EntriesOf(a_input, indexed);
		std::string   file;
		try {
			file = sim::EncodeAddressLibrary({ .format = static_cast<std::int32_t>(a_format), .pointerSize = entries.pointerSize }, entries.list);
		} catch (const std::invalid_argument&) {
			return; // entries the layout cannot hold
		}
		const auto decoded = Decode(file);
		if (const auto* message = std::get_if<std::string>(&decoded)) {
			Finding(fmt::format("a file the game wrote (format {}) is refused: {}", static_cast<int>(a_format), *message));
		}
		const auto& table = std::get<AddressTable>(decoded);
		for (const auto& [id, offset] : entries.offsets) {
			// In the indexed layout offset 0 marks an identifier the game does not have.
			const auto found = table.find(id);
			if (indexed && offset == 0 ? found.has_value() : found != offset) {
				Finding(fmt::format("format {}, identifier {}: offset {} written, {} read", static_cast<int>(a_format), id, offset,
									found ? fmt::format("{}", *found) : "none"));
			}
			if (!entries.offsets.contains(id + 1) && table.find(id + 1)) {
				Finding(fmt::format("format {}: identifier {} was not written, yet has offset {}", static_cast<int>(a_format), id + 1, *table.find(id + 1)));
			}
		}
	}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size)
{
	const std::string_view input(reinterpret_cast<const char*>(a_data), a_size);
	ReadAsFile(input);
	WriteAndReadBack(input, sim::AddressLibraryFormat::Packed);
	WriteAndReadBack(input, sim::AddressLibraryFormat::Indexed);
	return 0;
}
