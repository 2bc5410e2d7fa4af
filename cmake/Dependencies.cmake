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

# spdlog and fmt: their headers are in the compiler's default path; their compiled parts are built
# once, as the static library vessmark_spdlog (third-party/).
find_file(SPDLOG_HEADER spdlog/spdlog.h REQUIRED)
find_file(FMT_HEADER fmt/format.h REQUIRED)

# SimpleIni is header-only (see src/foundation/INI.cpp).
find_file(SIMPLEINI_HEADER SimpleIni.h REQUIRED)
add_library(vessmark_simpleini INTERFACE)
