#include "foundation/LogFlushing.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

namespace Log
{
	namespace
	{
		using namespace std::chrono_literals;

		constexpr auto kLongestHold = 250ms;

		// One of the kit's sinks, written through at the first line that comes the hold time or more after
		// its last write. The kit's sinks lock themselves.
		class HoldingSink final : public spdlog::sinks::sink
		{
		public:
			explicit HoldingSink(spdlog::sink_ptr a_sink) :
				_sink(std::move(a_sink)),
				_written(spdlog::log_clock::now().time_since_epoch().count())
			{}

			void log(const spdlog::details::log_msg& a_message) override
			{
				_sink->log(a_message);
				const auto now = a_message.time.time_since_epoch();
				if (now - Duration(_written.load(std::memory_order_relaxed)) >= kLongestHold) {
					flush();
				}
			}

			void flush() override
			{
				_written.store(spdlog::log_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
				_sink->flush();
			}

			void set_pattern(const std::string& a_pattern) override { _sink->set_pattern(a_pattern); }
			void set_formatter(std::unique_ptr<spdlog::formatter> a_formatter) override { _sink->set_formatter(std::move(a_formatter)); }

		private:
			using Duration = spdlog::log_clock::duration;

			spdlog::sink_ptr           _sink;
			std::atomic<Duration::rep> _written;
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

	void Flush() noexcept
	{
		if (auto* const logger = spdlog::default_logger_raw()) {
			logger->flush();
		}
	}
} // namespace Log
