/*
 * Translates a section header's text into its section number and the filters that section accepts.
 * The readable table is hashed at compile time into kSectionRows, and both lookups scan those rows
 * from the front, one by hash and the other by section number. The rows are constants, so the
 * lookups need no set-up call and change no state.
 */
#include "core/Sections.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Input
{
	namespace
	{
		struct NamedSection
		{
			std::string_view name;
			std::int32_t     section;
			std::uint32_t    filterFlags;
		};

		constexpr std::uint32_t kAllItemFilters = kKeywordFilters | kValueFilter | kWeightFilter;

		// The section headers in the order they are matched. Only their hashes are kept at run time.
		constexpr std::array kNamedSections{
			NamedSection{ "Weapon", 48, kAllItemFilters },
			NamedSection{ "Armor", 34, kAllItemFilters },
			NamedSection{ "Book", 35, kAllItemFilters },
			NamedSection{ "NPC", 50, kKeywordFilters },
			NamedSection{ "Ammo", 49, kAllItemFilters },
			NamedSection{ "Misc", 40, kAllItemFilters },
			NamedSection{ "Ingestible", 54, kKeywordFilters | kWeightFilter },
			NamedSection{ "Spell", 28, kKeywordFilters },
			NamedSection{ "Activator", 30, kKeywordFilters },
			NamedSection{ "Static", 41, 0 },
			NamedSection{ "Constructible", 151, 0 },
			NamedSection{ "Perk", 106, 0 },
			NamedSection{ "Global", 10, 0 },
			NamedSection{ "FormList", 105, 0 },
			NamedSection{ "Projectile", 58, 0 },
			NamedSection{ "LVLLBaseForm", 66, 0 },
			NamedSection{ "LVLLNPC", 51, 0 },
			NamedSection{ "LVLLItem", 63, 0 },
			NamedSection{ "LVLLPackIn", 52, 0 },
			NamedSection{ "AVMData", 212, 0 },
			NamedSection{ "Cell", 73, 0 },
			NamedSection{ "VoiceType", 112, 0 },
			NamedSection{ "ConditionForm", 188, 0 },
			NamedSection{ "MagicEffect", 23, kKeywordFilters },
			NamedSection{ "StoryManagerQuestNode", 127, 0 },
			NamedSection{ "Message", 118, 0 },
			NamedSection{ "Outfit", 138, 0 },
			NamedSection{ "Container", 36, kKeywordFilters },
			NamedSection{ "PCBN", 189, 0 },
			NamedSection{ "Race", 17, kKeywordFilters },
			NamedSection{ "Reference", kReference, 0 },
			NamedSection{ "ObjectModification", 152, 0 },
			NamedSection{ "LoadScreen", 95, 0 },
			NamedSection{ "Terminal", 62, kKeywordFilters },
			NamedSection{ "Filters", kFilters, 0 },
			NamedSection{ "GameSettings", kGameSettings, 0 },
			NamedSection{ "Debug", kDebug, 0 },
			NamedSection{ "Condition", kConditions, 0 },
		};
		// A row added or removed must be matched by a new count here, or the build stops.
		static_assert(kNamedSections.size() == 38);

		consteval auto HashRows()
		{
			std::array<SectionRow, kNamedSections.size()> rows{};
			for (std::size_t i = 0; i < rows.size(); ++i) {
				rows[i] = { HashName(kNamedSections[i].name), kNamedSections[i].section, kNamedSections[i].filterFlags };
			}
			return rows;
		}

		constexpr auto kSectionRows = HashRows();

		// Pins the hash function and the two ends of the table: changing HashName's results, or
		// moving another row to either end, fails the build.
		static_assert(kSectionRows.front().hash == 0xBE2C2007); // Weapon
		static_assert(kSectionRows.back().hash == 0x6B535A76);  // Condition

		// Compares every pair once by starting j after i; 38 rows make 703 comparisons, all during
		// compilation.
		consteval bool HashesAreDistinct()
		{
			for (std::size_t i = 0; i < kSectionRows.size(); ++i) {
				for (std::size_t j = i + 1; j < kSectionRows.size(); ++j) {
					if (kSectionRows[i].hash == kSectionRows[j].hash) {
						return false;
					}
				}
			}
			return true;
		}
		static_assert(HashesAreDistinct(), "two section headers would hash alike; the later could never be matched");
	} // namespace

	// The match rests on the hash alone, and the row is returned as a copy. An empty result means
	// no row has that hash, which differs from a found section whose filter flags are 0.
	std::optional<SectionRow> FindSection(std::string_view a_name) noexcept
	{
		const auto hash = HashName(a_name);
		const auto row = std::ranges::find(kSectionRows, hash, &SectionRow::hash);
		if (row == kSectionRows.end()) {
			return std::nullopt;
		}
		return *row;
	}

	// Returns 0 both for an unknown number and for a section without filters, such as 41. The
	// first row with the number decides, so rows sharing a number would all get that row's flags;
	// 54 gives the keyword and weight filters.
	std::uint32_t GetSectionFilterFlags(std::int32_t a_section) noexcept
	{
		const auto row = std::ranges::find(kSectionRows, a_section, &SectionRow::section);
		return row == kSectionRows.end() ? 0 : row->filterFlags;
	}
} // namespace Input
