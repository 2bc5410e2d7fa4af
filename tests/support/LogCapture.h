#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "foundation/INI.h"

// Helpers for tests that link the plugin's code directly.
namespace vtest
{
	// Makes the plugin's default logger write its lines ("%v") into a list while alive; the previous
	// default logger comes back afterwards.
	class LogCapture
	{
	public:
		LogCapture() :
			_previous(spdlog::default_logger()),
			_sink(std::make_shared<Sink>())
		{
			auto logger = std::make_shared<spdlog::logger>("capture", _sink);
			logger->set_pattern("%v");
			logger->set_level(spdlog::level::trace);
			spdlog::set_default_logger(std::move(logger));
		}
		~LogCapture() { spdlog::set_default_logger(_previous); }
		LogCapture(const LogCapture&) = delete;
		LogCapture& operator=(const LogCapture&) = delete;

		[[nodiscard]] std::vector<std::string> Lines() const
		{
			const std::lock_guard lock(_sink->lines_mutex);
			return _sink->lines;
		}
		[[nodiscard]] bool Contains(std::string_view a_line) const
		{
			const auto lines = Lines();
			return std::ranges::find(lines, a_line) != lines.end();
		}
		// Every line so far, each ended by a line feed (for failure messages and searches across lines).
		[[nodiscard]] std::string Text() const
		{
			std::string text;
			for (const auto& line : Lines()) {
				text += line + "\n";
			}
			return text;
		}
		void Clear()
		{
			const std::lock_guard lock(_sink->lines_mutex);
			_sink->lines.clear();
		}

	private:
		struct Sink : spdlog::sinks::base_sink<std::mutex>
		{
			mutable std::mutex       lines_mutex;
			std::vector<std::string> lines;

		protected:
			void sink_it_(const spdlog::details::log_msg& a_message) override
			{
				spdlog::memory_buf_t text;
				formatter_->format(a_message, text);
				std::string line(text.data(), text.size());
				while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
					line.pop_back();
				}
				const std::lock_guard lock(lines_mutex);
				lines.push_back(std::move(line));
			}
			void flush_() override {}
		};

		std::shared_ptr<spdlog::logger> _previous;
		std::shared_ptr<Sink>           _sink;
	};

	// Sets the plugin's debug-mode setting for a scope.
	class DebugMode
	{
	public:
		explicit DebugMode(bool a_on = true) :
			_previous(INI::bDebugMode) { INI::bDebugMode = a_on; }
		~DebugMode() { INI::bDebugMode = _previous; }
		DebugMode(const DebugMode&) = delete;
		DebugMode& operator=(const DebugMode&) = delete;

	private:
		bool _previous;
	};
} // namespace vtest
