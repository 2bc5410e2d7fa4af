// Form dumps of what patch lines cannot reach yet, with the plugin's code linked in: an AVM data form
// whose staged entries the end of the pass writes (dumped at its line with the game's block, after the
// pass with the written one), AVM ranges whose pointers cannot be read, and object-modification
// properties of every value type.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <REL/Relocation.h>
#include <RE/Forms.h>
#include <fmt/format.h>

#include "StagingWorld.h"
#include "foundation/INI.h"
#include "stages/debug/Debug.h"
#include "stages/lists/StagedAVMData.h"
#include "stages/lists/StagedArrays.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace
{
	std::string Hex(const void* a_pointer)
	{
		return fmt::format("{:08X}", reinterpret_cast<std::uintptr_t>(a_pointer));
	}

	// The AVM dump's lines from its head to its end line.
	std::vector<std::string> AVMDump(const std::vector<std::string>& a_lines)
	{
		std::vector<std::string> dump;
		for (const auto& line : a_lines) {
			if (line.starts_with("--------Outputting form AVMData") || !dump.empty()) {
				dump.push_back(line);
			}
			if (!dump.empty() && line == "--------Outputting END.") {
				break;
			}
		}
		return dump;
	}

	std::string EntryLine(std::size_t a_position, const RE::AVMData::Entry& a_entry)
	{
		return fmt::format("pos>>{},name>>{}, path>>{},intensity>>{}, color R>>{},G>>{},B>>{},alpha>>{}, address>>{}", a_position, a_entry.name.c_str(),
						   a_entry.texturePath.c_str(), a_entry.intensity, a_entry.color.red, a_entry.color.green, a_entry.color.blue, a_entry.color.alpha,
						   Hex(&a_entry));
	}

	std::vector<std::string> ExpectedAVMDump(BGSAVMData& a_form, std::size_t a_size)
	{
		const auto&              range = a_form.entries;
		std::vector<std::string> lines{ fmt::format("--------Outputting form AVMData entries,EditorID>>{} size>>{},pad>>0.", a_form.editorID.c_str(), a_size),
										fmt::format("Address>>{},First entry>>{},LastEntry>>{},LastEntry2>>{}", Hex(&a_form), Hex(range._first), Hex(range._last),
													Hex(range._storageEnd)) };
		for (std::size_t position = 0; position < a_size; ++position) {
			lines.push_back(EntryLine(position, range._first[position]));
		}
		lines.push_back("--------Outputting END.");
		return lines;
	}

	class AVMDumps : public vtest::StagingWorld
	{};

	TEST_F(AVMDumps, ShowTheGameBlockAtTheLineAndTheWrittenBlockAfterThePass)
	{
		BGSAVMData&                     colours = Colours();
		const RE::AVMData::Entry* const gameBlock = colours.entries._first;
		Input::Debug::StoreAndProcessForm(&colours);
		EXPECT_EQ(AVMDump(_log.Lines()), ExpectedAVMDump(colours, 2)) << _log.Text();

		auto* const staged = Input::AVMData::GetOrCreateStoredAVMData(&colours);
		ASSERT_NE(staged, nullptr);
		RE::AVMData::Entry added = Input::AVMData::CopyEntry(staged->entries.front());
		added.intensity = 7;
		staged->entries.push_back(added);
		staged->changed = true;
		Input::ApplyAndClearStoredArrays();
		ASSERT_NE(colours.entries._first, gameBlock) << "the pass wrote a block of its own";

		_log.Clear();
		Input::Debug::ProcessFormsInArrayAfterChanges();
		const auto lines = _log.Lines();
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines.front(), "Outputting all forms after changes, count>>1");
		EXPECT_EQ(lines.back(), "Outputting all forms after changes - END.");
		const auto dump = AVMDump(lines);
		EXPECT_EQ(dump, ExpectedAVMDump(colours, 3)) << _log.Text();
		ASSERT_EQ(dump.size(), 6u);
		EXPECT_EQ(dump[4], EntryLine(2, colours.entries._first[2]));
		EXPECT_TRUE(dump[4].starts_with("pos>>2,name>>Red, path>>,intensity>>7, color R>>255,G>>0,B>>0,alpha>>128")) << dump[4];
		EXPECT_TRUE(Input::Debug::vForms.empty()) << "the queue is emptied after the dump";

		_log.Clear();
		Input::Debug::ProcessFormsInArrayAfterChanges();
		EXPECT_EQ(_log.Lines(), std::vector<std::string>{ "No debug forms to output." });
	}

	// Ranges the dump cannot count entries in: it shows the pointers and no entry.
	TEST_F(AVMDumps, CountNoEntryOfARangeThatCannotBeRead)
	{
		BGSAVMData& colours = Colours();
		const auto  range = colours.entries;
		auto* const first = range._first;
		auto* const bytes = reinterpret_cast<std::byte*>(first);
		const struct
		{
			const char*         name;
			RE::AVMData::Entry* first;
			RE::AVMData::Entry* last;
		} cases[]{
			{ "no first entry", nullptr, range._last },
			{ "no last entry", first, nullptr },
			{ "last before first", first + 1, first },
			{ "part of an entry", first, reinterpret_cast<RE::AVMData::Entry*>(bytes + 30) },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			colours.entries._first = c.first;
			colours.entries._last = c.last;
			_log.Clear();
			Input::Debug::ProcessForm(&colours);
			const auto expected = ExpectedAVMDump(colours, 0);
			colours.entries = range;
			EXPECT_EQ(AVMDump(_log.Lines()), expected) << _log.Text();
		}
	}

	using Property = RE::BGSMod::Attachment::Mod::Data::Property;

	Property MakeProperty(std::uint8_t a_type, std::uint32_t a_id)
	{
		Property property{};
		property.valueType = a_type;
		property.propertyID = a_id;
		return property;
	}

	TEST(ObjectModificationDump, ReadsEachPropertyByItsValueType)
	{
		vtest::InProcessGame game(R"({"plugins":["Starfield.esm"],"settings":{},"forms":[
			{"type":"Keyword","plugin":"Starfield.esm","id":"000700","editorID":"KW"},
			{"type":"ObjectModification","plugin":"Starfield.esm","id":"000800","editorID":"OM"}]})");
		REL::IDDatabase::reset();
		vtest::LogCapture log;
		INI::bDebugMode = true;

		auto&                   mod = *game.game().FindByEditorID("OM")->As<RE::BGSMod::Attachment::Mod>();
		RE::TESForm* const      keyword = game.game().FindByEditorID("KW");
		std::array<Property, 6> properties{ MakeProperty(1, 11), MakeProperty(2, 12), MakeProperty(3, 13),
											MakeProperty(4, 14), MakeProperty(4, 15), MakeProperty(9, 16) };
		// A bool byte of game memory may hold any value: 2 reads as set.
		reinterpret_cast<std::uint8_t*>(&properties[0].value)[0] = 2;
		properties[1].value.f[0] = 1.5f;
		properties[1].value.f[1] = -2.0f;
		properties[2].value.i[0] = 7;
		properties[2].value.i[1] = -8;
		properties[3].value.formAndFloat = { keyword, 0.5f };
		properties[4].value.formAndFloat = { nullptr, 2.5f };
		mod.properties._data = properties.data();
		mod.properties._size = mod.properties._capacity = static_cast<std::uint32_t>(properties.size());

		Input::Debug::ProcessForm(&mod);
		mod.properties = {};
		INI::bDebugMode = false;

		std::vector<std::string> expected{ "Form is valid, type>>OMOD,formID>>00000800",
										   fmt::format("OMOD exists, address>>{}, incl count>>0,Props Count>>6,formID>>00000800", Hex(&mod)) };
		const char* const        values[]{ "Value BOOL>>true-BOOL>>false",
										   "Value Float>>1.5-Float>>-2",
										   "Value INT>>7-INT>>-8",
										   "Value Form type>>KYWD formID>>00000700, - Float>>0.5",
										   "Value Form is NULL, - Float>>2.5",
										   "OMOD PROPERTY TYPE NOT SUPPORTED!" };
		for (std::size_t index = 0; index < properties.size(); ++index) {
			expected.push_back(fmt::format("Type>>{},Address>>{},PropertyID>>{}", properties[index].valueType, Hex(&properties[index]), properties[index].propertyID));
			expected.push_back(values[index]);
		}
		EXPECT_EQ(log.Lines(), expected) << log.Text();
	}
} // namespace
