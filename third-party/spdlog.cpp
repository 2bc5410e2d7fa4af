// spdlog's compiled part, built once for the whole project: with SPDLOG_COMPILED_LIB its headers only
// declare, and the definitions of every part the project uses come from here. The sinks are
// templates on their mutex; the ones used (and the console sink of spdlog's own default logger) are
// instantiated here.
#if !defined(SPDLOG_COMPILED_LIB)
#	error "spdlog's compiled part needs SPDLOG_COMPILED_LIB"
#endif

#include <spdlog/common-inl.h>
#include <spdlog/details/backtracer-inl.h>
#include <spdlog/details/file_helper-inl.h>
#include <spdlog/details/log_msg-inl.h>
#include <spdlog/details/log_msg_buffer-inl.h>
#include <spdlog/details/os-inl.h>
#include <spdlog/details/periodic_worker-inl.h>
#include <spdlog/details/registry-inl.h>
#include <spdlog/logger-inl.h>
#include <spdlog/pattern_formatter-inl.h>
#include <spdlog/sinks/base_sink-inl.h>
#include <spdlog/sinks/basic_file_sink-inl.h>
#include <spdlog/sinks/sink-inl.h>
#include <spdlog/spdlog-inl.h>

#include <spdlog/details/null_mutex.h>

#if defined(_WIN32)
#	include <spdlog/sinks/wincolor_sink-inl.h>
#else
#	include <spdlog/sinks/ansicolor_sink-inl.h>
#endif

#include <mutex>

template class spdlog::sinks::base_sink<std::mutex>;
template class spdlog::sinks::base_sink<spdlog::details::null_mutex>;
template class spdlog::sinks::basic_file_sink<std::mutex>;

#if defined(_WIN32)
template class spdlog::sinks::wincolor_sink<spdlog::details::console_mutex>;
template class spdlog::sinks::wincolor_stdout_sink<spdlog::details::console_mutex>;
#else
template class spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>;
template class spdlog::sinks::ansicolor_stdout_sink<spdlog::details::console_mutex>;
#endif
