// The loader side of the simulated game: SFSE's load and messaging interfaces, and loading the built
// plugin library the way SFSE or an ASI loader does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#	include <process.h>
// Lets PrivateCopies use one name for the process ID on both platforms.
#	define getpid _getpid
#else
#	include <unistd.h>
#endif

#include "support/Harness.h"

namespace
{
	namespace fs = std::filesystem;

	// What one call of the listener was given. The sender is copied into a string, so it can be
	// compared after the call; data stays a bare address that the tests compare with null and do
	// not read.
	struct Heard
	{
		std::string   sender;
		std::uint32_t type;
		std::uint32_t dataLen;
		const void*   data;
	};
	// A listener is a plain function without a context argument, so what it hears has to go into a
	// global. A test that reads it must clear it first.
	std::vector<Heard> g_heard;

	void Hear(SFSE::MessagingInterface::Message* a_message)
	{
		g_heard.push_back({ a_message->sender, a_message->type, a_message->dataLen, a_message->data });
	}

	// Asks the load interface for messaging by its ID, as a plugin does, and gives null if the
	// query does.
	const SFSE::MessagingInterface* Messaging(const sim::Sfse& a_sfse)
	{
		const auto* load = a_sfse.Interface();
		return static_cast<const SFSE::MessagingInterface*>(load->QueryInterface(SFSE::LoadInterface::kMessaging));
	}

	TEST(SimSfse, LoadInterfaceGivesMessagingOnlyAndAFixedHandle)
	{
		sim::Sfse   sfse;
		const auto* load = sfse.Interface();
		ASSERT_NE(Messaging(sfse), nullptr);
		EXPECT_EQ(load->QueryInterface(SFSE::LoadInterface::kTrampoline), nullptr);
		EXPECT_EQ(load->QueryInterface(SFSE::LoadInterface::kInvalid), nullptr);
		// Asked twice, to show that the handle stays the same from call to call.
		EXPECT_EQ(load->GetPluginHandle(), load->GetPluginHandle());
		EXPECT_NE(load->GetPluginHandle(), SFSE::kInvalidPluginHandle);
		EXPECT_EQ(load->runtimeVersion, SFSE::PackVersion(1, 8, 86));
	}

	// Each refusal spoils one thing only and keeps the rest valid, so it is clear what was
	// refused.
	TEST(SimSfse, RegisterListenerRefusesWhatSfseRefuses)
	{
		sim::Sfse   sfse;
		const auto* messaging = Messaging(sfse);
		const auto  handle = sfse.Interface()->GetPluginHandle();

		EXPECT_FALSE(messaging->RegisterListener(handle, nullptr, Hear)) << "null sender";
		EXPECT_FALSE(messaging->RegisterListener(handle, "SFSE", nullptr)) << "null callback";
		EXPECT_FALSE(messaging->RegisterListener(SFSE::kInvalidPluginHandle, "SFSE", Hear)) << "bad handle";
		sfse.RefuseListeners(true);
		EXPECT_FALSE(messaging->RegisterListener(handle, "SFSE", Hear)) << "refused on purpose";
		// A false result is not enough: a refused listener must not have been stored either.
		EXPECT_EQ(sfse.ListenerCount(), 0u);

		sfse.RefuseListeners(false);
		// The same arguments as in the last refusal, now accepted, so it was the switch that
		// refused them.
		EXPECT_TRUE(messaging->RegisterListener(handle, "SFSE", Hear));
		EXPECT_EQ(sfse.ListenerCount(), 1u);
	}

