#include "AddressLibraryFile.h"

#include <algorithm>
#include <type_traits>

#include <fmt/format.h>

namespace REL::detail
{
	namespace
	{
		// What is wrong with a file, as the rest of a sentence that starts with its name, and what the
		// user can do about it.
		struct Problem
		{
			std::string what;
			bool        foreign{ false }; // the file is not for this game version, rather than damaged
		};

		// Little-endian numbers from the file, never read past its end.
		class Cursor
		{
		public:
			explicit Cursor(std::span<const std::byte> a_bytes) :
				_bytes(a_bytes) {}

			template <class T>
			[[nodiscard]] bool Read(T& a_value)
			{
				using Unsigned = std::make_unsigned_t<T>;
				if (Left() < sizeof(T)) {
					return false;
				}
				Unsigned value = 0;
				for (std::size_t i = 0; i < sizeof(T); ++i) {
					value = static_cast<Unsigned>(value | static_cast<Unsigned>(static_cast<Unsigned>(_bytes[_at + i]) << (8 * i)));
				}
				a_value = static_cast<T>(value);
				_at += sizeof(T);
				return true;
			}

			[[nodiscard]] bool Skip(std::uint64_t a_count)
			{
				if (Left() < a_count) {
					return false;
				}
				_at += static_cast<std::size_t>(a_count);
				return true;
			}

			[[nodiscard]] std::size_t Left() const noexcept { return _bytes.size() - _at; }

		private:
			std::span<const std::byte> _bytes;
			std::size_t                _at{ 0 };
		};

		[[noreturn]] void EndsEarly(std::string_view a_where)
		{
			throw Problem{ fmt::format("ends early, in {}", a_where) };
		}

		template <class T>
		T ReadHeaderField(Cursor& a_in)
		{
			T value{};
			if (!a_in.Read(value)) {
				EndsEarly("its header");
			}
			return value;
		}

		std::int32_t ReadCount(Cursor& a_in)
		{
			const auto count = ReadHeaderField<std::int32_t>(a_in);
			if (count < 0) {
				throw Problem{ fmt::format("gives an impossible entry count, {}", count) };
			}
			return count;
		}

		void CheckVersion(Cursor& a_in, const Version& a_expected)
		{
			Version found{};
			for (auto& part : found.parts) {
				part = ReadHeaderField<std::uint32_t>(a_in);
			}
			if (found != a_expected) {
				throw Problem{ fmt::format("is for game version {}, not {}", VersionText(found), VersionText(a_expected)), true };
			}
		}

		template <class T>
		std::optional<std::uint64_t> ReadNumber(Cursor& a_in)
		{
			T value{};
			if (!a_in.Read(value)) {
				return std::nullopt;
			}
			return value;
		}

		// One identifier or offset of a packed entry, by the three bits of its type code: a number read
		// whole, or the previous value moved by a small step. Nothing when the file ends first.
		std::optional<std::uint64_t> ReadPacked(Cursor& a_in, unsigned a_code, std::uint64_t a_previous)
		{
			const auto step = [a_previous](std::optional<std::uint64_t> a_step, bool a_up) -> std::optional<std::uint64_t> {
				if (!a_step) {
					return std::nullopt;
				}
				return a_up ? a_previous + *a_step : a_previous - *a_step;
			};
			switch (a_code) {
			case 0:
				return ReadNumber<std::uint64_t>(a_in);
			case 1:
				return a_previous + 1;
			case 2:
				return step(ReadNumber<std::uint8_t>(a_in), true);
			case 3:
				return step(ReadNumber<std::uint8_t>(a_in), false);
			case 4:
				return step(ReadNumber<std::uint16_t>(a_in), true);
			case 5:
				return step(ReadNumber<std::uint16_t>(a_in), false);
			case 6:
				return ReadNumber<std::uint16_t>(a_in);
			default:
				return ReadNumber<std::uint32_t>(a_in);
			}
		}

