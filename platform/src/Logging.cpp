#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "SFSE/Interfaces.h"
#include "SFSE/Log.h"
#include "SFSE/Version.h"
#include "WinAPI/System.h"

// The plugin's own version record names the logger and its file.
extern "C" const SFSE::PluginVersionData SFSEPlugin_Version;

namespace SFSE
{
	namespace
	{
		// Lines for a debugger attached to the game.
		class DebuggerOutputSink final : public spdlog::sinks::base_sink<std::mutex>
		{
		protected:
			void sink_it_(const spdlog::details::log_msg& a_message) override
			{
				spdlog::memory_buf_t formatted;
				formatter_->format(a_message, formatted);
				const std::string text(formatted.data(), formatted.size());
				WinAPI::OutputDebugText(text.c_str());
			}
			void flush_() override {}
		};

		std::string PluginName()
		{
			const auto& name = SFSEPlugin_Version.pluginName;
			return std::string(name, strnlen(name, sizeof(name)));
		}

		// The log file, started afresh; nothing when the folder or the file cannot be had, so a plugin
		// without a log still runs.
		std::shared_ptr<spdlog::sinks::sink> MakeFileSink(const std::string& a_pluginName)
		{
			const auto directory = log::log_directory();
			if (!directory) {
				std::fprintf(stderr, "%s: no documents folder, so no log is written\n", a_pluginName.c_str());
				return nullptr;
			}
			std::error_code ignored;
			std::filesystem::create_directories(*directory, ignored);
			const auto file = *directory / (a_pluginName + ".log");
			try {
				return std::make_shared<spdlog::sinks::basic_file_sink_mt>(WinAPI::NarrowFileName(file), true);
			} catch (const spdlog::spdlog_ex& e) {
				std::fprintf(stderr, "%s: cannot write the log: %s\n", a_pluginName.c_str(), e.what());
				return nullptr;
			}
		}
	} // namespace

	void InitLogging()
	{
		const std::string             name = PluginName();
		std::vector<spdlog::sink_ptr> sinks;
		if (auto file = MakeFileSink(name)) {
			sinks.push_back(std::move(file));
		}
		if (WinAPI::HasDebuggerOutput()) {
			sinks.push_back(std::make_shared<DebuggerOutputSink>());
		}

		auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
		logger->set_level(spdlog::level::info);
		// Every line reaches the file before the logging call returns, so when the game crashes the
		// lines up to the crash are in the log: that is when the log is read. It costs one write to the
		// system per line, which only debug mode (a few lines per patch line) notices. Holding lines back
		// until the end of each patch file, a warning or the fatal-error path makes a debug pass about
		// three times faster, but a crash in the middle of a file would lose the lines that explain it.
		logger->flush_on(spdlog::level::info);
		// Replaces an earlier logger of the same name, so a second set-up starts the log again.
		spdlog::set_default_logger(std::move(logger));
	}
} // namespace SFSE
