// The call writer: a 5-byte CALL in read-only code really goes to the hook afterwards, and the hook can
// call through to what the site called before.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <SFSE/Trampoline.h>

#include "support/Os.h"

namespace
{
	using Function = int (*)(int);

	int Original(int a_value)
	{
		return a_value * 2;
	}

	// Set from what write_call returns before the redirected call runs; Hook calls through it
	// without a null check.
	Function g_callThrough = nullptr;
	int      g_hookCalls = 0;

	// Adding 1 makes both steps visible in one number: for 20, Original gives 40 and the hook 41.
	int Hook(int a_value)
	{
		++g_hookCalls;
		return g_callThrough(a_value) + 1;
	}

	// Stands for a page of game code: inside the executable, so within reach of its base.
	struct alignas(4096) CodePage
	{
		std::uint8_t bytes[4096];
	};
	// Page protection works on whole pages, so the object fills and aligns to one; other globals
	// then keep their access when it turns read-only.
	CodePage g_code;

	std::uintptr_t Address(const void* a_pointer)
	{
		return reinterpret_cast<std::uintptr_t>(a_pointer);
	}
	std::uintptr_t Address(Function a_function)
	{
		return reinterpret_cast<std::uintptr_t>(a_function);
	}

	// The displacement counts from the end of the 5-byte instruction, hence the + 5: a target at
	// site + 0x105 gives 0x100. It has 32 bits and the cast does not check, so the target must lie
	// within 2 GB of the site.
	void PlaceCall(std::uint8_t* a_site, std::uintptr_t a_target)
	{
		const auto rel32 = static_cast<std::int32_t>(static_cast<std::intptr_t>(a_target - (Address(a_site) + 5)));
		a_site[0] = 0xE8;
		std::memcpy(a_site + 1, &rel32, sizeof(rel32));
	}

	// What the processor does with the call at a_site.
	Function DecodeCall(const std::uint8_t* a_site)
	{
		std::int32_t rel32 = 0;
		std::memcpy(&rel32, a_site + 1, sizeof(rel32));
		// The sign is kept while widening, so a negative displacement leads to an address before
		// the site.
		return reinterpret_cast<Function>(Address(a_site) + 5 + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(rel32)));
	}

	class PlatformTrampoline : public testing::Test
	{
	protected:
		void SetUp() override
		{
			std::memset(g_code.bytes, 0xCC, sizeof(g_code.bytes));
			g_hookCalls = 0;
			g_callThrough = nullptr;
		}
		// The next SetUp fills the page, which would fault if it were still read-only.
		void TearDown() override { vtest::os::ProtectPages(&g_code, sizeof(g_code), vtest::os::PageAccess::ReadWrite); }

		void ProtectCode() { ASSERT_TRUE(vtest::os::ProtectPages(&g_code, sizeof(g_code), vtest::os::PageAccess::ReadOnly)); }

		std::uint8_t* site = g_code.bytes + 0x100;
	};

	TEST_F(PlatformTrampoline, RedirectsACallInReadOnlyCodeAndReturnsTheOldTarget)
	{
		PlaceCall(site, Address(&Original));
		ProtectCode();
		SFSE::Trampoline trampoline("Test Trampoline");
		trampoline.create(64);

		g_callThrough = reinterpret_cast<Function>(trampoline.write_call<5>(Address(site), Address(&Hook)));

		EXPECT_EQ(g_callThrough, &Original);
		EXPECT_EQ(site[0], 0xE8);
		EXPECT_EQ(vtest::os::PagePermissions(site), "r--") << "the page's protection is put back";
		// One redirected call takes one slot of 14 bytes; the death test sizes its trampoline by
		// this.
		EXPECT_EQ(trampoline.allocated_size(), 14u);
		const Function target = DecodeCall(site);
		EXPECT_NE(target, &Hook) << "the call goes through a slot of the trampoline";
		EXPECT_EQ(target(20), 41);
		EXPECT_EQ(g_hookCalls, 1);
	}

	using PlatformTrampolineDeathTest = PlatformTrampoline;

	TEST_F(PlatformTrampolineDeathTest, RefusesWhatItCannotWriteSafely)
	{
		SFSE::Trampoline trampoline("Test Trampoline");
		trampoline.create(14);

		site[0] = 0x90;
		// The death statement runs in a child process, so here the trampoline still has its 14
		// bytes for the valid write below.
		EXPECT_DEATH(static_cast<void>(trampoline.write_call<5>(Address(site), Address(&Hook))),
					 "Fatal error: The game code at 0x\\w+ is not the call the plugin expects \\(first byte 90\\); this game version is not supported by the plugin\\.");
		EXPECT_EQ(site[0], 0x90);

		std::uint8_t* second = site + 16;
		PlaceCall(site, Address(&Original));
		PlaceCall(second, Address(&Original));
		static_cast<void>(trampoline.write_call<5>(Address(site), Address(&Hook)));
		EXPECT_DEATH(static_cast<void>(trampoline.write_call<5>(Address(second), Address(&Hook))),
					 "Fatal error: The trampoline \"Test Trampoline\" is full \\(14 of 14 bytes used, 14 more needed\\)");
	}
} // namespace
