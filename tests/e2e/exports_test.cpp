// The functions other plugins call: their results and status codes in every state of the plugin
// (start-up not finished, ready, data reset in progress), and calls from other threads than the pass.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <RE/GameABI.h>
#include <WinAPI/System.h>

#include "PatchSession.h"
#include "support/Os.h"

namespace
{
	using namespace ptest;
	using namespace std::chrono_literals;

	constexpr double kStartupNotFinished = -1;
	constexpr double kNoSuchFile = -2;
	constexpr double kEmptyText = -3;
	constexpr double kResetInProgress = -4;
	constexpr double kRefused = -5;

	const std::string kWorld = MakeWorld({}, R"({"fA":1,"fB":1,"sC":"old"})");

	// The plugin's five exports.
	struct Exports
	{
		explicit Exports(const Session& a_session) :
			byID(a_session.Export<ProcessFileByID>("fn_ext_ProcessFileByID")),
			byName(a_session.Export<ProcessFileByName>("fn_ext_ProcessFileByName")),
			isLoaded(a_session.Export<IsFileLoaded>("fn_ext_IsFileLoaded")),
			execute(a_session.Export<ExecuteLines>("fn_ext_ExecuteLines")),
			version(a_session.Export<GetPluginVersionData>("fn_ext_GetPluginVersionData"))
		{}

		// The four double-returning functions, each called once with arguments that would succeed.
		[[nodiscard]] std::vector<double> AllFour() const
		{
			return { byID(0), byName("a.txt"), isLoaded("a.txt"), execute("[GameSettings]\nfB|+1\n", 1) };
		}

		ProcessFileByID      byID;
		ProcessFileByName    byName;
		IsFileLoaded         isLoaded;
		ExecuteLines         execute;
		GetPluginVersionData version;
	};

	std::string Setting(const Session& a_session, const char* a_name)
	{
		return a_session.game().SettingAsText(a_name).value_or("<missing>");
	}

	// The game reaching its before-reset call site and, separately, its after-reset call site: between
	// the two a data reset is in progress.
	void BeginDataReset(sim::Game& a_game)
	{
		reinterpret_cast<RE::abi::DataResetBefore>(a_game.CallTarget(sim::CallSite::BeforeDataReset))(0);
	}
	void EndDataReset(sim::Game& a_game)
	{
		reinterpret_cast<RE::abi::DataResetAfter>(a_game.CallTarget(sim::CallSite::AfterDataReset))(0);
	}

	TEST(ExportsBeforeStartUp, RefuseEverythingButTheVersion)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\nfA|2\n");
		session.plugin = std::make_unique<vtest::LoadedPlugin>(session.folder, kWorld);
		const Exports ext(session);

		for (const double result : ext.AllFour()) {
			EXPECT_EQ(result, kStartupNotFinished);
		}
		EXPECT_EQ(ext.execute("", 1), kStartupNotFinished) << "the start-up check comes first";

