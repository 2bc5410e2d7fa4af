#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <fmt/compile.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "foundation/INI.h"
#include "foundation/LogFlushing.h"

// Every log line carries its source location and is written at information level; the pattern "%v"
// shows only the message. LOG_DEBUG lines are written only in debug mode.
//
// A debug pass writes several lines for every patch line, so a line costs as little as it can: its
// format is parsed when the plugin is compiled, and it is stamped with the coarse system time (the
// pattern shows no time; only the hold of the log's lines reads it), not with a clock read per line.
#define LOG_INFO(format, ...) \
	::Log::detail::WriteLine(spdlog::source_loc{ __FILE__, __LINE__, SPDLOG_FUNCTION }, FMT_COMPILE(format) __VA_OPT__(, ) __VA_ARGS__)
#define LOG_DEBUG(...)             \
	do {                           \
		if (INI::bDebugMode) {     \
			LOG_INFO(__VA_ARGS__); \
		}                          \
	} while (false)

// A problem of a patch line: printed on the console with its file and line and written to the log at
// once, both only in debug mode.
#define REPORT(format, ...)                                                                                                                   \
	do {                                                                                                                                      \
		if (INI::bDebugMode) {                                                                                                                \
			::Log::detail::Report(spdlog::source_loc{ __FILE__, __LINE__, SPDLOG_FUNCTION }, FMT_COMPILE(format) __VA_OPT__(, ) __VA_ARGS__); \
		}                                                                                                                                     \
	} while (false)

namespace Input
{
	// Prints one problem on the game console in debug mode: "ERROR in file %s, line %d - %s" while a
	// file runs, "ERROR - %s" otherwise. Messages over 3000 bytes are cut.
	void ReportError(const std::string& a_message);
} // namespace Input

namespace Log::detail
{
	void WriteText(const spdlog::source_loc& a_where, std::string_view a_text) noexcept;

	// Out of line and kept apart from the hot code: a line's formatting is its own instantiation at
	// every call site, and inlined it would crowd the loops that log only in debug mode.
	template <class Format, class... Args>
	[[gnu::noinline, gnu::cold]] void WriteLine(const spdlog::source_loc& a_where, const Format& a_format, const Args&... a_args) noexcept
	{
		try {
			fmt::memory_buffer line;
			fmt::format_to(fmt::appender(line), a_format, a_args...);
			WriteText(a_where, { line.data(), line.size() });
		} catch (const std::exception&) {
			// Out of memory for the line: the line is lost, as the logger itself drops a line it
			// cannot write, and the game goes on.
		}
	}

	template <class Format, class... Args>
	[[gnu::noinline, gnu::cold]] void Report(const spdlog::source_loc& a_where, const Format& a_format, const Args&... a_args)
	{
		const std::string text = fmt::format(a_format, a_args...);
		Input::ReportError(text);
		WriteText(a_where, text);
		WriteThrough();
	}
} // namespace Log::detail
