// Fuzz target for patch text. Every input goes, with debug mode on and then off, through each way text
// reaches the plugin's line processor:
//   - run at once by another plugin (fn_ext_ExecuteLines with the run-now flag);
//   - stored by another plugin, then run by its identifier and by its name;
//   - read as a patch file, run by the data-loaded pass, then again by the pass after a data reset.
// The plugin is started once per process through SFSEPlugin_Load against the simulated game. What an
// input leaves in the plugin (the files it stored, its warnings) is dropped before the next input, so
// every input meets the same plugin.
//
// Besides crashes and sanitizer reports, an input is a finding when the game records a fault, an export
// returns a code it does not document, an exception reaches one of the plugin's boundaries, a form
// array stays locked, a message box stays open, or a file run or a data reset does not end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "driver/Ext.h"
#include "driver/Files.h"
#include "driver/Lines.h"
#include "driver/SharedState.h"
#include "sim/FormLayouts.h"
#include "support/Harness.h"
#include "support/LogCapture.h"
#include "TextTarget.h"

extern "C" bool SFSEPlugin_Load(const SFSE::LoadInterface* a_interface);

namespace
{
	namespace fs = std::filesystem;

	constexpr std::string_view kSettings = "[Settings]\nbDebugMode=1\nbShowLoadedMessage=1\nbShowWarningsAsMessageBox=1\n"
										   "bShowWarningsIfFormNotBuilt=1\n";

	constexpr double kNoSuchFile = -2;
	constexpr double kEmptyText = -3;
	constexpr double kRefusedBySettings = -5;

	[[noreturn]] void Finding(const std::string& a_what)
	{
		std::fprintf(stderr, "==vessmark-fuzz== %s\n", a_what.c_str());
		std::fflush(stderr);
		std::abort();
	}

	void Expect(bool a_holds, std::string_view a_what, double a_result)
	{
		if (!a_holds) {
			Finding(fmt::format("{} returned {}", a_what, a_result));
		}
	}

	// The plugin's log, seen only for the lines its boundaries write: each is an exception that a bad
	// input made the plugin throw.
	class BoundaryWatch final : public spdlog::sinks::base_sink<std::mutex>
	{
	protected:
		void sink_it_(const spdlog::details::log_msg& a_message) override
		{
			const std::string_view source = a_message.source.filename ? a_message.source.filename : "";
			if (source.ends_with("driver/Boundary.h")) {
				Finding(fmt::format("an exception reached a boundary: {}", std::string_view(a_message.payload.data(), a_message.payload.size())));
			}
		}
		void flush_() override {}
	};

	std::string ReadWorld()
	{
		const std::string world = vtest::ReadFile(VESSMARK_FUZZ_WORLD);
		if (world.empty()) {
			Finding("cannot read the world " VESSMARK_FUZZ_WORLD);
		}
		return world;
	}

	class Environment
	{
	public:
		Environment() :
			_startDirectory(fs::current_path()),
			_game(ReadWorld())
		{
			_game.folder().WriteIni(kSettings);
			if (!SFSEPlugin_Load(_sfse.Interface())) {
				Finding("the plugin did not start: " + _game.folder().ReadLog());
			}
			spdlog::set_default_logger(std::make_shared<spdlog::logger>("boundaries", std::make_shared<BoundaryWatch>()));
			_sfse.SendDataLoaded();
			CheckTheGame();

			// Start-up has read the game folder; from here on the fuzzer's own relative paths hold again.
			fs::current_path(_startDirectory);
			_baseNextFileId = Input::NextFileId;
			_baseWarnings = Input::WarningsText.size();
		}

		void Run(std::string_view a_input)
		{
			const std::string text(a_input);
			for (const bool debugMode : { true, false }) {
				const vtest::DebugMode mode(debugMode);
				RunNow(text);
				StoreThenRun(text);
				DropWhatTheInputLeft();
				PatchFileThenPassAndReset(text);
				DropWhatTheInputLeft();
				CheckTheGame();
			}
			_game.game().ForgetConsoleLines();
		}