		const PluginData* record = ext.version();
		ASSERT_NE(record, nullptr);
		EXPECT_EQ(record->version, 120u);
		EXPECT_EQ(record->build, 0u);
		EXPECT_EQ(ext.version(), record) << "one record for the life of the process";
	}

	TEST(ExportsBeforeStartUp, FailedStartUpKeepsRefusingAndSaysWhy)
	{
		Session session;
		session.plugin = std::make_unique<vtest::LoadedPlugin>(session.folder, kWorld);
		session.game().CallSiteBytes(sim::CallSite::BeforeDataReset)[0] = 0x90; // another game build
		EXPECT_FALSE(session.plugin->Load());
		const Exports ext(session);

		const auto out = session.Capture([&] {
			for (const double result : ext.AllFour()) {
				EXPECT_EQ(result, kStartupNotFinished);
			}
		});
		EXPECT_EQ(Count(out.log, "Crit section is not initialized!\n"), 4u) << out.log;
		EXPECT_EQ(ext.version()->version, 120u);
	}

	TEST(ExportsWhenReady, RunFilesByIdentifierAndByNameWithoutRegardToCase)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\nfA|+1\n");
		session.StartAndPass(kWorld);
		const Exports ext(session);
		ASSERT_EQ(Setting(session, "fA"), "2");

		EXPECT_EQ(ext.isLoaded("a.txt"), 1.0);
		EXPECT_EQ(ext.byID(0), 2.0);
		EXPECT_EQ(ext.byName("A.TXT"), 3.0);
		EXPECT_EQ(ext.byName("a"), kNoSuchFile) << "the whole name, extension included";
		EXPECT_EQ(ext.byName("a.txt "), kNoSuchFile);
		EXPECT_EQ(ext.byID(1), kNoSuchFile);
		EXPECT_EQ(ext.byID(0xFFFFFFFFu), kNoSuchFile);
		EXPECT_EQ(ext.isLoaded("A.Txt"), 3.0);
		EXPECT_EQ(ext.isLoaded("b.txt"), kNoSuchFile);
		EXPECT_EQ(ext.byName(nullptr), kNoSuchFile);
		EXPECT_EQ(ext.isLoaded(nullptr), kNoSuchFile);
		EXPECT_EQ(Setting(session, "fA"), "4");
	}

	// The plugin's 8-bit form of a file name: UTF-8 on Linux, the system's code page on Windows.
	std::string EightBitName(const char8_t* a_name)
	{
		return WinAPI::NarrowFileName(fs::path(a_name));
	}

	TEST(ExportsWhenReady, NamesFoldOnlyTheLettersAToZ)
	{
		Session session;
		// A capital A with diaeresis, named as a path: libstdc++ on Windows reads a narrow path byte by byte.
		vtest::WriteFile(session.folder.patchFolder() / fs::path(u8"\u00C4rger.txt"), "[GameSettings]\n");
		session.StartAndPass(kWorld);
		const Exports ext(session);

		std::string upper = EightBitName(u8"\u00C4rger.txt");
		std::ranges::transform(upper, upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
		std::string firstByteFolded = EightBitName(u8"\u00C4rger.txt");
		firstByteFolded[0] = static_cast<char>(firstByteFolded[0] ^ 0x20);

		EXPECT_EQ(ext.isLoaded(upper.c_str()), 1.0);
		EXPECT_EQ(ext.isLoaded(EightBitName(u8"\u00E4rger.txt").c_str()), kNoSuchFile) << "bytes above 0x7F are compared as they are";
		EXPECT_EQ(ext.isLoaded(firstByteFolded.c_str()), kNoSuchFile);
	}

	TEST(ExportsWhenReady, RunsBeforeTheFirstPassWorkButFindNoRequiredPlugin)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\nfA|+1\n");
		session.Patch("b.txt", "onlyifpluginloaded=Starfield.esm()\n[GameSettings]\nfB|+1\n");
		session.Start(kWorld);
		const Exports ext(session);

		EXPECT_EQ(ext.isLoaded("a.txt"), 0.0);
		EXPECT_EQ(ext.byName("b.txt"), 0.0) << "the loaded-plugin list is empty until the first pass";
		EXPECT_EQ(Setting(session, "fB"), "1");
		// Game settings are not known before the first pass either.
		EXPECT_EQ(ext.byName("a.txt"), 1.0);
		EXPECT_EQ(Setting(session, "fA"), "1");

		session.plugin->DataLoaded();
		EXPECT_EQ(ext.isLoaded("a.txt"), 2.0);
		EXPECT_EQ(ext.isLoaded("b.txt"), 1.0);
		EXPECT_EQ(Setting(session, "fB"), "2");
	}

	TEST(ExportsWhenReady, ExecuteLinesRunsAtOnceOrStoresForLaterPasses)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\n");
		session.Patch("b.txt", "[GameSettings]\n");
		session.StartAndPass(kWorld);
		const Exports ext(session);

		EXPECT_EQ(ext.execute("[GameSettings]\nfA|+1", 1), 1.0);
		EXPECT_EQ(ext.execute("[GameSettings]\nfA|+1", 3), 1.0) << "only bit 0 counts";
		EXPECT_EQ(Setting(session, "fA"), "3");
		EXPECT_EQ(ext.isLoaded("TempFile>>2"), kNoSuchFile) << "a text run at once is not stored";

		// Stored texts continue the file identifiers and are named after the store's size.
		EXPECT_EQ(ext.execute("[GameSettings]\nfB|+1", 0), 2.0);
		EXPECT_EQ(ext.execute("priority=5\n[GameSettings]\nfB|+10", 2), 3.0);
		EXPECT_EQ(ext.isLoaded("TempFile>>2"), 0.0);
		EXPECT_EQ(ext.isLoaded("tempfile>>3"), 0.0);
		EXPECT_EQ(Setting(session, "fB"), "1") << "stored texts run with the next pass";

		session.plugin->DataLoaded();
		EXPECT_EQ(Setting(session, "fB"), "12");
		EXPECT_EQ(ext.byID(3), 2.0);
		EXPECT_EQ(Setting(session, "fB"), "22");
	}

	TEST(ExportsWhenReady, ExecuteLinesRefusedBySettingsStoresNothing)
	{
		Session session;
		session.StartAndPass(kWorld);
		const Exports ext(session);

		const auto out = session.Capture([&] { EXPECT_EQ(ext.execute("minver=999\n[GameSettings]\nfA|5\n", 0), kRefused); });
		EXPECT_TRUE(Contains(out.log, "SKIPPING FILE TempFile>>0 - minimum version required is 999, plugin Version>120\n")) << out.log;
		EXPECT_EQ(ext.isLoaded("TempFile>>0"), kNoSuchFile);
		EXPECT_EQ(ext.execute("[GameSettings]\n", 0), 0.0) << "the refused text took no identifier";

		session.plugin->DataLoaded();
		ASSERT_EQ(session.game().MessageBoxes().size(), 1u);
		EXPECT_EQ(session.game().MessageBoxes()[0].body, "File TempFile>>0 requires VSMK - V.9.99\n");
		EXPECT_EQ(Setting(session, "fA"), "1");
		EXPECT_EQ(ext.execute("minver=999\n", 1), 1.0) << "a text run at once has no settings line";
	}

	TEST(ExportsWhenReady, ExecuteLinesKeepsTheBytesAsGiven)
	{
		Session session;
		session.StartAndPass(kWorld);
		const Exports ext(session);

		// The byte-order mark stays, so the header is no header; the CR stays in the value.
		EXPECT_EQ(ext.execute("\xEF\xBB\xBF[GameSettings]\nfA|5\n", 1), 1.0);
		EXPECT_EQ(Setting(session, "fA"), "1");
		const auto out = session.Capture([&] { EXPECT_EQ(ext.execute("[GameSettings]\r\nsC|\"x\"\r\nfA|5\r\n", 1), 1.0); });
		EXPECT_EQ(Setting(session, "sC"), "x\"") << "the value is the text between the first and the last byte";
		EXPECT_TRUE(Contains(out.log, "Cannot extract number from modifier>>5\r\n")) << out.log;
		EXPECT_EQ(Setting(session, "fA"), "1");

		// Stored the same way, and run so by the next pass.
		EXPECT_EQ(ext.execute("priority=1\r\n[GameSettings]\r\nfB|7\r\n", 0), 0.0);
		session.plugin->DataLoaded();
		EXPECT_EQ(Setting(session, "fB"), "1");
	}

	TEST(ExportsWhenReady, EmptyTextIsRefusedWhateverTheFlags)
	{
		Session session;
		session.StartAndPass(kWorld);
		const Exports ext(session);

		const auto out = session.Capture([&] {
			EXPECT_EQ(ext.execute("", 0), kEmptyText);
			EXPECT_EQ(ext.execute("", 1), kEmptyText);
			EXPECT_EQ(ext.execute(nullptr, 0), kEmptyText);
		});
		EXPECT_EQ(Count(out.log, "Length of file is zero.\n"), 3u) << out.log;
		EXPECT_EQ(ext.execute("[GameSettings]\n", 0), 0.0);
	}

	TEST(ExportsWhenReady, EmptyTextIsLoggedOutsideDebugMode)
	{
		Session session(kQuietIni);
		session.StartAndPass(kWorld);
		const Exports ext(session);
		const auto    out = session.Capture([&] { EXPECT_EQ(ext.execute("", 1), kEmptyText); });
		EXPECT_EQ(out.log, "Length of file is zero.\n");
	}

	TEST(ExportsDuringDataReset, RefuseWithTheResetCodeUntilThePassAfterTheResetHasRun)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\nfA|+1\n");
		session.StartAndPass(kWorld);
		const Exports ext(session);

		BeginDataReset(session.game());
		const auto out = session.Capture([&] {
			for (const double result : ext.AllFour()) {
				EXPECT_EQ(result, kResetInProgress);
			}
			EXPECT_EQ(ext.execute("", 1), kResetInProgress) << "the reset check comes before the text check";
			EXPECT_EQ(ext.byName(nullptr), kResetInProgress);
		});
		EXPECT_FALSE(Contains(out.log, "Crit section")) << out.log;
		EXPECT_FALSE(Contains(out.log, "Length of file")) << out.log;
		EXPECT_EQ(ext.version()->version, 120u);

		EndDataReset(session.game());
		EXPECT_EQ(Setting(session, "fA"), "3") << "the pass after the reset ran the file again";
		EXPECT_EQ(ext.isLoaded("a.txt"), 2.0);
		EXPECT_EQ(ext.byID(0), 3.0);
	}

	// Whether the calling thread comes to a wait (the lock the pass holds, the only one on its way)
	// before its call returns. A call that does not take the lock returns without waiting; a call that
	// does cannot return before the pass ends, so only a thread that does neither is given up on.
	bool CallWaitsForTheLock(vtest::os::ThreadId a_caller, const std::atomic<bool>& a_returned)
	{
		const auto giveUp = std::chrono::steady_clock::now() + 60s;
		while (!a_returned) {
			if (vtest::os::ThreadIsWaiting(a_caller)) {
				return true;
			}
			if (std::chrono::steady_clock::now() > giveUp) {
				ADD_FAILURE() << "the call neither waited nor returned";
				return false;
			}
			std::this_thread::yield();
		}
		return false;
	}

	// Runs a_call on its own thread while the data-loaded pass holds the lock: a_duringPass runs inside
	// the pass, on the pass's thread, once the call is waiting for the lock. The two threads hand over
	// in steps: the calling thread names itself, the pass sees that thread waiting, then goes on.
	template <class Call, class DuringPass>
	double CallWhileThePassRuns(Session& a_session, Call a_call, DuringPass a_duringPass, bool& a_waitedForThePass)
	{
		std::future<double>              result;
		std::atomic<vtest::os::ThreadId> caller{ 0 };
		std::atomic<bool>                returned{ false };
		bool                             started = false;
		a_session.game().OnConsoleLine([&](const std::string&) {
			if (std::exchange(started, true)) {
				return;
			}
			result = std::async(std::launch::async, [&] {
				caller = vtest::os::CurrentThreadId();
				const double value = a_call();
				returned = true;
				return value;
			});
			while (caller == 0) {
				std::this_thread::yield();
			}
			a_waitedForThePass = CallWaitsForTheLock(caller, returned);
			a_duringPass();
		});
		a_session.plugin->DataLoaded();
		a_session.game().OnConsoleLine({});
		EXPECT_TRUE(started) << "the pass reports a line, which starts the call";
		return result.valid() ? result.get() : 0.0;
	}

	TEST(ExportsFromOtherThreads, CallMadeDuringAPassWaitsForIt)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\nfZ|1\nfA|+1\n");
		session.Start(kWorld);
		const Exports ext(session);

		bool       waited = false;
		const auto result = CallWhileThePassRuns(
			session, [&] { return ext.isLoaded("a.txt"); }, [] {}, waited);
		EXPECT_TRUE(waited);
		EXPECT_EQ(result, 1.0) << "the call saw the file after the pass had run it";
		EXPECT_EQ(Setting(session, "fA"), "2");
	}

	TEST(ExportsFromOtherThreads, ResetThatBeginsWhileACallWaitsIsSeenUnderTheLock)
	{
		Session session;
		session.Patch("a.txt", "[GameSettings]\nfZ|1\nfA|+1\n");
		session.Start(kWorld);
		const Exports ext(session);

		bool       waited = false;
		const auto result = CallWhileThePassRuns(
			session, [&] { return ext.byID(0); }, [&] { BeginDataReset(session.game()); }, waited);
		EXPECT_TRUE(waited) << "the call had passed its first reset check";
		EXPECT_EQ(result, kResetInProgress);
		EXPECT_EQ(ext.isLoaded("a.txt"), kResetInProgress);

		EndDataReset(session.game());
		EXPECT_EQ(ext.isLoaded("a.txt"), 2.0) << "the call ran nothing; the pass and the pass after the reset did";
	}

	TEST(ExportsFromOtherThreads, ConcurrentCallsAreSerialised)
	{
		Session session(kQuietIni);
		session.Patch("a.txt", "[GameSettings]\nfA|+1\n");
		session.StartAndPass(kWorld);
		const Exports ext(session);

		constexpr int            kThreads = 4;
		constexpr int            kCalls = 25;
		std::vector<std::thread> threads;
		for (int t = 0; t < kThreads; ++t) {
			threads.emplace_back([&, t] {
				for (int i = 0; i < kCalls; ++i) {
					if ((i + t) % 2 == 0) {
						static_cast<void>(ext.byID(0));
					} else {
						static_cast<void>(ext.execute("[GameSettings]\nfB|+1", 1));
					}
					static_cast<void>(ext.version());
				}
			});
		}
		for (auto& thread : threads) {
			thread.join();
		}
		const int byID = kThreads * kCalls / 2;
		EXPECT_EQ(ext.isLoaded("a.txt"), 1.0 + byID);
		EXPECT_EQ(Setting(session, "fA"), std::to_string(2 + byID));
		EXPECT_EQ(Setting(session, "fB"), std::to_string(1 + kThreads * kCalls - byID));
	}
} // namespace

