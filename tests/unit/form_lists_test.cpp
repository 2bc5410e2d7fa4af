// Lists of form pointers edited in the game's records: keywords, form-list entries and outfit items,
// head parts and a branch node's content nodes. One table of values runs on every family; the custom
// filters that "^Name" names and the game-heap storage of the lists have their own tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "stages/lists/FormLists.h"
#include "unit/ListWorld.h"

namespace
{
	using listtest::Holder;
	using listtest::Json;
	using listtest::ListWorld;
	using listtest::NotFound;
	using listtest::Report;

	// The reports print form types as numbers, so the tests write numbers too and cast them here:
	// the 15 in Type(15) is the one a head-part report of a wrong type ends with.
	constexpr RE::FormType Type(int a_number) noexcept
	{
		return static_cast<RE::FormType>(a_number);
	}

	enum class Op
	{
		Add,
		Remove,
		Replace,
	};

	// An empty list gives "", and a slot without a form shows as "~", so the result compares
	// directly with a row's after text.
	template <class T>
	std::string Rendered(ListWorld& a_world, const RE::BSTArray<T*>& a_list)
	{
		std::string text;
		for (const T* form : a_list) {
			text += (text.empty() ? "" : ",") + a_world.Name(form);
		}
		return text;
	}

	// What a test reads of a list besides its forms.
	struct Storage
	{
		std::uint32_t size;
		std::uint32_t capacity;
		// Kept as an address to compare or to look up on the simulated heap. A later edit may free
		// the block, so it must not be read through.
		const void*   data;
	};

	// A family's forms and reports.
	struct Texts
	{
		// Becomes part of the test's name, so it has to be unique and made of letters, digits or
		// underscores.
		std::string              name;
		std::string              holderType;
		// Key of the list in the holder's JSON; it has to name the same list as the member pointer
		// given to WithList.
		std::string              member;
		std::vector<std::string> forms;         // stand for A, B and C in the table
		std::string              wrongTypeForm; // empty: the list takes every type
		std::string              wrongTypeReport;
		// Depends on the replace function behind the family: the form-list one words this report
		// differently from the other two.
		std::string              noCommaReport;
	};

	// The functions hide the holder's class and the element type, so lists of different pointer
	// types fit in one vector and can be values of one parameterized test.
	struct Family : Texts
	{
		// The holder's list, through the operations a modifier switch calls.
		std::function<void(ListWorld&, Op, std::string_view)> apply;
		std::function<std::string(ListWorld&)>                render;
		std::function<Storage(ListWorld&)>                    storage;
		std::function<void(ListWorld&)>                       clear; // what the clear modifiers do
	};

	// The list a_member of the holder, a form of class Form.
	template <class Form, class T>
	Family WithList(Texts a_texts, RE::BSTArray<T*> Form::*a_member, void (*a_apply)(RE::BSTArray<T*>&, Op, std::string_view))
	{
		// Looks the list up again in the world it is given, so one Family serves many worlds. The
		// written return type matters: without the reference the lambda would return a copy, and
		// edits would never reach the holder.
		const auto list = [a_member](ListWorld& a_world) -> RE::BSTArray<T*>& { return a_world.HolderAs<Form>().*a_member; };
		// Filled by position: the Texts base first, then apply, render, storage and clear in the
		// order Family declares them. A new member there needs its value at the same place here.
		return {
			std::move(a_texts),
			[list, a_apply](ListWorld& a_world, Op a_op, std::string_view a_value) { a_apply(list(a_world), a_op, a_value); },
			[list](ListWorld& a_world) { return Rendered(a_world, list(a_world)); },
			[list](ListWorld& a_world) {
				// Bound by reference, because a copy would report the address of its own storage.
				const auto& array = list(a_world);
				return Storage{ array.size(), array.capacity(), array.data() };
			},
			[list](ListWorld& a_world) { list(a_world).clear(); },
		};
	}

	// Add and remove go through one function that reads the value; the function passed last
	// decides what happens to a form once it is found. Replace has its own reader, since its value
	// is a pair and not a list.
	void ApplyToKeywords(Input::KeywordsArray::List& a_list, Op a_op, std::string_view a_value)
	{
		using namespace Input::KeywordsArray;
		switch (a_op) {
		case Op::Add:
			return AddRemoveKeywordInArray(a_list, a_value, AddKeywordToArray);
		case Op::Remove:
			return AddRemoveKeywordInArray(a_list, a_value, RemoveKeywordFromArray);
		case Op::Replace:
			return ReplaceKeywordInArray(a_list, a_value);
		}
	}

