// vessmark_bench: the plugin's processing pass against its floor, per line mix, and its growth when
// the forms, lines or plugins of the load order double. See the README's benchmark section.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "Floor.h"
#include "Memory.h"
#include "Mixes.h"
#include "Session.h"

namespace
{
	using bench::Mix;
	using bench::Size;

	struct Options
	{
		Size        size{ 200'000, 50'000, 250, 20'000 };
		bool        smoke{ false };
		bool        growth{ true };
		std::string plugin{ VESSMARK_PLUGIN_PATH };
	};

	constexpr Size kSmokeSize{ 2'000, 400, 20, 200 };

	std::optional<std::size_t> Count(std::string_view a_text)
	{
		std::size_t value = 0;
		const auto [end, error] = std::from_chars(a_text.data(), a_text.data() + a_text.size(), value);
		if (error != std::errc{} || end != a_text.data() + a_text.size() || value == 0) {
			return std::nullopt;
		}
		return value;
	}

	// Takes this program's own options out of argv; Google Benchmark reads the rest.
	Options TakeOptions(int& a_argc, char** a_argv)
	{
		Options options;
		struct SizeOption
		{
			std::string_view prefix;
			std::size_t Size::*member;
		};
		constexpr SizeOption kSizeOptions[] = {
			{ "--forms=", &Size::forms },
			{ "--lines=", &Size::lines },
			{ "--plugins=", &Size::plugins },
			{ "--settings=", &Size::settings },
		};
		int kept = 1;
		for (int i = 1; i < a_argc; ++i) {
			const std::string_view arg = a_argv[i];
			bool                   taken = true;
			if (arg == "--smoke") {
				options.smoke = true;
				options.size = kSmokeSize;
			} else if (arg == "--no-growth") {
				options.growth = false;
			} else if (arg.starts_with("--plugin=")) {
				options.plugin = std::string(arg.substr(9));
			} else {
				taken = false;
				for (const auto& option : kSizeOptions) {
					if (arg.starts_with(option.prefix)) {
						const auto value = Count(arg.substr(option.prefix.size()));
						if (!value) {
							throw std::invalid_argument(fmt::format("{} needs a positive whole number", option.prefix));
						}
						options.size.*option.member = *value;
						taken = true;
					}
				}
			}
			if (!taken) {
				a_argv[kept++] = a_argv[i];
			}
		}
		a_argc = kept;
		return options;
	}

	// The sizes of one column: the load order itself, and one of forms, lines or plugins doubled.
	struct Point
	{
		std::string_view name;
		Size             size;
	};

	std::vector<Point> PointsOf(const Options& a_options)
	{
		const Size         s = a_options.size;
		std::vector<Point> points{ { "base", s } };
		if (a_options.growth) {
			// Ordered so that each world is built once: the doubled lines reuse the first world.
			points.push_back({ "2M", { s.forms, s.lines * 2, s.plugins, s.settings } });
			points.push_back({ "2N", { s.forms * 2, s.lines, s.plugins, s.settings } });
			points.push_back({ "2P", { s.forms, s.lines, s.plugins * 2, s.settings } });
		}
		return points;
	}

	std::unique_ptr<bench::Session> g_session;

	void Fail(benchmark::State& a_state, const std::string& a_why)
	{
		a_state.SkipWithError(a_why.c_str());
	}

	bool Prepare(benchmark::State& a_state, const Mix& a_mix, const Size& a_size)
	{
		try {
			g_session->Use(a_size, a_mix);
			return true;
		} catch (const std::exception& e) {
			Fail(a_state, e.what());
			return false;
		}
	}

	void CheckGame(benchmark::State& a_state)
	{
		const auto faults = g_session->game().Faults();
		if (!faults.empty()) {
			Fail(a_state, fmt::format("the game recorded {} faults, the first: {}", faults.size(), faults.front()));
		}
	}

	// CPU time of this thread: the pass runs on it, and a machine busy with other work disturbs it
	// less than the wall clock.
	double ThreadMilliseconds()
	{
		timespec now{};
		::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
		return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
	}

	template <class Work>
	double TimeOf(Work&& a_work)
	{
		const double start = ThreadMilliseconds();
		a_work();
		return ThreadMilliseconds() - start;
	}

	// Each iteration runs one pass (a data reset of the game) and then the floor of the same lines, so
	// that both meet the same machine; the fastest of each stands for it.
	void Measure(benchmark::State& a_state, const Mix& a_mix, Size a_size)
	{
		if (!Prepare(a_state, a_mix, a_size)) {
			return;
		}
		const auto&  patches = g_session->patches();
		bench::Floor floorLoop(patches);
		double       passMs = std::numeric_limits<double>::infinity();
		double       floorMs = std::numeric_limits<double>::infinity();
		for (auto _ : a_state) {
			passMs = std::min(passMs, TimeOf([] { g_session->Reset(); }));
			floorMs = std::min(floorMs, TimeOf([&] { floorLoop.Pass(); }));
		}
		a_state.counters["lines"] = static_cast<double>(patches.lines);
		a_state.counters["pass_ms"] = passMs;
		a_state.counters["floor_ms"] = floorMs;
		a_state.counters["pass/floor"] = passMs / floorMs;

		// One more pass, its memory counted.
		const auto blocks = g_session->game().Heap().liveBlocks;
		const auto usage = bench::memory::Measure([] { g_session->Reset(); });
		a_state.counters["heap_blocks_kept"] = static_cast<double>(g_session->game().Heap().liveBlocks) - static_cast<double>(blocks);
		if (usage) {
			a_state.counters["peak_B"] = static_cast<double>(usage->peak);
			a_state.counters["kept_B"] = static_cast<double>(usage->kept);
			a_state.counters["limit_B"] = static_cast<double>(2 * patches.bytes + patches.largestSelection * sizeof(void*));
		}
		CheckGame(a_state);
		if (a_mix.weights.keywordEdit > 0) {
			g_session->WorldChanged();
		}
	}

	std::string NameOf(const Mix& a_mix, const Point& a_point)
	{
		const Size& s = a_point.size;
		return fmt::format("{}/N={}/M={}/P={}", a_mix.name, s.forms, s.lines, s.plugins);
	}

	// Every run's time and counters as they are reported, for the table after them.
	class Collector final : public benchmark::ConsoleReporter
	{
	public:
		struct Result
		{
			std::map<std::string, double, std::less<>> counters;
		};

		using ConsoleReporter::ConsoleReporter;

		void ReportRuns(const std::vector<Run>& a_runs) override
		{
			for (const Run& run : a_runs) {
				if (run.error_occurred) {
					++errors;
					continue;
				}
				if (run.run_type != Run::RT_Iteration) {
					continue;
				}
				// Of several repetitions, the one with the fastest pass stands for the mix.
				Result&    result = results[run.run_name.function_name];
				const auto pass = run.counters.find("pass_ms");
				const auto best = result.counters.find("pass_ms");
				if (pass != run.counters.end() && best != result.counters.end() && pass->second.value >= best->second) {
					continue;
				}
				for (const auto& [name, counter] : run.counters) {
					result.counters[name] = counter.value;
				}
			}
			ConsoleReporter::ReportRuns(a_runs);
		}

		[[nodiscard]] std::optional<double> Counter(const std::string& a_name, std::string_view a_counter) const
		{
			const auto found = results.find(a_name);
			if (found == results.end()) {
				return std::nullopt;
			}
			const auto counter = found->second.counters.find(a_counter);
			return counter != found->second.counters.end() ? std::optional<double>(counter->second) : std::nullopt;
		}

		std::map<std::string, Result> results;
		int                           errors{ 0 };
	};

	std::string Cell(std::optional<double> a_value, int a_precision = 2)
	{
		return a_value ? fmt::format("{:.{}f}", *a_value, a_precision) : std::string("-");
	}

	std::optional<double> Ratio(std::optional<double> a_top, std::optional<double> a_bottom)
	{
		if (!a_top || !a_bottom || *a_bottom <= 0) {
			return std::nullopt;
		}
		return *a_top / *a_bottom;
	}

	void PrintSummary(const Options& a_options, const Collector& a_results)
	{
		const auto  points = PointsOf(a_options);
		const Size& s = a_options.size;
		std::printf("\nThe pass against its floor: N=%zu forms, M=%zu lines, P=%zu plugins, S=%zu settings\n", s.forms, s.lines,
					s.plugins, s.settings);
		std::printf("%-16s %7s %10s %10s %10s %11s %11s %11s %12s %10s\n", "mix", "lines", "pass ms", "floor ms", "pass/floor",
					"2N/N", "2M/M", "2P/P", "kept B/pass", "peak/limit");
		for (const Mix& mix : bench::kMixes) {
			const auto at = [&](std::string_view a_point, std::string_view a_counter) -> std::optional<double> {
				const auto point = std::ranges::find(points, a_point, &Point::name);
				return point != points.end() ? a_results.Counter(NameOf(mix, *point), a_counter) : std::nullopt;
			};
			// The pass's growth, and the floor's in brackets: what the same work grows by on this machine.
			const auto growth = [&](std::string_view a_point) {
				const auto pass = Ratio(at(a_point, "pass_ms"), at("base", "pass_ms"));
				const auto floor = Ratio(at(a_point, "floor_ms"), at("base", "floor_ms"));
				return pass ? fmt::format("{} ({})", Cell(pass), Cell(floor)) : std::string("-");
			};
			const auto peak = Ratio(at("base", "peak_B"), at("base", "limit_B"));
			std::printf("%-16s %7s %10s %10s %10s %11s %11s %11s %12s %10s\n", std::string(mix.name).c_str(),
						Cell(at("base", "lines"), 0).c_str(), Cell(at("base", "pass_ms"), 3).c_str(), Cell(at("base", "floor_ms"), 3).c_str(),
						Cell(at("base", "pass/floor")).c_str(), growth("2N").c_str(), growth("2M").c_str(), growth("2P").c_str(),
						Cell(at("base", "kept_B"), 0).c_str(), Cell(peak).c_str());
		}
		std::printf("\nMixes:\n");
		for (const Mix& mix : bench::kMixes) {
			std::printf("  %-16s %s\n", std::string(mix.name).c_str(), std::string(mix.description).c_str());
		}
	}
} // namespace

int main(int argc, char** argv)
{
	try {
		const Options options = TakeOptions(argc, argv);
		benchmark::Initialize(&argc, argv);
		if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
			return 2;
		}
		g_session = std::make_unique<bench::Session>(options.plugin);

		for (const Point& point : PointsOf(options)) {
			for (const Mix& mix : bench::kMixes) {
				auto* registered = benchmark::RegisterBenchmark(NameOf(mix, point).c_str(), Measure, mix, point.size);
				registered->Unit(benchmark::kMillisecond);
				if (options.smoke) {
					registered->Iterations(1);
				}
			}
		}

		// Counters follow each time on its line: pass and floor rows carry different ones.
		Collector collector(::isatty(::fileno(stdout)) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
		benchmark::RunSpecifiedBenchmarks(&collector);
		PrintSummary(options, collector);
		benchmark::Shutdown();
		g_session.reset();
		return collector.errors == 0 ? 0 : 1;
	} catch (const std::exception& e) {
		std::fprintf(stderr, "vessmark_bench: %s\n", e.what());
		return 1;
	}
}
