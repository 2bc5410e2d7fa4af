/*
 * Keeps one file open and shows one stretch of it at a time as shared, writable memory. MapWindow
 * and SetSize both drop the current window first, so a pointer from an earlier MapWindow is dead
 * after either call, even a failed one. Offsets given to MapWindow must be multiples of
 * WindowAlignment.
 */
#include "WinAPI/MappedFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WinAPI
{
	std::unique_ptr<MappedFile> MappedFile::Open(const std::string& a_narrowName)
	{
		const int file = ::open(a_narrowName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
		if (file < 0) {
			return nullptr;
		}
		return std::unique_ptr<MappedFile>(new MappedFile(file));
	}

	MappedFile::~MappedFile()
	{
		CloseWindow();
		::close(static_cast<int>(_file));
	}

	std::optional<std::uint64_t> MappedFile::Size() const
	{
		struct stat status
		{};
		if (::fstat(static_cast<int>(_file), &status) != 0) {
			return std::nullopt;
		}
		return static_cast<std::uint64_t>(status.st_size);
	}

	char* MappedFile::MapWindow(std::uint64_t a_offset, std::size_t a_length)
	{
		CloseWindow();
		// Blocks reserved now: a store into a page the file system cannot back would end the process
		// with SIGBUS.
		if (const int error = ::posix_fallocate(static_cast<int>(_file), static_cast<off_t>(a_offset), static_cast<off_t>(a_length))) {
			// posix_fallocate returns its error and leaves errno alone; GetLastErrorText reads
			// errno.
			errno = error;
			return nullptr;
		}
		void* const window = ::mmap(nullptr, a_length, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(_file), static_cast<off_t>(a_offset));
		if (window == MAP_FAILED) {
			return nullptr;
		}
		_window = static_cast<char*>(window);
		_windowLength = a_length;
		return _window;
	}

	void MappedFile::CloseWindow() noexcept
	{
		if (_window) {
			::munmap(_window, _windowLength);
			_window = nullptr;
			_windowLength = 0;
		}
	}

	bool MappedFile::SetSize(std::uint64_t a_size)
	{
		CloseWindow();
		// MapWindow leaves the file at least as long as the window's end, 131072 bytes for offset
		// 65536 and length 65536; this can cut it back.
		return ::ftruncate(static_cast<int>(_file), static_cast<off_t>(a_size)) == 0;
	}

	std::size_t MappedFile::WindowAlignment() noexcept
	{
		static const auto kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
		return kPage;
	}
} // namespace WinAPI