	// Serves both the form lists and the outfit items. WithList deduces the element type from the
	// member pointer and from this parameter, so a list of another pointer type would not compile
	// with it.
	void ApplyToFormList(Input::FormListArray::List& a_list, Op a_op, std::string_view a_value)
	{
		using namespace Input::FormListArray;
		switch (a_op) {
		case Op::Add:
			return AddRemoveFormListInArray(a_list, a_value, AddFormToArray);
		case Op::Remove:
			return AddRemoveFormListInArray(a_list, a_value, RemoveFormFromArray);
		case Op::Replace:
			return ReplaceFormListInArray(a_list, a_value);
		}
	}

	// The general array functions know no form type of their own, so it is passed with every
	// operation, the replace included.
	void ApplyToHeadParts(Input::Array::List<RE::BGSHeadPart>& a_list, Op a_op, std::string_view a_value)
	{
		using namespace Input::Array;
		switch (a_op) {
		case Op::Add:
			return AddRemoveInArray(a_list, a_value, PushToArray, Type(15));
		case Op::Remove:
			return AddRemoveInArray(a_list, a_value, RemoveFromArray, Type(15));
		case Op::Replace:
			return ReplaceFormInArray(a_list, a_value, Type(15));
		}
	}

	// Two types are accepted here, which is why this family's wrong-type report names no single
	// expected type.
	void ApplyToContentNodes(Input::Array::List<KestPlanetContentManagerContentNode>& a_list, Op a_op, std::string_view a_value)
	{
		using namespace Input::Array;
		switch (a_op) {
		case Op::Add:
			return AddRemoveInArray(a_list, a_value, PushToArray, Type(190), Type(189));
		case Op::Remove:
			return AddRemoveInArray(a_list, a_value, RemoveFromArray, Type(190), Type(189));
		case Op::Replace:
			return ReplaceFormInArray(a_list, a_value, Type(190), Type(189));
		}
	}

	const std::vector<Family>& Families()
	{
		const std::string                noComma = Report("No comma.");
		const std::string                noCommaBetweenEntries = Report("Replace::No comma between entries.");
		// Built on the first call and kept, so the returned reference stays valid. The form-list
		// and outfit families have no wrong type; that lets a form list use a keyword, an item and
		// a weapon as its A, B and C.
		static const std::vector<Family> families{
			WithList(Texts{ "Keywords", "NPC", "keywords", { "KwA", "KwB", "KwC" }, "Gun", listtest::WrongType("Gun", 48, 4), noComma },
					 &RE::TESNPC::keywords, ApplyToKeywords),
			WithList(Texts{ "FormListEntries", "FormList", "forms", { "KwA", "ItemX", "Gun" }, "", "", noCommaBetweenEntries },
					 &RE::BGSListForm::forms, ApplyToFormList),
			WithList(Texts{ "OutfitItems", "Outfit", "items", { "ItemX", "ItemY", "ItemZ" }, "", "", noCommaBetweenEntries },
					 &RE::BGSOutfit::items, ApplyToFormList),
			WithList(Texts{ "HeadParts", "NPC", "headParts", { "HpA", "HpB", "HpC" }, "Gun", listtest::WrongType("Gun", 48, 15), noComma },
					 &RE::TESNPC::headParts, ApplyToHeadParts),
			WithList(Texts{ "ContentNodes", "PCBN", "nodes", { "NodeA", "NodeB", "BranchC" }, "Gun", Report("Found form <Gun> type 48 is not equal to any categories supported for this values."), noComma },
					 &KestPlanetContentManagerBranchNode::nodes, ApplyToContentNodes),
		};
		return families;
	}

