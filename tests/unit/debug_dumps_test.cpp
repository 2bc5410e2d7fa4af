// Form dumps of what patch lines cannot reach yet, with the plugin's code linked in: an AVM data form
// whose staged entries the end of the pass writes (dumped at its line with the game's block, after the
// pass with the written one), AVM ranges whose pointers cannot be read, and object-modification
// properties of every value type.

#include <gtest/gtest.h>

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
	// The width of eight is a minimum: a shorter address is padded with zeros and a longer one
	// prints all its digits. Expected lines match only while the dump formats its addresses the
	// same way.
	std::string Hex(const void* a_pointer)
	{
		return fmt::format("{:08X}", reinterpret_cast<std::uintptr_t>(a_pointer));
	}

	// The AVM dump's lines from its head to its end line.
	std::vector<std::string> AVMDump(const std::vector<std::string>& a_lines)
	{
		// A non-empty vector doubles as the mark that the dump has begun: the head line starts the
		// copy and the first end line after it stops it. A log without a head line gives an empty
		// vector.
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

	// The line holds the entry's own address, so pass the element in the form's block; a copy with
	// equal values gives a different line.
	std::string EntryLine(std::size_t a_position, const RE::AVMData::Entry& a_entry)
	{
		return fmt::format("pos>>{},name>>{}, path>>{},intensity>>{}, color R>>{},G>>{},B>>{},alpha>>{}, address>>{}", a_position, a_entry.name.c_str(),
						   a_entry.texturePath.c_str(), a_entry.intensity, a_entry.color.red, a_entry.color.green, a_entry.color.blue, a_entry.color.alpha,
						   Hex(&a_entry));
	}

	// Reads the form's pointers when called, so call it while the form still holds the range that
	// was dumped. With a_size 0 no entry is read, so a null or broken range can be described too.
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
		// Dumps the form at once and also queues it: the count of 1 in the later pass comes from
		// this call.
		Input::Debug::StoreAndProcessForm(&colours);
		EXPECT_EQ(AVMDump(_log.Lines()), ExpectedAVMDump(colours, 2)) << _log.Text();

		auto* const staged = Input::AVMData::GetOrCreateStoredAVMData(&colours);
		ASSERT_NE(staged, nullptr);
		Input::AVMData::StagedEntry added = Input::AVMData::CopyEntry(staged->entries.front());
		// The new intensity sets the copy apart from the entry it was made from, so the last entry
		// line can be recognised in the dump.
		added.intensity = 7;
		staged->entries.push_back(std::move(added));
		// The entry went straight into the staged vector, so the test marks the list as changed
		// itself before the pass runs.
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
		// Two head lines, three entries and the end line make six, so index 4 is position 2, the
		// added entry.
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
		// The real pointers are kept here and put back after each case, before the world is torn
		// down.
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
			// Built before the range is put back, because its second line prints the broken
			// pointers.
			const auto expected = ExpectedAVMDump(colours, 0);
			colours.entries = range;
			EXPECT_EQ(AVMDump(_log.Lines()), expected) << _log.Text();
		}
	}
} // namespace
