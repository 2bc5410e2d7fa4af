#include <cstdint>
#include <set>
#include <string_view>

#include <gtest/gtest.h>

#include "core/Sections.h"

namespace
{
	using namespace Input::literals;

	static_assert("Weapon"_h == 0xBE2C2007);
	static_assert("Condition"_h == 0x6B535A76);

	struct SectionCase
	{
		std::string_view header;
		std::int32_t     section;
		std::uint32_t    filterFlags;
	};

	// Every header the patch files may use, with the section it selects and its filter stages, written
	// out independently of the plugin's table.
	constexpr SectionCase kSections[] = {
		{ "Weapon", 48, 7 },
		{ "Armor", 34, 7 },
		{ "Book", 35, 7 },
		{ "NPC", 50, 1 },
		{ "Ammo", 49, 7 },
		{ "Misc", 40, 7 },
		{ "Ingestible", 54, 5 },
		{ "Spell", 28, 1 },
		{ "Activator", 30, 1 },
		{ "Static", 41, 0 },
		{ "Constructible", 151, 0 },
		{ "Perk", 106, 0 },
		{ "Global", 10, 0 },
		{ "FormList", 105, 0 },
		{ "Projectile", 58, 0 },
		{ "LVLLBaseForm", 66, 0 },
		{ "LVLLNPC", 51, 0 },
		{ "LVLLItem", 63, 0 },
		{ "LVLLPackIn", 52, 0 },
		{ "AVMData", 212, 0 },
		{ "Cell", 73, 0 },
		{ "VoiceType", 112, 0 },
		{ "ConditionForm", 188, 0 },
		{ "MagicEffect", 23, 1 },
		{ "StoryManagerQuestNode", 127, 0 },
		{ "Message", 118, 0 },
		{ "Outfit", 138, 0 },
		{ "Container", 36, 1 },
		{ "PCBN", 189, 0 },
		{ "Race", 17, 1 },
		{ "Reference", 74, 0 },
		{ "ObjectModification", 152, 0 },
		{ "LoadScreen", 95, 0 },
		{ "Terminal", 62, 1 },
		{ "Filters", 299, 0 },
		{ "GameSettings", 300, 0 },
		{ "Debug", 255, 0 },
		{ "Condition", 254, 0 },
	};

	TEST(Sections, EveryHeaderSelectsItsSectionAndFilterFlags)
	{
		for (const auto& expected : kSections) {
			SCOPED_TRACE(expected.header);
			const auto row = Input::FindSection(expected.header);
			ASSERT_TRUE(row.has_value());
			EXPECT_EQ(row->hash, Input::HashName(expected.header));
			EXPECT_EQ(row->section, expected.section);
			EXPECT_EQ(row->filterFlags, expected.filterFlags);
			EXPECT_EQ(Input::GetSectionFilterFlags(expected.section), expected.filterFlags);
		}
	}

	TEST(Sections, EveryHeaderHasItsOwnSection)
	{
		std::set<std::int32_t> sections;
		for (const auto& expected : kSections) {
			EXPECT_TRUE(sections.insert(Input::FindSection(expected.header)->section).second) << expected.header;
		}
	}

	TEST(Sections, NearMissesAreNoSection)
	{
		constexpr std::string_view kNearMisses[] = {
			"weapon",
			"WEAPON",
			"Weapon ",
			" Weapon",
			"Weapo",
			"Weapons",
			"",
			"Npc",
			"LVLLNpc",
			"Conditions",
			"Condition ",
			"Game Settings",
			"Filter",
			"Reference\t",
			"Form List",
			"Weapon]",
			std::string_view("Weapon\0", 7),
		};
		for (const auto name : kNearMisses) {
			EXPECT_FALSE(Input::FindSection(name).has_value()) << '"' << name << '"';
		}
	}

	TEST(Sections, SectionsWithoutARowHaveNoFilterFlags)
	{
		for (const std::int32_t section : { 0, -1, 4, 75, 190, 256, 48 + 256, 0x7FFFFFFF }) {
			EXPECT_EQ(Input::GetSectionFilterFlags(section), 0u) << section;
		}
	}

	TEST(Sections, HashReadsBytesAsUnsigned)
	{
		// A byte above 0x7F must be XORed as 0..255, not sign-extended.
		EXPECT_EQ(Input::HashName("\xE9"), (5381u * 33u) ^ 0xE9u);
		EXPECT_EQ(Input::HashName(""), 5381u);
	}
} // namespace