	// A, B, C and W (the form of a wrong type) in a row's texts become the family's forms.
	std::string Substitute(std::string_view a_text, const Family& a_family)
	{
		std::string text;
		// Letters are replaced wherever they stand, also inside words, so other words in the table
		// must not contain a capital A, B, C or W. For the keywords "A,,B" becomes "KwA,,KwB",
		// while "Missing" passes unchanged.
		for (const char c : a_text) {
			switch (c) {
			case 'A':
			case 'B':
			case 'C':
				// 'C' - 'A' is 2, the third form. The index is not checked, so a family must give
				// three forms.
				text += a_family.forms[static_cast<std::size_t>(c - 'A')];
				break;
			case 'W':
				text += a_family.wrongTypeForm;
				break;
			default:
				text += c;
			}
		}
		return text;
	}

	Json Elements(std::string_view a_list)
	{
		Json elements = Json::array();
		// Without this an empty text would give one element with an empty name instead of an empty
		// list.
		if (a_list.empty()) {
			return elements;
		}
		// Left from inside, after the piece that has no comma behind it. "KwA,KwB" gives the
		// pieces at 0 and 4; the second search finds no comma, so the rest of the text is the last
		// piece.
		for (std::size_t start = 0;;) {
			const auto end = a_list.find(',', start);
			const auto name = a_list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
			// JSON null makes a slot that holds no form.
			elements.push_back(name == "~" ? Json(nullptr) : Json(name));
			if (end == std::string_view::npos) {
				return elements;
			}
			start = end + 1;
		}
	}

	// Reports: "" none; "NC" the family's no-comma report; "WT" the wrong type; "NF:x" x not found;
	// "NN" a "~" refused.
	struct Row
	{
		Op                       op;
		std::string              before;
		std::string              value;
		std::string              after;
		// In the order they are printed, as the whole console is compared.
		std::vector<std::string> reports;
		// Set on the rows that use W. A family without a wrong type skips them, because W would
		// turn into an empty name there.
		bool                     needsWrongType{ false };
	};

	// Add and remove work from left to right and go on after a refused element, so "Missing,A"
	// still adds A. A replace is all or nothing: both forms must be found and accepted. "A,B" on
	// [A,C] erases A, leaving [C], then appends B; if the old form is not in the list, nothing is
	// appended and nothing reported. An empty value is silent for add and remove, but an empty
	// element between or after commas is reported.
	const std::vector<Row> kRows{
		{ Op::Add, "", "A", "A", {} },
		{ Op::Add, "A", "B,C", "A,B,C", {} },
		{ Op::Add, "", "A,A", "A,A", {} }, // no duplicate check
		{ Op::Add, "", "A,,B", "A,B", { "NF:" } },
		{ Op::Add, "", "A,", "A", { "NF:" } },
		{ Op::Add, "B", "", "B", {} },
		{ Op::Add, "", " A", "", { "NF: A" } }, // nothing is trimmed
		{ Op::Add, "", "~", "", { "NN" } },
		{ Op::Add, "", "Missing,A", "A", { "NF:Missing" } },
		{ Op::Add, "", "W,A", "A", { "WT" }, true },
		{ Op::Remove, "A,B,A", "A", "B,A", {} }, // the first only
		{ Op::Remove, "A,B,A", "A,A", "B", {} },
		{ Op::Remove, "A,B", "C", "A,B", {} },
		{ Op::Remove, "A,B", "", "A,B", {} },
		{ Op::Remove, "~,A", "A", "~", {} }, // an empty slot is passed over
		{ Op::Remove, "A", "A,,", "", { "NF:", "NF:" } },
		{ Op::Remove, "", "A", "", {} },
		{ Op::Replace, "A,C", "A,B", "C,B", {} }, // erased and appended at the end
		{ Op::Replace, "A,A", "A,B", "A,B", {} },
		{ Op::Replace, "C", "A,B", "C", {} },
		{ Op::Replace, "", "A,B", "", {} },
		{ Op::Replace, "A", "A", "A", { "NC" } },
		{ Op::Replace, "A", "", "A", { "NC" } },
		{ Op::Replace, "A", "^F,B", "A", { "NF:^F" } },   // "^" means nothing here
		{ Op::Replace, "A", "A,B,C", "A", { "NF:B,C" } }, // the new form is everything after the first ","
		{ Op::Replace, "A", "Missing,B", "A", { "NF:Missing" } },
		{ Op::Replace, "A", "A,W", "A", { "WT" }, true },
		{ Op::Replace, "A", "A,~", "A", { "NN" } },
	};

