#pragma once

#include <spdlog/spdlog.h>

#include "foundation/INI.h"
#include "foundation/LogFlushing.h"

// Every log line carries its source location and is written at information level; the pattern "%v"
// shows only the message. LOG_DEBUG lines are written only in debug mode.
#define LOG_INFO(...) SPDLOG_INFO(__VA_ARGS__)
#define LOG_DEBUG(...)                \
	do {                              \
		if (INI::bDebugMode) {        \
			SPDLOG_INFO(__VA_ARGS__); \
		}                             \
	} while (false)

// A problem of a patch line: printed on the console with its file and line and written to the log at
// once, both only in debug mode.
#define REPORT(...)                                                  \
	do {                                                             \
		if (INI::bDebugMode) {                                       \
			std::string vsmk_report_text = fmt::format(__VA_ARGS__); \
			Input::ReportError(vsmk_report_text);                    \
			SPDLOG_INFO("{}", vsmk_report_text);                     \
			Log::Flush();                                            \
		}                                                            \
	} while (false)

namespace Input
{
	// Prints one problem on the game console in debug mode: "ERROR in file %s, line %d - %s" while a
	// file runs, "ERROR - %s" otherwise. Messages over 3000 bytes are cut.
	void ReportError(const std::string& a_message);
} // namespace Input
