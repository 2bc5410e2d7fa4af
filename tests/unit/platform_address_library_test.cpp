// The address library as the plugin reads it: files of formats 1, 2 and 5 written byte by byte, what
// the simulated game's writer makes of the same entries, and game services resolved through the table
// to stand-in game functions of this test.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <RE/BSTArray.h>
#include <RE/GameServices.h>
#include <REL/Relocation.h>
#include <sim/AddressLibrary.h>

#include "support/AddressLibraryBytes.h"

namespace
{
	namespace fs = std::filesystem;
	using namespace vtest::addrlib;
	using sim::AddressLibraryEntry;
	using sim::AddressLibraryFormat;

	// Bytes as hexadecimal pairs, so that a difference between two files reads at a glance.
	std::string Hex(std::string_view a_bytes)
	{
		static constexpr char kDigits[] = "0123456789ABCDEF";
		std::string           text;
		for (const char c : a_bytes) {
			// Where char is signed, a byte from 0x80 up is negative, and its shifted value would
			// index before the start of the digits.
			const auto byte = static_cast<unsigned char>(c);
			// Two digits and a space for each byte: 0x7F becomes "7F ".
			text += { kDigits[byte >> 4], kDigits[byte & 0xF], ' ' };
		}
		return text;
	}

	// A game folder of its own as the working directory, with no table loaded yet.
	class PlatformAddressLibrary : public testing::Test
	{
	protected:
		void SetUp() override
		{
			static std::atomic<int> counter{ 0 };
			// The process id keeps test processes running at the same time apart, and the counter
			// does the same for the tests within one process.
			_root = fs::temp_directory_path() / ("vessmark-platform-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
			fs::create_directories(_root / "Data/SFSE/Plugins");
			_previous = fs::current_path();
			fs::current_path(_root);
			REL::ReloadAddressLibrary(); // the game services here resolve against this test's tables
		}
		// The order matters: the table is dropped so that the next test does not resolve against
		// it, and the working directory is moved back before the folder it was in is deleted.
		void TearDown() override
		{
			REL::ReloadAddressLibrary();
			fs::current_path(_previous);
			// With an error code, remove_all reports a failure there instead of throwing out of
			// the teardown.
			std::error_code ignored;
			fs::remove_all(_root, ignored);
		}

		// Makes the given bytes the address library. The reset forgets the loaded table, so that
		// the next lookup reads the new file.
		static void Publish(const std::string& a_bytes)
		{
			REL::IDDatabase::reset();
			// The name is relative, so the file lands in this test's folder. Binary mode keeps
			// bytes that look like line ends unchanged, and the temporary stream closes the file
			// at the end of the statement, before any lookup.
			std::ofstream(REL::IDDatabase::file_name(), std::ios::binary | std::ios::trunc) << a_bytes;
		}

	private:
		fs::path _root;
		fs::path _previous;
	};

	// Entries of the packed layout written out byte by byte, with the pairs they stand for.
	struct PackedCase
	{
		const char*                      what;
		std::string                      entries;
		// In the order of the entries, because most entry codes are relative to the entry before.
		std::vector<AddressLibraryEntry> pairs;
		std::int32_t                     format{ 2 };
		std::int32_t                     pointerSize{ 8 };
		bool                             written{ false }; // the simulated game writes exactly these bytes for the pairs
	};

