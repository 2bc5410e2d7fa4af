// Game calls resolve their address-library identifier once and keep the address; a new address table
// makes them resolve again.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <RE/GameServices.h>
#include <RE/TESDataHandler.h>
#include <REL/Relocation.h>

#include "support/Harness.h"

namespace
{
	namespace fs = std::filesystem;

	std::string WorldOf(const std::string& a_plugin)
	{
		return R"({"plugins":[")" + a_plugin + R"("],"settings":{},"forms":[
			{ "type": "Misc", "plugin": ")" +
			   a_plugin + R"(", "id": "000800" }]})";
	}

	using PlatformRelocationDeathTest = testing::Test;

	// With the table file gone and the loaded table forgotten, a call made before still reaches the
	// game: it looks nothing up any more. After ReloadAddressLibrary() the next call resolves again,
	// here against no file at all, which is the kit's fatal error.
	TEST_F(PlatformRelocationDeathTest, AGameCallResolvesOnceUntilTheNextTable)
	{
		vtest::InProcessGame inProcess(WorldOf("Starfield.esm"));
		RE::TESForm* const   form = inProcess.game().FindByFormID(0x800);
		ASSERT_NE(form, nullptr);
		EXPECT_EQ(RE::LookupFormByID(0x800), form);

		fs::remove(REL::IDDatabase::file_name());
		REL::IDDatabase::reset();
		EXPECT_EQ(RE::LookupFormByID(0x800), form);
		EXPECT_EQ(inProcess.game().FormIDLookups(), 2u);

		REL::ReloadAddressLibrary();
		EXPECT_DEATH(static_cast<void>(RE::LookupFormByID(0x800)), "is missing or unreadable");
	}

	// One game after another in one process: the calls reach the game that runs now.
	TEST(PlatformRelocation, AFreshGameIsTheOneTheCallsReach)
	{
		for (const std::string plugin : { "First.esm", "Second.esm" }) {
			SCOPED_TRACE(plugin);
			vtest::InProcessGame      inProcess(WorldOf(plugin));
			RE::TESDataHandler* const handler = RE::GetDataHandler();
			ASSERT_NE(handler, nullptr);
			ASSERT_EQ(handler->files.size(), 1u);
			EXPECT_EQ(std::string(handler->files[0]->GetFilename()), plugin);
			EXPECT_EQ(RE::LookupFormByID(0x800), inProcess.game().FindByFormID(0x800));
		}
	}
} // namespace
