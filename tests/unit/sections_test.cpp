/*
 * Holds one hand-written table of section headers against the plugin's section lookup, the
 * form-type table and the simulated game's layouts. The header text is the key throughout:
 * FindSection turns it into a row, and the rows of FormTypes::kRows find their expected case by
 * the same name. Filter flags are checked both in the row and through GetSectionFilterFlags, which
 * starts from the number. Further tests cover names and numbers that must find nothing, and the
 * hash stored in a row. The tests share only constant data, so their order does not matter.
 */
#include <algorithm>
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include <FormTypeTable.h>
#include <sim/FormLayouts.h>

#include "foundation/Sections.h"

namespace
{
	using namespace Input::literals;

	static_assert("Weapon"_h == 0xBE2C2007);
	static_assert("Condition"_h == 0x6B535A76);

	using Kind = FormTypes::DispatchKind;

	// A new form-type section needs a case here, or the agreement test fails on its name.
	// Kind::None keeps a case out of that test's count.
	struct SectionCase
	{
		std::string_view header;
		std::int32_t     section;
		std::uint32_t    filterFlags;
		Kind             dispatch; // None for the sections that are no form type
	};

	// Every header the patch files may use, with the section it selects, its filter stages and how its
	// lines reach the forms' modifier switches, written out independently of the plugin's tables.
	constexpr SectionCase kSections[] = {
		{ "Weapon", 48, 7, Kind::Cached },
		{ "Armor", 34, 7, Kind::Plain },
		{ "Book", 35, 7, Kind::Cached },
		{ "NPC", 50, 1, Kind::Plain },
		{ "Ammo", 49, 7, Kind::Cached },
		{ "Misc", 40, 7, Kind::Cached },
		{ "Ingestible", 54, 5, Kind::Cached },
		{ "Spell", 28, 1, Kind::Cached },
		{ "Activator", 30, 1, Kind::Cached },
		{ "Static", 41, 0, Kind::Cached },
		{ "Constructible", 151, 0, Kind::Plain },
		{ "Perk", 106, 0, Kind::Perk },
		{ "Global", 10, 0, Kind::Cached },
		{ "FormList", 105, 0, Kind::Plain },
		{ "Projectile", 58, 0, Kind::Cached },
		{ "LVLLBaseForm", 66, 0, Kind::Leveled },
		{ "LVLLNPC", 51, 0, Kind::Leveled },
		{ "LVLLItem", 63, 0, Kind::Leveled },
		{ "LVLLPackIn", 52, 0, Kind::Leveled },
		{ "AVMData", 212, 0, Kind::Plain },
		{ "Cell", 73, 0, Kind::Cached },
		{ "VoiceType", 112, 0, Kind::Cached },
		{ "ConditionForm", 188, 0, Kind::Cached },
		{ "MagicEffect", 23, 1, Kind::Cached },
		{ "StoryManagerQuestNode", 127, 0, Kind::Cached },
		{ "Message", 118, 0, Kind::Cached },
		{ "Outfit", 138, 0, Kind::Cached },
		{ "Container", 36, 1, Kind::Cached },
		{ "PCBN", 189, 0, Kind::Cached },
		{ "Race", 17, 1, Kind::Cached },
		{ "Reference", 74, 0, Kind::SingleOnly },
		{ "ObjectModification", 152, 0, Kind::Cached },
		{ "LoadScreen", 95, 0, Kind::Cached },
		{ "Terminal", 62, 1, Kind::Cached },
		{ "Filters", 299, 0, Kind::None },
		{ "GameSettings", 300, 0, Kind::None },
		{ "Debug", 255, 0, Kind::None },
		{ "Condition", 254, 0, Kind::None },
	};

	TEST(Sections, EveryHeaderSelectsItsSectionAndFilterFlags)
	{
		for (const auto& expected : kSections) {
			SCOPED_TRACE(expected.header);
			const auto row = Input::FindSection(expected.header);
			ASSERT_TRUE(row.has_value());
			EXPECT_EQ(row->hash, Input::HashName(expected.header));
			EXPECT_EQ(Input::SectionNumber(row->section), expected.section);
			EXPECT_EQ(row->filterFlags, expected.filterFlags);
			EXPECT_EQ(Input::GetSectionFilterFlags(static_cast<Input::Section>(expected.section)), expected.filterFlags);
		}
	}

	// The form-type table is where the sections table, the section switch's dispatch kinds and the
	// simulated game's record layouts come from: every form-type section agrees with it, and so does
	// every layout of the world.
	TEST(Sections, FormTypeTableAndWorldLayoutsAgreeWithEverySection)
	{
		std::size_t sectionRows = 0;
		FormTypes::ForEachRow([&]<std::size_t I>() {
			constexpr auto& row = std::get<I>(FormTypes::kRows);
			SCOPED_TRACE(row.name);
			const auto expected = std::ranges::find(kSections, row.name, &SectionCase::header);
			if (row.HasSection()) {
				++sectionRows;
				ASSERT_NE(expected, std::end(kSections)) << "a form-type row whose name is no section header";
				EXPECT_EQ(static_cast<std::int32_t>(row.type), expected->section);
				EXPECT_EQ(row.filterFlags, expected->filterFlags);
				EXPECT_EQ(row.dispatch, expected->dispatch);
			} else {
				EXPECT_EQ(expected, std::end(kSections)) << "a section header on a row without a section";
			}

			const sim::FormLayout* const layout = sim::FindFormLayout(row.type);
			ASSERT_NE(layout, nullptr) << "every form type of the table can stand in a world";
			EXPECT_EQ(layout->name, row.name);
			EXPECT_EQ(layout->signature, row.signature);
			EXPECT_EQ(sim::FindFormLayout(row.name), layout);
			// A layout may be larger than the C++ class but not smaller, or reads through the
			// class would run past the record.
			EXPECT_GE(layout->size, sizeof(typename std::remove_cvref_t<decltype(row)>::Form));
		});
		// Together with the name search above, equal counts show that no form-type section of
		// kSections lacks its row.
		EXPECT_EQ(sectionRows, static_cast<std::size_t>(std::ranges::count_if(kSections, [](const SectionCase& c) { return c.dispatch != Kind::None; })));
		EXPECT_EQ(sim::FormLayouts().size(), FormTypes::kRowCount);
	}

	TEST(Sections, NearMissesAreNoSection)
	{
		// The lookup must respect the exact bytes: case, blanks, and the closing NUL in the last
		// entry, which its explicit length of 7 keeps.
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
		// 48 + 256 is 304, which shares its low byte with Weapon: a lookup that cut the number to
		// a byte would answer 7 here. 75, 190 and 256 each follow directly on a number that has a
		// section.
		for (const std::int32_t section : { 0, -1, 4, 75, 190, 256, 48 + 256, 0x7FFFFFFF }) {
			EXPECT_EQ(Input::GetSectionFilterFlags(static_cast<Input::Section>(section)), 0u) << section;
		}
	}

	// For this one byte the hash is 177573 ^ 233 = 177484; a sign-extended byte would flip the
	// upper 24 bits as well.
	TEST(Sections, HashReadsBytesAsUnsigned)
	{
		// A byte above 0x7F must be XORed as 0..255, not sign-extended.
		EXPECT_EQ(Input::HashName("\xE9"), (5381u * 33u) ^ 0xE9u);
		EXPECT_EQ(Input::HashName(""), 5381u);
	}
} // namespace
