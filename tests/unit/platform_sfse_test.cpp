// The kit's SFSE start-up: what it keeps from SFSE's load interface, and the plugin's log file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <spdlog/details/os.h>
#include <spdlog/spdlog.h>

#include <SFSE/Fatal.h>
#include <SFSE/Interfaces.h>
#include <SFSE/Log.h>

#include "driver/Boundary.h"
#include "foundation/Log.h"
#include "support/Harness.h"
#include "support/LogCapture.h"
#include "support/Os.h"

namespace
{
	namespace fs = std::filesystem;

	// Points HOME at a folder of its own and puts the process's logger and HOME back afterwards.
	class PlatformSfse : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// Empty if HOME was not set, so the teardown can tell an unset variable from an empty
			// one.
			_previousHome = vtest::os::GetEnv("HOME");
			_home = fs::temp_directory_path() / ("vessmark-platform-home-" + std::to_string(vtest::os::ProcessId()));
			fs::create_directories(_home);
			vtest::os::SetEnv("HOME", _home.string());
			// InitLogging puts the plugin's logger in place as the default, so the one in use
			// before has to be kept here.
			_previousLogger = spdlog::default_logger();
		}
		// The logger is put back before the folder is removed, so that the default logger no
		// longer writes to a file in it.
		void TearDown() override
		{
			spdlog::set_default_logger(_previousLogger);
			vtest::os::SetEnv("HOME", _previousHome);
			std::error_code ignored;
			fs::remove_all(_home, ignored);
		}

		[[nodiscard]] fs::path LogFile() const
		{
#if defined(_WIN32)
			// Windows finds the user's documents folder without looking at HOME.
			return SFSE::log::log_directory().value_or(fs::path{}) / "Vessmark.log";
#else
			// Spelled out instead of asked from the kit, so a change of the kit's path makes the
			// log tests fail.
			return _home / "Documents/My Games/Starfield/SFSE/Logs/Vessmark.log";
#endif
		}

		// Opens the file anew on each call, so it shows what has been written so far. A missing
		// file reads as empty text.
		[[nodiscard]] std::string ReadLog() const
		{
			std::ifstream      in(LogFile());
			std::ostringstream text;
			text << in.rdbuf();
			return text.str();
		}

		// The file's bytes as they are, line ends and all.
		[[nodiscard]] std::string ReadLogBytes() const
		{
			std::ifstream      in(LogFile(), std::ios::binary);
			std::ostringstream text;
			text << in.rdbuf();
			return text.str();
		}

	private:
		fs::path                        _home;
		std::optional<std::string>      _previousHome;
		std::shared_ptr<spdlog::logger> _previousLogger;
	};

	// A stand-in SFSE that records what the kit asks of it.
	namespace fake
	{
		constexpr SFSE::PluginHandle kHandle = 17;
		SFSE::PluginHandle           listenerHandle = SFSE::kInvalidPluginHandle;
		std::string                  listenerSender;
		bool                         offerMessaging = true;

		bool RegisterListener(SFSE::PluginHandle a_handle, const char* a_sender, SFSE::MessagingInterface::EventCallback)
		{
			listenerHandle = a_handle;
			// Stored as a string of its own, so the test does not depend on how long the caller's
			// text lives.
			listenerSender = a_sender;
			return true;
		}

		const SFSE::MessagingInterface messaging{ 1, &RegisterListener, nullptr };

		void* QueryInterface(std::uint32_t a_id)
		{
			// Any other interface, or messaging while it is not offered, is answered with null.
			const bool wanted = a_id == SFSE::LoadInterface::kMessaging && offerMessaging;
			return wanted ? const_cast<SFSE::MessagingInterface*>(&messaging) : nullptr;
		}

		SFSE::PluginHandle GetPluginHandle()
		{
			return kHandle;
		}

		const SFSE::LoadInterface load{ 0, 0, 0, 0, &QueryInterface, &GetPluginHandle, nullptr };
	} // namespace fake

	// Never called in these tests; registration just needs a callback.
	void OnMessage(SFSE::MessagingInterface::Message*) {}

	TEST_F(PlatformSfse, InitKeepsTheHandleAndMessagingForListeners)
	{
		fake::offerMessaging = true;
		SFSE::Init(&fake::load);
		EXPECT_EQ(SFSE::GetLoadInterface(), &fake::load);
		EXPECT_EQ(SFSE::GetPluginHandle(), fake::kHandle);
		ASSERT_TRUE(SFSE::RegisterListener("SFSE", OnMessage));
		EXPECT_EQ(fake::listenerHandle, fake::kHandle);
		EXPECT_EQ(fake::listenerSender, "SFSE");

		// A second start-up must replace what the first one kept. If the old messaging pointer
		// stayed, the registration below would still succeed.
		fake::offerMessaging = false;
		SFSE::Init(&fake::load);
		EXPECT_FALSE(SFSE::RegisterListener("SFSE", OnMessage)) << "no messaging interface, no listener";
	}

	TEST_F(PlatformSfse, EachLogSetUpStartsThePluginsLogAfresh)
	{
		SFSE::InitLogging();
		spdlog::info("first run");
		// Read straight after logging, with no flush in between, so the line must already have
		// reached the file.
		EXPECT_NE(ReadLog().find("first run"), std::string::npos);

		SFSE::InitLogging();
		spdlog::info("second run");
		const std::string log = ReadLog();
		EXPECT_EQ(log.find("first run"), std::string::npos);
		EXPECT_NE(log.find("second run"), std::string::npos);
	}

	TEST_F(PlatformSfse, NoLogFolderWithoutAHome)
	{
#if defined(_WIN32)
		GTEST_SKIP() << "Windows finds the user's documents folder without HOME";
#endif
		// Removes the variable altogether; the teardown restores it.
		vtest::os::SetEnv("HOME", std::nullopt);
		EXPECT_EQ(SFSE::log::log_directory(), std::nullopt);
	}

	using PlatformSfseDeathTest = PlatformSfse;

	TEST_F(PlatformSfseDeathTest, InitWithoutSfseIsFatal)
	{
		EXPECT_DEATH(SFSE::Init(nullptr), "Fatal error: The plugin was started without SFSE's load interface");
	}

	// A game that crashes (here: ends without any clean-up) finds every line logged before it in the
	// file; so does one that ends on the kit's fatal error, whose own line comes last.
	TEST_F(PlatformSfseDeathTest, EveryLineIsInTheLogWhenTheGameCrashes)
	{
		// The block runs in a child process that inherits HOME, so it writes the very file this
		// process reads below. _Exit runs no destructors and flushes no streams, so a line still
		// in a buffer would be lost. Exit code 3 shows that the child got as far as that call.
		EXPECT_EXIT(
			{
				SFSE::InitLogging();
				spdlog::info("first line");
				spdlog::info("last line before the crash");
				std::_Exit(3);
			},
			testing::ExitedWithCode(3), "");
		std::string log = ReadLog();
		EXPECT_NE(log.find("first line"), std::string::npos);
		EXPECT_NE(log.find("last line before the crash"), std::string::npos);

		EXPECT_DEATH(
			{
				SFSE::InitLogging();
				spdlog::info("line before the fatal error");
				SFSE::Fatal("the test's fatal error");
			},
			"the test's fatal error");
		// The text read earlier is a copy from the first child's run. The second child has started
		// the log afresh since, so it must be read again.
		log = ReadLog();
		const auto before = log.find("line before the fatal error");
		const auto fatal = log.find("the test's fatal error");
		ASSERT_NE(before, std::string::npos);
		ASSERT_NE(fatal, std::string::npos);
		EXPECT_LT(before, fatal);
	}
} // namespace

