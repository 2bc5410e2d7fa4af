#pragma once

#include <cstddef>
#include <cstdint>

// The libFuzzer entry points of a target whose environment is built once, before the first input
// (a_environment() gives it), and runs each input as text.
#define VSMK_FUZZ_TEXT_TARGET(a_environment)                                              \
	extern "C" int LLVMFuzzerInitialize(int*, char***)                                    \
	{                                                                                     \
		a_environment();                                                                  \
		return 0;                                                                         \
	}                                                                                     \
                                                                                          \
	extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) \
	{                                                                                     \
		a_environment().Run({ reinterpret_cast<const char*>(a_data), a_size });           \
		return 0;                                                                         \
	}
