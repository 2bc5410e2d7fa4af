// The kit's SFSE start-up: what it keeps from SFSE's load interface, and the plugin's log file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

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
			_previousHome = vtest::os::GetEnv("HOME");
			_home = fs::temp_directory_path() / ("vessmark-platform-home-" + std::to_string(vtest::os::ProcessId()));
			fs::create_directories(_home);
			vtest::os::SetEnv("HOME", _home.string());
			_previousLogger = spdlog::default_logger();
		}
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
			return _home / "Documents/My Games/Starfield/SFSE/Logs/Vessmark.log";
#endif
		}

		[[nodiscard]] std::string ReadLog() const
		{
			std::ifstream      in(LogFile());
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
			listenerSender = a_sender;
			return true;
		}

		const SFSE::MessagingInterface messaging{ 1, &RegisterListener, nullptr };

		void* QueryInterface(std::uint32_t a_id)
		{
			const bool wanted = a_id == SFSE::LoadInterface::kMessaging && offerMessaging;
			return wanted ? const_cast<SFSE::MessagingInterface*>(&messaging) : nullptr;
		}

		SFSE::PluginHandle GetPluginHandle()
		{
			return kHandle;
		}

		const SFSE::LoadInterface load{ 0, 0, 0, 0, &QueryInterface, &GetPluginHandle, nullptr };
	} // namespace fake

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

		fake::offerMessaging = false;
		SFSE::Init(&fake::load);
		EXPECT_FALSE(SFSE::RegisterListener("SFSE", OnMessage)) << "no messaging interface, no listener";
	}

	TEST_F(PlatformSfse, EachLogSetUpStartsThePluginsLogAfresh)
	{
		SFSE::InitLogging();
		spdlog::info("first run");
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
	// The plugin's own write policy on top of the kit's logger: lines may be held, but a report line
	// (and all before it) and the end of every entry into the plugin reach the file at once, so a crash
	// right after them loses none of them.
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
	}
} // namespace
