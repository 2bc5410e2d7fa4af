// Address-library files the kit cannot use, through the built plugin library in the host: each is the
// kit's fatal error, which names the file (and the identifier) and ends the game before the plugin
// has loaded. In a console program the error goes to the error output, never to a box that would wait.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <RE/IDs.h>

#include "support/AddressLibraryBytes.h"
#include "support/Harness.h"
#include "support/Text.h"

namespace
{
	namespace addrlib = vtest::addrlib;
	using sim::AddressLibraryFormat;
	using vtest::Contains;

	// An expected message is this head, the case's own middle and an ending, so the trailing space
	// matters. The version is literal text and has to follow sim::kGameVersion.
	constexpr const char* kFile = "The address library file Data/SFSE/Plugins/versionlib-1-8-86-0.bin ";
	// Ends the message when another file is needed: none is there, its format is unsupported or it
	// belongs to another game version.
	constexpr const char* kInstall = "; install the address library for game version 1.8.86.0.";
	// Ends the message when the file itself is damaged: cut short or holding impossible values.
	constexpr const char* kReinstall = "; reinstall the address library for game version 1.8.86.0.";

	// The first identifier that start-up resolves: the function whose calls the reset hooks take over.
	const std::string kFirstIdentifier = std::to_string(RE::ID::GameDataReset::Function.id());

	// The default version matches the simulated game; the two OtherGameVersion cases pass their
	// own to force a mismatch.
	sim::AddressLibraryHeader HeaderWith(AddressLibraryFormat a_format, sim::GameVersion a_version = sim::kGameVersion)
	{
		auto header = addrlib::Header(a_format);
		header.version = a_version;
		return header;
	}

	// a_count is what the file claims, passed on separately from a_entries, so a case can promise
	// 3 entries and supply fewer.
	std::string PackedFile(std::int32_t a_count, std::string_view a_entries, sim::AddressLibraryHeader a_header = addrlib::Header(AddressLibraryFormat::Packed))
	{
		return addrlib::PackedFile(a_header, a_count, a_entries);
	}

	std::string IndexedFile(std::int32_t a_count, const std::vector<std::uint32_t>& a_offsets, sim::AddressLibraryHeader a_header = addrlib::Header(AddressLibraryFormat::Indexed))
	{
		return addrlib::IndexedFile(a_header, a_count, a_offsets);
	}

	std::string WithFormat(std::int32_t a_format)
	{
		auto header = addrlib::Header(AddressLibraryFormat::Packed);
		// Only the format number differs from an ordinary empty packed file, so nothing else
		// should draw the error.
		header.format = a_format;
		return PackedFile(0, "", header);
	}

	std::string WithPointerSize(std::int32_t a_size)
	{
		auto header = addrlib::Header(AddressLibraryFormat::Packed);
		header.pointerSize = a_size;
		return PackedFile(0, "", header);
	}

	// EntriesCutShort repeats the first 2 of these 3 bytes, which splits the offset.
	const std::string kOneEntry = addrlib::U8(0x61) + addrlib::U16(0x1000); // identifier 1, offset 0x1000

	struct BrokenFile
	{
		// Becomes part of the test's name, so it must be unique in the table and hold only
		// letters, digits and underscores.
		const char*                name;
		std::optional<std::string> bytes; // none: no file
		std::string                message;
	};

	class BrokenAddressLibrary : public testing::TestWithParam<BrokenFile>
	{};

	TEST_P(BrokenAddressLibrary, IsTheKitsFatalErrorNamingTheFile)
	{
		const auto&       broken = GetParam();
		vtest::GameFolder folder;
		if (broken.bytes) {
			folder.WriteAddressLibrary(*broken.bytes);
		}
		// The file set up above, or its absence, has to reach the plugin unchanged, which is what
		// "keep" is passed for.
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld, { "--address-library", "keep" });

