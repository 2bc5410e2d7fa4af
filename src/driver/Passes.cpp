#include "driver/Passes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <RE/GameServices.h>

#include "driver/Boundary.h"
#include "driver/Files.h"
#include "driver/Lines.h"
#include "driver/PluginInfo.h"
#include "driver/SharedState.h"
#include "foundation/FormLookup.h"
#include "foundation/INI.h"
#include "foundation/Log.h"
#include "stages/debug/Debug.h"
#include "stages/lists/StagedArrays.h"
#include "stages/settings/GameSettings.h"

namespace
{
	// The game's message-box manager, read right before a box is shown.
	RE::MessageBoxManager* MessageBoxManager = nullptr;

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
