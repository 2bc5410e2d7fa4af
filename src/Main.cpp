// Entry points and start-up.

#include <cstddef>
#include <string_view>

#include <REL/Relocation.h>
#include <SFSE/Interfaces.h>
#include <SFSE/Version.h>

#include "driver/Boundary.h"
#include "driver/Export.h"
#include "driver/Files.h"
#include "driver/MyHooks.h"
#include "driver/Passes.h"
#include "driver/PluginInfo.h"
#include "driver/SharedState.h"
#include "foundation/INI.h"
#include "foundation/Log.h"

namespace
{
	// A text field of SFSE's record, NUL-terminated and cut to fit.
	template <std::size_t N>
	constexpr void FillField(char (&a_field)[N], std::string_view a_text)
	{
		// The last element is never written, so the terminator is the zero already there from the
		// value-initialised record; a field of 4 given "abcd" keeps "abc".
		for (std::size_t i = 0; i < a_text.size() && i + 1 < N; ++i) {
			a_field[i] = a_text[i];
		}
	}

	consteval SFSE::PluginVersionData MakeVersionRecord()
	{
		SFSE::PluginVersionData record{};
		record.dataVersion = SFSE::PluginVersionData::kVersion;
		record.pluginVersion = Plugin::Version;
		FillField(record.pluginName, Plugin::Name);
		FillField(record.author, Plugin::Author);
		record.addressIndependence = 2;
		record.structureIndependence = 4;
		// The one game version the plugin supports: the one whose address library it reads.
		constexpr auto& game = REL::IDDatabase::game_version.parts;
		record.compatibleVersions[0] = SFSE::PackVersion(game[0], game[1], game[2]);
		return record;
	}
} // namespace

// Being constant-initialised, the record is plain data in the module and can be read before any of
// the plugin's code has run.
extern "C" VSMK_EXPORT constinit const SFSE::PluginVersionData SFSEPlugin_Version = MakeVersionRecord();

namespace
{
	void OnSFSEMessage(SFSE::MessagingInterface::Message* a_message)
	{
		// The listener is registered before the hooks go in, so a message can still come after a
		// load that stopped there; the flag is tested first for that case.
		if (!bProcessingLockReady.load() || !a_message || a_message->type != SFSE::MessagingInterface::kPostDataLoad) {
			return;
		}
		Boundary::Guard("The pass after the data has loaded", [] { OnDefferedInit(); });
	}

	bool LoadPlugin(const SFSE::LoadInterface* a_interface)
	{
		// An ASI load passes a null interface, so this branch must be skipped then, and
		// OnSFSEMessage is not registered on that path.
		if (!bLoadedAsASI) {
			SFSE::Init(a_interface);
			if (!SFSE::RegisterListener("SFSE", OnSFSEMessage)) {
				LOG_INFO("Failed to register messaging listener for {}", "SFSE");
				return false;
			}
		}
		Log::HoldLinesBriefly();
		LOG_INFO("Vessmark V.{} b{} is loading. ASI>>{}", Plugin::Version, Plugin::Build, bLoadedAsASI);
		INI::ProcessINIFile();
		if (!MyHooks::Install()) {
			LOG_INFO("Cannot instal hooks - please wait for the update.");
			return false;
		}
		Input::Load();
		// Comes after the settings, hooks and stored input, so a load that stops at the hooks
		// never gets this far.
		InitializeProcessingLock();
		LOG_INFO("Vessmark has finished loading.");
		return true;
	}
} // namespace

extern "C"
{
	VSMK_EXPORT bool SFSEPlugin_Load(const SFSE::LoadInterface* a_interface)
	{
		return Boundary::Guard("Loading the plugin", false, [&] { return LoadPlugin(a_interface); });
	}

	VSMK_EXPORT bool InitializeASI()
	{
		return Boundary::Guard("Loading the plugin", false, [] {
			SFSE::InitLogging();
			// Must be set before LoadPlugin, which reads it to decide whether to use its interface
			// argument.
			bLoadedAsASI = true;
			return LoadPlugin(nullptr);
		});
	}
}
