#include "driver/Ext.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "driver/Boundary.h"
#include "driver/Files.h"
#include "driver/Lines.h"
#include "driver/PluginInfo.h"
#include "driver/SharedState.h"
#include "foundation/Log.h"

namespace
{
	constexpr double kStartupNotFinished = -1;
	constexpr double kNoSuchFile = -2;
	constexpr double kEmptyText = -3;
	// A data reset is in progress, or the call came from inside the plugin's own work: not now.
	constexpr double kNotNow = -4;
	constexpr double kRefusedBySettings = -5;
	constexpr double kRanAtOnce = 1;

	constexpr unsigned int kRunNowFlag = 0x1;

	// Written before any caller can ask for it, so every call returns the same, complete record.
	constinit const Ext::PluginData kPluginData{ 0, Plugin::Version, Plugin::Build };

	// The first two guards, read without the lock: start-up has finished and no data reset runs.
	std::optional<double> RefusedBeforeLocking()
	{
		if (!bProcessingLockReady.load()) {
			LOG_INFO("Crit section is not initialized!");
			return kStartupNotFinished;
		}
		if (bResetInProgress.load()) {
			return kNotNow;
		}
		return std::nullopt;
	}

	// Runs a_work under the lock unless a data reset began while the call waited for it.
	template <class Work>
	double UnderLock(Work&& a_work)
	{
		const ProcessingLockGuard guard;
		if (bResetInProgress.load()) {
			return kNotNow;
		}
		return a_work();
	}

	// Under the lock, for the calls that run patch text now. On the thread that is already inside a
	// pass, a run on request or a restore (a game call made there reached another plugin), running
	// patch text would clear the custom filters and named conditions of the file being run and apply
	// its staged changes half-way, so such a call is refused.
	template <class Work>
	double RunUnderLock(const char* a_export, Work&& a_work)
	{
		return UnderLock([&] {
			if (LockedWork) {
				LOG_DEBUG("{} refused: called from inside {}{} on the same thread. Running patch text there would clear the custom "
						  "filters and named conditions of the file being run and apply its staged changes half-way; call again once it "
						  "has ended.",
						  a_export, LockedWork,
						  Input::CurrentFileName ? fmt::format(" (file {}, line {})", *Input::CurrentFileName, Input::CurrentLine) : std::string());
				return kNotNow;
			}
			const LockedWorkScope work("a run on request");
			return a_work();
		});
	}

