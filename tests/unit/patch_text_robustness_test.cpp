// Patch files are written by hand. Whatever bytes a file holds, its run reports and skips what it
// cannot use and leaves the game intact: no crash, no bad free, no pooled string released twice.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "driver/Files.h"
#include "driver/Lines.h"
#include "foundation/FormLookup.h"
#include "foundation/INI.h"
#include "stages/settings/GameSettings.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace
{
	constexpr std::string_view kWorld = R"({
		"plugins": ["Starfield.esm", "Mod.esp"],
		"settings": { "fA": 1.5, "iB": 3, "uC": 4, "bD": true, "sE": "text" },
		"forms": [
			{ "type": "Weapon", "plugin": "Starfield.esm", "id": "001234", "editorID": "Rifle" },
			{ "type": "Keyword", "plugin": "Mod.esp", "id": "000800", "editorID": "Tag" },
			{ "type": "Reference", "plugin": "Starfield.esm", "id": "000D01" },
			{ "type": "Cell", "plugin": "Starfield.esm", "id": "000E01", "editorID": "Room", "references": ["Starfield.esm~000D01"] }
		]
	})";

	// Pieces that mean something somewhere in the patch language, and bytes that mean nothing.
	constexpr std::string_view kPieces[] = { "[", "]", "|", "~", "*", "+", "^", "#", ",", "\"", "(", ")", "=", "_", "-", "/",
											 "\n", "\r\n", "\r", " ", "0x", "0", "9", "12", "-1", "1e40", "nan", "inf", ".5", "4294967296", "Weapon", "GameSettings",
											 "Reference", "Debug", "Filters", "Condition", "Cell", "fA", "iB", "uC", "bD", "sE", "Starfield.esm", "Mod.esp", "001234",
											 "000D01", "Rifle", "Tag", "Room", "minver=", "priority=", "onlyifpluginloaded=", "notify", "\xEF\xBB\xBF", "\xFF", "\x80",
											 std::string_view("\0", 1) };

	constexpr std::string_view kHeaders[] = { "[Weapon]", "[GameSettings]", "[Reference]", "[Debug]", "[Filters]", "[Condition]",
											  "[Cell]", "[Keyword]", "[weapon]", "[]", "[Weapon", "[LVLLItem]", "[Perk]" };

	// Lines of random pieces, with section headers often enough that every section sees them.
	std::string RandomText(std::mt19937& a_random)
	{
		std::string text;
		const auto  lines = a_random() % 40;
		for (std::uint32_t line = 0; line < lines; ++line) {
			if (a_random() % 4 == 0) {
				text += kHeaders[a_random() % std::size(kHeaders)];
			} else {
				const auto pieces = a_random() % 12;
				for (std::uint32_t i = 0; i < pieces; ++i) {
					text += kPieces[a_random() % std::size(kPieces)];
				}
			}
			text += '\n';
		}
		return text;
	}

	TEST(PatchTextRobustness, RandomFilesNeverHurtTheGame)
	{
		vtest::InProcessGame    game(kWorld);
		const vtest::LogCapture log; // keeps the test's output small
		const vtest::DebugMode  debug(true);
		INI::bShowWarningsIfFormNotBuilt = true;
		LoadedPlugins::Get();
		GameSettings::Init();

		std::mt19937 random(20261227);
		for (int run = 0; run < 2000; ++run) {
			Input::File file;
			file.name = "random" + std::to_string(run) + ".txt";
			std::string text = RandomText(random);
			if (Input::ProcessMofidiersAndAddNewFileToVector(file, text)) {
				Input::ProcessFile<true>(*Input::vFiles.back());
			}
		}

		EXPECT_TRUE(game.game().Faults().empty()) << game.game().Faults().front();
		EXPECT_EQ(game.game().Heap().badFrees, 0u);
		EXPECT_EQ(Input::CurrentFileName, nullptr);
		INI::bShowWarningsIfFormNotBuilt = false;
		Input::vFiles.clear();
	}
} // namespace
