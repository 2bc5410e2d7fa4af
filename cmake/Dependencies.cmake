# Third-party libraries, all from the system's packages.
if(WIN32 AND CMAKE_CROSSCOMPILING)
	# The same packages of the build machine, staged for the mingw-w64 tool chain.
	include(${CMAKE_CURRENT_LIST_DIR}/toolchains/mingw-w64-dependencies.cmake)
else()
	find_package(nlohmann_json 3 REQUIRED)
	# The host's command line.
	find_package(CLI11 2 REQUIRED)
endif()
find_package(Threads REQUIRED)

# spdlog and fmt are compiled into the plugin (header-only), so the plugin carries its own logger
# registry like a DLL that links them statically. Their headers are in the compiler's default path.
find_file(SPDLOG_HEADER spdlog/spdlog.h REQUIRED)
find_file(FMT_HEADER fmt/format.h REQUIRED)
add_library(vessmark_spdlog INTERFACE)
target_compile_definitions(vessmark_spdlog INTERFACE FMT_HEADER_ONLY SPDLOG_FMT_EXTERNAL
	SPDLOG_ACTIVE_LEVEL=SPDLOG_LEVEL_TRACE)

# SimpleIni is used header-only as well (see src/core/INI.cpp).
find_file(SIMPLEINI_HEADER SimpleIni.h REQUIRED)
add_library(vessmark_simpleini INTERFACE)
