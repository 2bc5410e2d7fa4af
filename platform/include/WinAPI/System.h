#pragma once

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace WinAPI
{
	// The system's message text for the calling thread's last error code.
	[[nodiscard]] std::string GetLastErrorText();

	// A file name in the system's 8-bit code page; characters it cannot hold become '?'.
	[[nodiscard]] std::string NarrowFileName(const std::filesystem::path& a_path);

	// The user's documents folder, or empty when it cannot be found.
	[[nodiscard]] std::filesystem::path DocumentsFolder();

	// The time of day as the system's tick last set it: a read of memory the system keeps, with no
	// system call and a resolution of a few milliseconds, for measuring holds far longer than that.
	[[nodiscard]] std::chrono::system_clock::time_point CoarseSystemTime() noexcept;

	// Writes a line to the debugger's output, where the platform has one.
	void               OutputDebugText(const char* a_text);
	[[nodiscard]] bool HasDebuggerOutput() noexcept;

	// Executable memory and code-page protection for writing hooks.
	[[nodiscard]] void* AllocateExecutableNear(std::uintptr_t a_near, std::size_t a_size);

	// Makes [a_address, a_address + a_size) writable for the lifetime of the object and puts the old
	// protection back afterwards.
	class ScopedWritable
	{
	public:
		ScopedWritable(std::uintptr_t a_address, std::size_t a_size);
		~ScopedWritable();
		ScopedWritable(const ScopedWritable&) = delete;
		ScopedWritable& operator=(const ScopedWritable&) = delete;

		[[nodiscard]] bool ok() const noexcept { return _ok; }

	private:
		std::uintptr_t _address;
		std::size_t    _size;
		std::uint32_t  _oldProtection{ 0 };
		bool           _ok{ false };
	};

	void FlushInstructionCache(std::uintptr_t a_address, std::size_t a_size);

	// Shows a blocking error box where the platform has one; otherwise writes to the error output.
	void ShowFatalErrorBox(const char* a_title, const char* a_text);
} // namespace WinAPI