namespace
{
	constexpr std::string_view kLineEnd = SPDLOG_EOL;

	// The plugin's own write policy on top of the kit's logger: a report line (and all before it) and
	// the end of every entry into the plugin reach the file at once, so a crash right after them loses
	// none of them. The log file is written through memory, so even a trace line in the middle of an
	// entry is there; after it the file holds only the zero bytes of the rest of its window.
	TEST_F(PlatformSfseDeathTest, ReportLinesAndEntryEndsReachTheLogBeforeACrash)
	{
		EXPECT_EXIT(
			{
				SFSE::InitLogging();
				Log::HoldLinesBriefly();
				const vtest::InProcessGame game; // the console a report line is printed on
				const vtest::DebugMode     debug;
				spdlog::info("trace line before the report");
				REPORT("the report line {}", 1);
				std::_Exit(3);
			},
			testing::ExitedWithCode(3), "");
		std::string log = ReadLog();
		EXPECT_NE(log.find("trace line before the report"), std::string::npos);
		EXPECT_NE(log.find("the report line 1"), std::string::npos);

		EXPECT_EXIT(
			{
				SFSE::InitLogging();
				Log::HoldLinesBriefly();
				Boundary::Guard("An entry", [] { spdlog::info("line of an entry"); });
				std::_Exit(3);
			},
			testing::ExitedWithCode(3), "");
		log = ReadLog();
		EXPECT_NE(log.find("line of an entry"), std::string::npos);

		EXPECT_EXIT(
			{
				SFSE::InitLogging();
				Log::HoldLinesBriefly();
				Boundary::Guard("An entry that crashes", [] {
					spdlog::info("trace line just before the crash");
					std::_Exit(3);
				});
			},
			testing::ExitedWithCode(3), "");
		log = ReadLogBytes();
		const std::string last = std::string("trace line just before the crash") + std::string(kLineEnd);
		const auto        found = log.find(last);
		ASSERT_NE(found, std::string::npos) << log.substr(0, 200);
		const std::string_view rest = std::string_view(log).substr(found + last.size());
		EXPECT_EQ(rest.find_first_not_of('\0'), std::string_view::npos) << "only the window's zero bytes follow the last line";
	}

