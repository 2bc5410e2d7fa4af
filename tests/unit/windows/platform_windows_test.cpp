// The platform layer's Windows services against the real system (or Wine): the lock, executable memory
// near the game and the page protection for writing calls, the last error's text, 8-bit file names, the
// documents folder and the debugger output of the log.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>
#include <windows.h>

#include <REL/Relocation.h>
#include <SFSE/Interfaces.h>
#include <WinAPI/CriticalSection.h>
#include <WinAPI/System.h>

#include "support/Os.h"

namespace
{
	using vtest::os::PagePermissions;

	// A near call or jump on x64 holds a signed 32-bit displacement, so its target must lie within
	// 2 GB on either side.
	constexpr std::uintptr_t kTwoGigabytes = 0x80000000;

	std::uintptr_t Address(const void* a_pointer)
	{
		return reinterpret_cast<std::uintptr_t>(a_pointer);
	}

	// Subtracts the smaller from the larger, because an unsigned difference below zero would wrap
	// to a huge distance.
	std::uintptr_t Distance(std::uintptr_t a_left, std::uintptr_t a_right)
	{
		return a_left > a_right ? a_left - a_right : a_right - a_left;
	}

	// Protection applies to whole pages, so the fixture below sizes and places its two regions by
	// this value.
	std::size_t PageSize()
	{
		SYSTEM_INFO info{};
		GetSystemInfo(&info);
		return info.dwPageSize;
	}

	struct VirtualFreeDeleter
	{
		// MEM_RELEASE requires a size of 0 and the base address of the allocation, so a
		// VirtualBlock must own the start of a block, not a pointer into it.
		void operator()(void* a_block) const { VirtualFree(a_block, 0, MEM_RELEASE); }
	};
	using VirtualBlock = std::unique_ptr<void, VirtualFreeDeleter>;

	TEST(WindowsCriticalSection, TheHolderMayEnterAgainAndOtherThreadsWaitForTheLastLeave)
	{
		WinAPI::CriticalSection section;
		section.Enter();
		section.Enter();
		section.Leave();

		std::atomic<bool> entered{ false };
		std::thread       other([&] {
            section.Enter();
            entered = true;
            section.Leave();
        });
		// Gives the other thread time to reach Enter and block there. A lock that the first Leave
		// had freed would let it set the flag in this time.
		Sleep(100);
		EXPECT_FALSE(entered) << "entered twice and left once: still held";
		section.Leave();
		// The join has to come after the last Leave, as the other thread cannot finish while the
		// section is held.
		other.join();
		EXPECT_TRUE(entered);
	}

	// Near the executable (where the game's code is), near a low address with little room below it, and
	// near an address far from anything this process has mapped.
	TEST(WindowsExecutableMemory, LandsWithinReachOfTheAddressItIsAskedForAndRuns)
	{
		// 0x10000000 has only 256 MB below it, so a search reaching 2 GB downwards would run past
		// address zero.
		const std::uintptr_t places[] = { REL::Module::base(), 0x10000000, 0x200000000000 };
		for (const std::uintptr_t place : places) {
			SCOPED_TRACE(testing::Message() << "near 0x" << std::hex << place);
			const VirtualBlock block(WinAPI::AllocateExecutableNear(place, 64));
			ASSERT_NE(block, nullptr);
			EXPECT_LT(Distance(Address(block.get()), place), kTwoGigabytes);
			EXPECT_EQ(PagePermissions(block.get()), "rwx");

			// mov eax, 0x2A; ret
			constexpr std::uint8_t kReturn42[] = { 0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3 };
			std::memcpy(block.get(), kReturn42, sizeof(kReturn42));
			// The processor must not run stale instructions from this address, so the flush comes
			// between the copy and the call.
			WinAPI::FlushInstructionCache(Address(block.get()), sizeof(kReturn42));
			EXPECT_EQ(reinterpret_cast<int (*)()>(block.get())(), 42);
		}
		// A request for no bytes gives null even at a place where 64 bytes could be had.
		EXPECT_EQ(WinAPI::AllocateExecutableNear(REL::Module::base(), 0), nullptr);
	}

	// Two pages standing for the game's image: code, then read-only data.
	class WindowsScopedWritable : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// Both pages start out writable so that they can be filled; the final protections are
			// set only afterwards. One allocation keeps them adjacent, which the test of a range
			// over both needs.
			_pages.reset(VirtualAlloc(nullptr, 2 * PageSize(), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
			ASSERT_NE(_pages, nullptr);
			std::memset(_pages.get(), 0xCC, 2 * PageSize());
			ASSERT_TRUE(vtest::os::ProtectPages(code(), PageSize(), vtest::os::PageAccess::ReadExecute));
			ASSERT_TRUE(vtest::os::ProtectPages(data(), PageSize(), vtest::os::PageAccess::ReadOnly));
		}

		[[nodiscard]] std::uint8_t* code() const { return static_cast<std::uint8_t*>(_pages.get()); }
		[[nodiscard]] std::uint8_t* data() const { return code() + PageSize(); }

	private:
		VirtualBlock _pages;
	};

	TEST_F(WindowsScopedWritable, OpensAPageForWritingKeepingItsExecuteRightAndPutsItBack)
	{
		const struct
		{
			std::uint8_t* page;
			const char*   whileWritable;
			const char*   afterwards;
		} cases[] = {
			{ code(), "rwx", "r-x" },
			{ data(), "rw-", "r--" },
		};
		for (const auto& page : cases) {
			SCOPED_TRACE(page.afterwards);
			{
				// The inner scope matters: the protection is put back when this object is
				// destroyed, and the checks after the brace look at the page in that state.
				const WinAPI::ScopedWritable writable(Address(page.page + 16), 5);
				ASSERT_TRUE(writable.ok());
				// The data page must become "rw-" and not "rwx": opening a page for writing must
				// not make it executable.
				EXPECT_EQ(PagePermissions(page.page), page.whileWritable);
				page.page[16] = 0xE8;
			}
			EXPECT_EQ(page.page[16], 0xE8);
			EXPECT_EQ(PagePermissions(page.page), page.afterwards);
		}
	}