// Calls made on the thread that is already inside the plugin's work: the game calls another plugin back
// (here from a console print) while the plugin runs patch text or restores before a data reset, and that
// plugin calls the exports from there, holding the plugin's lock.
namespace
{
	// The file whose reports trigger the calls. The settings line is a patch line without a section
	// when the text runs at once, so the reports are on lines 3 and 5 either way.
	constexpr const char* kOuterText = "priority=1\n[GameSettings]\nfZ|1\nfA|+1\nfY|1\n";
	constexpr const char* kRunNowText = "[GameSettings]\nfB|+100\nfX|1\n";
	constexpr const char* kStoredText = "[GameSettings]\nfB|+1\n";
	const std::string     kNestedWorld = MakeWorld({}, R"({"fA":1,"fB":1,"fC":1})");
	// The reset code, "not now": what a call that would run patch text gets from inside a run.
	constexpr double kNotNow = kResetInProgress;

	// What every export answered when called from inside.
	struct AnswersFromInside
	{
		double            isLoaded{ 0 };
		double            store{ 0 };
		double            runNow{ 0 };
		double            byID{ 0 };
		double            byName{ 0 };
		const PluginData* version{ nullptr };
	};

	AnswersFromInside CallEveryExport(const Exports& a_ext)
	{
		AnswersFromInside answers;
		answers.isLoaded = a_ext.isLoaded("a.txt");
		answers.store = a_ext.execute(kStoredText, 0);
		answers.runNow = a_ext.execute(kRunNowText, 1);
		answers.byID = a_ext.byID(0);
		answers.byName = a_ext.byName("a.txt");
		answers.version = a_ext.version();
		return answers;
	}

