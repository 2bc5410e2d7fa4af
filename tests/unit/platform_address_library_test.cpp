// The address library read from the game's file, and game services resolved through it to stand-in
// game functions of this test.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <RE/BSTArray.h>
#include <RE/GameServices.h>
#include <REL/IDDatabaseFile.h>
#include <REL/Relocation.h>

namespace
{
	namespace fs = std::filesystem;

	std::string TableFile(const std::vector<REL::file::Entry>& a_entries, std::uint32_t a_count, const char (&a_magic)[5] = "VLIB",
						  std::uint32_t a_format = REL::file::kFormat)
	{
		REL::file::Header header{};
		std::memcpy(header.magic, a_magic, sizeof(header.magic));
		header.format = a_format;
		header.count = a_count;
		std::string bytes(reinterpret_cast<const char*>(&header), sizeof(header));
		bytes.append(reinterpret_cast<const char*>(a_entries.data()), a_entries.size() * sizeof(REL::file::Entry));
		return bytes;
	}

	std::string TableFile(const std::vector<REL::file::Entry>& a_entries)
	{
		return TableFile(a_entries, static_cast<std::uint32_t>(a_entries.size()));
	}

	template <class T>
	REL::file::Entry EntryFor(REL::ID a_id, T* a_target)
	{
		const auto address = reinterpret_cast<std::intptr_t>(a_target);
		return { a_id.id(), address - static_cast<std::intptr_t>(REL::Module::base()) };
	}

	// A game folder of its own as the working directory, with no table loaded yet.
	class PlatformAddressLibrary : public testing::Test
	{
	protected:
		void SetUp() override
		{
			static std::atomic<int> counter{ 0 };
			_root = fs::temp_directory_path() / ("vessmark-platform-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
			fs::create_directories(_root / "Data/SFSE/Plugins");
			_previous = fs::current_path();
			fs::current_path(_root);
			REL::ReloadAddressLibrary(); // the game services here resolve against this test's tables
		}
		void TearDown() override
		{
			REL::ReloadAddressLibrary();
			fs::current_path(_previous);
			std::error_code ignored;
			fs::remove_all(_root, ignored);
		}

		static void Publish(const std::string& a_bytes)
		{
			std::ofstream(REL::file::kName, std::ios::binary) << a_bytes;
		}

	private:
		fs::path _root;
		fs::path _previous;
	};

	TEST_F(PlatformAddressLibrary, ResolvesIdentifiersFromTheFileReadOnce)
	{
		Publish(TableFile({ { 7, 0x700 }, { 3, 0x300 }, { 900000, 0x123456 } }));

		EXPECT_EQ(REL::IDDatabase::offset(3), 0x300u);
		EXPECT_EQ(REL::IDDatabase::offset(900000), 0x123456u);
		EXPECT_EQ(REL::ID(7).address(), REL::Module::base() + 0x700);

		fs::remove(REL::file::kName);
		EXPECT_EQ(REL::IDDatabase::offset(7), 0x700u) << "the table stays loaded";
		REL::IDDatabase::reset();
		EXPECT_DEATH(static_cast<void>(REL::IDDatabase::offset(7)), "is missing or unreadable");
	}

	using PlatformAddressLibraryDeathTest = PlatformAddressLibrary;