	// Putting back one protection over both would change the other page.
	TEST_F(WindowsScopedWritable, RefusesARangeOverTwoProtectionsAndSaysWhy)
	{
		{
			// Five bytes starting two before the boundary: two lie in the code page and three in
			// the data page.
			const WinAPI::ScopedWritable writable(Address(data() - 2), 5);
			EXPECT_FALSE(writable.ok());
			// Asked for straight after the refusal, before another system call can replace the
			// thread's last error.
			EXPECT_FALSE(WinAPI::GetLastErrorText().empty());
		}
		// Checked after the refused object is gone, so neither the attempt nor its destruction may
		// have changed a page.
		EXPECT_EQ(PagePermissions(code()), "r-x");
		EXPECT_EQ(PagePermissions(data()), "r--");
	}

	TEST(WindowsLastErrorText, IsTheSystemsMessageWithoutItsLineBreak)
	{
		std::set<std::string> texts;
		for (const DWORD code : { ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED }) {
			SCOPED_TRACE(code);
			SetLastError(code);
			const std::string text = WinAPI::GetLastErrorText();
			ASSERT_FALSE(text.empty());
			// Windows ends its message texts with a carriage return and a line feed; both have to
			// be removed.
			EXPECT_NE(text.back(), '\n');
			EXPECT_NE(text.back(), '\r');
			texts.insert(text);
		}
		EXPECT_EQ(texts.size(), 3u) << "each code has its own text";

		// Codes with the customer bit set have no system message.
		SetLastError(0x20001234);
		// With no message to show, the text falls back to the code in decimal: 0x20001234 is
		// 536875572.
		EXPECT_EQ(WinAPI::GetLastErrorText(), "error code 536875572");
	}

	TEST(WindowsFileNames, AreNarrowedToTheCodePageWithQuestionMarksForWhatItLacks)
	{
		if (GetACP() != 1252) {
			GTEST_SKIP() << "the expected names are those of code page 1252; this system uses code page " << GetACP();
		}
		// Some narrow names are split into two literals because a hex escape takes every hex digit
		// after it: the b of "ber" would otherwise become part of \xFC, and the d after \xF3
		// likewise.
		const struct
		{
			const wchar_t* wide;
			const char*    narrow;
		} cases[] = {
			{ L"plain.txt", "plain.txt" },
			{ L"caf\u00E9 \u00FCber.txt", "caf\xE9 \xFC"
										  "ber.txt" },
			{ L"\u65E5\u672C.txt", "??.txt" },
			{ L"\u0141\u00F3d\u017A.txt", "?\xF3"
										  "d?.txt" }, // no look-alike 'L' or 'z'
			{ L"", "" },
		};
		for (const auto& name : cases) {
			SCOPED_TRACE(name.narrow);
			EXPECT_EQ(WinAPI::NarrowFileName(std::filesystem::path(name.wide)), name.narrow);
		}
	}

	TEST(WindowsDocumentsFolder, IsAnExistingAbsoluteFolder)
	{
		const auto documents = WinAPI::DocumentsFolder();
		ASSERT_FALSE(documents.empty());
		EXPECT_TRUE(documents.is_absolute()) << documents.string();
		EXPECT_TRUE(std::filesystem::is_directory(documents)) << documents.string();
	}

	// OutputDebugString hands its text to a debugger by raising DBG_PRINTEXCEPTION_C; a vectored handler
	// sees it first, as a debugger would.
	std::vector<std::string> g_debuggerLines;

	// Takes only the debugger text and passes other exceptions on to the handlers after it. The
	// record holds the length first and the text's address second; the length counts the
	// terminating zero, so strnlen leaves that out of the stored line.
	LONG CALLBACK CatchDebuggerOutput(EXCEPTION_POINTERS* a_exception)
	{
		const EXCEPTION_RECORD& record = *a_exception->ExceptionRecord;
		if (record.ExceptionCode != DBG_PRINTEXCEPTION_C || record.NumberParameters < 2) {
			return EXCEPTION_CONTINUE_SEARCH;
		}
		const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
		const auto  length = static_cast<std::size_t>(record.ExceptionInformation[0]);
		g_debuggerLines.emplace_back(text, strnlen(text, length));
		// Marks the exception as handled, so the program goes on after the raise and later
		// handlers do not see it.
		return EXCEPTION_CONTINUE_EXECUTION;
	}

	TEST(WindowsDebuggerOutput, ReceivesEveryLineOfThePluginsLog)
	{
		// InitLogging is expected to replace the default logger, so the old one is kept and put
		// back for the tests that follow.
		const auto previous = spdlog::default_logger();
		g_debuggerLines.clear();
		// A nonzero first argument puts this handler ahead of those already registered.
		void* handler = AddVectoredExceptionHandler(1, CatchDebuggerOutput);
		ASSERT_NE(handler, nullptr);

		SFSE::InitLogging();
		spdlog::info("a line for the debugger");

		// Handler and logger are put back before the assertions, because a failing ASSERT returns
		// at once and would leave both in place.
		RemoveVectoredExceptionHandler(handler);
		spdlog::set_default_logger(previous);
		// Exactly one line: setting up the log must send nothing to the debugger itself.
		ASSERT_EQ(g_debuggerLines.size(), 1u);
		EXPECT_NE(g_debuggerLines.front().find("a line for the debugger"), std::string::npos) << g_debuggerLines.front();
	}
} // namespace
