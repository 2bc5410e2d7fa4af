// The flag names of magic effects, ingestibles, messages, NPCs (actor-base data) and cells, as the flag
// modifiers and the flag filters meet them: each row of the plugin's tables typed as an author types its
// name, the bit it names, and what an unknown name leaves on the console and in the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "driver/Lines.h"
#include "foundation/Flags.h"
#include "foundation/INI.h"
#include "foundation/NameHash.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace
{
	// The NPC flag of bit 0x10 is known by its hash only; this text has that hash.
	constexpr std::string_view kTextWithTheNPCFlagHash = "apbiwcm";
	// Checked while compiling: if HashName or the text changes, the build stops here instead of
	// the NPC cases failing later over a name that no longer reaches bit 0x10.
	static_assert(Input::HashName(kTextWithTheNPCFlagHash) == 0x335A5E46);

	using Lookup = unsigned int (*)(std::uint32_t);
	using Table = void (*)(unsigned int&, std::uint32_t);

	// Read by InvalidReports alone, to choose which of the two expected lists gets lines. An
	// unknown name given to a filter lookup is expected in both places for each type.
	enum class Where
	{
		ConsoleAndLog,
		LogOnly,
		Nowhere,
	};

	struct FlagTableCase
	{
		const char*                      type;
		std::span<const Input::FlagName> rows;
		Lookup                           lookup;
		// The <true> and <false> instantiations of one template; each must go with the Walk of the
		// same argument.
		Table                            set;
		Table                            clear;
		std::string                      unknownForFilter;
		// The text as the log has it; the console line puts "ERROR - " before it. Empty where
		// nothing is reported.
		std::string                      invalidForModifier;
		Where                            invalidReported;
	};

	const FlagTableCase kFlagTables[] = {
		{ "MagicEffect", Input::MagicEffect::kFlagNames, Input::MagicEffect::GetFlagFromFlagName, Input::MagicEffect::ProcessFlags<true>,
		  Input::MagicEffect::ProcessFlags<false>, "Unknown flags for Magic Item", "", Where::Nowhere },
		{ "Ingestible", Input::Ingestibles::kFlagNames, Input::Ingestibles::GetFlagFromFlagName, Input::Ingestibles::ProcessFlags<true>,
		  Input::Ingestibles::ProcessFlags<false>, "Unknown flags for Ingestibles", "Invalid flag for Ingestibles.", Where::ConsoleAndLog },
		{ "Message", Input::Message::kFlagNames, Input::Message::GetFlagFromFlagName, Input::Message::ProcessFlags<true>,
		  Input::Message::ProcessFlags<false>, "Unknown flags for Message", "Invalid flag for Message", Where::ConsoleAndLog },
		{ "NPC", Input::NPC::kActorBaseDataFlagNames, Input::NPC::GetFlagFromFlagName, Input::NPC::ProcessFlagsForActorBaseData<true>,
		  Input::NPC::ProcessFlagsForActorBaseData<false>, "Unknown flags for NPC", "Invalid flag for Actor Base Data.", Where::LogOnly },
		{ "Cell", Input::Cell::kFlagNames, Input::Cell::GetFlagFromFlagName, Input::Cell::ProcessFlags<true>, Input::Cell::ProcessFlags<false>,
		  "Unknown flags for Cell", "Invalid flag for Cell.", Where::ConsoleAndLog },
	};

	// What an author types for a row: its name, or for the row known by its hash only a text with
	// that hash.
	std::string_view TextOf(const Input::FlagName& a_row)
	{
		if (a_row.name.empty()) {
			EXPECT_EQ(a_row.hash, Input::HashName(kTextWithTheNPCFlagHash)) << fmt::format("no text here has the hash {:08X}", a_row.hash);
			return kTextWithTheNPCFlagHash;
		}
		return a_row.name;
	}

	// The rows the flag modifiers act on, and those only the filters know.
	std::vector<Input::FlagName> RowsWhere(std::span<const Input::FlagName> a_rows, bool a_modifiable)
	{
		std::vector<Input::FlagName> rows;
		std::ranges::copy_if(a_rows, std::back_inserter(rows), [&](const Input::FlagName& a_row) { return a_row.modifiable == a_modifiable; });
		return rows;
	}

	std::uint32_t MasksOf(std::span<const Input::FlagName> a_rows)
	{
		std::uint32_t masks = 0;
		for (const auto& row : a_rows) {
			masks |= row.mask;
		}
		return masks;
	}

	std::string Joined(std::span<const Input::FlagName> a_rows)
	{
		std::string text;
		for (const auto& row : a_rows) {
			text += (text.empty() ? "" : ",") + std::string(TextOf(row));
		}
		return text;
	}

	class FlagTables : public testing::TestWithParam<FlagTableCase>
	{
	protected:
		void SetUp() override { Input::CurrentFileName = nullptr; }

		// What a piece of work put on the console and in the log, without the walk's trace lines.
		template <class Work>
		std::pair<std::vector<std::string>, std::vector<std::string>> Reports(Work&& a_work)
		{
			log.Clear();
			// The console is not cleared but measured: lines from this count on belong to a_work.
			// A count, unlike an iterator, stays good when the list grows.
			const auto consoleBefore = game.game().ConsoleLines().size();
			a_work();
			const auto&              console = game.game().ConsoleLines();
			std::vector<std::string> lines;
			std::ranges::copy_if(log.Lines(), std::back_inserter(lines), [](const std::string& a_line) {
				// Each walk writes these lines in debug mode whether or not its names are known.
				// Left in, they would make the "no report" checks fail;
				// LogsEachNameAsTypedWithTheSetFlag checks them on their own.
				return a_line != "ProcessFlagModifier starts" && !a_line.starts_with("Flag>>");
			});
			// Console lines first, log lines second, the same order as in InvalidReports, so the
			// two pairs can be compared directly.
			return { { console.begin() + static_cast<std::ptrdiff_t>(consoleBefore), console.end() }, lines };
		}

		// The report lines of the invalid-flag message of the table's modifiers, once per unknown name.
		static std::pair<std::vector<std::string>, std::vector<std::string>> InvalidReports(const FlagTableCase& a_table, std::size_t a_times)
		{
			// One line per unknown name, so three unknown names in a value mean three equal lines,
			// not one combined report.
			const std::vector<std::string> console(a_times, "ERROR - " + a_table.invalidForModifier);
			const std::vector<std::string> log(a_times, a_table.invalidForModifier);
			switch (a_table.invalidReported) {
			case Where::ConsoleAndLog:
				return { console, log };
			case Where::LogOnly:
				return { {}, log };
			case Where::Nowhere:
				break;
			}
			// Reached for Nowhere: a pair of empty lists, which demands silence from the modifier.
			return {};
		}

		vtest::InProcessGame game;
		// Needed for the reports to appear at all: outside debug mode neither console nor log gets
		// a line, as WritesNothingOutsideDebugMode shows.
		vtest::DebugMode     debug;
		vtest::LogCapture    log;
	};

	// A flag modifier's walk over a value with one of the tables, as a type's switch calls it.
	template <bool Set>
	void Walk(unsigned int& a_word, std::string_view a_value, Table a_table)
	{
		Input::ProcessFlagModifierAlt<Set>(a_word, a_value, a_table);
	}

	TEST_P(FlagTables, FilterLookupGivesEveryRowItsMaskWithoutAWord)
	{
		const auto& table = GetParam();
		for (const auto& row : table.rows) {
			SCOPED_TRACE(TextOf(row));
			unsigned int mask = 0;
			const auto   reports = Reports([&] { mask = table.lookup(Input::HashName(TextOf(row))); });
			EXPECT_EQ(mask, row.mask);
			EXPECT_TRUE(reports.first.empty());
			EXPECT_TRUE(reports.second.empty());
		}
	}

	TEST_P(FlagTables, FilterLookupReportsAnUnknownNameAndGivesZero)
	{
		const auto& table = GetParam();
		const auto  first = TextOf(table.rows.front());
		const auto  capitalised = static_cast<char>(first.front() - 'a' + 'A') + std::string(first.substr(1));
		for (const std::string& name : { std::string("bogus"), std::string(), " " + std::string(first), capitalised }) {
			SCOPED_TRACE(name);
			unsigned int mask = 1;
			const auto   reports = Reports([&] { mask = table.lookup(Input::HashName(name)); });
			EXPECT_EQ(mask, 0u);
			EXPECT_EQ(reports.first, std::vector<std::string>{ "ERROR - " + table.unknownForFilter });
			EXPECT_EQ(reports.second, std::vector<std::string>{ table.unknownForFilter });
		}
	}

	// The other bits of the word are ones the table does not name; they stay as they are.
	TEST_P(FlagTables, SetAndClearEachRowTouchOnlyItsBit)
	{
		const auto&        table = GetParam();
		const unsigned int unnamed = ~MasksOf(table.rows);
		for (const auto& row : RowsWhere(table.rows, true)) {
			const auto name = TextOf(row);
			SCOPED_TRACE(name);
			unsigned int word = unnamed;
			const auto   setReports = Reports([&] { Walk<true>(word, name, table.set); });
			EXPECT_EQ(word, unnamed | row.mask);
			Walk<true>(word, name, table.set);
			EXPECT_EQ(word, unnamed | row.mask) << "setting a set bit again changes nothing";
			const auto clearReports = Reports([&] { Walk<false>(word, name, table.clear); });
			EXPECT_EQ(word, unnamed);

			unsigned int allSet = ~0u;
			Walk<false>(allSet, name, table.clear);
			EXPECT_EQ(allSet, ~row.mask);
			for (const auto& reports : { setReports, clearReports }) {
				EXPECT_TRUE(reports.first.empty());
				EXPECT_TRUE(reports.second.empty());
			}
		}
	}

	TEST_P(FlagTables, OneValueNamesEveryFlag)
	{
		const auto&        table = GetParam();
		const auto         modifiable = RowsWhere(table.rows, true);
		const unsigned int unnamed = ~MasksOf(table.rows);
		unsigned int       word = unnamed;
		Walk<true>(word, Joined(modifiable), table.set);
		EXPECT_EQ(word, unnamed | MasksOf(modifiable));
		Walk<false>(word, Joined(modifiable), table.clear);
		EXPECT_EQ(word, unnamed);
	}

	// Unknown names: a blank is part of the name, case counts, an empty value is one empty name, and a
	// trailing comma adds one. The known names of the same value still apply.
	TEST_P(FlagTables, UnknownNamesAreReportedAsTheTableSaysAndTheOthersStillApply)
	{
		const auto& table = GetParam();
		const auto  modifiable = RowsWhere(table.rows, true);
		const auto& first = modifiable.front();
		const auto& last = modifiable.back();
		const auto  firstName = TextOf(first);
		const auto  capitalised = static_cast<char>(firstName.front() - 'a' + 'A') + std::string(firstName.substr(1));
		const auto  known = fmt::format("{},bogus,{}", firstName, TextOf(last));
		const auto  blank = fmt::format("{}, {}", TextOf(last), firstName);
		const auto  trailing = fmt::format("{},", firstName);
		const struct
		{
			std::string  value;
			unsigned int set;
			std::size_t  unknown;
		} cases[] = {
			{ known, first.mask | last.mask, 1 },
			{ blank, last.mask, 1 },
			{ capitalised, 0, 1 },
			{ "", 0, 1 },
			{ trailing, first.mask, 1 },
			{ "a,,b", 0, 3 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.value);
			unsigned int word = 0;
			const auto   setReports = Reports([&] { Walk<true>(word, c.value, table.set); });
			EXPECT_EQ(word, c.set);
			EXPECT_EQ(setReports, InvalidReports(table, c.unknown));

			word = ~0u;
			const auto clearReports = Reports([&] { Walk<false>(word, c.value, table.clear); });
			EXPECT_EQ(word, ~c.set);
			EXPECT_EQ(clearReports, InvalidReports(table, c.unknown));
		}
	}

	// The names the filters know and the modifiers ignore, without a word.
	TEST_P(FlagTables, FilterOnlyRowsChangeNothing)
	{
		const auto& table = GetParam();
		for (const auto& row : RowsWhere(table.rows, false)) {
			const auto name = TextOf(row);
			SCOPED_TRACE(name);
			unsigned int cleared = 0;
			unsigned int set = ~0u;
			const auto   reports = Reports([&] {
                Walk<true>(cleared, name, table.set);
                Walk<false>(set, name, table.clear);
            });
			EXPECT_EQ(cleared, 0u);
			EXPECT_EQ(set, ~0u);
			EXPECT_TRUE(reports.first.empty());
			EXPECT_TRUE(reports.second.empty());
		}
	}

	// The type text becomes the end of the test name, so it has to be unique and made of
	// characters googletest accepts there.
	INSTANTIATE_TEST_SUITE_P(Types, FlagTables, testing::ValuesIn(kFlagTables),
							 [](const testing::TestParamInfo<FlagTableCase>& a_info) { return std::string(a_info.param.type); });

	TEST(FlagModifierWalk, LogsEachNameAsTypedWithTheSetFlag)
	{
		vtest::InProcessGame   game;
		const vtest::DebugMode debug;
		vtest::LogCapture      log;
		unsigned int           word = 0;
		Input::ProcessFlagModifierAlt<false>(word, "public, x", Input::Cell::ProcessFlags<false>);
		const std::vector<std::string> lines = log.Lines();
		// Fatal, because the next lines index into the vector. It is a lower bound since the
		// unknown name " x" adds a report of its own to the log.
		ASSERT_GE(lines.size(), 3u);
		EXPECT_EQ(lines[0], "ProcessFlagModifier starts");
		EXPECT_EQ(lines[1], "Flag>>public,Set>>false");
		// Searched for rather than indexed, so the place of the report among the trace lines is
		// not fixed. The blank after ">>" belongs to the name.
		EXPECT_NE(std::ranges::find(lines, "Flag>> x,Set>>false"), lines.end()) << log.Text();
	}

	TEST(FlagModifierWalk, WritesNothingOutsideDebugMode)
	{
		vtest::InProcessGame   game;
		// Passing false turns debug mode off for this test.
		const vtest::DebugMode quiet(false);
		vtest::LogCapture      log;
		unsigned int           word = 0;
		Input::ProcessFlagModifierAlt<true>(word, "public,bogus", Input::Cell::ProcessFlags<true>);
		EXPECT_EQ(Input::Cell::GetFlagFromFlagName(Input::HashName("bogus")), 0u);
		// The known name still sets its bit and the unknown one is still skipped: debug mode
		// decides what is written, not what is done.
		EXPECT_EQ(word, 0x20u);
		EXPECT_TRUE(log.Lines().empty()) << log.Text();
		EXPECT_TRUE(game.game().ConsoleLines().empty());
	}
} // namespace
