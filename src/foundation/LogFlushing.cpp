#include "foundation/LogFlushing.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <spdlog/details/os.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <WinAPI/System.h>

namespace Log
{
	namespace
	{
		using namespace std::chrono_literals;

		constexpr auto             kLongestHold = 250ms;
		constexpr std::string_view kLineEnd = SPDLOG_EOL;

		// A line as its message alone, which is what the pattern "%v" writes, without the pattern's
		// walk over its parts for every line.
		class MessageOnly final : public spdlog::formatter
		{
		public:
			void format(const spdlog::details::log_msg& a_message, spdlog::memory_buf_t& a_line) override
			{
				a_line.append(a_message.payload.begin(), a_message.payload.end());
				a_line.append(kLineEnd.begin(), kLineEnd.end());
			}

			[[nodiscard]] std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<MessageOnly>(); }
		};

		// One of the kit's sinks, written through at the first line that comes the hold time or more after
		// its last write, or when the held lines grow large. Held lines wait here, each as its message
		// alone, and reach the kit's sink as one message: one write of the kit's sink for all of them.
		// The plugin's lines carry the coarse system time, and so does the last write: a few
		// milliseconds do not matter to a quarter of a second.
		class HoldingSink final : public spdlog::sinks::sink
		{
		public:
			explicit HoldingSink(spdlog::sink_ptr a_sink) :
				_sink(std::move(a_sink)),
				_written(WinAPI::CoarseSystemTime())
			{
				_sink->set_formatter(std::make_unique<MessageOnly>());
			}

			void log(const spdlog::details::log_msg& a_message) override
			{
				const std::lock_guard lock(_mutex);
				_held.append(a_message.payload.begin(), a_message.payload.end());
				_held.append(kLineEnd);
				if (_held.size() >= kLargestHold || a_message.time - _written >= kLongestHold) {
					WriteHeld();
				}
			}

			void flush() override
			{
				const std::lock_guard lock(_mutex);
				WriteHeld();
			}

			// Every line is written as its message alone.
			void set_pattern(const std::string&) override {}
			void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

		private:
			static constexpr std::size_t kLargestHold = 16 * 1024;

			// The held lines as one message whose own line end the kit's sink adds, then the sink's
			// flush. Lines that cannot be written are dropped, not held again.
			void WriteHeld()
			{
				_written = WinAPI::CoarseSystemTime();
				if (!_held.empty()) {
					const spdlog::string_view_t lines(_held.data(), _held.size() - kLineEnd.size());
					try {
						_sink->log(spdlog::details::log_msg(spdlog::string_view_t(), spdlog::level::info, lines));
					} catch (...) {
						_held.clear();
						throw;
					}
					_held.clear();
				}
				_sink->flush();
			}

			spdlog::sink_ptr                      _sink;
			std::mutex                            _mutex;
			std::string                           _held;
			std::chrono::system_clock::time_point _written;
		};
	} // namespace

	void HoldLinesBriefly()
	{
		const auto logger = spdlog::default_logger();
		if (!logger) {
			return;
		}
		for (spdlog::sink_ptr& sink : logger->sinks()) {
			sink = std::make_shared<HoldingSink>(std::move(sink));
		}
		logger->flush_on(spdlog::level::warn);
	}

	namespace detail
	{
		void WriteText(const spdlog::source_loc& a_where, std::string_view a_text) noexcept
		{
			auto* const logger = spdlog::default_logger_raw();
			if (logger && logger->should_log(spdlog::level::info)) {
				logger->log(WinAPI::CoarseSystemTime(), a_where, spdlog::level::info, spdlog::string_view_t(a_text.data(), a_text.size()));
			}
		}
	} // namespace detail

	void Flush() noexcept
	{
		if (auto* const logger = spdlog::default_logger_raw()) {
			logger->flush();
		}
	}
} // namespace Log
