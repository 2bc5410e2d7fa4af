#include "WinAPI/System.h"

#include <cstdio>
#include <string>

#include "WinAPI/Win32.h"

#include <shlobj.h>

namespace WinAPI
{
	namespace
	{
		// FormatMessage ends its texts with a line break (and sometimes a space); the log adds its own.
		void TrimLineEnd(std::string& a_text)
		{
			while (!a_text.empty() && (a_text.back() == '\n' || a_text.back() == '\r' || a_text.back() == ' ')) {
				a_text.pop_back();
			}
		}

		// A windowed program (the game) has nobody reading its error output, so a fatal error needs a
		// box; a console program (the simulated game, the tests) reports on its console only, so that
		// nothing waits for a click.
		bool IsWindowedProgram()
		{
			const auto* image = reinterpret_cast<const std::byte*>(GetModuleHandleW(nullptr));
			const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
			const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
			return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
		}
	} // namespace

	std::string GetLastErrorText()
	{
		const DWORD code = GetLastError();
		char*       buffer = nullptr;
		const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
											nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
		std::string text = length != 0 && buffer ? std::string(buffer, length) : "error code " + std::to_string(code);
		LocalFree(buffer);
		TrimLineEnd(text);
		return text;
	}

	// Windows keeps file names in UTF-16; the plugin's texts are in the 8-bit code page. Without best-fit
	// mapping a character the code page lacks becomes '?' rather than a look-alike letter. A UTF-8 code
	// page holds every character and takes no replacement character (the call fails if given one).
	std::string NarrowFileName(const std::filesystem::path& a_path)
	{
		const std::wstring& wide = a_path.native();
		if (wide.empty()) {
			return {};
		}
		const UINT  codePage = GetACP();
		const bool  utf8 = codePage == CP_UTF8;
		const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
		const char* replacement = utf8 ? nullptr : "?";
		const auto  wideLength = static_cast<int>(wide.size());

		const int length = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0, replacement, nullptr);
		if (length <= 0) {
			return {};
		}
		std::string narrow(static_cast<std::size_t>(length), '\0');
		WideCharToMultiByte(codePage, flags, wide.data(), wideLength, narrow.data(), length, replacement, nullptr);
		return narrow;
	}

	std::filesystem::path DocumentsFolder()
	{
		PWSTR                 folder = nullptr;
		std::filesystem::path documents;
		if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &folder)) && folder) {
			documents = folder;
		}
		CoTaskMemFree(folder); // also after a failure
		return documents;
	}

	// GetSystemTimeAsFileTime reads the time the system's tick keeps: 100 ns units since 1601.
	std::chrono::system_clock::time_point CoarseSystemTime() noexcept
	{
		constexpr std::uint64_t kFrom1601To1970 = 116'444'736'000'000'000ULL;
		FILETIME                now{};
		GetSystemTimeAsFileTime(&now);
		const std::uint64_t                                                  ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
		const std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>> sinceEpoch(static_cast<std::int64_t>(ticks - kFrom1601To1970));
		return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
	}

	void OutputDebugText(const char* a_text)
	{
		OutputDebugStringA(a_text ? a_text : "");
	}

	// Windows always has the debugger-output channel; a debugger or a viewer like DebugView shows it.
	bool HasDebuggerOutput() noexcept
	{
		return true;
	}

	void ShowFatalErrorBox(const char* a_title, const char* a_text)
	{
		std::fprintf(stderr, "Fatal error: %s\n", a_text);
		std::fflush(stderr);
		if (IsWindowedProgram()) {
			MessageBoxA(nullptr, a_text, a_title, MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
		}
	}
} // namespace WinAPI
