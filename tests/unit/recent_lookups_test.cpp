// The per-pass memory of looked-up value texts: a text is looked up once however many forms of a line
// ask for it, and a view of a line's text stands for that text only while the line is processed.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ReportContext.h"
#include "stages/lists/RecentLookups.h"

namespace
{
	class RecentLookupsTest : public testing::Test
	{
	protected:
		// The text's length, counting each lookup.
		std::size_t Get(std::string_view a_text)
		{
			return lookups.Get(a_text, [&](std::string_view a_looked) {
				looked.emplace_back(a_looked);
				return a_looked.size();
			});
		}

		static void NextLine() { ++Input::CurrentLineSerial; }

		Input::RecentLookups<std::size_t> lookups;
		std::vector<std::string>          looked;
	};

	TEST_F(RecentLookupsTest, TheFormsOfALineShareOneLookupPerTextAlsoForTwoViewsOfOneText)
	{
		NextLine();
		const std::string      line = "*|add_APPR(KwA,KwB)|rmv_APPR(KwA,KwB)";
		const std::string_view add = std::string_view(line).substr(11, 7);
		const std::string_view remove = std::string_view(line).substr(29, 7);
		ASSERT_EQ(add, remove);
		for (int form = 0; form < 3; ++form) {
			EXPECT_EQ(Get(add), 7u);
			EXPECT_EQ(Get(remove), 7u);
		}
		EXPECT_EQ(looked, std::vector<std::string>{ "KwA,KwB" });
	}

	// The same buffer, rewritten between two lines: the second line's text is its own.
	TEST_F(RecentLookupsTest, AViewOfAnEarlierLineDoesNotStandForNewTextAtTheSamePlace)
	{
		char buffer[] = "KwA";
		NextLine();
		EXPECT_EQ(Get(buffer), 3u);
		std::memcpy(buffer, "KwB", 3);
		NextLine();
		EXPECT_EQ(Get(buffer), 3u);
		EXPECT_EQ(looked, (std::vector<std::string>{ "KwA", "KwB" }));
	}

	// More texts than slots: an overwritten slot's views no longer lead to it.
	TEST_F(RecentLookupsTest, AnOverwrittenSlotIsLookedUpAgain)
	{
		NextLine();
		const std::string                   line = "a,bb,ccc,dddd,eeeee";
		const std::vector<std::string_view> texts{ std::string_view(line).substr(0, 1), std::string_view(line).substr(2, 2),
												   std::string_view(line).substr(5, 3), std::string_view(line).substr(9, 4),
												   std::string_view(line).substr(14, 5) };
		for (const auto text : texts) {
			EXPECT_EQ(Get(text), text.size());
		}
		EXPECT_EQ(Get(texts.front()), 1u);
		EXPECT_EQ(looked, (std::vector<std::string>{ "a", "bb", "ccc", "dddd", "eeeee", "a" }));
		lookups.Forget();
		EXPECT_EQ(Get(texts.back()), 5u);
		EXPECT_EQ(looked.back(), "eeeee");
		EXPECT_EQ(looked.size(), 7u);
	}
} // namespace