	private:
		static bool EmptyForTheExports(const std::string& a_text) { return a_text.c_str()[0] == '\0'; }

		static void RunNow(const std::string& a_text)
		{
			const double result = fn_ext_ExecuteLines(a_text.c_str(), 1);
			Expect(result == (EmptyForTheExports(a_text) ? kEmptyText : 1.0), "running text at once", result);
		}

		void StoreThenRun(const std::string& a_text) const
		{
			const std::string name = "TempFile>>" + std::to_string(Input::vFiles.size());
			const double      id = fn_ext_ExecuteLines(a_text.c_str(), 0);
			if (EmptyForTheExports(a_text)) {
				Expect(id == kEmptyText, "storing an empty text", id);
				return;
			}
			if (id == kRefusedBySettings) {
				return;
			}
			Expect(id == _baseNextFileId, "storing text", id);

			// The file runs unless its required game plugin is missing; each run counts.
			const double byID = fn_ext_ProcessFileByID(static_cast<unsigned int>(id));
			Expect(byID == 0 || byID == 1, "running the stored text by identifier", byID);
			const double byName = fn_ext_ProcessFileByName(name.c_str());
			Expect(byName == 2 * byID, "running the stored text by name", byName);
			const double loaded = fn_ext_IsFileLoaded(name.c_str());
			Expect(loaded == byName, "asking for the stored text", loaded);
		}

		void PatchFileThenPassAndReset(const std::string& a_text)
		{
			const fs::path file = _game.folder().patchFolder() / "fuzz.txt";
			vtest::WriteFile(file, a_text);
			// Read as start-up reads each file of the patch folder; an empty or refused file is not stored.
			const bool stored = Input::StoreFile(fs::directory_entry(file));
			_sfse.SendDataLoaded();
			_game.game().RunDataReset(0);
			if (bResetInProgress.load()) {
				Finding("the data reset did not end");
			}
			// Both passes ran the stored file, unless its required game plugin is missing.
			const double loaded = fn_ext_IsFileLoaded("fuzz.txt");
			Expect(stored ? loaded == 2 || loaded == 0 : loaded == kNoSuchFile, "asking for the patch file", loaded);
		}

		void DropWhatTheInputLeft() const
		{
			std::erase_if(Input::vFiles, [&](const std::unique_ptr<Input::File>& a_file) { return a_file->id >= _baseNextFileId; });
			Input::NextFileId = _baseNextFileId;
			Input::WarningsText.resize(_baseWarnings);
		}

		void CheckTheGame()
		{
			sim::Game& game = _game.game();
			if (const auto faults = game.Faults(); !faults.empty()) {
				Finding("the game recorded a fault: " + faults.front());
			}
			if (Input::CurrentFileName) {
				Finding("a file run did not end");
			}
			for (const auto& layout : sim::FormLayouts()) {
				if (game.FormArrayLockDepth(layout.type) != 0) {
					Finding(fmt::format("the form array of type {} stayed locked", static_cast<int>(layout.type)));
				}
			}
			if (game.OpenMessageBoxData() != 0) {
				Finding("message-box data was not destroyed");
			}
		}

		fs::path             _startDirectory;
		vtest::InProcessGame _game;
		sim::Sfse            _sfse;
		std::int32_t         _baseNextFileId{ 0 };
		std::size_t          _baseWarnings{ 0 };
	};

	// Every input writes a patch file; on a disk file system that costs far more than running the input,
	// so the game folder goes to the memory file system where there is one and TMPDIR names no other place.
	bool PreferMemoryTempFolder()
	{
		std::error_code error;
		return !std::getenv("TMPDIR") && fs::is_directory("/dev/shm", error) && setenv("TMPDIR", "/dev/shm", 0) == 0;
	}

	Environment& TheEnvironment()
	{
		[[maybe_unused]] static const bool inMemory = PreferMemoryTempFolder();
		static Environment                 environment;
		return environment;
	}
} // namespace

VSMK_FUZZ_TEXT_TARGET(TheEnvironment)
