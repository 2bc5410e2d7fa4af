#include "sim/AddressLibrary.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

namespace sim
{
	namespace
	{
		class LittleEndianBytes
		{
		public:
			template <class T>
			void Put(T a_value)
			{
				PutBytes(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(a_value)), sizeof(T));
			}

			void PutBytes(std::uint64_t a_value, std::size_t a_count)
			{
				for (std::size_t i = 0; i < a_count; ++i) {
					_bytes.push_back(static_cast<char>((a_value >> (8 * i)) & 0xFF));
				}
			}

			void PutText(std::string_view a_text) { _bytes.append(a_text); }

			[[nodiscard]] std::string Take() { return std::move(_bytes); }

		private:
			std::string _bytes;
		};

		void PutHeaderStart(LittleEndianBytes& a_out, const AddressLibraryHeader& a_header)
		{
			a_out.Put(a_header.format);
			for (const auto part : a_header.version) {
				a_out.Put(part);
			}
		}

		// How one identifier or offset is stored: the three-bit type code and the bytes after it.
		struct Packing
		{
			unsigned      code;
			std::size_t   size;
			std::uint64_t operand;
		};

		// The shortest of the eight codes: one more than the previous value (nothing stored), a step
		// up or down of 8 or 16 bits, or the value itself in 16, 32 or 64 bits.
		Packing Pack(std::uint64_t a_value, std::uint64_t a_previous)
		{
			if (a_value == a_previous + 1) {
				return { 1, 0, 0 };
			}
			const bool          up = a_value >= a_previous;
			const std::uint64_t step = up ? a_value - a_previous : a_previous - a_value;
			if (step <= 0xFF) {
				return { up ? 2u : 3u, 1, step };
			}
			if (step <= 0xFFFF) {
				return { up ? 4u : 5u, 2, step };
			}
			if (a_value <= 0xFFFF) {
				return { 6, 2, a_value };
			}
			if (a_value <= 0xFFFFFFFF) {
				return { 7, 4, a_value };
			}
			return { 0, 8, a_value };
		}

		// In pointer-size units (code bit 3) where the offset is a whole number of them and that is
		// shorter; the unit step then starts from the previous offset divided by the pointer size.
		Packing PackOffset(std::uint64_t a_offset, std::uint64_t a_previous, std::int32_t a_pointerSize)
		{
			const Packing plain = Pack(a_offset, a_previous);
			if (a_pointerSize <= 0) {
				return plain;
			}
			const auto unit = static_cast<std::uint64_t>(a_pointerSize);
			if (a_offset % unit != 0) {
				return plain;
			}
			Packing scaled = Pack(a_offset / unit, a_previous / unit);
			if (scaled.size >= plain.size) {
				return plain;
			}
			scaled.code |= 8;
			return scaled;
		}

		std::string EncodePacked(const AddressLibraryHeader& a_header, std::span<const AddressLibraryEntry> a_entries)
		{
			if (a_entries.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
				throw std::invalid_argument("too many entries for an address library");
			}
			LittleEndianBytes out;
			PutHeaderStart(out, a_header);
			out.Put(static_cast<std::uint32_t>(a_header.executable.size()));
			out.PutText(a_header.executable);
			out.Put(a_header.pointerSize);
			out.Put(static_cast<std::int32_t>(a_entries.size()));

			std::uint64_t previousId = 0;
			std::uint64_t previousOffset = 0;
			for (const auto& entry : a_entries) {
				const Packing id = Pack(entry.id, previousId);
				const Packing offset = PackOffset(entry.offset, previousOffset, a_header.pointerSize);
				out.Put(static_cast<std::uint8_t>(offset.code << 4 | id.code));
				out.PutBytes(id.operand, id.size);
				out.PutBytes(offset.operand, offset.size);
				previousId = entry.id;
				previousOffset = entry.offset;
			}
			return out.Take();
		}

		std::string EncodeIndexed(const AddressLibraryHeader& a_header, std::span<const AddressLibraryEntry> a_entries)
		{
			constexpr std::size_t kNameField = 64;
			// A count is a signed 32-bit number, and the file holds 4 bytes for every identifier below the last.
			constexpr std::uint64_t kLastIdentifier = 0x3FFFFFFF;

			std::vector<std::uint32_t> offsets;
			for (const auto& entry : a_entries) {
				if (entry.id > kLastIdentifier) {
					throw std::invalid_argument(fmt::format("identifier {} is too large for an indexed address library", entry.id));
				}
				if (entry.offset > 0xFFFFFFFF) {
					throw std::invalid_argument(fmt::format("the offset 0x{:X} of identifier {} does not fit an indexed address library", entry.offset, entry.id));
				}
				const auto index = static_cast<std::size_t>(entry.id);
				if (index >= offsets.size()) {
					offsets.resize(index + 1, 0);
				}
				offsets[index] = static_cast<std::uint32_t>(entry.offset);
			}

			LittleEndianBytes out;
			PutHeaderStart(out, a_header);
			std::string name = a_header.executable.substr(0, kNameField - 1); // NUL-padded, always ended
			name.resize(kNameField, '\0');
			out.PutText(name);
			out.Put(a_header.pointerSize);
			out.Put(std::int32_t{ 1 }); // data format
			out.Put(static_cast<std::int32_t>(offsets.size()));
			for (const auto offset : offsets) {
				out.Put(offset);
			}
			return out.Take();
		}
	} // namespace

	std::filesystem::path AddressLibraryFile(const GameVersion& a_version)
	{
		return std::filesystem::path("Data/SFSE/Plugins") /
			   fmt::format("versionlib-{}-{}-{}-{}.bin", a_version[0], a_version[1], a_version[2], a_version[3]);
	}

	std::string EncodeAddressLibrary(const AddressLibraryHeader& a_header, std::span<const AddressLibraryEntry> a_entries)
	{
		return a_header.format == static_cast<std::int32_t>(AddressLibraryFormat::Indexed) ? EncodeIndexed(a_header, a_entries)
																						   : EncodePacked(a_header, a_entries);
	}
} // namespace sim