	// Calls every export once, from inside the first console line that begins with a_trigger.
	class CallsFromConsolePrint
	{
	public:
		CallsFromConsolePrint(Session& a_session, const Exports& a_ext, std::string a_trigger) :
			_session(a_session)
		{
			a_session.game().OnConsoleLine([this, &a_ext, trigger = std::move(a_trigger)](const std::string& a_line) {
				if (!answers && a_line.starts_with(trigger)) {
					answers.emplace();
					*answers = CallEveryExport(a_ext);
				}
			});
		}
		~CallsFromConsolePrint() { _session.game().OnConsoleLine({}); }
		CallsFromConsolePrint(const CallsFromConsolePrint&) = delete;
		CallsFromConsolePrint& operator=(const CallsFromConsolePrint&) = delete;

		std::optional<AnswersFromInside> answers;

	private:
		Session& _session;
	};

	// How the run that meets the console print starts, and the file name its reports carry.
	struct RunStart
	{
		const char* name;
		const char* reportedFile;
		void (*start)(Session&, const Exports&);
	};

	const RunStart kRunStarts[] = {
		{ "Pass", "a.txt", [](Session& a_session, const Exports&) { a_session.plugin->DataLoaded(); } },
		{ "RunByName", "a.txt", [](Session&, const Exports& a_ext) { EXPECT_EQ(a_ext.byName("a.txt"), 2.0); } },
		{ "RunByID", "a.txt", [](Session&, const Exports& a_ext) { EXPECT_EQ(a_ext.byID(0), 2.0); } },
		{ "TextRunAtOnce", "TempFile>>2", [](Session&, const Exports& a_ext) { EXPECT_EQ(a_ext.execute(kOuterText, 1), 1.0); } },
	};