	TEST_F(PlatformAddressLibraryDeathTest, FailsWithAMessageTheUserCanActOn)
	{
		struct Case
		{
			const char*                what;
			std::optional<std::string> file;
			std::uint64_t              id;
			const char*                message;
		};
		const std::vector<REL::file::Entry> entries{ { 1, 0x10 }, { 2, 0x20 } };
		const Case                          cases[] = {
									 { "no file", std::nullopt, 1,
									   "Fatal error: The address library file Data/SFSE/Plugins/versionlib-1-8-86-0\\.bin is missing or unreadable; "
																"install the address library for this game version\\." },
									 { "foreign file", TableFile(entries, 2, "ABCD"), 1,
									   "Fatal error: The address library file Data/SFSE/Plugins/versionlib-1-8-86-0\\.bin is damaged \\(not an address library\\); "
																"reinstall the address library for this game version\\." },
									 { "newer format", TableFile(entries, 2, "VLIB", REL::file::kFormat + 1), 1, "is damaged \\(unknown format\\)" },
									 { "cut short", TableFile(entries, 3), 1, "is damaged \\(shorter than its header says\\)" },
									 { "header only", std::string(4, 'V'), 1, "is damaged \\(no header\\)" },
									 { "unknown identifier", TableFile(entries), 42,
									   "Fatal error: The address library has no entry for identifier 42; this game version is not supported by the plugin, "
																"please wait for an update\\." },
		};
		for (const auto& test : cases) {
			SCOPED_TRACE(test.what);
			REL::IDDatabase::reset();
			std::error_code ignored;
			fs::remove(REL::file::kName, ignored);
			if (test.file) {
				Publish(*test.file);
			}
			EXPECT_DEATH(static_cast<void>(REL::IDDatabase::offset(test.id)), test.message);
		}
	}

	// Stand-ins for the game's string pool and heap, reached only through the address table.
	namespace fake
	{
		std::vector<std::string> events;
		std::deque<std::string>  pool;

		void Set(RE::BSFixedString* a_string, const char* a_text, std::uint8_t a_flag)
		{
			events.push_back("set " + std::string(a_text) + " flag " + std::to_string(a_flag));
			a_string->_data = pool.emplace_back(a_text).c_str();
		}

		void Release(RE::BSFixedString* a_string)
		{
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

		void* Allocate(RE::MemoryManager* a_manager, std::size_t a_size, std::uint32_t a_alignment, bool a_aligned)
		{
			if (refuse || a_manager != manager || a_alignment != 0 || a_aligned) {
				return nullptr;
			}
			++liveBlocks;
			return std::malloc(a_size);
		}

		void Free(RE::MemoryManager* a_manager, void* a_block, bool a_aligned)
		{
			if (a_manager == manager && !a_aligned) {
				--liveBlocks;
				std::free(a_block);
			}
		}

		RE::SettingCollection* settings = nullptr;
	} // namespace fake

	class PlatformGameServices : public PlatformAddressLibrary
	{
	protected:
		void SetUp() override
		{
			PlatformAddressLibrary::SetUp();
			Publish(TableFile({
				EntryFor(RE::ID::FixedStringSet, &fake::Set),
				EntryFor(RE::ID::FixedStringRelease, &fake::Release),
				EntryFor(RE::ID::MemoryManager, &fake::GetManager),
				EntryFor(RE::ID::MemoryManagerAllocate, &fake::Allocate),
				EntryFor(RE::ID::MemoryManagerDeallocate, &fake::Free),
				EntryFor(RE::ID::SettingCollection, &fake::settings),
			}));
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
		EXPECT_EQ(fake::liveBlocks, 1);
		array.release();
		EXPECT_EQ(fake::liveBlocks, 0);
	}

	TEST_F(PlatformGameServices, GlobalsAreReadAtEachUse)
	{
		fake::settings = reinterpret_cast<RE::SettingCollection*>(0x2000);
		EXPECT_EQ(RE::GetSettingCollection(), fake::settings);
		fake::settings = reinterpret_cast<RE::SettingCollection*>(0x3000);
		EXPECT_EQ(RE::GetSettingCollection(), fake::settings);
	}

	using PlatformGameServicesDeathTest = PlatformGameServices;

	TEST_F(PlatformGameServicesDeathTest, RefusedHeapBlockIsNullOrTheKitsOutOfMemory)
	{
		fake::refuse = true;
		EXPECT_EQ(RE::GameHeapAllocate(16), nullptr);
		EXPECT_DEATH(static_cast<void>(RE::GameHeapAllocateOrFail(16)), "Fatal error: out of memory");
	}
} // namespace
