// Fuzz target for the settings file. Every input is written as Data/SFSE/Plugins/Vessmark.ini of a game
// folder and read the way start-up reads it; then start-up is run again on what the first left. What the
// reader promises:
//   - a file it cannot read is reported, the settings keep their defaults and the file stays as it was;
//   - otherwise the settings come from the file, and the file is left complete: a second start reads
//     it without a report, writes nothing and arrives at the same settings.
// Besides crashes and sanitizer reports, an input that breaks one of these stops the fuzzer.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "foundation/INI.h"
#include "support/Harness.h"
#include "support/LogCapture.h"
#include "TextTarget.h"

namespace
{
	namespace fs = std::filesystem;

	// How the log lines of a refusal and of a failed save begin (the rest may quote the file).
	constexpr std::string_view kCannotRead = "CANNOT READ THE INI FILE";
	constexpr std::string_view kNotSaved = "ERROR:File ";

	[[noreturn]] void Finding(const std::string& a_what)
	{
		std::fprintf(stderr, "==vessmark-fuzz== %s\n", a_what.c_str());
		std::fflush(stderr);
		std::abort();
	}

	// The four settings, as start-up leaves them.
	using Settings = std::array<bool, 4>;
	constexpr Settings kDefaults{ false, true, true, false };

	Settings Current()
	{
		return { INI::bDebugMode, INI::bShowLoadedMessage, INI::bShowWarningsAsMessageBox, INI::bShowWarningsIfFormNotBuilt };
	}

	std::string Describe(const Settings& a_settings)
	{
		return fmt::format("bDebugMode={} bShowLoadedMessage={} bShowWarningsAsMessageBox={} bShowWarningsIfFormNotBuilt={}", a_settings[0],
						   a_settings[1], a_settings[2], a_settings[3]);
	}

	// One start: the settings as the process starts them, then the file read.
	struct Start
	{
		Settings    settings;
		std::string file; // the file afterwards
		bool        refused;
		bool        saveFailed;
		std::string log;
	};

	class InFolder
	{
	public:
		explicit InFolder(const fs::path& a_folder) :
			_outer(fs::current_path())
		{
			fs::current_path(a_folder);
		}
		~InFolder() { fs::current_path(_outer); }
		InFolder(const InFolder&) = delete;
		InFolder& operator=(const InFolder&) = delete;

	private:
		fs::path _outer;
	};

	class Environment
	{
	public:
		void Run(std::string_view a_input)
		{
			// The reader's path is relative to the game's working directory; the fuzzer's own paths are
			// relative to the one it was started in.
			const InFolder inFolder(_folder.root());
			vtest::WriteFile(INI::FilePath, a_input);
			const Start first = StartOnce();
			if (first.saveFailed) {
				Finding("the settings file could not be saved:\n" + first.log);
			}
			if (first.refused) {
				if (first.settings != kDefaults) {
					Finding("a file that was not read left the settings " + Describe(first.settings));
				}
				if (first.file != a_input) {
					Finding("a file that was not read was changed into\n" + first.file);
				}
				return;
			}
			const Start second = StartOnce();
			if (second.refused || second.saveFailed) {
				Finding("the file the first start left is not read at the second:\n" + second.log + "\nfile:\n" + first.file);
			}
			if (second.file != first.file) {
				Finding("the second start wrote the file again:\n" + first.file + "\nbecame\n" + second.file);
			}
			if (second.settings != first.settings) {
				Finding("the second start read " + Describe(second.settings) + ", the first " + Describe(first.settings) + ", from\n" + first.file);
			}
		}

	private:
		static Start StartOnce()
		{
			INI::bDebugMode = kDefaults[0];
			INI::bShowLoadedMessage = kDefaults[1];
			INI::bShowWarningsAsMessageBox = kDefaults[2];
			INI::bShowWarningsIfFormNotBuilt = kDefaults[3];
			const vtest::LogCapture log;
			INI::ProcessINIFile();
			const auto lines = log.Lines();
			const auto logged = [&](std::string_view a_start) {
				return std::ranges::any_of(lines, [&](const std::string& a_line) { return a_line.starts_with(a_start); });
			};
			return { Current(), vtest::ReadFile(INI::FilePath), logged(kCannotRead), logged(kNotSaved), log.Text() };
		}

		vtest::GameFolder _folder;
	};

	Environment& TheEnvironment()
	{
		static Environment environment;
		return environment;
	}
} // namespace

VSMK_FUZZ_TEXT_TARGET(TheEnvironment)