	std::string ExpectedReport(const std::string& a_code, const Family& a_family)
	{
		if (a_code == "NC") {
			return a_family.noCommaReport;
		}
		if (a_code == "WT") {
			return a_family.wrongTypeReport;
		}
		if (a_code == "NN") {
			return listtest::kNoFormAllowed;
		}
		// The first three characters are the "NF:" mark. What follows is substituted like a value,
		// so "NF:B,C" expects the keyword family to report "KwB,KwC" as one name, and a bare "NF:"
		// expects an empty name.
		return NotFound(Substitute(a_code.substr(3), a_family));
	}

	const char* OpName(Op a_op)
	{
		switch (a_op) {
		case Op::Add:
			return "add";
		case Op::Remove:
			return "remove";
		case Op::Replace:
			return "replace";
		}
		// Reached for a value outside the enumerators; it keeps the function returning something
		// on every path.
		return "?";
	}

	class FormPointerLists : public testing::TestWithParam<Family>
	{};

	TEST_P(FormPointerLists, ValuesTable)
	{
		const Family& family = GetParam();
		for (const Row& row : kRows) {
			// The rows run inside one test per family, so a row is passed over here and the rest
			// still run.
			if (row.needsWrongType && family.wrongTypeForm.empty()) {
				continue;
			}
			const std::string value = Substitute(row.value, family);
			SCOPED_TRACE(fmt::format("{} \"{}\" on [{}]", OpName(row.op), value, Substitute(row.before, family)));

			// A new world for each row: the console then holds this row's reports alone, and no
			// list carries over.
			ListWorld world(Holder(family.holderType, { { family.member, Elements(Substitute(row.before, family)) } }));
			family.apply(world, row.op, value);

			EXPECT_EQ(family.render(world), Substitute(row.after, family));
			std::vector<std::string> reports;
			for (const auto& code : row.reports) {
				reports.push_back(ExpectedReport(code, family));
			}
			// Compares the whole console, so an unexpected report fails the row as surely as a
			// missing one.
			EXPECT_EQ(world.Console(), reports);
			world.ExpectNoHeapFaults();
		}
	}

	TEST_P(FormPointerLists, AppendsGrowTheListOnTheGameHeapAndClearingKeepsTheStorage)
	{
		const Family& family = GetParam();
		// Starts with one element so that there is a block on the game heap to outgrow.
		ListWorld     world(Holder(family.holderType, { { family.member, Elements(family.forms[0]) } }));
		const void*   original = family.storage(world).data;
		ASSERT_TRUE(world.game().IsLiveHeapBlock(original));
		// Taken after the world is built, so that the differences below count the edits alone.
		const auto before = world.game().Heap();

		family.apply(world, Op::Add, Substitute("B,C,A,B", family)); // five elements: the storage grows
		const Storage grownList = family.storage(world);
		EXPECT_EQ(grownList.size, 5u);
		EXPECT_GE(grownList.capacity, 5u);
		EXPECT_TRUE(world.game().IsLiveHeapBlock(grownList.data));
		EXPECT_FALSE(world.game().IsLiveHeapBlock(original)) << "the old storage went back to the game heap";
		const auto grown = world.game().Heap();
		// One block has taken the place of another. The number of growth steps is left open: two
		// allocations with two frees pass just as one of each does.
		EXPECT_EQ(grown.liveBlocks, before.liveBlocks);
		EXPECT_EQ(grown.allocations - before.allocations, grown.frees - before.frees);

		// What the clear modifiers do: the count drops to 0, the storage stays for the next add.
		family.clear(world);
		family.apply(world, Op::Add, Substitute("C", family));
		// One element fits in the capacity of at least 5 that the list kept, so the add must
		// neither move the storage nor allocate.
		EXPECT_EQ(family.storage(world).data, grownList.data);
		EXPECT_EQ(family.render(world), family.forms[2]);
		EXPECT_EQ(world.game().Heap().allocations, grown.allocations);

		// The remove empties the list, and the replace then finds no A to erase. Neither may give
		// up the block or leave a second one behind.
		family.apply(world, Op::Remove, Substitute("C", family));
		family.apply(world, Op::Replace, Substitute("A,B", family));
		EXPECT_EQ(world.game().Heap().liveBlocks, before.liveBlocks);
		world.ExpectNoHeapFaults();
	}

