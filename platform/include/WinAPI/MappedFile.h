#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace WinAPI
{
	// A file written through memory. Bytes stored into a window of it are in the system's file cache as
	// soon as they are stored, with no system call, so they outlive a crash of the process that wrote
	// them (not of the system).
	class MappedFile
	{
	public:
		// Opens a file for writing with its contents kept, or creates it. Other programs may read, write
		// and delete it meanwhile, as with an ordinary log file. The name is in the system's 8-bit code
		// page (NarrowFileName). Nothing when the file cannot be opened.
		[[nodiscard]] static std::unique_ptr<MappedFile> Open(const std::string& a_narrowName);

		// Closes the window, then the file.
		~MappedFile();
		MappedFile(const MappedFile&) = delete;
		MappedFile& operator=(const MappedFile&) = delete;

		[[nodiscard]] std::optional<std::uint64_t> Size() const;

		// Maps [a_offset, a_offset + a_length) for writing and returns its first byte, or nothing when it
		// cannot. The file grows to the window's end when it is shorter, its disk space taken now, so a
		// full disk fails here and not at a store into the window. a_offset is a multiple of
		// WindowAlignment(). One window at a time: an earlier one is closed first.
		[[nodiscard]] char* MapWindow(std::uint64_t a_offset, std::size_t a_length);
		void                CloseWindow() noexcept;

		// Closes the window and sets the file's length.
		[[nodiscard]] bool SetSize(std::uint64_t a_size);

		[[nodiscard]] static std::size_t WindowAlignment() noexcept;

	private:
		explicit MappedFile(std::intptr_t a_file) :
			_file(a_file) {}

		std::intptr_t                  _file;              // a descriptor or a handle
		[[maybe_unused]] std::intptr_t _mapping{ 0 };      // the mapping object, where the system has one (Windows)
		char*                          _window{ nullptr }; // the window's first byte
		std::size_t                    _windowLength{ 0 };
	};
} // namespace WinAPI
