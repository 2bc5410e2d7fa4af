// Eight threads call every export of the plugin, as other plugins would from threads of their own, while
// the game's thread runs data-loaded passes and data resets. The tsan preset builds it with
// ThreadSanitizer; VESSMARK_STRESS_SECONDS says how long it runs (2 seconds when unset). Every pass shows
// the same warning box however often the file that needs a missing game plugin was run on request, and
// no call makes the game keep a block, so memory stays flat and the run can be made as long as wanted.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "e2e/PatchSession.h"

namespace
{
	using namespace ptest;
	using Clock = std::chrono::steady_clock;

	constexpr int kThreads = 8;
	// Every stored text runs in every later pass, so the store is kept small enough for passes to stay quick.
	constexpr int kMaxStores = 100;
	constexpr int kResetsPerPass = 5;
	// The game's thread rests this long after each pass or reset, so that calls also meet a plugin at rest.
	constexpr std::chrono::microseconds kRest{ 200 };

	constexpr double kNoSuchFile = -2;
	constexpr double kEmptyText = -3;
	constexpr double kResetInProgress = -4;

	constexpr std::string_view kWarning = "File b.txt requires Missing.esm to be loaded.\n";
	const std::string          kWorld = MakeWorld({}, R"({"fRunNow":0,"fFromFolder":0,"fMissingPlugin":0,"fStored":-1})");
	constexpr std::string_view kSettings = "[Settings]\nbDebugMode=0\nbShowWarningsAsMessageBox=1\n";

	std::chrono::duration<double> StressTime()
	{
		const char* seconds = std::getenv("VESSMARK_STRESS_SECONDS");
		return std::chrono::duration<double>(seconds ? std::atof(seconds) : 2.0);
	}

	bool IsCountFrom(double a_result, double a_least)
	{
		return a_result >= a_least && a_result == std::floor(a_result);
	}

	struct StoredText
	{
		unsigned int id;
		std::string  tag;
	};

	// The exports, called from any thread; every result is checked against the codes the export documents.
	class Caller
	{
	public:
		explicit Caller(const Session& a_session) :
			_byID(a_session.Export<ProcessFileByID>("fn_ext_ProcessFileByID")),
			_byName(a_session.Export<ProcessFileByName>("fn_ext_ProcessFileByName")),
			_isLoaded(a_session.Export<IsFileLoaded>("fn_ext_IsFileLoaded")),
			_execute(a_session.Export<ExecuteLines>("fn_ext_ExecuteLines")),
			_version(a_session.Export<GetPluginVersionData>("fn_ext_GetPluginVersionData")),
			_record(_version())
		{}

		double ByID(unsigned int a_id) const { return _byID(a_id); }
		double Execute(const std::string& a_text, unsigned int a_flags) const { return _execute(a_text.c_str(), a_flags); }

		// One thread's calls until a_stop is set.
		void Run(int a_thread, const std::atomic<bool>& a_stop, std::atomic<int>& a_stores)
		{
			std::mt19937 random(static_cast<unsigned int>(a_thread));
			while (!a_stop.load()) {
				Call(a_thread, static_cast<unsigned int>(random() % 7), random, a_stores);
				++calls;
			}
		}

		std::size_t              calls{ 0 };
		std::size_t              refusedDuringReset{ 0 };
		std::vector<std::string> wrongResults;
		std::vector<StoredText>  stored;

	private:
		void Expect(bool a_documented, std::string_view a_call, double a_result)
		{
			if (a_result == kResetInProgress) {
				++refusedDuringReset;
			}
			if (!a_documented) {
				wrongResults.push_back(fmt::format("{} returned {}", a_call, a_result));
			}
		}

		void Call(int a_thread, unsigned int a_which, std::mt19937& a_random, std::atomic<int>& a_stores)
		{
			static constexpr const char* kNames[]{ "a.txt", "B.TXT", "TempFile>>2", "TempFile>>150", "missing.txt" };
			const char* const            name = kNames[a_random() % std::size(kNames)];
			switch (a_which) {
			case 0: {
				const double result = _execute("[GameSettings]\nfRunNow|+1", 1);
				Expect(result == 1 || result == kResetInProgress, "running text at once", result);
				break;
			}
			case 1: {
				if (a_stores.load() >= kMaxStores) {
					break;
				}
				// A number of its own for each text: a string setting would keep a game-heap block for every
				// run (as the game does), and runs are counted in millions.
				const std::string tag = std::to_string(a_thread * 1000 + static_cast<int>(stored.size()));
				const double      result = Execute(fmt::format("[GameSettings]\nfStored|{}", tag), 0);
				Expect(IsCountFrom(result, 0) || result == kResetInProgress, "storing text", result);
				if (IsCountFrom(result, 0)) {
					stored.push_back({ static_cast<unsigned int>(result), tag });
					++a_stores;
				}
				break;
			}
			case 2: {
				const double result = _byID(static_cast<unsigned int>(a_random() % 8));
				Expect(IsCountFrom(result, 0) || result == kNoSuchFile || result == kResetInProgress, "running a file by identifier", result);
				break;
			}
			case 3: {
				// A file that needs a missing game plugin does not run, so its count may stay 0.
				const double result = _byName(name);
				Expect(IsCountFrom(result, 0) || result == kNoSuchFile || result == kResetInProgress, "running a file by name", result);
				break;
			}
			case 4: {
				const double result = _isLoaded(name);
				Expect(IsCountFrom(result, 0) || result == kNoSuchFile || result == kResetInProgress, "asking for a file", result);
				break;
			}
			case 5: {
				const auto* record = _version();
				Expect(record == _record && record->version == 120, "the version record", record ? record->version : -1.0);
				break;
			}
			default: {
				const double empty = _execute("", 1);
				Expect(empty == kEmptyText || empty == kResetInProgress, "running an empty text", empty);
				const double noName = _byName(nullptr);
				Expect(noName == kNoSuchFile || noName == kResetInProgress, "running a file without a name", noName);
				break;
			}
			}
		}