	class ExportsCalledFromInsideARun : public testing::TestWithParam<RunStart>
	{};

	TEST_P(ExportsCalledFromInsideARun, RunNothingNowButStoreAndAnswer)
	{
		const RunStart& c = GetParam();
		Session         session;
		session.Patch("a.txt", kOuterText);
		session.StartAndPass(kNestedWorld);
		const Exports ext(session);
		ASSERT_EQ(Setting(session, "fA"), "2");
		ASSERT_EQ(ext.execute("[GameSettings]\nfC|+1\n", 0), 1.0) << "a second file, run after a.txt by a pass";

		const std::size_t                consoleBefore = session.game().ConsoleLines().size();
		const std::size_t                logBefore = session.Log().size();
		std::optional<AnswersFromInside> answers;
		{
			CallsFromConsolePrint calls(session, ext, "ERROR in file ");
			c.start(session, ext);
			answers = calls.answers;
		}
		ASSERT_TRUE(answers) << "the run printed a report";

		EXPECT_EQ(answers->runNow, kNotNow) << "nothing runs inside a run";
		EXPECT_EQ(answers->byID, kNotNow);
		EXPECT_EQ(answers->byName, kNotNow);
		EXPECT_EQ(answers->store, 2.0) << "storing a text still works";
		EXPECT_EQ(answers->isLoaded, ext.isLoaded("a.txt")) << "asking still works";
		ASSERT_NE(answers->version, nullptr);
		EXPECT_EQ(answers->version->version, 120u);

		// The outer file went on where it was, and its reports still name it and its lines.
		EXPECT_EQ(Setting(session, "fA"), "3");
		const std::vector<std::string> console(session.game().ConsoleLines().begin() + static_cast<std::ptrdiff_t>(consoleBefore),
											   session.game().ConsoleLines().end());
		const std::string              prefix = std::string("ERROR in file ") + c.reportedFile;
		EXPECT_EQ(Reports(console), (std::vector<std::string>{ prefix + ", line 3 - Game setting with name fZ doesn't exists.",
															   prefix + ", line 5 - Game setting with name fY doesn't exists." }));
		const std::string log = session.Log().substr(logBefore);
		for (const char* name : { "fn_ext_ExecuteLines", "fn_ext_ProcessFileByID", "fn_ext_ProcessFileByName" }) {
			EXPECT_EQ(Count(log, std::string(name) + " refused:"), 1u) << name << "\n"
																	   << log;
		}

		// The text stored inside runs from the next pass on; the text refused inside never ran.
		EXPECT_EQ(Setting(session, "fB"), "1");
		session.plugin->DataLoaded();
		EXPECT_EQ(Setting(session, "fB"), "2");
		EXPECT_EQ(ext.isLoaded("TempFile>>2"), 1.0);
		EXPECT_EQ(session.game().Faults(), std::vector<std::string>{});
	}

