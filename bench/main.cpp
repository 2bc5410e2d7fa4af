// vessmark_bench: the plugin's processing pass against its floor, per line mix, and its growth when
// the forms, lines or plugins of the load order double. See the README's benchmark section.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "Floor.h"
#include "GameState.h"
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
		bool        check{ false };
		std::size_t repetitions{ 3 };
		std::size_t iterations{ 5 };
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
		Options    options;
		const bool repetitionsGiven = std::any_of(a_argv + 1, a_argv + a_argc, [](const char* a_arg) { return std::string_view(a_arg).starts_with("--repetitions="); });
		struct CountOption
		{
			std::string_view prefix;
			std::size_t*     value;
		};
		const CountOption countOptions[] = {
			{ "--forms=", &options.size.forms },
			{ "--lines=", &options.size.lines },
			{ "--plugins=", &options.size.plugins },
			{ "--settings=", &options.size.settings },
			{ "--repetitions=", &options.repetitions },
			{ "--iterations=", &options.iterations },
		};
		int kept = 1;
		for (int i = 1; i < a_argc; ++i) {
			const std::string_view arg = a_argv[i];
			bool                   taken = true;
			if (arg == "--smoke") {
				options.smoke = true;
			} else if (arg == "--no-growth") {
				options.growth = false;
			} else if (arg == "--check") {
				options.check = true;
			} else if (arg.starts_with("--plugin=")) {
				options.plugin = std::string(arg.substr(9));
			} else {
				taken = false;
				for (const auto& option : countOptions) {
					if (arg.starts_with(option.prefix)) {
						const auto value = Count(arg.substr(option.prefix.size()));
						if (!value) {
							throw std::invalid_argument(fmt::format("{} needs a positive whole number", option.prefix));
						}
						*option.value = *value;
						taken = true;
					}
				}
			}
			if (!taken) {
				a_argv[kept++] = a_argv[i];
			}
		}
		a_argc = kept;
		// A target is judged on medians: five repetitions give them a steadier middle than three.
		if (options.check && !repetitionsGiven) {
			options.repetitions = 5;
		}
		if (options.smoke) {
			options.size = kSmokeSize;
			options.repetitions = 1;
			options.iterations = 1;
		}
		return options;
	}

	// The sizes of one column: the load order itself, and one of forms, lines or plugins doubled; or
	// for the work by name, the load order with a number of names.
	struct Point
	{
		std::string_view name;
		Size             size;
		bool             byName{ false };
	};

	constexpr std::string_view kNameCounts[] = { "500", "2000", "8000" };
	constexpr std::string_view kSmokeNameCounts[] = { "5", "20", "80" };

	std::span<const std::string_view> NameCountsOf(const Options& a_options)
	{
		return a_options.smoke ? std::span<const std::string_view>(kSmokeNameCounts) : std::span<const std::string_view>(kNameCounts);
	}

	std::vector<Point> PointsOf(const Options& a_options)
	{
		const Size         s = a_options.size;
		std::vector<Point> points{ { "base", s } };
		// On the base world, so that it is built once for both.
		for (const std::string_view count : NameCountsOf(a_options)) {
			points.push_back({ count, { s.forms, *Count(count), s.plugins, s.settings }, true });
		}
		if (a_options.growth) {
			points.push_back({ "2M", { s.forms, s.lines * 2, s.plugins, s.settings } });
			points.push_back({ "2N", { s.forms * 2, s.lines, s.plugins, s.settings } });
			points.push_back({ "2P", { s.forms, s.lines, s.plugins * 2, s.settings } });
		}
		return points;
	}

	double Median(std::vector<double> a_values)
	{
		if (a_values.empty()) {
			return 0;
		}
		std::ranges::sort(a_values);
		const std::size_t middle = a_values.size() / 2;
		return a_values.size() % 2 ? a_values[middle] : (a_values[middle - 1] + a_values[middle]) / 2;
	}

	// One run of a mix at one size: the medians of its iterations.
	struct Sample
	{
		double passMs;
		double floorMs;
	};

	// Every run's medians by mix and size, in repetition order, and what went wrong.
	struct Results
	{
		std::map<std::string, std::vector<Sample>, std::less<>>                        samples;
		std::map<std::string, std::map<std::string, double, std::less<>>, std::less<>> counters; // base size, first run
		std::vector<std::string>                                                       failures;
	};

	std::unique_ptr<bench::Session> g_session;
	Results                         g_results;

	std::string KeyOf(const Mix& a_mix, std::string_view a_point)
	{
		return fmt::format("{}@{}", a_mix.name, a_point);
	}

	const std::vector<Sample>& SamplesOf(const Mix& a_mix, std::string_view a_point)
	{
		static const std::vector<Sample> kNone;
		const auto                       found = g_results.samples.find(KeyOf(a_mix, a_point));
		return found != g_results.samples.end() ? found->second : kNone;
	}

	void Fail(benchmark::State& a_state, const std::string& a_why)
	{
		g_results.failures.push_back(a_why);
		a_state.SkipWithError(a_why.c_str());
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

	// The pass and its floor must leave the same game: the floor runs on the world the restore gives
	// back (inside the game's own reset function, after the plugin's restore and before its pass) and
	// leaves it as it found it; its state is compared with the state after the pass that follows.
	std::optional<std::string> CompareWithFloor(bench::Floor& a_floor)
	{
		sim::Game&                      game = g_session->game();
		const bench::World&             world = g_session->world();
		std::optional<bench::GameState> floorState;
		game.DuringGameCall(sim::CallSite::BeforeDataReset, [&] {
			a_floor.ApplyAndUndo([&] { floorState = bench::GameState::Of(a_floor.DataHandler(), game, world); });
		});
		g_session->Reset();
		game.DuringGameCall(sim::CallSite::BeforeDataReset, {});
		if (!floorState) {
			return "the game's reset never reached its own function";
		}
		return bench::GameState::Of(a_floor.DataHandler(), game, world).FirstDifference(*floorState);
	}

	void CountMemory(const Mix& a_mix)
	{
		const auto& patches = g_session->patches();
		auto&       counters = g_results.counters[std::string(a_mix.name)];
		counters["lines"] = static_cast<double>(patches.lines);
		const auto blocks = g_session->game().Heap().liveBlocks;
		const auto usage = bench::memory::Measure([] { g_session->Reset(); });
		counters["heap_blocks_kept"] = static_cast<double>(g_session->game().Heap().liveBlocks) - static_cast<double>(blocks);
		if (usage) {
			counters["peak_B"] = static_cast<double>(usage->peak);
			counters["kept_B"] = static_cast<double>(usage->kept);
			counters["limit_B"] = static_cast<double>(2 * patches.bytes + patches.largestSelection * sizeof(void*));
		}
	}

	struct Run
	{
		const Mix*  mix;
		Point       point;
		std::size_t repetition;
		std::size_t iterations;
	};

	void MeasureByName(benchmark::State& a_state, const Run& a_run);

	// Each iteration runs one pass (a data reset of the game) and then the floor of the same lines, so
	// that both meet the same machine; the medians stand for the run.
	void Measure(benchmark::State& a_state, Run a_run)
	{
		const Mix& mix = *a_run.mix;
		if (mix.byName) {
			return MeasureByName(a_state, a_run);
		}
		// The first run of a mix checks the pass against its floor on a world no floor has written yet:
		// no restore gives back what a floor wrote, so a pass that skipped a write would meet it there.
		const bool check = a_run.repetition == 0 && a_run.point.name == "base";
		if (check) {
			g_session->WorldChanged();
		}
		try {
			g_session->Use(a_run.point.size, mix);
		} catch (const std::exception& e) {
			return Fail(a_state, fmt::format("{}: {}", mix.name, e.what()));
		}
		bench::Floor floorLoop(g_session->patches());
		if (check) {
			if (const auto difference = CompareWithFloor(floorLoop)) {
				Fail(a_state, fmt::format("{}: the pass and its floor leave different games, first at {}", mix.name, *difference));
			}
		}
		std::vector<double> pass;
		std::vector<double> floor;
		for (auto _ : a_state) {
			pass.push_back(TimeOf([] { g_session->Reset(); }));
			floor.push_back(TimeOf([&] { floorLoop.Pass(); }));
		}
		const Sample sample{ Median(pass), Median(floor) };
		g_results.samples[KeyOf(mix, a_run.point.name)].push_back(sample);
		a_state.counters["pass_ms"] = sample.passMs;
		a_state.counters["floor_ms"] = sample.floorMs;
		a_state.counters["pass/floor"] = sample.passMs / sample.floorMs;

		if (check) {
			CountMemory(mix);
		}
		const auto faults = g_session->game().Faults();
		if (!faults.empty()) {
			Fail(a_state, fmt::format("{}: the game recorded {} faults, the first: {}", mix.name, faults.size(), faults.front()));
		}
		if (mix.weights.keywordEdit > 0) {
			g_session->WorldChanged();
		}
	}

	// The work by name: the pass (or one run by name of every file) against the floor of the same lines.
	void MeasureByName(benchmark::State& a_state, const Run& a_run)
	{
		const Mix& mix = *a_run.mix;
		Size       size = a_run.point.size;
		size.lines *= mix.weights.namedFilter ? 2 : 1; // a definition and a use per name
		try {
			g_session->Use(size, mix);
		} catch (const std::exception& e) {
			return Fail(a_state, fmt::format("{}: {}", mix.name, e.what()));
		}
		using ProcessFileByName = double (*)(const char*);
		const auto runByName = g_session->Export<ProcessFileByName>("fn_ext_ProcessFileByName");
		if (mix.runByName && !runByName) {
			return Fail(a_state, fmt::format("{}: the plugin exports no fn_ext_ProcessFileByName", mix.name));
		}
		const auto pass = [&] {
			if (!mix.runByName) {
				return g_session->Reset();
			}
			for (const bench::PatchFile& file : g_session->patches().files) {
				if (runByName(file.name.c_str()) < 0) {
					throw std::runtime_error(fmt::format("fn_ext_ProcessFileByName did not find {}", file.name));
				}
			}
		};
		bench::Floor        floorLoop(g_session->patches());
		std::vector<double> passes;
		std::vector<double> floors;
		try {
			for (auto _ : a_state) {
				passes.push_back(TimeOf(pass));
				floors.push_back(TimeOf([&] { floorLoop.Pass(); }));
			}
		} catch (const std::exception& e) {
			return Fail(a_state, fmt::format("{}: {}", mix.name, e.what()));
		}
		const Sample sample{ Median(passes), Median(floors) };
		g_results.samples[KeyOf(mix, a_run.point.name)].push_back(sample);
		a_state.counters["pass_ms"] = sample.passMs;
		a_state.counters["floor_ms"] = sample.floorMs;
	}

	// The runs in the order they are made: repetition after repetition, and in each the worlds one
	// after the other (the doubled lines share the first world), every mix in each. So each size is
	// measured again in every repetition, between the others, and a growth factor compares two runs
	// of one repetition.
	std::vector<Run> RunsOf(const Options& a_options)
	{
		std::vector<Run> runs;
		const auto       points = PointsOf(a_options);
		for (std::size_t repetition = 0; repetition < a_options.repetitions; ++repetition) {
			for (const Point& point : points) {
				for (const Mix& mix : bench::kMixes) {
					if (mix.byName == point.byName) {
						runs.push_back({ &mix, point, repetition, a_options.iterations });
					}
				}
			}
		}
		return runs;
	}

	// The median over the repetitions of a figure of two runs of the same repetition.
	template <class Figure>
	std::optional<double> MedianOverRepetitions(const std::vector<Sample>& a_from, const std::vector<Sample>& a_to, Figure&& a_figure)
	{
		std::vector<double> figures;
		for (std::size_t i = 0; i < a_from.size() && i < a_to.size(); ++i) {
			figures.push_back(a_figure(a_from[i], a_to[i]));
		}
		return figures.empty() ? std::nullopt : std::optional<double>(Median(std::move(figures)));
	}

	// The pass's (or the floor's) time in one run over its time in another of the same repetition, the
	// median over the repetitions.
	std::optional<double> MedianGrowth(const std::vector<Sample>& a_from, const std::vector<Sample>& a_to, double Sample::*a_time)
	{
		return MedianOverRepetitions(a_from, a_to, [&](const Sample& a_first, const Sample& a_second) { return a_second.*a_time / a_first.*a_time; });
	}

	std::string Cell(std::optional<double> a_value, int a_precision = 2)
	{
		return a_value ? fmt::format("{:.{}f}", *a_value, a_precision) : std::string("-");
	}

	// What the table shows for one mix: medians over the repetitions.
	class MixFigures
	{
	public:
		explicit MixFigures(const Mix& a_mix) :
			_base(SamplesOf(a_mix, "base")),
			_mix(a_mix)
		{}

		[[nodiscard]] std::optional<double> Pass() const { return Of(_base, &Sample::passMs); }
		[[nodiscard]] std::optional<double> Floor() const { return Of(_base, &Sample::floorMs); }
		[[nodiscard]] std::optional<double> Ratio() const
		{
			return MedianOf(_base, [](const Sample& a_sample) { return a_sample.passMs / a_sample.floorMs; });
		}

		// The pass's (or the floor's) time at a doubled size over its time at the base size in the same
		// repetition, the median over the repetitions.
		[[nodiscard]] std::optional<double> Growth(std::string_view a_point, double Sample::*a_time) const
		{
			return MedianGrowth(_base, SamplesOf(_mix, a_point), a_time);
		}

	private:
		template <class Value>
		static std::optional<double> MedianOf(const std::vector<Sample>& a_samples, Value&& a_value)
		{
			if (a_samples.empty()) {
				return std::nullopt;
			}
			std::vector<double> values;
			std::ranges::transform(a_samples, std::back_inserter(values), a_value);
			return Median(std::move(values));
		}

		static std::optional<double> Of(const std::vector<Sample>& a_samples, double Sample::*a_time)
		{
			return MedianOf(a_samples, [&](const Sample& a_sample) { return a_sample.*a_time; });
		}

		const std::vector<Sample>& _base;
		const Mix&                 _mix;
	};

	std::optional<double> CounterOf(const Mix& a_mix, std::string_view a_name)
	{
		const auto mix = g_results.counters.find(a_mix.name);
		if (mix == g_results.counters.end()) {
			return std::nullopt;
		}
		const auto found = mix->second.find(a_name);
		return found != mix->second.end() ? std::optional<double>(found->second) : std::nullopt;
	}

	// The targets, with debug mode off: the pass at most 1.5 times its floor; doubling the lines at most
	// 2.1 times the pass; doubling the forms at most 1.2 times, or 2.1 for mixes whose "*" lines touch
	// every form of a type; doubling the plugins at most 1.2 times. With debug mode on, the pass at most
	// 6 times its floor. Where the floor itself grows more than the work does (the simulated game's
	// bigger tables miss the cache more), the pass may grow by as much more.
	struct Target
	{
		std::string_view point;
		double           limit;
		double           ideal; // what the work itself grows by

		// A growth of the pass over what this target allows it, given the floor's growth measured
		// beside it.
		[[nodiscard]] double Excess(double a_pass, double a_floor) const { return a_pass / (limit * std::max(1.0, a_floor / ideal)); }
	};

	// The median over the repetitions of the pass's growth from one run to another over what the target
	// allows it. Each repetition's pass is judged against the floor's growth of the same repetition:
	// the pass and the floor take turns in every iteration, so a busy spell of the machine, which can
	// make one run of a size two or three times slower, slows both alike.
	std::optional<double> MedianExcess(const std::vector<Sample>& a_from, const std::vector<Sample>& a_to, const Target& a_target)
	{
		return MedianOverRepetitions(a_from, a_to, [&](const Sample& a_first, const Sample& a_second) {
			return a_target.Excess(a_second.passMs / a_first.passMs, a_second.floorMs / a_first.floorMs);
		});
	}

	std::vector<Target> GrowthTargets(const Mix& a_mix)
	{
		const bool perForm = a_mix.weights.SelectEveryForm();
		return { { "2M", 2.1, 2.0 }, { "2N", perForm ? 2.1 : 1.2, perForm ? 2.0 : 1.0 }, { "2P", 1.2, 1.0 } };
	}

	// The median over the repetitions of the time at one number of names over the time at the one before.
	std::optional<double> NameGrowth(const Mix& a_mix, std::string_view a_from, std::string_view a_to, double Sample::*a_time)
	{
		return MedianGrowth(SamplesOf(a_mix, a_from), SamplesOf(a_mix, a_to), a_time);
	}

	std::vector<std::string> MissedTargets(const Options& a_options)
	{
		std::vector<std::string> missed;
		for (const Mix& mix : bench::kMixes) {
			if (mix.byName) {
				continue;
			}
			const MixFigures figures(mix);
			const double     ratioLimit = mix.debugMode ? 6.0 : 1.5;
			if (const auto ratio = figures.Ratio(); !ratio || *ratio > ratioLimit) {
				missed.push_back(fmt::format("{}: pass/floor {} over {:.1f}", mix.name, Cell(ratio), ratioLimit));
			}
			if (!a_options.growth || mix.debugMode) {
				continue;
			}
			for (const Target& target : GrowthTargets(mix)) {
				const auto excess = MedianExcess(SamplesOf(mix, "base"), SamplesOf(mix, target.point), target);
				if (!excess || *excess > 1.0) {
					missed.push_back(fmt::format("{}: {} growth {} (floor {}), {} times what the floor's growth of each repetition allows", mix.name,
												 target.point, Cell(figures.Growth(target.point, &Sample::passMs)),
												 Cell(figures.Growth(target.point, &Sample::floorMs)), Cell(excess)));
				}
			}
		}
		// Four times the names, at most 4.4 times the time: the cost of one name does not grow with their
		// number.
		const auto   counts = NameCountsOf(a_options);
		const Target byName{ "names", 4.4, 4.0 };
		for (const Mix& mix : bench::kMixes) {
			for (std::size_t i = 1; mix.byName && i < counts.size(); ++i) {
				const auto excess = MedianExcess(SamplesOf(mix, counts[i - 1]), SamplesOf(mix, counts[i]), byName);
				if (!excess || *excess > 1.0) {
					missed.push_back(fmt::format("{}: {} to {} names, growth {} (floor {}), {} times what the floor's growth of each repetition allows",
												 mix.name, counts[i - 1], counts[i], Cell(NameGrowth(mix, counts[i - 1], counts[i], &Sample::passMs)),
												 Cell(NameGrowth(mix, counts[i - 1], counts[i], &Sample::floorMs)), Cell(excess)));
				}
			}
		}
		return missed;
	}

	void PrintSummary(const Options& a_options)
	{
		const Size& s = a_options.size;
		std::printf("\nThe pass against its floor: N=%zu forms, M=%zu lines, P=%zu plugins, S=%zu settings; medians of %zu repetitions of %zu iterations\n",
					s.forms, s.lines, s.plugins, s.settings, a_options.repetitions, a_options.iterations);
		std::printf("%-16s %7s %10s %10s %10s %12s %12s %12s %12s %10s\n", "mix", "lines", "pass ms", "floor ms", "pass/floor", "2N/N", "2M/M",
					"2P/P", "kept B/pass", "peak/limit");
		for (const Mix& mix : bench::kMixes) {
			if (mix.byName) {
				continue;
			}
			const MixFigures figures(mix);
			// The pass's growth, and the floor's in brackets: what the same work grows by on this machine.
			const auto growth = [&](std::string_view a_point) {
				const auto pass = figures.Growth(a_point, &Sample::passMs);
				return pass ? fmt::format("{} ({})", Cell(pass), Cell(figures.Growth(a_point, &Sample::floorMs))) : std::string("-");
			};
			const auto peak = CounterOf(mix, "peak_B");
			const auto limit = CounterOf(mix, "limit_B");
			const auto peakRatio = peak && limit && *limit > 0 ? std::optional<double>(*peak / *limit) : std::nullopt;
			std::printf("%-16s %7s %10s %10s %10s %12s %12s %12s %12s %10s\n", std::string(mix.name).c_str(), Cell(CounterOf(mix, "lines"), 0).c_str(),
						Cell(figures.Pass(), 3).c_str(), Cell(figures.Floor(), 3).c_str(), Cell(figures.Ratio()).c_str(), growth("2N").c_str(),
						growth("2M").c_str(), growth("2P").c_str(), Cell(CounterOf(mix, "kept_B"), 0).c_str(), Cell(peakRatio).c_str());
		}
		const auto counts = NameCountsOf(a_options);
		std::printf("\nWork by name, at %s, %s and %s names: the pass in ms (the floor in brackets), and the growth from one to the next\n",
					std::string(counts[0]).c_str(), std::string(counts[1]).c_str(), std::string(counts[2]).c_str());
		for (const Mix& mix : bench::kMixes) {
			if (!mix.byName) {
				continue;
			}
			std::string row = fmt::format("{:<16}", mix.name);
			for (const std::string_view count : counts) {
				const auto          found = g_results.samples.find(KeyOf(mix, count));
				std::vector<double> pass;
				std::vector<double> floor;
				for (const Sample& sample : found != g_results.samples.end() ? found->second : std::vector<Sample>{}) {
					pass.push_back(sample.passMs);
					floor.push_back(sample.floorMs);
				}
				row += fmt::format(" {:>20}", fmt::format("{:.3f} ({:.3f})", Median(pass), Median(floor)));
			}
			for (std::size_t i = 1; i < counts.size(); ++i) {
				row += fmt::format(" {:>14}", fmt::format("x{} (x{})", Cell(NameGrowth(mix, counts[i - 1], counts[i], &Sample::passMs)),
														  Cell(NameGrowth(mix, counts[i - 1], counts[i], &Sample::floorMs))));
			}
			std::printf("%s\n", row.c_str());
		}
		std::printf("\nMixes (* : its work grows with N as well as M):\n");
		for (const Mix& mix : bench::kMixes) {
			std::printf("  %-16s %s %s\n", std::string(mix.name).c_str(), mix.weights.SelectEveryForm() ? "*" : " ", std::string(mix.description).c_str());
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

		for (const Run& run : RunsOf(options)) {
			const std::string name = fmt::format("{}/N={}/M={}/P={}/rep={}", run.mix->name, run.point.size.forms, run.point.size.lines,
												 run.point.size.plugins, run.repetition + 1);
			auto*             registered = benchmark::RegisterBenchmark(name.c_str(), Measure, run);
			registered->Unit(benchmark::kMillisecond)->Iterations(static_cast<benchmark::IterationCount>(run.iterations));
		}

		// Counters follow each time on its line: pass and floor rows carry different ones.
		benchmark::ConsoleReporter reporter(::isatty(::fileno(stdout)) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
		benchmark::RunSpecifiedBenchmarks(&reporter);
		PrintSummary(options);
		benchmark::Shutdown();
		g_session.reset();

		int status = 0;
		for (const std::string& failure : g_results.failures) {
			std::printf("FAILED %s\n", failure.c_str());
			status = 1;
		}
		if (options.check && !options.smoke) {
			const auto missed = MissedTargets(options);
			for (const std::string& miss : missed) {
				std::printf("MISSED %s\n", miss.c_str());
			}
			std::printf("%s\n", missed.empty() ? "Every mix meets its targets." : "Some mixes miss their targets.");
			status = missed.empty() ? status : 1;
		}
		return status;
	} catch (const std::exception& e) {
		std::fprintf(stderr, "vessmark_bench: %s\n", e.what());
		return 1;
	}
}
