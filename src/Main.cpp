// Entry points, start-up, the processing passes and the warning box.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <RE/GameServices.h>
#include <SFSE/Interfaces.h>
#include <REL/Relocation.h>
#include <SFSE/Version.h>

#include "core/Boundary.h"
#include "core/Export.h"
#include "core/FormLookup.h"
#include "core/GameSettings.h"
#include "core/INI.h"
#include "core/Lines.h"
#include "core/Log.h"
#include "core/MyHooks.h"
#include "core/Passes.h"
#include "core/PluginInfo.h"
#include "core/SharedState.h"
#include "input/debug/Debug.h"
#include "input/lists/StagedArrays.h"

namespace
{
	// A text field of SFSE's record, NUL-terminated and cut to fit.
	template <std::size_t N>
	constexpr void FillField(char (&a_field)[N], std::string_view a_text)
	{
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

extern "C" VSMK_EXPORT constinit const SFSE::PluginVersionData SFSEPlugin_Version = MakeVersionRecord();

// The game's message-box manager, read right before a box is shown.
RE::MessageBoxManager* MessageBoxManager = nullptr;

namespace
{
	void ShowWarningMessageBox(const char* a_body)
	{
		const std::string  title = fmt::format("Vessmark V.{:.2f} - WARNING", Plugin::VersionNumber);
		RE::MessageBoxData data{};
		RE::CreateMessageBoxData(data, title.c_str(), a_body, 0, 20);
		RE::ShowMessageBox(MessageBoxManager, data);
		RE::DestroyMessageBoxData(data);
	}

	void RunStoredFiles()
	{
		// Highest priority first; files of equal priority keep their stored order.
		std::ranges::stable_sort(Input::vFiles, std::ranges::greater{}, [](const auto& a_file) { return a_file->priority; });
		// The files stored when the pass began: a text stored during the pass runs from the next pass on.
		std::vector<Input::File*> files;
		files.reserve(Input::vFiles.size());
		std::ranges::transform(Input::vFiles, std::back_inserter(files), [](const auto& a_file) { return a_file.get(); });
		for (Input::File* file : files) {
			Boundary::Guard("Processing a file", [&] { Input::ProcessFile<false>(*file); });
		}
	}

	void OnSFSEMessage(SFSE::MessagingInterface::Message* a_message)
	{
		if (!bProcessingLockReady.load() || !a_message || a_message->type != SFSE::MessagingInterface::kPostDataLoad) {
			return;
		}
		Boundary::Guard("The pass after the data has loaded", [] { OnDefferedInit(); });
	}

	bool LoadPlugin(const SFSE::LoadInterface* a_interface)
	{
		if (!bLoadedAsASI) {
			SFSE::Init(a_interface);
			if (!SFSE::RegisterListener("SFSE", OnSFSEMessage)) {
				LOG_INFO("Failed to register messaging listener for {}", "SFSE");
				return false;
			}
		}
		spdlog::set_pattern("%v");
		Log::HoldLinesBriefly();
		LOG_INFO("Vessmark V.{} b{} is loading. ASI>>{}", Plugin::Version, Plugin::Build, bLoadedAsASI);
		INI::ProcessINIFile();
		if (!MyHooks::Install()) {
			LOG_INFO("Cannot instal hooks - please wait for the update.");
			return false;
		}
		Input::Load();
		InitializeProcessingLock();
		LOG_INFO("Vessmark has finished loading.");
		return true;
	}
} // namespace

void ProcessFilesOnInitOrGameReset()
{
	const ProcessingLockGuard guard;
	const LockedWorkScope     work("the processing pass");
	LOG_INFO("File processing starts.");
	GameSettings::Init();
	LoadedPlugins::Get();
	ProcessedFilesCount = 0;
	RunStoredFiles();
	Input::ApplyAndClearStoredArrays();
	Input::Debug::ProcessFormsInArrayAfterChanges();
	LOG_DEBUG("File processing ends.");
}

void OnDefferedInit()
{
	ProcessFilesOnInitOrGameReset();

	// Shown after the pass has left the lock, from copies taken under it.
	std::string  warnings;
	std::int32_t processed = 0;
	{
		ProcessingLockGuard guard;
		warnings = Input::WarningsText;
		processed = ProcessedFilesCount;
	}

	if (!warnings.empty()) {
		if (INI::bShowWarningsAsMessageBox) {
			LOG_INFO("Showing messagebox error>>{}", warnings);
			MessageBoxManager = RE::RefreshMessageBoxManager();
			ShowWarningMessageBox(warnings.c_str());
			LOG_INFO("Shown");
		} else if (INI::bDebugMode) {
			RE::ConsolePrint("%s", warnings.c_str());
		}
	}

	if (INI::bShowLoadedMessage) {
		const std::string loaded = FormatVersionText() + " - " + "processed files>>" + std::to_string(processed);
		if (INI::bDebugMode) {
			RE::ConsolePrint("%s", loaded.c_str());
		}
	}
}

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
			bLoadedAsASI = true;
			return LoadPlugin(nullptr);
		});
	}
}