	INSTANTIATE_TEST_SUITE_P(Table, ExportsCalledFromInsideARun, testing::ValuesIn(kRunStarts), CaseName);

	TEST(ExportsCalledFromInsideADataReset, RefuseEverythingButTheVersion)
	{
		Session session;
		session.Patch("a.txt", kOuterText);
		session.StartAndPass(kNestedWorld);
		const Exports ext(session);

		// Inside the game's call before the reset (the restore has run, the lock is held), inside its call
		// after the reset (before the pass) and inside a console print of the pass after the reset.
		std::vector<AnswersFromInside> answers;
		session.game().DuringGameCall(sim::CallSite::BeforeDataReset, [&] { answers.push_back(CallEveryExport(ext)); });
		session.game().DuringGameCall(sim::CallSite::AfterDataReset, [&] { answers.push_back(CallEveryExport(ext)); });
		{
			CallsFromConsolePrint calls(session, ext, "ERROR in file a.txt");
			session.game().RunDataReset(0);
			ASSERT_TRUE(calls.answers);
			answers.push_back(*calls.answers);
		}
		session.game().DuringGameCall(sim::CallSite::BeforeDataReset, {});
		session.game().DuringGameCall(sim::CallSite::AfterDataReset, {});

		ASSERT_EQ(answers.size(), 3u);
		for (const auto& answer : answers) {
			EXPECT_EQ(answer.isLoaded, kResetInProgress);
			EXPECT_EQ(answer.store, kResetInProgress);
			EXPECT_EQ(answer.runNow, kResetInProgress);
			EXPECT_EQ(answer.byID, kResetInProgress);
			EXPECT_EQ(answer.byName, kResetInProgress);
			ASSERT_NE(answer.version, nullptr);
			EXPECT_EQ(answer.version->version, 120u);
		}
		EXPECT_EQ(Setting(session, "fA"), "3") << "the pass after the reset ran the file";
		EXPECT_EQ(Setting(session, "fB"), "1");
		EXPECT_EQ(ext.isLoaded("TempFile>>1"), kNoSuchFile) << "nothing was stored";
		EXPECT_EQ(ext.isLoaded("a.txt"), 2.0);
		EXPECT_EQ(session.game().Faults(), std::vector<std::string>{});
	}
} // namespace
