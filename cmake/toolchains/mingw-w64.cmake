# Cross build for 64-bit Windows with Debian's mingw-w64 tool chain (g++-mingw-w64-x86-64-posix: the
# variant with POSIX threads, which std::thread and std::mutex need).
#   cmake --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VESSMARK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VESSMARK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VESSMARK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VESSMARK_MINGW_TRIPLE}-windres)

# GCC 12 for this target reports out-of-bounds reads and writes inside libstdc++'s std::string when code
# builds a long string by concatenation or moves a literal's string into a vector, where the native GCC
# 12 sees none (a known false positive of that version). The Linux builds keep these warnings.
set(CMAKE_CXX_FLAGS_INIT "-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict")

# Libraries and packages come from the mingw-w64 tree only: the build machine's /usr/include and
# /usr/lib are glibc's. The few header-only libraries the build takes from the build machine are staged
# on their own (cmake/toolchains/mingw-w64-dependencies.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/${VESSMARK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread are linked in, so Vessmark.dll and the programs need nothing
# beside the system's own DLLs: the game folder gets one file, and Wine runs the tests as they are.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# The release DLL goes into the game folder; the symbol table is of use to gdb only.
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")

# Where tests run: Wine, through cmake/toolchains/wine-run, unless the cache names something else
# (the "windows" preset adds the Wine prefix inside the build tree).
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
	set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
endif()