	// The lambda ends the test names with the family's name instead of a number, as in
	// Families/FormPointerLists.ValuesTable/Keywords.
	INSTANTIATE_TEST_SUITE_P(Families, FormPointerLists, testing::ValuesIn(Families()),
							 [](const testing::TestParamInfo<Family>& a_info) { return a_info.param.name; });

	// "^Name": the forms of a custom filter of the file being run, in the filter's order.

	TEST(FormPointerListFilters, KeywordsTakeAFilterOfTheirOwnSectionOnly)
	{
		ListWorld world(Holder("NPC", { { "keywords", Elements("KwA,KwB,KwC") } }));
		auto&     keywords = world.HolderAs<RE::TESNPC>().keywords;
		// The order differs from the holder's, so the add below shows whose order is followed.
		world.AddFilter("Kws", { "KwC", "KwA" }, 4);
		world.AddFilter("Guns", { "Gun" }, 48);
		world.AddFilter("Mixed", { "KwB", "Gun" }, 4);

		Input::KeywordsArray::AddRemoveKeywordInArray(keywords, "^Kws", Input::KeywordsArray::RemoveKeywordFromArray);
		EXPECT_EQ(Rendered(world, keywords), "KwB");
		EXPECT_TRUE(world.Logged(fmt::format("Removing keyword>>{:08X}", world.Form("KwC")->GetFormID())));
		Input::KeywordsArray::AddRemoveKeywordInArray(keywords, "^Kws", Input::KeywordsArray::AddKeywordToArray);
		EXPECT_EQ(Rendered(world, keywords), "KwB,KwC,KwA");
		// A form of another type in a filter is not a keyword: it is passed over.
		Input::KeywordsArray::AddRemoveKeywordInArray(keywords, "^Mixed", Input::KeywordsArray::AddKeywordToArray);
		// KwB is in the list twice now, as filters are not checked for duplicates either.
		EXPECT_EQ(Rendered(world, keywords), "KwB,KwC,KwA,KwB");
		EXPECT_TRUE(world.Console().empty());

		// A filter of the wrong section gives two reports: first the section, then the name as not
		// found.
		Input::KeywordsArray::AddRemoveKeywordInArray(keywords, "^Guns", Input::KeywordsArray::AddKeywordToArray);
		// Everything after "^" is one filter name, comma included, so KwA is not added on its own.
		Input::KeywordsArray::AddRemoveKeywordInArray(keywords, "^Kws,KwA", Input::KeywordsArray::AddKeywordToArray);
		EXPECT_EQ(Rendered(world, keywords), "KwB,KwC,KwA,KwB");
		EXPECT_EQ(world.Console(), (std::vector<std::string>{
									   Report("Cannot accept filter forms for current section 4. Section in filters>>48"),
									   Report("Cannot find a filter with name>>Guns"),
									   Report("Cannot find a filter with name>>Kws,KwA"),
								   }));
	}

	TEST(FormPointerListFilters, HeadPartsTakeAFilterOfSection15)
	{
		ListWorld world(Holder("NPC", { { "headParts", Json::array() } }));
		auto&     headParts = world.HolderAs<RE::TESNPC>().headParts;
		// HpB stands first so that the order of the result can only come from the filter.
		world.AddFilter("Parts", { "HpB", "HpA" }, 15);
		world.AddFilter("Words", { "KwA" }, 4);

		Input::Array::AddRemoveInArray(headParts, "^Parts", Input::Array::PushToArray, Type(15));
		Input::Array::AddRemoveInArray(headParts, "^Words", Input::Array::PushToArray, Type(15));
		EXPECT_EQ(Rendered(world, headParts), "HpB,HpA");
		EXPECT_EQ(world.Console(), (std::vector<std::string>{
									   Report("Cannot accept filter forms for current section 15. Section in filters>>4"),
									   Report("Cannot find a filter with name>>Words"),
								   }));
	}