		// Formats 1 and 2. Each entry's type byte: the low four bits say how the identifier is stored
		// (codes 0 to 7), the high four how the offset is; with bit 3 of the high four set, the offset is
		// counted in pointer-size units, from the previous offset divided by the pointer size.
		AddressTable DecodePairs(Cursor& a_in)
		{
			const auto nameLength = ReadHeaderField<std::uint32_t>(a_in);
			if (!a_in.Skip(nameLength)) {
				EndsEarly("its header");
			}
			const auto pointerSize = ReadHeaderField<std::int32_t>(a_in);
			if (pointerSize <= 0) {
				throw Problem{ fmt::format("gives an impossible pointer size, {}", pointerSize) };
			}
			const auto count = ReadCount(a_in);
			const auto unit = static_cast<std::uint64_t>(pointerSize);

			std::vector<AddressTable::Pair> pairs;
			pairs.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), a_in.Left())); // an entry takes a byte or more
			std::uint64_t id = 0;
			std::uint64_t offset = 0;
			for (std::int32_t i = 0; i < count; ++i) {
				const auto   where = [&] { return fmt::format("entry {} of {}", i + 1, count); };
				std::uint8_t type = 0;
				if (!a_in.Read(type)) {
					EndsEarly(where());
				}
				const unsigned idCode = type & 0x0Fu;
				const unsigned offsetCode = (type >> 4) & 0x07u;
				const bool     scaled = (type & 0x80u) != 0;
				if (idCode > 7) {
					throw Problem{ fmt::format("has unknown type code 0x{:02X} in {}", type, where()) };
				}
				const auto nextId = ReadPacked(a_in, idCode, id);
				const auto nextOffset = nextId ? ReadPacked(a_in, offsetCode, scaled ? offset / unit : offset) : std::nullopt;
				if (!nextOffset) {
					EndsEarly(where());
				}
				id = *nextId;
				offset = scaled ? *nextOffset * unit : *nextOffset;
				pairs.emplace_back(id, offset);
			}
			return AddressTable::FromPairs(std::move(pairs));
		}

		// Format 5: the executable's name in 64 bytes, the pointer size and a data-format number (neither
		// needed to find an offset), the count, then the offsets.
		AddressTable DecodeIndex(Cursor& a_in)
		{
			if (!a_in.Skip(64 + 2 * sizeof(std::int32_t))) {
				EndsEarly("its header");
			}
			const auto                 count = ReadCount(a_in);
			std::vector<std::uint32_t> offsets(std::min<std::size_t>(static_cast<std::size_t>(count), a_in.Left() / sizeof(std::uint32_t)));
			for (auto& offset : offsets) {
				static_cast<void>(a_in.Read(offset));
			}
			if (offsets.size() < static_cast<std::size_t>(count)) {
				EndsEarly(fmt::format("offset {} of {}", offsets.size() + 1, count));
			}
			return AddressTable::FromIndex(std::move(offsets));
		}

		AddressTable Decode(Cursor& a_in, const Version& a_version)
		{
			const auto format = ReadHeaderField<std::int32_t>(a_in);
			if (format != 1 && format != 2 && format != 5) {
				throw Problem{ fmt::format("uses unsupported address-library format {}", format), true };
			}
			CheckVersion(a_in, a_version);
			return format == 5 ? DecodeIndex(a_in) : DecodePairs(a_in);
		}
	} // namespace

	AddressTable AddressTable::FromPairs(std::vector<Pair> a_pairs)
	{
		// Kept stable, so that of two entries for one identifier the first in the file counts.
		std::ranges::stable_sort(a_pairs, {}, &Pair::first);
		AddressTable table;
		table._sorted = std::move(a_pairs);
		return table;
	}

	AddressTable AddressTable::FromIndex(std::vector<std::uint32_t> a_offsets)
	{
		AddressTable table;
		table._byIndex = std::move(a_offsets);
		table._indexed = true;
		return table;
	}

	std::optional<std::uint64_t> AddressTable::find(std::uint64_t a_id) const
	{
		if (_indexed) {
			// Offset 0 is the executable's own header, never a function or a global: a gap in the index.
			if (a_id >= _byIndex.size() || _byIndex[static_cast<std::size_t>(a_id)] == 0) {
				return std::nullopt;
			}
			return _byIndex[static_cast<std::size_t>(a_id)];
		}
		const auto entry = std::ranges::lower_bound(_sorted, a_id, {}, &Pair::first);
		if (entry == _sorted.end() || entry->first != a_id) {
			return std::nullopt;
		}
		return entry->second;
	}

	std::variant<AddressTable, std::string> DecodeAddressLibrary(std::span<const std::byte> a_file, std::string_view a_fileName,
																 const Version& a_version)
	{
		Cursor in(a_file);
		try {
			return Decode(in, a_version);
		} catch (const Problem& problem) {
			return fmt::format("The address library file {} {}; {} the address library for game version {}.", a_fileName, problem.what,
							   problem.foreign ? "install" : "reinstall", VersionText(a_version));
		}
	}

	std::string VersionText(const Version& a_version)
	{
		return fmt::format("{}.{}.{}.{}", a_version.parts[0], a_version.parts[1], a_version.parts[2], a_version.parts[3]);
	}
} // namespace REL::detail