	// Only A to Z change, as the C library's tolower does in its default locale; bytes are taken as
	// unsigned so that bytes above 0x7F never reach tolower as negative values.
	std::string LowerCase(std::string_view a_text)
	{
		std::string lower(a_text);
		std::ranges::transform(lower, lower.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
		return lower;
	}

	// The first stored file, in store order, that a_matches.
	template <class Matches>
	Input::File* FindFile(Matches&& a_matches)
	{
		const auto found = std::ranges::find_if(Input::vFiles, [&](const auto& a_file) { return a_matches(*a_file); });
		return found != Input::vFiles.end() ? found->get() : nullptr;
	}

	Input::File* FindFileByID(unsigned int a_id)
	{
		return FindFile([&](const Input::File& a_file) { return a_file.id >= 0 && static_cast<unsigned int>(a_file.id) == a_id; });
	}

	// Where each lower-cased name stands in the store, for the first file of that name: lower-casing
	// every stored name on every call costs in proportion to the store. Texts stored since it was
	// built add their names; a hit is checked against the store (the sort before a pass moves files),
	// and a store found changed has it built again. A name it does not know is looked for in the whole
	// store, so a store changed in ways the check cannot see is still answered right. Used under the
	// processing lock only.
	class FilesByName
	{
	public:
		Input::File* Find(std::string_view a_name)
		{
			const std::string wanted = LowerCase(a_name);
			const auto&       files = Input::vFiles;
			if (files.size() < _indexed) {
				Rebuild();
			}
			AddNewFiles();
			auto found = _positions.find(wanted);
			if (found != _positions.end() && !Holds(found->second, wanted)) {
				Rebuild();
				AddNewFiles();
				found = _positions.find(wanted);
			}
			if (found != _positions.end()) {
				return files[found->second].get();
			}
			return FindFile([&](const Input::File& a_file) { return LowerCase(a_file.name) == wanted; });
		}

	private:
		static bool Holds(std::size_t a_position, const std::string& a_name)
		{
			return a_position < Input::vFiles.size() && LowerCase(Input::vFiles[a_position]->name) == a_name;
		}

		void Rebuild()
		{
			_positions.clear();
			_indexed = 0;
		}

		void AddNewFiles()
		{
			for (; _indexed < Input::vFiles.size(); ++_indexed) {
				_positions.try_emplace(LowerCase(Input::vFiles[_indexed]->name), _indexed);
			}
		}

		std::unordered_map<std::string, std::size_t> _positions;
		std::size_t                                  _indexed{ 0 };
	};

	Input::File* FindFileByName(std::string_view a_name)
	{
		static FilesByName index;
		return index.Find(a_name);
	}

	double RunOnRequest(Input::File* a_file)
	{
		if (!a_file) {
			return kNoSuchFile;
		}
		Input::ProcessFile<true>(*a_file);
		return a_file->timesProcessed;
	}

	// Patch text from another plugin is named after the store's size when it arrives.
	Input::File TextFile()
	{
		Input::File file;
		file.name = "TempFile>>" + std::to_string(Input::vFiles.size());
		return file;
	}

	// Run at once and dropped: the text as given, without a settings line.
	double RunTextNow(std::string& a_text)
	{
		Input::File file = TextFile();
		file.content = std::move(a_text);
		Input::ProcessFile<true>(file);
		return kRanAtOnce;
	}

	// Stored for every later pass.
	double StoreText(std::string& a_text)
	{
		Input::File file = TextFile();
		if (!Input::ProcessMofidiersAndAddNewFileToVector(file, a_text)) {
			return kRefusedBySettings;
		}
		return Input::vFiles.back()->id;
	}
} // namespace

extern "C"
{
	VSMK_EXPORT double fn_ext_ProcessFileByID(unsigned int a_id)
	{
		return Boundary::Guard("Running a file by id", kNoSuchFile, [&] {
			if (const auto refused = RefusedBeforeLocking()) {
				return *refused;
			}
			return RunUnderLock("fn_ext_ProcessFileByID", [&] { return RunOnRequest(FindFileByID(a_id)); });
		});
	}

	VSMK_EXPORT double fn_ext_ProcessFileByName(const char* a_name)
	{
		return Boundary::Guard("Running a file by name", kNoSuchFile, [&] {
			if (const auto refused = RefusedBeforeLocking()) {
				return *refused;
			}
			if (!a_name) {
				return kNoSuchFile;
			}
			return RunUnderLock("fn_ext_ProcessFileByName", [&] { return RunOnRequest(FindFileByName(a_name)); });
		});
	}

	VSMK_EXPORT double fn_ext_IsFileLoaded(const char* a_name)
	{
		return Boundary::Guard("Asking for a file", kNoSuchFile, [&] {
			if (const auto refused = RefusedBeforeLocking()) {
				return *refused;
			}
			if (!a_name) {
				return kNoSuchFile;
			}
			return UnderLock([&]() -> double {
				const Input::File* file = FindFileByName(a_name);
				return file ? file->timesProcessed : kNoSuchFile;
			});
		});
	}

	VSMK_EXPORT double fn_ext_ExecuteLines(const char* a_text, unsigned int a_flags)
	{
		return Boundary::Guard("Executing lines", kNoSuchFile, [&] {
			LOG_DEBUG("Creating file from EXT,flags>>{}", a_flags);
			if (const auto refused = RefusedBeforeLocking()) {
				return *refused;
			}
			// The text as given, up to its terminating NUL; a null text is an empty one.
			std::string text = a_text ? a_text : "";
			if (text.empty()) {
				LOG_INFO("Length of file is zero.");
				return kEmptyText;
			}
			if (a_flags & kRunNowFlag) {
				return RunUnderLock("fn_ext_ExecuteLines", [&] { return RunTextNow(text); });
			}
			return UnderLock([&] { return StoreText(text); });
		});
	}

	VSMK_EXPORT const Ext::PluginData* fn_ext_GetPluginVersionData()
	{
		// The record is a constant; only the debug line marks the first call.
		static std::atomic<bool> announced{ false };
		if (!announced.exchange(true)) {
			Boundary::Guard("Announcing the version record", [] { LOG_DEBUG("Creating plugin data"); });
		}
		return &kPluginData;
	}
}
