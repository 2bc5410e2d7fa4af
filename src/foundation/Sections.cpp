/*
 * Builds one table of section headers at compile time and answers both lookups from it by linear
 * search: a header's name to its row, and a section to its filter flags. The form-type rows come
 * first, in the order of the form type table, and the pseudo-sections follow. The assertions stop
 * the build when the table's size, its ends or the uniqueness of its hashes and sections change.
 */
#include "foundation/Sections.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Input
{
	namespace
	{
		// The sections that are no form type; matched after the form-type sections.
		constexpr std::array<std::pair<std::string_view, Section>, 4> kPseudoSections{ {
			{ "Filters", Section::kFilters },
			{ "GameSettings", Section::kGameSettings },
			{ "Debug", Section::kDebug },
			{ "Condition", Section::kConditions },
		} };

		consteval std::size_t CountFormTypeSections()
		{
			std::size_t count = 0;
			FormTypes::ForEachRow([&]<std::size_t I>() { count += std::get<I>(FormTypes::kRows).HasSection() ? 1 : 0; });
			return count;
		}

		// The section headers in the order they are matched. Only their hashes are kept at run time.
		consteval auto BuildSectionRows()
		{
			// The size comes from the same HasSection test that guards the filling below, so the
			// rows exactly fill the array; changing one test without the other breaks that.
			std::array<SectionRow, CountFormTypeSections() + kPseudoSections.size()> rows{};
			std::size_t                                                              next = 0;
			FormTypes::ForEachRow([&]<std::size_t I>() {
				constexpr auto& row = std::get<I>(FormTypes::kRows);
				if constexpr (row.HasSection()) {
					rows[next++] = { HashName(row.name), SectionOf(row.type), row.filterFlags };
				}
			});
			for (const auto& [name, section] : kPseudoSections) {
				rows[next++] = { HashName(name), section, 0 };
			}
			return rows;
		}

		constexpr auto kSectionRows = BuildSectionRows();

		// The four pseudo-sections leave 34 form-type rows. Adding or removing a section means
		// updating this count, and a new first or last row its hash below.
		static_assert(kSectionRows.size() == 38);
		static_assert(kSectionRows.front().hash == 0xBE2C2007); // Weapon
		static_assert(kSectionRows.back().hash == 0x6B535A76);  // Condition

		// True when no two rows share what a_key gives of them.
		template <class Key>
		consteval bool RowsDiffer(Key a_key)
		{
			// Starting j after i compares each pair once and no row with itself: 38 rows make 703
			// pairs.
			for (std::size_t i = 0; i < kSectionRows.size(); ++i) {
				for (std::size_t j = i + 1; j < kSectionRows.size(); ++j) {
					if (a_key(kSectionRows[i]) == a_key(kSectionRows[j])) {
						return false;
					}
				}
			}
			return true;
		}
		static_assert(RowsDiffer([](const SectionRow& a_row) { return a_row.hash; }), "two section headers would hash alike; the later could never be matched");
		static_assert(RowsDiffer([](const SectionRow& a_row) { return a_row.section; }), "every header has a section of its own");
	} // namespace

	std::optional<SectionRow> FindSection(std::string_view a_name) noexcept
	{
		const auto hash = HashName(a_name);
		// The name is hashed as it stands, so letter case and surrounding spaces count.
		const auto row = std::ranges::find(kSectionRows, hash, &SectionRow::hash);
		if (row == kSectionRows.end()) {
			return std::nullopt;
		}
		return *row;
	}

	std::uint32_t GetSectionFilterFlags(Section a_section) noexcept
	{
		const auto row = std::ranges::find(kSectionRows, a_section, &SectionRow::section);
		return row == kSectionRows.end() ? 0 : row->filterFlags;
	}
} // namespace Input
