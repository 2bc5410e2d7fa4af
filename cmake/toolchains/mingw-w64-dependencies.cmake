# Third-party code for the Windows cross build, from the build machine's Debian packages (included by
# cmake/Dependencies.cmake when the target is Windows).
#
# The headers of spdlog, fmt, nlohmann-json, SimpleIni and CLI11 (spdlog's and fmt's compiled parts are built
# from them, in third-party/). Their folders are linked into a staging folder in the build tree and
# only that folder is added to the include path: /usr/include as a whole holds glibc's headers, which
# must never meet the mingw-w64 ones. GoogleTest is built from its sources.

set(VESSMARK_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/third-party/include)
file(MAKE_DIRECTORY ${VESSMARK_STAGED_INCLUDE})
foreach(entry IN ITEMS spdlog fmt nlohmann SimpleIni.h CLI)
	if(NOT EXISTS /usr/include/${entry})
		message(FATAL_ERROR "/usr/include/${entry} is missing; scripts/setup-deps installs it")
	endif()
	file(CREATE_LINK /usr/include/${entry} ${VESSMARK_STAGED_INCLUDE}/${entry} SYMBOLIC)
endforeach()

# As on Linux, where these headers are in the compiler's default path: every target sees them, as
# system headers (their warnings are not ours).
include_directories(SYSTEM ${VESSMARK_STAGED_INCLUDE})

# spdlog includes <windows.h> (lean, without min and max) in every file that logs. Leaving out the
# graphics part as well keeps macros like ERROR and GetObject away from our names.
add_compile_definitions(NOGDI)

# What cmake/Dependencies.cmake looks for, already found.
set(SPDLOG_HEADER ${VESSMARK_STAGED_INCLUDE}/spdlog/spdlog.h CACHE FILEPATH "" FORCE)
set(FMT_HEADER ${VESSMARK_STAGED_INCLUDE}/fmt/format.h CACHE FILEPATH "" FORCE)
set(SIMPLEINI_HEADER ${VESSMARK_STAGED_INCLUDE}/SimpleIni.h CACHE FILEPATH "" FORCE)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VESSMARK_STAGED_INCLUDE})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VESSMARK_STAGED_INCLUDE})

if(VESSMARK_TESTS)
	set(VESSMARK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the Windows tests")
	if(NOT EXISTS ${VESSMARK_GOOGLETEST_SOURCE}/CMakeLists.txt)
		message(FATAL_ERROR "${VESSMARK_GOOGLETEST_SOURCE} is missing; scripts/setup-deps installs it (package googletest)")
	endif()
	set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
	set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
	# Defines GTest::gtest and GTest::gtest_main, the names find_package(GTest) gives on Linux.
	add_subdirectory(${VESSMARK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# Paths that the Windows programs get at build time are build-machine paths; under Wine the build
# machine's root is drive Z:, and a path without a drive would mean the current drive instead.
if(CMAKE_HOST_UNIX)
	set(VESSMARK_TARGET_PATH_PREFIX "Z:")
endif()
