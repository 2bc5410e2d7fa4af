# Project-wide compiler flags: how code is generated (for every library, third-party ones too), and
# the warnings for the project's own code.
add_library(vessmark_codegen INTERFACE)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
	# One copy of every static per library, so a plugin library loaded twice under two names keeps two
	# independent states.
	target_compile_options(vessmark_codegen INTERFACE -fno-gnu-unique)
endif()
if(VESSMARK_SANITIZE)
	target_compile_options(vessmark_codegen INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
	target_link_options(vessmark_codegen INTERFACE -fsanitize=address,undefined)
endif()
if(VESSMARK_TSAN)
	target_compile_options(vessmark_codegen INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
	target_link_options(vessmark_codegen INTERFACE -fsanitize=thread)
endif()

add_library(vessmark_flags INTERFACE)
target_link_libraries(vessmark_flags INTERFACE vessmark_codegen)
target_compile_options(vessmark_flags INTERFACE
	-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
	# Game records are derived classes with members at fixed offsets; offsetof on them is what checks
	# the layout, so the "not standard layout" warning is expected.
	-Wno-invalid-offsetof)
if(VESSMARK_WERROR)
	target_compile_options(vessmark_flags INTERFACE -Werror)
endif()
if(VESSMARK_TSAN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
	# GCC 12's flow analysis under ThreadSanitizer's instrumentation takes the inactive members of a
	# std::variant moved by a growing vector for uninitialised (the restore records); the other builds
	# keep the warning.
	target_compile_options(vessmark_flags INTERFACE -Wno-maybe-uninitialized)
endif()
