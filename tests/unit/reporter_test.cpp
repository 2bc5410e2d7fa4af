// The console reporter: what a player sees on the game console for a problem in a patch line.

#include <gtest/gtest.h>

#include <string>

#include "driver/Lines.h"
#include "foundation/INI.h"
#include "foundation/Log.h"
#include "support/Harness.h"

namespace
{
	class Reporter : public testing::Test
	{
	protected:
		void SetUp() override
		{
			INI::bDebugMode = true;
			Input::CurrentLine = 0;
		}
		void TearDown() override
		{
			INI::bDebugMode = false;
			// Tests point this at a File on their own stack, which is gone by the time TearDown
			// runs, so the pointer must not reach the next test.
			Input::CurrentFileName = nullptr;
		}

		const std::vector<std::string>& Console() { return game.game().ConsoleLines(); }

		vtest::InProcessGame game;
	};

	TEST_F(Reporter, NamesTheFileAndLineWhileAFileRuns)
	{
		Input::File file;
		file.name = "Weapons.txt";
		Input::CurrentFileName = &file.name;
		Input::CurrentLine = 12;
		Input::ReportError("bad value");
		ASSERT_EQ(Console().size(), 1u);
		EXPECT_EQ(Console()[0], "ERROR in file Weapons.txt, line 12 - bad value");
	}

	// A run started from inside another (a game call during a line, reaching code that runs a file)
	// gives the outer run its file and line back when it ends.
	TEST_F(Reporter, NamesTheOuterFileAgainAfterARunInsideIt)
	{
		Input::File inner;
		inner.name = "inner.txt";
		inner.content = "[GameSettings]\nfX|1";
		Input::File outer;
		outer.name = "outer.txt";
		outer.content = "[GameSettings]\nfY|1\nfZ|1";
		game.game().OnConsoleLine([&](const std::string& a_line) {
			if (a_line.starts_with("ERROR in file outer.txt, line 2")) {
				Input::ProcessFile<false>(inner);
			}
		});
		Input::ProcessFile<false>(outer);
		game.game().OnConsoleLine({});

		EXPECT_EQ(Console(), (std::vector<std::string>{ "ERROR in file outer.txt, line 2 - Game setting with name fY doesn't exists.",
														"ERROR in file inner.txt, line 2 - Game setting with name fX doesn't exists.",
														"ERROR in file outer.txt, line 3 - Game setting with name fZ doesn't exists." }));
		EXPECT_EQ(Input::CurrentFileName, nullptr);
	}

	TEST_F(Reporter, HasNoFileOutsideAFileRun)
	{
		Input::ReportError("after the pass");
		ASSERT_EQ(Console().size(), 1u);
		EXPECT_EQ(Console()[0], "ERROR - after the pass");
	}

	TEST_F(Reporter, PrintsFormatCharactersVerbatim)
	{
		Input::File file;
		file.name = "%s%d.txt";
		Input::CurrentFileName = &file.name;
		// Would read missing arguments if the text were ever used as a printf format.
		Input::ReportError("100% %s %d %n");
		ASSERT_EQ(Console().size(), 1u);
		EXPECT_EQ(Console()[0], "ERROR in file %s%d.txt, line 0 - 100% %s %d %n");
	}

	TEST_F(Reporter, CutsLongMessagesTo3000Bytes)
	{
		// The limit counts the message without its prefix: 2999 a's and the b make 3000 bytes, so
		// the c is the first byte dropped.
		std::string message(2999, 'a');
		message += "bc";
		message.append(2000, 'z');
		Input::ReportError(message);
		ASSERT_EQ(Console().size(), 1u);
		EXPECT_EQ(Console()[0], "ERROR - " + std::string(2999, 'a') + "b");
	}

	TEST_F(Reporter, IsSilentOutsideDebugMode)
	{
		INI::bDebugMode = false;
		Input::ReportError("nobody sees this");
		REPORT("nor {}", "this");
		EXPECT_TRUE(Console().empty());
	}
} // namespace