		// A crash could also give a nonzero exit code, so the exact message is looked for in both
		// the error output and the log.
		EXPECT_NE(run.exitCode, 0) << run.output;
		EXPECT_TRUE(Contains(run.output, "Fatal error: " + broken.message)) << run.output;
		EXPECT_TRUE(Contains(run.log, broken.message)) << run.log;
		EXPECT_FALSE(Contains(run.log, "Vessmark has finished loading.")) << run.log;
		EXPECT_TRUE(run.worldOut.empty()) << "the game ends there";
	}

	// The counts in the messages start at 1: one whole entry and a piece of the next, out of 3
	// claimed, fails "in entry 2 of 3", and 4 offsets out of 10 fail "in offset 5 of 10". The last
	// three cases are complete files that fail only when kFirstIdentifier is looked up, hence
	// their different ending.
	INSTANTIATE_TEST_SUITE_P(
		Files, BrokenAddressLibrary,
		testing::Values(
			BrokenFile{ "Missing", std::nullopt, std::string(kFile) + "is missing or unreadable" + kInstall },
			BrokenFile{ "UnsupportedFormat", WithFormat(3), std::string(kFile) + "uses unsupported address-library format 3" + kInstall },
			BrokenFile{ "OtherGameVersion", PackedFile(0, "", HeaderWith(AddressLibraryFormat::Packed, { 1, 8, 87, 0 })),
						std::string(kFile) + "is for game version 1.8.87.0, not 1.8.86.0" + kInstall },
			BrokenFile{ "OtherGameVersionInFormat5", IndexedFile(0, {}, HeaderWith(AddressLibraryFormat::Indexed, { 1, 9, 0, 1 })),
						std::string(kFile) + "is for game version 1.9.0.1, not 1.8.86.0" + kInstall },
			BrokenFile{ "HeaderCutShort", PackedFile(1, kOneEntry).substr(0, 30), std::string(kFile) + "ends early, in its header" + kReinstall },
			BrokenFile{ "Format5HeaderCutShort", IndexedFile(0, {}).substr(0, 90), std::string(kFile) + "ends early, in its header" + kReinstall },
			BrokenFile{ "EntriesCutShort", PackedFile(3, kOneEntry + kOneEntry.substr(0, 2)), std::string(kFile) + "ends early, in entry 2 of 3" + kReinstall },
			BrokenFile{ "Format5OffsetsCutShort", IndexedFile(10, { 1, 2, 3, 4 }), std::string(kFile) + "ends early, in offset 5 of 10" + kReinstall },
			BrokenFile{ "UnknownTypeCode", PackedFile(2, kOneEntry + addrlib::U8(0x18) + addrlib::U32(0)),
						std::string(kFile) + "has unknown type code 0x18 in entry 2 of 2" + kReinstall },
			BrokenFile{ "ImpossiblePointerSize", WithPointerSize(0), std::string(kFile) + "gives an impossible pointer size, 0" + kReinstall },
			BrokenFile{ "ImpossibleCount", PackedFile(-1, ""), std::string(kFile) + "gives an impossible entry count, -1" + kReinstall },
			BrokenFile{ "IdentifierNotInTheFile", PackedFile(1, kOneEntry),
						std::string(kFile) + "has no entry for identifier " + kFirstIdentifier + "; this game version is not supported by the plugin, please wait for an update." },
			BrokenFile{ "IdentifierPastTheEndOfFormat5", IndexedFile(3, { 0x10, 0x20, 0x30 }),
						std::string(kFile) + "has no entry for identifier " + kFirstIdentifier + "; this game version is not supported by the plugin, please wait for an update." },
			BrokenFile{ "IdentifierWithoutOffsetInFormat5", IndexedFile(200000, std::vector<std::uint32_t>(200000, 0)),
						std::string(kFile) + "has no entry for identifier " + kFirstIdentifier + "; this game version is not supported by the plugin, please wait for an update." }),
		[](const testing::TestParamInfo<BrokenFile>& a_info) { return std::string(a_info.param.name); });
} // namespace