	TEST(FormPointerListFilters, FormListsTakeAFilterOfAnySectionByItsWholeName)
	{
		ListWorld world(Holder("FormList", { { "forms", Json::array() } }));
		auto&     forms = world.HolderAs<RE::BGSListForm>().forms;
		world.AddFilter("My,Filter", { "Gun", "KwA" }, 48);
		// The trap for a name cut at its comma: "^My,Filter" would then pick this filter and add
		// ItemX.
		world.AddFilter("My", { "ItemX" }, 40);

		Input::FormListArray::AddRemoveFormListInArray(forms, "^My,Filter", Input::FormListArray::AddFormToArray);
		EXPECT_EQ(Rendered(world, forms), "Gun,KwA");
		Input::FormListArray::AddRemoveFormListInArray(forms, "^My,Filter", Input::FormListArray::RemoveFormFromArray);
		EXPECT_TRUE(forms.empty());
		// Names must match exactly: neither another case nor a trailing space finds "My".
		Input::FormListArray::AddRemoveFormListInArray(forms, "^my", Input::FormListArray::AddFormToArray);
		Input::FormListArray::AddRemoveFormListInArray(forms, "^My ", Input::FormListArray::AddFormToArray);
		EXPECT_TRUE(forms.empty());
		EXPECT_EQ(world.Console(), (std::vector<std::string>{
									   Report("Cannot find a filter with name>>my"),
									   Report("Cannot find a filter with name>>My "),
								   }));
	}

	TEST(FormPointerListFilters, ContentNodesTakeTheFirstFilterOfThatNameWithANodeSection)
	{
		ListWorld world(Holder("PCBN", { { "nodes", Elements("NodeA") } }));
		auto&     nodes = world.HolderAs<KestPlanetContentManagerBranchNode>().nodes;
		// Same name, but a section that does not fit: the search has to go on to the next filter
		// instead of stopping here.
		world.AddFilter("Nodes", { "KwA" }, 4);
		world.AddFilter("Nodes", { "BranchC", "NodeB" }, 189);
		world.AddFilter("Words", { "KwA" }, 4);

		Input::Array::AddRemoveInArray(nodes, "^Nodes", Input::Array::PushToArray, Type(190), Type(189));
		EXPECT_EQ(Rendered(world, nodes), "NodeA,BranchC,NodeB");
		Input::Array::AddRemoveInArray(nodes, "^Nodes", Input::Array::RemoveFromArray, Type(190), Type(189));
		EXPECT_EQ(Rendered(world, nodes), "NodeA");
		// The filter that was passed over is not reported, since a later one fitted.
		EXPECT_TRUE(world.Console().empty());

		// Here no filter of the name fits, so the report speaks of allowed sections in general and
		// not of one section number.
		Input::Array::AddRemoveInArray(nodes, "^Words", Input::Array::PushToArray, Type(190), Type(189));
		EXPECT_EQ(Rendered(world, nodes), "NodeA");
		EXPECT_EQ(world.Console(), (std::vector<std::string>{
									   Report("Cannot accept filter forms for current section. No filters with allowed sections."),
									   Report("Cannot find a filter with name>>Words"),
								   }));
	}

	// A game list with no storage beside a count is not read, grown or written.
	TEST(FormPointerListRobustness, AListWithoutStorageBesideACountIsLeftAlone)
	{
		ListWorld world(Holder("NPC", { { "keywords", Json::array() } }));
		auto&     keywords = world.HolderAs<RE::TESNPC>().keywords;
		// Set by hand: the empty list has no storage, so it now claims three elements behind a
		// null pointer.
		keywords._size = 3;
		const auto before = world.game().Heap();

		Input::KeywordsArray::AddRemoveKeywordInArray(keywords, "KwA", Input::KeywordsArray::AddKeywordToArray);
		Input::KeywordsArray::AddRemoveKeywordInArray(keywords, "KwA", Input::KeywordsArray::RemoveKeywordFromArray);
		Input::KeywordsArray::ReplaceKeywordInArray(keywords, "KwA,KwB");
		EXPECT_EQ(keywords.size(), 3u);
		EXPECT_EQ(keywords.data(), nullptr);
		// The add must not allocate either: a new block would hold three slots that nobody filled.
		EXPECT_EQ(world.game().Heap().allocations, before.allocations);
		EXPECT_TRUE(world.Logged("The list has no storage beside a count of 3 - left unchanged."));
		// Makes the list consistent again before the world goes away.
		keywords._size = 0;
		world.ExpectNoHeapFaults();
	}
} // namespace