	// Two listeners for SFSE and one for another sender, all with the same callback: two messages
	// make 2 x 2 = 4 calls, and a call for OtherPlugin would make it more.
	TEST(SimSfse, SendReachesOnlyListenersOfSfse)
	{
		g_heard.clear();
		sim::Sfse   sfse;
		const auto* messaging = Messaging(sfse);
		const auto  handle = sfse.Interface()->GetPluginHandle();
		ASSERT_TRUE(messaging->RegisterListener(handle, "SFSE", Hear));
		ASSERT_TRUE(messaging->RegisterListener(handle, "OtherPlugin", Hear));
		ASSERT_TRUE(messaging->RegisterListener(handle, "SFSE", Hear));

		sfse.SendDataLoaded();
		sfse.Send(7);

		ASSERT_EQ(g_heard.size(), 4u);
		for (std::size_t i = 0; i < g_heard.size(); ++i) {
			EXPECT_EQ(g_heard[i].sender, "SFSE");
			// Messages arrive in the order sent, each to both listeners before the next: entries 0
			// and 1 are the data-loaded message, 2 and 3 are type 7.
			EXPECT_EQ(g_heard[i].type, i < 2 ? SFSE::MessagingInterface::kPostDataLoad : 7u);
			EXPECT_EQ(g_heard[i].dataLen, 0u);
			EXPECT_EQ(g_heard[i].data, nullptr);
		}
	}

	TEST(SimSfse, OneInstanceAtATime)
	{
		// Must stay alive through the next line, since the second construction throws only while
		// another instance exists.
		const auto first = std::make_unique<sim::Sfse>();
		EXPECT_THROW(sim::Sfse{}, std::logic_error);
	}

	// Private copies of the library waiting in the temporary folder for this process.
	std::size_t PrivateCopies()
	{
		// The process ID in the prefix keeps copies of other test processes out of the count.
		const std::string prefix = "vessmark-plugin-" + std::to_string(getpid()) + "-";
		std::size_t       count = 0;
		for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
			count += entry.path().filename().string().starts_with(prefix) ? 1 : 0;
		}
		return count;
	}

	TEST(SimPluginLibrary, PrivateLoadsHaveTheirOwnGlobalsAndLeaveNoCopy)
	{
		// Later counts are compared with this one and not with zero, so copies that were already
		// there do not matter.
		const auto before = PrivateCopies();
		{
			// Both libraries live only in this inner scope, so their destructors have run before
			// the count after it.
			const sim::PluginLibrary first(VESSMARK_PLUGIN_PATH, true);
			const sim::PluginLibrary second(VESSMARK_PLUGIN_PATH, true);
			ASSERT_TRUE(first.loaded()) << first.error();
			ASSERT_TRUE(second.loaded()) << second.error();
			ASSERT_NE(first.VersionData(), nullptr);
			EXPECT_NE(first.VersionData(), second.VersionData()) << "each private load has its own data";
			EXPECT_STREQ(first.VersionData()->pluginName, "Vessmark");
			EXPECT_NE(first.Symbol("SFSEPlugin_Load"), nullptr);
			EXPECT_NE(first.Symbol("InitializeASI"), nullptr);
			EXPECT_EQ(first.Symbol("NoSuchExport"), nullptr);
#if !defined(_WIN32)
			// Left out on Windows, where the file of a loaded library cannot be deleted.
			EXPECT_EQ(PrivateCopies(), before) << "a loaded copy is removed at once, so a crash leaves none";
#endif
		}
		EXPECT_EQ(PrivateCopies(), before) << "the private copies are removed with their libraries";

		const sim::PluginLibrary shared(VESSMARK_PLUGIN_PATH);
		const sim::PluginLibrary again(VESSMARK_PLUGIN_PATH);
		ASSERT_TRUE(shared.loaded()) << shared.error();
		EXPECT_EQ(shared.VersionData(), again.VersionData()) << "a plain load is the loader's one copy";
	}

	TEST(SimPluginLibrary, MissingLibraryGivesAnErrorAndNoEntryPoints)
	{
		const fs::path missing = fs::temp_directory_path() / "vessmark-no-such-library.so";
		// A missing file must give the same error for a plain load and for a private one, which
		// has to copy the file first.
		for (const bool isPrivate : { false, true }) {
			const sim::PluginLibrary library(missing, isPrivate);
			EXPECT_FALSE(library.loaded());
			EXPECT_EQ(library.error(), "cannot load " + missing.string() + ": no such file");
			EXPECT_EQ(library.VersionData(), nullptr);
			// The entry points can be called on a library that did not load; they answer false.
			EXPECT_FALSE(library.InitializeASI());
			EXPECT_FALSE(library.SFSEPluginLoad(nullptr));
		}
	}
} // namespace
