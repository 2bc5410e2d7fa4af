#include "foundation/LogFlushing.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <spdlog/details/os.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <WinAPI/MappedFile.h>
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

		// A sink of the plugin's: every line is its message alone, whatever pattern the logger is given.
		class MessageOnlySink : public spdlog::sinks::sink
		{
		public:
			void set_pattern(const std::string&) final {}
			void set_formatter(std::unique_ptr<spdlog::formatter>) final {}
		};

		// One of the kit's sinks, written through at the first line that comes the hold time or more after
		// its last write, or when the held lines grow large. Held lines wait here, each as its message
		// alone, and reach the kit's sink as one message: one write of the kit's sink for all of them.
		// The plugin's lines carry the coarse system time, and so does the last write: a few
		// milliseconds do not matter to a quarter of a second.
		class HoldingSink final : public MessageOnlySink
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

		// The log file written through memory: a line is in the system's file cache when the logging call
		// returns, with no system call, so a crash of the game loses none of them. The file grows a
		// window at a time and is cut back to its lines at every flush (each entry's end), so between
		// entries it holds its lines and nothing else; a crash in the middle of an entry leaves zero
		// bytes after the last line, up to the window's end.
		class MappedFileSink final : public MessageOnlySink
		{
		public:
			// Over the file of the kit's file sink, after the lines the kit wrote; nothing when the sink
			// writes no file or its file cannot be written through memory.
			static std::shared_ptr<MappedFileSink> Over(const spdlog::sink_ptr& a_sink)
			{
				const auto fileSink = std::dynamic_pointer_cast<spdlog::sinks::basic_file_sink_mt>(a_sink);
				if (!fileSink) {
					return nullptr;
				}
				fileSink->flush();
				auto       file = WinAPI::MappedFile::Open(fileSink->filename());
				const auto size = file ? file->Size() : std::nullopt;
				if (!size) {
					return nullptr;
				}
				auto sink = std::make_shared<MappedFileSink>(fileSink->filename(), std::move(file), *size);
				return sink->OpenWindowFor(0) ? sink : nullptr;
			}

			MappedFileSink(std::string a_name, std::unique_ptr<WinAPI::MappedFile> a_file, std::uint64_t a_size) :
				_name(std::move(a_name)),
				_file(std::move(a_file)),
				_end(a_size),
				_fileSize(a_size)
			{}

			MappedFileSink(const MappedFileSink&) = delete;
			MappedFileSink& operator=(const MappedFileSink&) = delete;

			~MappedFileSink() override { CutToLines(); }

			void log(const spdlog::details::log_msg& a_message) override
			{
				const std::lock_guard  lock(_mutex);
				const std::string_view text(a_message.payload.data(), a_message.payload.size());
				MakeRoomFor(text.size() + kLineEnd.size());
				Store(text);
				Store(kLineEnd);
			}

			void flush() override
			{
				const std::lock_guard lock(_mutex);
				CutToLines();
			}

		private:
			// The zero bytes a crash can leave are at most this many.
			static constexpr std::size_t kWindowStep = 1024 * 1024;

			// A line that finds no room is dropped whole, and the logger reports it.
			void MakeRoomFor(std::size_t a_length)
			{
				const std::uint64_t room = _window ? _windowStart + _windowLength - _end : 0;
				if (a_length > room && !OpenWindowFor(a_length)) {
					throw spdlog::spdlog_ex("Cannot grow the log file " + _name + ": " + WinAPI::GetLastErrorText());
				}
			}

			void Store(std::string_view a_text) noexcept
			{
				if (!a_text.empty()) {
					std::memcpy(_window + (_end - _windowStart), a_text.data(), a_text.size());
					_end += a_text.size();
				}
			}

			// A window from the page of the file's end, long enough for a_length more bytes.
			[[nodiscard]] bool OpenWindowFor(std::size_t a_length)
			{
				const std::uint64_t start = _end - _end % WinAPI::MappedFile::WindowAlignment();
				const std::uint64_t needed = _end - start + a_length;
				const auto          length = static_cast<std::size_t>((needed / kWindowStep + 1) * kWindowStep);
				_window = _file->MapWindow(start, length);
				if (!_window) {
					_windowLength = 0;
					return false;
				}
				_windowStart = start;
				_windowLength = length;
				_fileSize = std::max(_fileSize, start + length);
				return true;
			}

			// Closes the window and cuts the file to its lines. A file whose length is not the one this
			// sink gave it was started again or cut by someone else, and is left as it is.
			void CutToLines() noexcept
			{
				if (!_window) {
					return;
				}
				const auto size = _file->Size();
				_file->CloseWindow();
				_window = nullptr;
				_windowLength = 0;
				if (size == _fileSize && _file->SetSize(_end)) {
					_fileSize = _end;
				}
			}

			std::string                         _name;
			std::unique_ptr<WinAPI::MappedFile> _file;
			std::mutex                          _mutex;
			char*                               _window{ nullptr };
			std::uint64_t                       _windowStart{ 0 };
			std::size_t                         _windowLength{ 0 };
			std::uint64_t                       _end;      // the length of the lines written
			std::uint64_t                       _fileSize; // the file's length as this sink set it
		};

		// Held lines of every sink reach the sink's output; a mapped file has them already.
		void WriteHeldLines(spdlog::logger& a_logger) noexcept
		{
			for (const spdlog::sink_ptr& sink : a_logger.sinks()) {
				if (auto* const holding = dynamic_cast<HoldingSink*>(sink.get())) {
					try {
						holding->flush();
					} catch (...) {
						// The kit's sink failed to write: the lines are dropped, as the logger drops them.
					}
				}
			}
		}
	} // namespace

	void HoldLinesBriefly()
	{
		const auto logger = spdlog::default_logger();
		if (!logger) {
			return;
		}
		for (spdlog::sink_ptr& sink : logger->sinks()) {
			if (auto mapped = MappedFileSink::Over(sink)) {
				sink = std::move(mapped);
			} else {
				sink = std::make_shared<HoldingSink>(std::move(sink));
			}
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

	void WriteThrough() noexcept
	{
		if (auto* const logger = spdlog::default_logger_raw()) {
			WriteHeldLines(*logger);
		}
	}

	void Flush() noexcept
	{
		if (auto* const logger = spdlog::default_logger_raw()) {
			logger->flush();
		}
	}
} // namespace Log
