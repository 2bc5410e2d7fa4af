/*
 * Shows one stretch of an open file at a time as writable memory, through a mapping object and a
 * view of it. MapWindow makes both anew and SetSize needs both gone, so each starts with
 * CloseWindow, and earlier window pointers die there. Offsets given to MapWindow must be multiples
 * of WindowAlignment.
 */
#include "WinAPI/MappedFile.h"

#include "WinAPI/Win32.h"

namespace WinAPI
{
	namespace
	{
		HANDLE AsHandle(std::intptr_t a_value)
		{
			return reinterpret_cast<HANDLE>(a_value);
		}

		// The mapping calls take 64-bit values as two halves: 0x1'8000'0000 splits into 1 and
		// 0x8000'0000.
		DWORD HighPart(std::uint64_t a_value)
		{
			return static_cast<DWORD>(a_value >> 32);
		}
		DWORD LowPart(std::uint64_t a_value)
		{
			return static_cast<DWORD>(a_value & 0xFFFF'FFFFu);
		}
	} // namespace

	std::unique_ptr<MappedFile> MappedFile::Open(const std::string& a_narrowName)
	{
		// OPEN_ALWAYS creates a missing file and keeps the contents of an existing one.
		const HANDLE file = CreateFileA(a_narrowName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
										nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
		if (file == INVALID_HANDLE_VALUE) {
			return nullptr;
		}
		return std::unique_ptr<MappedFile>(new MappedFile(reinterpret_cast<std::intptr_t>(file)));
	}

	MappedFile::~MappedFile()
	{
		CloseWindow();
		CloseHandle(AsHandle(_file));
	}

	std::optional<std::uint64_t> MappedFile::Size() const
	{
		LARGE_INTEGER size{};
		if (!GetFileSizeEx(AsHandle(_file), &size)) {
			return std::nullopt;
		}
		return static_cast<std::uint64_t>(size.QuadPart);
	}

	// A mapping object fixes the longest the file can be while it is open, and grows the file to that
	// length, taking its disk space, when it is made.
	char* MappedFile::MapWindow(std::uint64_t a_offset, std::size_t a_length)
	{
		CloseWindow();
		const std::uint64_t end = a_offset + a_length;
		const HANDLE        mapping = CreateFileMappingW(AsHandle(_file), nullptr, PAGE_READWRITE, HighPart(end), LowPart(end), nullptr);
		if (!mapping) {
			return nullptr;
		}
		void* const window = MapViewOfFile(mapping, FILE_MAP_WRITE, HighPart(a_offset), LowPart(a_offset), a_length);
		if (!window) {
			// _mapping is not set yet, so CloseWindow would not find this handle later.
			CloseHandle(mapping);
			return nullptr;
		}
		_mapping = reinterpret_cast<std::intptr_t>(mapping);
		_window = static_cast<char*>(window);
		_windowLength = a_length;
		return _window;
	}

	void MappedFile::CloseWindow() noexcept
	{
		if (_window) {
			UnmapViewOfFile(_window);
			_window = nullptr;
			_windowLength = 0;
		}
		// CreateFileMappingW reports failure as null, so 0 can stand for no mapping here.
		if (_mapping) {
			CloseHandle(AsHandle(_mapping));
			_mapping = 0;
		}
	}

	// A file cannot be cut shorter while a mapping object of it is open.
	bool MappedFile::SetSize(std::uint64_t a_size)
	{
		CloseWindow();
		LARGE_INTEGER position{};
		position.QuadPart = static_cast<LONGLONG>(a_size);
		// SetEndOfFile cuts or extends the file at the file pointer, so the pointer has to move
		// first; if that fails, the length stays as it was.
		return SetFilePointerEx(AsHandle(_file), position, nullptr, FILE_BEGIN) && SetEndOfFile(AsHandle(_file));
	}

	std::size_t MappedFile::WindowAlignment() noexcept
	{
		// Views start at multiples of the allocation granularity, which is coarser than a page, so
		// the page size would not do here.
		static const std::size_t kGranularity = [] {
			SYSTEM_INFO system{};
			GetSystemInfo(&system);
			return static_cast<std::size_t>(system.dwAllocationGranularity);
		}();
		return kGranularity;
	}
} // namespace WinAPI