		ProcessFileByID      _byID;
		ProcessFileByName    _byName;
		IsFileLoaded         _isLoaded;
		ExecuteLines         _execute;
		GetPluginVersionData _version;
		const PluginData*    _record;
	};

	TEST(ExportsStress, EveryExportFromEightThreadsDuringPassesAndResets)
	{
		Session session(kSettings);
		session.Patch("a.txt", "[GameSettings]\nfFromFolder|+1\n");
		session.Patch("b.txt", "onlyifpluginloaded=Missing.esm(notify)\n[GameSettings]\nfMissingPlugin|+1\n");
		session.StartAndPass(kWorld);
		const unsigned int firstStoredID = 2; // after the two patch files

		std::vector<Caller>      callers(kThreads, Caller(session));
		std::atomic<bool>        stop{ false };
		std::atomic<int>         stores{ 0 };
		std::vector<std::thread> threads;
		for (int t = 0; t < kThreads; ++t) {
			threads.emplace_back([&, t] { callers[t].Run(t, stop, stores); });
		}

		int                        passes = 0;
		int                        resets = 0;
		std::optional<std::string> grownWarnings; // the first warning box that held more than the one warning
		const auto                 end = Clock::now() + StressTime();
		for (int i = 1; Clock::now() < end; ++i) {
			if (i % (kResetsPerPass + 1) == 0) {
				session.plugin->DataLoaded();
				++passes;
				if (const auto& body = session.game().MessageBoxes().back().body; body != kWarning && !grownWarnings) {
					grownWarnings = body.substr(0, 1000);
				}
			} else {
				session.game().RunDataReset(0);
				++resets;
			}
			std::this_thread::sleep_for(kRest);
		}
		stop = true;
		for (auto& thread : threads) {
			thread.join();
		}

		std::size_t             calls = 0;
		std::size_t             refused = 0;
		std::vector<StoredText> stored;
		for (const auto& caller : callers) {
			calls += caller.calls;
			refused += caller.refusedDuringReset;
			for (const auto& wrong : caller.wrongResults) {
				ADD_FAILURE() << wrong;
			}
			stored.insert(stored.end(), caller.stored.begin(), caller.stored.end());
		}
		std::cout << calls << " calls from " << kThreads << " threads (" << refused << " refused during a data reset), " << passes
				  << " passes, " << resets << " data resets, " << stored.size() << " texts stored\n";
		::testing::Test::RecordProperty("calls", std::to_string(calls));
		::testing::Test::RecordProperty("passes", std::to_string(passes));
		::testing::Test::RecordProperty("resets", std::to_string(resets));
		EXPECT_GT(passes, 0);
		EXPECT_GT(resets, 0);
		EXPECT_FALSE(grownWarnings) << "the warning box of a pass shows\n"
									<< *grownWarnings;
		EXPECT_FALSE(stored.empty());
		const auto faults = session.game().Faults();
		EXPECT_TRUE(faults.empty()) << faults.front();

		// The store holds exactly the texts whose store call returned an identifier: the identifiers run
		// on from the patch folder's without a gap, the next one is free, and each runs its own text.
		const Caller caller(session);
		std::ranges::sort(stored, {}, &StoredText::id);
		for (std::size_t i = 0; i < stored.size(); ++i) {
			ASSERT_EQ(stored[i].id, firstStoredID + i) << "identifiers taken without a text, or given twice";
			EXPECT_GE(caller.ByID(stored[i].id), 1.0);
			EXPECT_EQ(session.game().SettingAsText("fStored"), stored[i].tag);
		}
		EXPECT_EQ(caller.ByID(firstStoredID + static_cast<unsigned int>(stored.size())), kNoSuchFile);
		EXPECT_EQ(caller.Execute("[GameSettings]\n", 0), firstStoredID + static_cast<double>(stored.size()))
			<< "the next text takes the next identifier";
	}
} // namespace
