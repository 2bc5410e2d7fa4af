#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSTArray.h"
#include "RE/TESForm.h"

namespace RE
{
	// One loaded game plugin file. Only its name is read.
	class TESFile
	{
	public:
		[[nodiscard]] const char* GetFilename() const noexcept { return fileName; }

		std::byte pad00[0x38];   // 00
		char      fileName[260]; // 38
		std::byte pad13C[0x4];   // 13C
	};
	static_assert(offsetof(TESFile, fileName) == 0x38);
	static_assert(sizeof(TESFile) == 0x140);

	// The forms of one type: a lock word that the game's lock functions take, and the form array.
	struct TESFormArrayEntry
	{
		std::uint64_t      lock;  // 00
		BSTArray<TESForm*> forms; // 08
	};
	static_assert(offsetof(TESFormArrayEntry, forms) == 0x08);
	static_assert(sizeof(TESFormArrayEntry) == 0x18);

	// The game's owner of all loaded records.
	class TESDataHandler
	{
	public:
		static constexpr std::size_t kFormTypeSlots = 220;

		[[nodiscard]] TESFormArrayEntry& GetFormArray(std::uint8_t a_type) noexcept { return formArrays[a_type]; }

		std::byte          pad00[0x70];                // 0000
		TESFormArrayEntry  formArrays[kFormTypeSlots]; // 0070
		std::byte          pad1510[0x8];               // 1510
		BSTArray<TESFile*> files;                      // 1518
		std::byte          pad1528[0x8];               // 1528
	};
	static_assert(offsetof(TESDataHandler, formArrays) == 0x70);
	static_assert(offsetof(TESDataHandler, files) == 0x1518);
	static_assert(offsetof(TESDataHandler, files) + offsetof(BSTArray<TESFile*>, _data) == 0x1520);
	static_assert(sizeof(TESDataHandler) == 0x1530);
} // namespace RE