	// However many windows of the file an entry's lines take, the file holds exactly its lines once
	// the entry is over, and the next entry's lines follow them.
	TEST_F(PlatformSfse, AfterEachEntryTheLogHoldsItsLinesAlone)
	{
		SFSE::InitLogging();
		Log::HoldLinesBriefly();
		const std::string line(99, 'x');
		constexpr int     kLines = 30'000; // about 3 MB: several windows
		Boundary::Guard("A long entry", [&] {
			for (int i = 0; i < kLines; ++i) {
				spdlog::info("{} {}", i, line);
			}
			Boundary::Guard("An entry inside it", [] { spdlog::info("a nested entry's line"); });
			spdlog::info("the long entry's last line");
		});
		std::string expected;
		for (int i = 0; i < kLines; ++i) {
			expected += fmt::format("{} {}{}", i, line, kLineEnd);
		}
		expected += fmt::format("a nested entry's line{}the long entry's last line{}", kLineEnd, kLineEnd);
		std::string log = ReadLogBytes();
		ASSERT_EQ(log.size(), expected.size());
		EXPECT_TRUE(log == expected);

		Boundary::Guard("A second entry", [] { spdlog::info("the second entry's line"); });
		expected += fmt::format("the second entry's line{}", kLineEnd);
		log = ReadLogBytes();
		ASSERT_EQ(log.size(), expected.size());
		EXPECT_TRUE(log == expected);
	}

	// The kit starting the log again while the plugin's file has lines outside any entry: the plugin's
	// old file is left as the kit made it, not grown back to its own length.
	TEST_F(PlatformSfse, ASecondLogSetUpStartsAfreshOverThePluginsFile)
	{
#if defined(_WIN32)
		GTEST_SKIP() << "Windows refuses to start a file again while the plugin has a window of it";
#endif
		SFSE::InitLogging();
		Log::HoldLinesBriefly();
		spdlog::info("first run, outside any entry");

		SFSE::InitLogging();
		Log::HoldLinesBriefly();
		Boundary::Guard("An entry", [] { spdlog::info("second run"); });
		EXPECT_EQ(ReadLogBytes(), "second run" + std::string(kLineEnd));
	}
} // namespace
