#pragma once

#if defined(_WIN32)
#	define VSMK_EXPORT __declspec(dllexport)
#else
#	define VSMK_EXPORT __attribute__((visibility("default")))
#endif