	// Each entry starts with a type byte: the low four bits say how the identifier is stored, the
	// high four bits how the offset is, and the identifier's bytes come before the offset's. Code
	// 0 is a 64-bit value, 1 the previous plus one, 2 and 3 an 8-bit step up or down, 4 and 5 a
	// 16-bit step up or down, 6 a 16-bit value and 7 a 32-bit value. Adding 8 to the offset's code
	// counts it in units of the pointer size. The first entry starts from identifier 0 and offset
	// 0.
	std::vector<PackedCase> PackedCases()
	{
		// In units, the previous offset is divided first and the result multiplied back. After
		// 0x1003, the type 0x91 gives 0x1003 / 8 = 0x200, plus one is 0x201, times 8 is 0x1008;
		// the plain 0x11 after it adds a single byte and gives 0x1009. With a pointer size of 4,
		// 0x91 as the first entry gives offset 4, and 0xA1 with a step of 3 then gives (1 + 3) * 4
		// = 16.
		return {
			{ "every identifier code, going up and down",
			  U8(0x70) + U64(0x1'0000'0005) + U32(0x100) + // 64-bit identifier
				  U8(0x73) + U8(5) + U32(0x200) +          // previous - 8 bits
				  U8(0x75) + U16(0x1000) + U32(0x300) +    // previous - 16 bits
				  U8(0x77) + U32(70000) + U32(0x400) +     // 32-bit identifier
				  U8(0x71) + U32(0x500) +                  // previous + 1
				  U8(0x72) + U8(200) + U32(0x600) +        // previous + 8 bits
				  U8(0x74) + U16(40000) + U32(0x700) +     // previous + 16 bits
				  U8(0x76) + U16(300) + U32(0x800),        // 16-bit identifier
			  { { 0x1'0000'0005, 0x100 }, { 0x1'0000'0000, 0x200 }, { 0xFFFF'F000, 0x300 }, { 70000, 0x400 }, { 70001, 0x500 }, { 70201, 0x600 }, { 110201, 0x700 }, { 300, 0x800 } } },
			{ "every offset code, not scaled",
			  U8(0x01) + U64(0x1'2345'6789) + U8(0x31) + U8(0x89) + U8(0x51) + U16(0x6700) + U8(0x71) + U32(0xABCDEF) + U8(0x11) +
				  U8(0x21) + U8(0x10) + U8(0x41) + U16(0x1200) + U8(0x61) + U16(0x123),
			  { { 1, 0x1'2345'6789 }, { 2, 0x1'2345'6700 }, { 3, 0x1'2345'0000 }, { 4, 0xABCDEF }, { 5, 0xABCDF0 }, { 6, 0xABCE00 }, { 7, 0xABE000 }, { 8, 0x123 } } },
			{ "every offset code, in pointer-size units from the previous offset divided by the pointer size",
			  U8(0x81) + U64(0x2000'0000) + U8(0xB1) + U8(0x10) + U8(0xD1) + U16(0x0FF0) + U8(0xF1) + U32(0x10000) + U8(0x91) +
				  U8(0xA1) + U8(0x20) + U8(0xC1) + U16(0x1000) + U8(0xE1) + U16(0x40),
			  { { 1, 0x1'0000'0000 }, { 2, 0xFFFF'FF80 }, { 3, 0xFFFF'8000 }, { 4, 0x80000 }, { 5, 0x80008 }, { 6, 0x80108 }, { 7, 0x88108 }, { 8, 0x200 } } },
			{ "scaling on and off after an offset that is no whole number of pointers",
			  U8(0x61) + U16(0x1003) + U8(0x91) + U8(0x11),
			  { { 1, 0x1003 }, { 2, 0x1008 }, { 3, 0x1009 } } },
			{ "the pointer size of the header", U8(0x91) + U8(0xA1) + U8(3), { { 1, 4 }, { 2, 16 } }, 2, 4 },
			{ "format 1", U8(0x76) + U16(20) + U32(0x2000) + U8(0x13) + U8(1), { { 20, 0x2000 }, { 19, 0x2001 } }, 1 },
			{ "the shortest form of each entry",
			  U8(0xF0) + U64(0x1'0000'0000) + U32(0x2000'0000) + // offset in units: 32 bits rather than 64
				  U8(0x11) +                                     // both one up
				  U8(0x22) + U8(0xEF) + U8(0xFF) +               // 8-bit steps up; in units no shorter
				  U8(0xA3) + U8(0x80) + U8(0x20) +               // 8-bit step down; offset up 8 bits in units, 16 plain
				  U8(0x95) + U16(0xFFFF) +                       // 16-bit step down; offset one unit up
				  U8(0x31) + U8(1) +                             // offset one byte down
				  U8(0x54) + U16(0x1000) + U16(0x1000) +         // 16-bit steps up and down
				  U8(0x66) + U16(0x10) + U16(0x40) +             // both far down to 16-bit numbers
				  U8(0x07) + U32(0x20000) + U64(0x1'2345'6789) + // a 32-bit identifier, a 64-bit offset
				  U8(0xD1) + U16(0x8000) +                       // in units: 16-bit steps down and up
				  U8(0xC1) + U16(0x9000) +                       //
				  U8(0xB1) + U8(0x40) +                          // in units: an 8-bit step down
				  U8(0xE1) + U16(0x8000) +                       // in units: a 16-bit number
				  U8(0x71) + U32(0x8000'0000) +                  // a 32-bit offset, no shorter in units
				  U8(0x41) + U16(0x101),                         // a 16-bit step up
			  { { 0x1'0000'0000, 0x1'0000'0000 },
				{ 0x1'0000'0001, 0x1'0000'0001 },
				{ 0x1'0000'00F0, 0x1'0000'0100 },
				{ 0x1'0000'0070, 0x1'0000'0200 },
				{ 0xFFFF'0071, 0x1'0000'0208 },
				{ 0xFFFF'0072, 0x1'0000'0207 },
				{ 0xFFFF'1072, 0xFFFF'F207 },
				{ 0x10, 0x40 },
				{ 0x20000, 0x1'2345'6789 },
				{ 0x20001, 0x1'2341'6788 },
				{ 0x20002, 0x1'2345'E788 },
				{ 0x20003, 0x1'2345'E588 },
				{ 0x20004, 0x40000 },
				{ 0x20005, 0x8000'0000 },
				{ 0x20006, 0x8000'0101 } },
			  2,
			  8,
			  true },
		};
	}

	// Only the format and the pointer size vary between cases; the other header fields keep their
	// defaults.
	sim::AddressLibraryHeader HeaderOf(const PackedCase& a_case)
	{
		sim::AddressLibraryHeader header;
		header.format = a_case.format;
		header.pointerSize = a_case.pointerSize;
		return header;
	}

	TEST_F(PlatformAddressLibrary, DecodesEveryTypeCodeOfThePackedFormats)
	{
		for (const auto& test : PackedCases()) {
			SCOPED_TRACE(test.what);
			// The entry count in the header comes from the pairs, so a case must list exactly one
			// pair for each encoded entry.
			Publish(PackedFile(HeaderOf(test), static_cast<std::int32_t>(test.pairs.size()), test.entries));
			for (const auto& pair : test.pairs) {
				// Identifiers need not rise through the file: in the first case 300 comes after
				// 110201, and both must be found.
				EXPECT_EQ(REL::IDDatabase::offset(pair.id), pair.offset) << "identifier 0x" << std::hex << pair.id;
			}
		}
	}

	TEST(SimAddressLibrary, WritesEachPackedEntryInItsShortestForm)
	{
		for (const auto& test : PackedCases()) {
			// The other cases choose codes to cover the decoder, not to save space. The first, for
			// example, stores 0x200 in 32 bits where 16 would do, so the writer's bytes would
			// differ.
			if (test.written) {
				SCOPED_TRACE(test.what);
				EXPECT_EQ(Hex(sim::EncodeAddressLibrary(HeaderOf(test), test.pairs)),
						  Hex(PackedFile(HeaderOf(test), static_cast<std::int32_t>(test.pairs.size()), test.entries)));
			}
		}
	}

	TEST_F(PlatformAddressLibrary, FormatFiveGivesTheOffsetAtTheIdentifiersIndex)
	{
		// The position is the identifier, so identifier 3 has offset 0x30. The last value has its
		// top bit set and must not come back sign-extended.
		const std::uint32_t offsets[] = { 0, 0x10, 0, 0x30, 0xFFFF'FFF0 };
		Publish(IndexedFile(Header(AddressLibraryFormat::Indexed), 5, offsets));

		EXPECT_EQ(REL::IDDatabase::offset(1), 0x10u);
		EXPECT_EQ(REL::IDDatabase::offset(3), 0x30u);
		EXPECT_EQ(REL::IDDatabase::offset(4), 0xFFFF'FFF0u);
	}

	TEST(SimAddressLibrary, WritesFormatFiveWithAnOffsetForEveryIdentifierUpToTheLast)
	{
		const auto                             header = Header(AddressLibraryFormat::Indexed);
		const std::uint32_t                    expected[] = { 0, 0x10, 0, 0x30 };
		// Given out of order and with gaps. The highest identifier is 3, so four offsets are
		// written, with 0 for the missing identifiers 0 and 2.
		const std::vector<AddressLibraryEntry> entries{ { 3, 0x30 }, { 1, 0x10 } };
		EXPECT_EQ(Hex(sim::EncodeAddressLibrary(header, entries)), Hex(IndexedFile(header, 4, expected)));

		// One more than the largest 32-bit value. The writer must refuse it rather than cut it
		// down to 0.
		const std::vector<AddressLibraryEntry> tooFar{ { 1, 0x1'0000'0000 } };
		EXPECT_THROW(static_cast<void>(sim::EncodeAddressLibrary(header, tooFar)), std::invalid_argument) << "offsets are 32 bits";
	}

	TEST_F(PlatformAddressLibrary, FileOfTheGameVersionIsReadOnceUntilReset)
	{
		EXPECT_EQ(REL::IDDatabase::file_name(), "Data/SFSE/Plugins/versionlib-1-8-86-0.bin") << "the name the README gives players";
		// The simulated game writes the file and the kit reads it, so both must arrive at the same
		// name.
		EXPECT_EQ(REL::IDDatabase::file_name(), sim::AddressLibraryFile().generic_string());

		const std::vector<AddressLibraryEntry> first{ { 3, 0x300 }, { 7, 0x700 }, { 900000, 0x123456 } };
		Publish(sim::EncodeAddressLibrary({}, first));
		EXPECT_EQ(REL::IDDatabase::offset(3), 0x300u);
		EXPECT_EQ(REL::ID(7).address(), REL::Module::base() + 0x700);

		// With the file gone, a lookup can succeed only from the table already in memory.
		fs::remove(REL::IDDatabase::file_name());
		EXPECT_EQ(REL::IDDatabase::offset(900000), 0x123456u) << "the table stays loaded";

		// Identifier 7 moves from 0x700 to 0x777, so an answer from the old table would show.
		const std::vector<AddressLibraryEntry> second{ { 7, 0x777 } };
		Publish(sim::EncodeAddressLibrary({}, second));
		EXPECT_EQ(REL::IDDatabase::offset(7), 0x777u) << "read again after a reset";
	}

	// Stand-ins for the game's string pool and heap, reached only through the address table.
	namespace fake
	{
		// One list for both functions, so a test can check their order as well as their arguments.
		std::vector<std::string> events;
		// Strings hold pointers to this text. Adding to the end of a deque does not move its
		// elements, whereas a growing vector would, leaving those pointers dangling.
		std::deque<std::string>  pool;

		void Set(RE::BSFixedString* a_string, const char* a_text, std::uint8_t a_flag)
		{
			events.push_back("set " + std::string(a_text) + " flag " + std::to_string(a_flag));
			a_string->_data = pool.emplace_back(a_text).c_str();
		}

		void Release(RE::BSFixedString* a_string)
		{
			// The text is recorded before the pointer is cleared on the next line.
			events.push_back("release " + std::string(a_string->c_str()));
			a_string->_data = nullptr;
		}

		RE::MemoryManager* const manager = reinterpret_cast<RE::MemoryManager*>(0x1000);
		bool                     refuse = false;
		int                      liveBlocks = 0;

		RE::MemoryManager* GetManager()
		{
			return manager;
		}

		// Arguments other than the expected ones get null, as a refusal does, so a call made the
		// wrong way shows up as a failed allocation.
		void* Allocate(RE::MemoryManager* a_manager, std::size_t a_size, std::uint32_t a_alignment, bool a_aligned)
		{
			if (refuse || a_manager != manager || a_alignment != 0 || a_aligned) {
				return nullptr;
			}
			++liveBlocks;
			return std::malloc(a_size);
		}

		// A call with the wrong manager or the aligned flag frees nothing, and the block stays in
		// the live count.
		void Free(RE::MemoryManager* a_manager, void* a_block, bool a_aligned)
		{
			if (a_manager == manager && !a_aligned) {
				--liveBlocks;
				std::free(a_block);
			}
		}

		// The address table gets the address of this variable, not its value, as it would for a
		// global of the game.
		RE::SettingCollection* settings = nullptr;
	} // namespace fake

	// Turns a function or variable of this test into a table entry. The subtraction is unsigned,
	// so a target below the module's base works too: the offset wraps around, and adding the base
	// wraps it back to the target's address.
	template <class T>
	AddressLibraryEntry EntryFor(REL::ID a_id, T* a_target)
	{
		return { a_id.id(), reinterpret_cast<std::uintptr_t>(a_target) - REL::Module::base() };
	}

	class PlatformGameServices : public PlatformAddressLibrary
	{
	protected:
		void SetUp() override
		{
			// Must come first: it creates the folder the table is written to and makes it the
			// working directory.
			PlatformAddressLibrary::SetUp();
			const std::vector<AddressLibraryEntry> entries{
				EntryFor(RE::ID::FixedStringSet, &fake::Set),
				EntryFor(RE::ID::FixedStringRelease, &fake::Release),
				EntryFor(RE::ID::MemoryManager, &fake::GetManager),
				EntryFor(RE::ID::MemoryManagerAllocate, &fake::Allocate),
				EntryFor(RE::ID::MemoryManagerDeallocate, &fake::Free),
				EntryFor(RE::ID::SettingCollection, &fake::settings),
			};
			Publish(sim::EncodeAddressLibrary({}, entries));
			fake::events.clear();
			fake::refuse = false;
			fake::liveBlocks = 0;
		}
	};

	TEST_F(PlatformGameServices, LocalizedStringKeepsTheTranslationTagOfTheOldText)
	{
		struct Case
		{
			const char* old;
			const char* expected;
		};
		// The tag is kept up to and including its ">". "<ID" has no "=" and so counts as ordinary
		// text, which is replaced whole.
		const Case cases[] = {
			{ "<ID=00012345>Old Sword", "<ID=00012345>New" },
			{ "<ID=12", "<ID=12New" }, // a tag cut short is copied no further than the old text
			{ "<ID=", "<ID=New" },
			{ "<ID", "New" },
			{ "Plain name", "New" },
			{ nullptr, "New" },
		};
		for (const auto& test : cases) {
			SCOPED_TRACE(test.old ? test.old : "(no text)");
			RE::BGSLocalizedString name{};
			name._text._data = test.old;
			fake::events.clear();

			RE::LocalizedStringAssign(name, "New");

			EXPECT_EQ(name.view(), test.expected);
			// The old string is released before the new one is set, yet the new text begins with
			// the old one's tag, so it has to be put together before the release.
			const std::vector<std::string> expectedEvents{ "release " + std::string(test.old ? test.old : ""),
														   "set " + std::string(test.expected) + " flag 1" };
			EXPECT_EQ(fake::events, expectedEvents);
		}
	}

	TEST_F(PlatformGameServices, GameArraysLiveOnTheGameHeap)
	{
		RE::BSTArray<std::uint32_t> array{};
		for (std::uint32_t i = 0; i < 9; ++i) {
			array.push_back(i);
		}
		EXPECT_EQ(array.size(), 9u);
		// However often nine additions made the array grow, one live block means that each
		// outgrown one was given back.
		EXPECT_EQ(fake::liveBlocks, 1);
		array.release();
		EXPECT_EQ(fake::liveBlocks, 0);
	}

	TEST_F(PlatformGameServices, GlobalsAreReadAtEachUse)
	{
		fake::settings = reinterpret_cast<RE::SettingCollection*>(0x2000);
		EXPECT_EQ(RE::GetSettingCollection(), fake::settings);
		// The variable changes after the first call; a pointer remembered from that call would
		// still be 0x2000.
		fake::settings = reinterpret_cast<RE::SettingCollection*>(0x3000);
		EXPECT_EQ(RE::GetSettingCollection(), fake::settings);
	}

	using PlatformGameServicesDeathTest = PlatformGameServices;

	TEST_F(PlatformGameServicesDeathTest, RefusedHeapBlockIsNullOrTheKitsOutOfMemory)
	{
		fake::refuse = true;
		EXPECT_EQ(RE::GameHeapAllocate(16), nullptr);
		// The call runs in a child process, so its fatal error does not end the test run.
		EXPECT_DEATH(static_cast<void>(RE::GameHeapAllocateOrFail(16)), "Fatal error: out of memory");
	}
} // namespace
