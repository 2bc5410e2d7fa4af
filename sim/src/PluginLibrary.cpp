#include "sim/PluginLibrary.h"

#include <atomic>
#include <random>
#include <system_error>

#if defined(_WIN32)
#	include <WinAPI/Win32.h>
#else
#	include <dlfcn.h>
#	include <unistd.h>
#endif

namespace sim
{
	namespace
	{
		// The operating system's loader, in the few calls this file needs.
#if defined(_WIN32)
		std::string LastLoaderError()
		{
			char        text[512]{};
			// Has to run straight after the failed call, since GetLastError gives the thread's
			// latest code. FORMAT_MESSAGE_IGNORE_INSERTS is needed because a system message may
			// hold placeholders such as %1 and no arguments are passed.
			const auto  length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text, sizeof(text), nullptr);
			std::string error(text, length);
			while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) {
				error.pop_back();
			}
			return error.empty() ? "unknown error" : error;
		}

		void* OpenLibrary(const std::filesystem::path& a_path)
		{
			return reinterpret_cast<void*>(LoadLibraryA(a_path.string().c_str()));
		}

		void* FindSymbol(void* a_handle, const char* a_name)
		{
			return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(a_handle), a_name));
		}

		void CloseLibrary(void* a_handle)
		{
			FreeLibrary(static_cast<HMODULE>(a_handle));
		}

		unsigned long ProcessId()
		{
			return GetCurrentProcessId();
		}
#else
		std::string LastLoaderError()
		{
			const char* error = dlerror();
			return error ? error : "unknown error";
		}

		// Local binding keeps two private copies from resolving each other's symbols.
		void* OpenLibrary(const std::filesystem::path& a_path)
		{
			// RTLD_NOW makes an unresolved symbol fail here, with a reason to report, and not at
			// its first call later.
			return dlopen(a_path.c_str(), RTLD_NOW | RTLD_LOCAL);
		}

		void* FindSymbol(void* a_handle, const char* a_name)
		{
			return dlsym(a_handle, a_name);
		}

		void CloseLibrary(void* a_handle)
		{
			dlclose(a_handle);
		}

		unsigned long ProcessId()
		{
			return static_cast<unsigned long>(getpid());
		}
#endif

		// A loaded library on POSIX stays mapped once its file is gone, so a private copy can go as soon
		// as it is loaded: a test process that dies (a death test's child) leaves no copy behind. Windows
		// keeps a loaded file open, so there the copy goes after the library is closed.
#if defined(_WIN32)
		constexpr bool kLoadedFileCanGo = false;
#else
		constexpr bool kLoadedFileCanGo = true;
#endif

		// A name no other load, in this process or another, uses at the same time.
		std::filesystem::path UniqueCopyPath(const std::filesystem::path& a_library)
		{
			// The process id separates processes, the counter separates loads within one, and the
			// random number covers a process id used again while an old copy is left over.
			static std::atomic<unsigned> counter{ 0 };
			std::random_device           random;
			const auto                   name = "vessmark-plugin-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++) + "-" +
							  std::to_string(random()) + a_library.extension().string();
			return std::filesystem::temp_directory_path() / name;
		}

		void RemoveCopy(const std::filesystem::path& a_copy)
		{
			std::error_code ignored;
			std::filesystem::remove(a_copy, ignored);
		}
	} // namespace

	PluginLibrary::PluginLibrary(const std::filesystem::path& a_path, bool a_private) :
		_loadedPath(a_path)
	{
		std::error_code error;
		if (!std::filesystem::is_regular_file(a_path, error)) {
			_error = "cannot load " + a_path.string() + ": no such file";
			return;
		}
		if (a_private) {
			const auto copy = UniqueCopyPath(a_path);
			if (!std::filesystem::copy_file(a_path, copy, error)) {
				_error = "cannot copy " + a_path.string() + " to " + copy.string() + ": " + error.message();
				RemoveCopy(copy);
				return;
			}
			// From here on _private means: the file at _loadedPath is ours to remove.
			_loadedPath = copy;
			_private = true;
		}
		_handle = OpenLibrary(_loadedPath);
		if (!_handle) {
			_error = "cannot load " + a_path.string() + ": " + LastLoaderError();
		}
		if (_private && (kLoadedFileCanGo || !_handle)) {
			RemoveCopy(_loadedPath);
			_private = false;
		}
	}

	PluginLibrary::~PluginLibrary()
	{
		if (_handle) {
			CloseLibrary(_handle);
		}
		// The copy goes after the library is closed: Windows keeps a loaded file open.
		if (_private) {
			RemoveCopy(_loadedPath);
		}
	}

	void* PluginLibrary::Symbol(const char* a_name) const
	{
		return _handle ? FindSymbol(_handle, a_name) : nullptr;
	}

	// The result points into the loaded library, so it must not be used after this object is
	// destroyed.
	const SFSE::PluginVersionData* PluginLibrary::VersionData() const
	{
		return static_cast<const SFSE::PluginVersionData*>(Symbol("SFSEPlugin_Version"));
	}

	bool PluginLibrary::SFSEPluginLoad(const SFSE::LoadInterface* a_interface) const
	{
		// False means either that the export is missing or that the plugin itself returned false.
		const auto load = Function<bool (*)(const SFSE::LoadInterface*)>("SFSEPlugin_Load");
		return load && load(a_interface);
	}

	bool PluginLibrary::InitializeASI() const
	{
		const auto initialize = Function<bool (*)()>("InitializeASI");
		return initialize && initialize();
	}
} // namespace sim
