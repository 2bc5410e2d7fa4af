// The simulated game's services, reached the way the plugin reaches them: through the address table
// the game publishes and the platform's wrappers around each identifier.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <RE/GameServices.h>
#include <REL/Relocation.h>
#include <sim/Game.h>

#include "support/AddressLibraryBytes.h"
#include "support/Harness.h"
#include "support/Os.h"

namespace
{
	// The first letter of a setting's name decides its type: f a float, i and u a signed and an
	// unsigned integer, b a bool, s a string.
	constexpr std::string_view kWorld = R"({
		"plugins": ["Starfield.esm"],
		"settings": { "fScale": 1.5, "iCount": 3, "uLimit": 7, "bEnabled": false, "sGreeting": "Hello" }
	})";

	class SimServices : public testing::Test
	{
	protected:
		// Members are built before this body runs, so the game exists when the identifiers are
		// read again.
		SimServices() { REL::ReloadAddressLibrary(); }
		// Runs while _game still exists, since members are destroyed after the destructor's body.
		~SimServices() override { REL::ReloadAddressLibrary(); }

		sim::Game& game() { return _game.game(); }

		vtest::InProcessGame _game{ kWorld };
	};

	TEST_F(SimServices, HeapCountsBlocksAndRefusesBadFrees)
	{
		// The world has taken blocks of its own, so the counts below are compared with this
		// snapshot and not with zero.
		const sim::HeapStats before = game().Heap();
		void* const          block = RE::GameHeapAllocate(24);
		ASSERT_NE(block, nullptr);
		EXPECT_TRUE(game().IsLiveHeapBlock(block));
		EXPECT_EQ(game().Heap().liveBlocks, before.liveBlocks + 1);

		RE::GameHeapFree(block);
		EXPECT_FALSE(game().IsLiveHeapBlock(block));
		// A bad free is counted and named, and the process goes on. It must not raise the count of
		// good frees, which stays at one.
		RE::GameHeapFree(block); // twice
		int foreign = 0;
		RE::GameHeapFree(&foreign);

		const sim::HeapStats after = game().Heap();
		EXPECT_EQ(after.liveBlocks, before.liveBlocks);
		EXPECT_EQ(after.allocations, before.allocations + 1);
		EXPECT_EQ(after.frees, before.frees + 1);
		EXPECT_EQ(after.badFrees, 2u);
		// Faults are kept in the order they happened: the double free first, then the address of a
		// local variable.
		const auto faults = game().Faults();
		ASSERT_EQ(faults.size(), 2u);
		EXPECT_TRUE(faults[0].starts_with("heap: double free of block"));
		EXPECT_TRUE(faults[1].starts_with("heap: free of a block the heap never gave out"));
	}

	TEST_F(SimServices, HeapRefusesTheNextAllocationsOnRequest)
	{
		// The request is a countdown: the next two calls give null and the third succeeds again.
		// The refusals are counted apart, so refused stays 2 after the good allocation.
		game().RefuseAllocations(2);
		EXPECT_EQ(RE::GameHeapAllocate(8), nullptr);
		EXPECT_EQ(RE::GameHeapAllocate(8), nullptr);
		void* const block = RE::GameHeapAllocate(8);
		EXPECT_NE(block, nullptr);
		RE::GameHeapFree(block);
		EXPECT_EQ(game().Heap().refused, 2u);
	}

	TEST_F(SimServices, StringPoolCountsReferencesPerText)
	{
		RE::BSFixedString first{};
		RE::BSFixedString second{};
		RE::GameFixedStringSet(first, "Iron");
		RE::GameFixedStringSet(second, "Iron");
		// Equal texts share one address, so the pool can be checked by comparing pointers. Two
		// holders of that copy make two references.
		EXPECT_EQ(first.data(), second.data()) << "one pooled copy";
		EXPECT_EQ(game().StringReferences("Iron"), 2u);

		RE::GameFixedStringRelease(first);
		// A release also clears the holder, which is why releasing second again further down meets
		// a null and is no fault.
		EXPECT_EQ(first.data(), nullptr);
		EXPECT_EQ(game().StringReferences("Iron"), 1u);
		RE::GameFixedStringRelease(second);
		EXPECT_EQ(game().StringReferences("Iron"), 0u);

		RE::GameFixedStringRelease(second); // null: holds nothing
		EXPECT_TRUE(game().Faults().empty());
		const char        text[] = "not pooled";
		// Built straight around a local array, so the pool never handed this text out and its
		// release has to be named as a fault.
		RE::BSFixedString stray{ text };
		RE::GameFixedStringRelease(stray);
		ASSERT_EQ(game().Faults().size(), 1u);
		EXPECT_TRUE(game().Faults()[0].ends_with("which is no pooled text"));

		RE::BSFixedString empty{};
		RE::GameFixedStringSet(empty, "");
		EXPECT_TRUE(empty.empty());
		RE::GameFixedStringRelease(empty);
		EXPECT_EQ(game().StringReferences(""), 0u);
	}

	// The plugin's view of a setting: the virtual table at 0, the value at 8, the name at 0x18.
	struct PluginSetting
	{
		void** vtable;
		union
		{
			float        f;
			std::int32_t i;
			char*        s;
		} value;
		// Fills 0x10 to 0x17. The virtual table takes 8 bytes and the union 8, as its pointer
		// member is the largest, so name lands at 0x18.
		std::byte   pad10[8];
		const char* name;
	};

	TEST_F(SimServices, SettingsSitAtTheGameLayoutAndCountNotifications)
	{
		RE::SettingCollection* const collection = RE::GetSettingCollection();
		ASSERT_NE(collection, nullptr);
		auto* const scale = reinterpret_cast<PluginSetting*>(RE::LookupSettingByName(collection, "fScale"));
		ASSERT_NE(scale, nullptr);
		// One letter in another case is another name: the lookup is exact.
		EXPECT_EQ(RE::LookupSettingByName(collection, "fscale"), nullptr);
		EXPECT_STREQ(scale->name, "fScale");
		EXPECT_EQ(scale->value.f, 1.5f);

		// Written straight into the record, as a plugin would do it. SettingAsText further down
		// reads this memory, so the new value shows as 4.
		scale->value.f = 4.0f;
		// Called through the table with the setting as its argument, the way a virtual call passes
		// its object. It has a counter of its own, so it ends at 1 while the two notifications
		// give 2.
		reinterpret_cast<void (*)(void*)>(scale->vtable[2])(scale); // the third virtual function
		RE::NotifySettingChanged(reinterpret_cast<RE::Setting*>(scale));
		RE::NotifySettingChanged(reinterpret_cast<RE::Setting*>(scale));
		EXPECT_EQ(game().SettingAsText("fScale"), "4");
		EXPECT_EQ(game().SettingValueCallbackCount("fScale"), 1);
		EXPECT_EQ(game().SettingChangedCount("fScale"), 2);

		auto* const greeting = reinterpret_cast<PluginSetting*>(RE::LookupSettingByName(collection, "sGreeting"));
		ASSERT_NE(greeting, nullptr);
		EXPECT_STREQ(greeting->value.s, "Hello");
		EXPECT_TRUE(game().IsLiveHeapBlock(greeting->value.s)) << "a string setting's text is on the game heap";
		EXPECT_EQ(game().SettingAsText("sGreeting"), "Hello");
		EXPECT_EQ(game().SettingAsText("bEnabled"), "false");
		EXPECT_EQ(game().SettingAsText("iCount"), "3");
		EXPECT_EQ(game().SettingAsText("missing"), std::nullopt);

		// The address of a plain local is no setting: the game records a fault for it and counts
		// no change.
		int notASetting = 0;
		RE::NotifySettingChanged(reinterpret_cast<RE::Setting*>(&notASetting));
		EXPECT_EQ(game().Faults().size(), 1u);
	}

	// Names that are prefixes of one another, among many: each finds its own setting and nothing else
	// does; a change is counted only for a setting's own address; the world keeps the file's order.
	TEST(SimSettings, EachNameFindsItsOwnSettingAmongMany)
	{
		constexpr int            kCount = 300;
		std::vector<std::string> names;
		std::string              settings;
		for (int i = 0; i < kCount; ++i) {
			names.push_back("fSetting" + std::to_string(i)); // fSetting1 is a prefix of fSetting10 and fSetting100
			// A comma goes before each entry except the first. The value is the setting's own
			// index, so a lookup that returned a neighbour would show in the number as well as in
			// the name.
			settings += (i ? "," : "") + ("\"" + names.back() + "\": " + std::to_string(i));
		}
		vtest::InProcessGame         inProcess(R"({"plugins":["Starfield.esm"],"settings":{)" + settings + "}}");
		RE::SettingCollection* const collection = RE::GetSettingCollection();

		for (int i = 0; i < kCount; ++i) {
			const auto* setting = reinterpret_cast<const PluginSetting*>(RE::LookupSettingByName(collection, names[i].c_str()));
			ASSERT_NE(setting, nullptr) << names[i];
			EXPECT_STREQ(setting->name, names[i].c_str());
			EXPECT_EQ(setting->value.f, static_cast<float>(i));
		}
		// The bare prefix, the index one past the last, other case, a space on either side and the
		// empty name must all miss.
		for (const char* missing : { "fSetting", "fSetting300", "FSetting1", "fsetting1", "fSetting1 ", " fSetting1", "" }) {
			EXPECT_EQ(RE::LookupSettingByName(collection, missing), nullptr) << '"' << missing << '"';
		}

		auto* const first = reinterpret_cast<std::byte*>(RE::LookupSettingByName(collection, "fSetting0"));
		RE::NotifySettingChanged(reinterpret_cast<RE::Setting*>(first));
		// 8 bytes in is where the value lies. An address inside a setting gives a fault, and the
		// count for fSetting0 stays at 1.
		RE::NotifySettingChanged(reinterpret_cast<RE::Setting*>(first + 8)); // inside the setting, not its start
		EXPECT_EQ(inProcess.game().SettingChangedCount("fSetting0"), 1);
		EXPECT_EQ(inProcess.game().Faults().size(), 1u);

		// The ordered type keeps the keys as written. The plain one sorts them, which would put
		// fSetting10 before fSetting2 and hide the real order.
		const auto               written = nlohmann::ordered_json::parse(inProcess.game().ToJson())["settings"];
		std::vector<std::string> order;
		for (const auto& [name, value] : written.items()) {
			order.push_back(name);
		}
		EXPECT_EQ(order, names);
	}

	TEST_F(SimServices, ConsoleRecordsFormattedLinesAndTellsTheObserver)
	{
		std::vector<std::string> seen;
		game().OnConsoleLine([&](const std::string& a_line) { seen.push_back(a_line); });
		// The last argument holds format characters of its own. They must come out as they are,
		// which shows that the line is formatted once.
		RE::ConsolePrint("ERROR in file %s, line %d - %s", "a.txt", 7, "100% %s %d");
		const std::vector<std::string> expected{ "ERROR in file a.txt, line 7 - 100% %s %d" };
		EXPECT_EQ(game().ConsoleLines(), expected);
		EXPECT_EQ(seen, expected);
	}

	TEST_F(SimServices, MessageBoxesAreBuiltShownAndDestroyed)
	{
		std::vector<sim::MessageBoxRecord> seen;
		game().OnMessageBox([&](const sim::MessageBoxRecord& a_box) { seen.push_back(a_box); });
		// Zeroed first because the builder demands it; the dirty copy further down shows what
		// happens otherwise.
		RE::MessageBoxData data{};
		RE::CreateMessageBoxData(data, "Title", "Body", 0, 20);
		// A built box counts as open until it is destroyed; showing it does not close it.
		EXPECT_EQ(game().OpenMessageBoxData(), 1u);
		RE::ShowMessageBox(RE::RefreshMessageBoxManager(), data);
		RE::DestroyMessageBoxData(data);
		EXPECT_EQ(game().OpenMessageBoxData(), 0u);
		ASSERT_EQ(game().MessageBoxes().size(), 1u);
		EXPECT_EQ(game().MessageBoxes()[0].title, "Title");
		EXPECT_EQ(game().MessageBoxes()[0].body, "Body");
		ASSERT_EQ(seen.size(), 1u);
		EXPECT_TRUE(game().Faults().empty());

		// The data was destroyed above, so this show is recorded as a fault and adds no second
		// box.
		RE::ShowMessageBox(RE::RefreshMessageBoxManager(), data); // destroyed
		RE::MessageBoxData dirty{};
		// One byte that is not zero is enough for the builder to complain. Destroying that box
		// afterwards adds no further fault.
		dirty.data[10] = std::byte{ 1 };
		RE::CreateMessageBoxData(dirty, "T", "B", 0, 20);
		RE::DestroyMessageBoxData(dirty);
		EXPECT_EQ(game().MessageBoxes().size(), 1u);
		const std::vector<std::string> faults{ "message box: shown with data that names no built box",
											   "message box: data built without being zeroed first" };
		EXPECT_EQ(game().Faults(), faults);
	}

	TEST_F(SimServices, TablesHoldFormTypeNamesAndInventedScriptFunctions)
	{
		const RE::FormTypeInfo* const types = RE::GetFormTypeTable();
		EXPECT_STREQ(types[48].name, "WEAP");
		// The four letters of the name read as a little-endian number: W, E, A, P are 57, 45, 41,
		// 50 in hex, lowest byte first.
		EXPECT_EQ(types[48].signature, 0x50414557u);
		EXPECT_STREQ(types[73].name, "CELL");
		// 255 is the highest type an 8-bit form type can hold, so the end of that range has a name
		// as well.
		EXPECT_NE(types[255].name, nullptr);

		const RE::ScriptFunction* const functions = RE::GetScriptFunctionTable();
		EXPECT_STREQ(functions[0].name, "SimAlwaysTrue");
		ASSERT_NE(functions[RE::kScriptFunctionCount - 1].name, nullptr);
		EXPECT_STREQ(functions[RE::kScriptFunctionCount - 1].name, "SimFunction960");
	}

	TEST_F(SimServices, AddressLibraryOfTheGameVersionResolvesTheGamesServicesInBothFormats)
	{
		namespace addrlib = vtest::addrlib;
		const auto file = _game.folder().addressLibraryFile();
		EXPECT_EQ(file.filename(), "versionlib-1-8-86-0.bin");

		// The players' layout by default: the header of the game version, every published identifier.
		const std::string header = addrlib::PackedFile(addrlib::Header(sim::AddressLibraryFormat::Packed), 23, "");
		// The start of the file alone is compared; the identifiers that follow are tested by
		// resolving some of them.
		EXPECT_EQ(vtest::ReadFile(file).substr(0, header.size()), header);

		// Shared by both formats. The reset comes first so that the identifiers are looked up in
		// the file as it is now and not taken from an earlier load.
		const auto resolvesServices = [] {
			REL::IDDatabase::reset();
			// The identifier leads to a variable holding the pointer, so it is read once more to
			// get the handler itself.
			EXPECT_EQ(RE::GetDataHandler(), reinterpret_cast<RE::TESDataHandler*>(*reinterpret_cast<void**>(RE::ID::DataHandler.address())));
			EXPECT_NE(RE::GetSettingCollection(), nullptr);
			EXPECT_NE(RE::GetFormTypeTable(), nullptr);
		};
		resolvesServices();

		// Overwrites the same file in the other layout, so what resolves after this comes from the
		// indexed format.
		game().PublishAddressTable(_game.folder().root(), sim::AddressLibraryFormat::Indexed);
		const std::string indexed = addrlib::I32(5) + addrlib::Version(sim::kGameVersion);
		EXPECT_EQ(vtest::ReadFile(file).substr(0, indexed.size()), indexed);
		resolvesServices();
	}

	using sim::CallSite;

	bool g_hookSaw = false;
	bool TestHook(std::int64_t a_argument)
	{
		// Records whether the game's argument arrived; the test cannot see it otherwise, as the
		// hook answers true in either case.
		g_hookSaw = a_argument == 41;
		return true;
	}

	TEST_F(SimServices, CallSitesAreDecodedAndCalledLikeTheProcessorWould)
	{
		const auto site = RE::ID::GameDataReset::Function.address() + RE::ID::GameDataReset::BeforeResetCall;
		EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(site)[0], 0xE8);
		std::int32_t rel32 = 0;
		std::memcpy(&rel32, reinterpret_cast<const void*>(site + 1), sizeof(rel32));
		// The decoded target must be the end of the 5-byte instruction plus its signed
		// displacement, worked out here by hand from the bytes.
		EXPECT_EQ(game().CallTarget(CallSite::BeforeDataReset), site + 5 + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(rel32)));

		const auto reset = game().RunDataReset(4);
		EXPECT_TRUE(reset.before);
		// The results depend on the argument, 13 for 4 here and 7 for 2 further down, so a call
		// that lost it would show.
		EXPECT_EQ(reset.after, 13);
		EXPECT_EQ(game().RunDataLoaded(4), 22);
		for (const auto called : { CallSite::BeforeDataReset, CallSite::AfterDataReset, CallSite::DataLoaded }) {
			EXPECT_EQ(game().Called(called).calls, 1);
			EXPECT_EQ(game().Called(called).lastArgument, 4);
		}

		// A call redirected at the site is taken.
		std::uint8_t* const bytes = game().CallSiteBytes(CallSite::BeforeDataReset);
		// Counted from the end of the instruction, bytes + 5. The opcode stays and the four bytes
		// after it change, as a call writer would do it.
		const auto          hook = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&TestHook) - reinterpret_cast<std::intptr_t>(bytes + 5));
		std::memcpy(bytes + 1, &hook, sizeof(hook));
		EXPECT_TRUE(game().RunDataReset(41).before);
		EXPECT_TRUE(g_hookSaw);
		// Still 1 from the first run: the hook was called in place of the game's own function, not
		// in addition to it.
		EXPECT_EQ(game().Called(CallSite::BeforeDataReset).calls, 1);

		// Another game build: no CALL at the site, so nothing is called there.
		bytes[0] = 0x90;
		// 0 stands for no target, as there is no instruction to decode.
		EXPECT_EQ(game().CallTarget(CallSite::BeforeDataReset), 0u);
		const auto skipped = game().RunDataReset(2);
		EXPECT_FALSE(skipped.before);
		// Skipping one site does not stop the run: the call after the reset is still made, with
		// the argument 2.
		EXPECT_EQ(skipped.after, 7);
		ASSERT_EQ(game().Faults().size(), 1u);
		EXPECT_TRUE(game().Faults()[0].starts_with("call sites: the before data reset site holds no CALL (first byte 90)"));
	}

	// The call sites are code: read-only until a writer unprotects them.
	TEST_F(SimServices, CallSitesAreNotWritable)
	{
		const auto        page = RE::ID::GamepassDataLoaded::Function.address() + 0x1000;
		const std::string permissions = vtest::os::PagePermissions(reinterpret_cast<const void*>(page));
		// Guards the index below: an empty text would have no second character.
		ASSERT_FALSE(permissions.empty());
		// The permissions read like r--, so position 1 is the write flag.
		EXPECT_EQ(permissions[1], '-') << permissions;
	}
} // namespace
