/*
 * Parses the text of AVM data entries and applies edits to the staged copy of a form's entry list.
 * The form-level functions first get that copy; those that take text then have GetFromString cut
 * it at ":" and check it field by field, and they touch the list only once the whole text was
 * accepted. The first field decides how the later ones are read, so the fields are taken strictly
 * from left to right. A successful edit sets the copy's changed flag, and nothing here writes to
 * the form itself.
 */
#include "stages/lists/AVMEntries.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <RE/GameServices.h>

#include "foundation/Log.h"
#include "foundation/Values.h"
#include "stages/lists/EntryOutput.h"

namespace Input::AVMData
{
	namespace
	{
		using Entry = RE::AVMData::Entry;

		// The type, the name and four colour bytes, which is the longest entry there is.
		constexpr std::size_t  kMaxFields = 6;
		constexpr std::size_t  kNameAndValueFields = 3;
		// Counted on the field as written, surrounding quotes included: 254 characters pass, 255
		// are refused.
		constexpr std::size_t  kMaxTextLength = 254;
		constexpr unsigned int kColourType = 3;

		// The colour fields of a colour entry, in the order the text gives them (fields 2 to 5).
		constexpr std::array kColourBytes{ &Entry::Color::red, &Entry::Color::green, &Entry::Color::blue, &Entry::Color::alpha };

		enum class EntryKind
		{
			NameAndValue,
			Colour,
		};

		// What the parse has learnt from the type field.
		struct EntryShape
		{
			EntryKind kind{ EntryKind::NameAndValue };
			bool      fullColour{ false }; // type 2: all four colour bytes 255 once accepted
		};

		// What counts as equal depends on the form's type. On a type 3 form, two entries with the
		// same texts but different colours are different entries; on other types the colour plays
		// no part.
		bool IsSame(const StoredData& a_record, const StagedEntry& a_left, const StagedEntry& a_right) noexcept
		{
			const Entry left = a_left.View();
			const Entry right = a_right.View();
			return a_record.form->type == kColourType ? IsSameEntryTextAndColor(left, right) : IsSameEntryText(left, right);
		}

		// Gives the first match or end(). Later duplicates are not reached, so one removal or
		// replacement affects one entry at most.
		auto FindEntry(StoredData& a_record, const StagedEntry& a_entry)
		{
			return std::ranges::find_if(a_record.entries, [&](const StagedEntry& a_staged) { return IsSame(a_record, a_staged, a_entry); });
		}

		// The staged copy of the form, or null after telling the user that the form cannot be edited.
		StoredData* RecordOrReport(BGSAVMData* a_form)
		{
			StoredData* const record = GetOrCreateStoredAVMData(a_form);
			if (!record) {
				REPORT("Critical error - cannot edit form");
			}
			return record;
		}

		// Must run before the other fields, because they are read by the shape it sets. The shape
		// is written only after all checks have passed.
		bool ReadType(std::string_view a_field, unsigned int a_formType, std::string_view a_entry, EntryShape& a_shape)
		{
			const auto type = GetNumberFromString<unsigned int>(a_field);
			if (!type) {
				REPORT("Cannot convert to number from your input>>{}, part>>", a_entry);
				return false;
			}
			if (*type != a_formType) {
				REPORT("Type from the line {} doesn't correspond with current AVMD type {} - CANNOT ADD.Section>>{}", *type, a_formType, a_entry);
				return false;
			}
			// The type equals the form's own by now, so this catches forms whose type is itself
			// above 3.
			if (*type > kColourType) {
				REPORT("Type from the line {} doesn't correspond with any known current AVMD types  - CANNOT ADD.Section>>{}", *type, a_entry);
				return false;
			}
			a_shape.kind = *type == kColourType ? EntryKind::Colour : EntryKind::NameAndValue;
			a_shape.fullColour = *type == 2;
			LOG_DEBUG("type of entry>>{}", *type);
			return true;
		}

		// A name or value field; a field of three characters or more in double quotes loses them.
		bool ReadText(std::string_view a_field, PooledString& a_member, std::string_view a_label, std::string_view a_entry)
		{
			if (a_field.size() > kMaxTextLength) {
				REPORT("Maximum lenght is exceeded for {}>>>>{}", a_label, a_entry);
				return false;
			}
			// From three characters on, something is left between the quotes: "ab" becomes ab. A
			// field that is just two quotes stays as it is, since stripping it would give an empty
			// text.
			if (a_field.size() >= 3 && a_field.front() == '"' && a_field.back() == '"') {
				a_field = a_field.substr(1, a_field.size() - 2);
			}
			a_member = PooledString(a_field); // never empty: an empty field is refused before
			return true;
		}

		bool ReadColourByte(std::string_view a_field, std::uint8_t& a_member, std::string_view a_entry)
		{
			const auto number = GetNumberFromString<unsigned char>(a_field);
			if (!number) {
				REPORT("Cannot convert to number from your input>>{}, part>>", a_entry);
				return false;
			}
			a_member = *number;
			return true;
		}

		// Field 0 must have been read already, since a_shape decides whether field 2 is a value
		// text or the first colour byte.
		bool ReadField(std::size_t a_index, std::string_view a_field, unsigned int a_formType, std::string_view a_entry, EntryShape& a_shape, StagedEntry& a_data)
		{
			if (a_index == 0) {
				return ReadType(a_field, a_formType, a_entry, a_shape);
			}
			if (a_index == 1) {
				return ReadText(a_field, a_data.name, "name", a_entry);
			}
			if (a_shape.kind == EntryKind::NameAndValue) {
				return ReadText(a_field, a_data.texturePath, "value", a_entry);
			}
			// Fields 2 to 5 map to places 0 to 3 of kColourBytes. In "3:glow:10:20:30:40" field 4
			// is 30, which goes through kColourBytes[2] into blue.
			return ReadColourByte(a_field, a_data.color.*kColourBytes[a_index - 2], a_entry);
		}
	} // namespace

	void EntryFromString::Output() const
	{
		LOG_DEBUG("Outputting entry, bValid>>true"); // only accepted entries are written
		OutputAVMEntry(data.View());
	}

	// The first refused field ends the parse, and the partly filled entry is dropped with it, so
	// callers never see half an entry.
	std::optional<EntryFromString> GetFromString(std::string_view a_entry, unsigned int a_type)
	{
		LOG_DEBUG("Getting AVMD entry starts from>>{}", a_entry);
		EntryFromString parsed;
		EntryShape      shape;
		std::size_t     start = 0;
		for (std::size_t index = 0; index < kMaxFields; ++index) {
			// The shape starts as NameAndValue, but index 3 is reached only after field 0 has set
			// it. For the types 0 to 2, text after the third field is not looked at.
			if (shape.kind == EntryKind::NameAndValue && index == kNameAndValueFields) {
				LOG_DEBUG("ending loop for simple or complex group");
				break;
			}
			const auto             end = a_entry.find(':', start);
			// After a closing ":" start equals the text's length. substr allows that and gives an
			// empty field, so "0:name:" is refused just below.
			const std::string_view field = a_entry.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
			LOG_DEBUG("Current part>>{}", field);
			if (field.empty()) {
				REPORT("Lenght of current part is 0,Count>>{},string>>{}", index, field);
				return std::nullopt;
			}
			if (!ReadField(index, field, a_type, a_entry, shape, parsed.data)) {
				return std::nullopt;
			}
			if (end == std::string_view::npos) {
				break;
			}
			start = end + 1;
		}
		// The text of a type 2 entry has no colour fields, so the colour is filled in here, before
		// the entry is logged and returned.
		if (shape.fullColour) {
			parsed.data.color = { 255, 255, 255, 255 };
		}
		parsed.Output();
		return parsed;
	}

	void AddToArray(StoredData* a_record, EntryFromString& a_entry)
	{
		LOG_DEBUG("Adding entry to vector");
		// Logged before the move: afterwards a_entry.data is moved from, and the caller must not
		// rely on its texts.
		a_entry.Output();
		a_record->entries.push_back(std::move(a_entry.data));
		a_record->changed = true;
	}

	void RemoveFromArray(StoredData* a_record, EntryFromString& a_entry)
	{
		const auto found = FindEntry(*a_record, a_entry.data);
		if (found == a_record->entries.end()) {
			return;
		}
		a_record->entries.erase(found);
		a_record->changed = true;
	}

	void ReplaceInArray(StoredData* a_record, EntryFromString& a_old, EntryFromString& a_new)
	{
		const auto found = FindEntry(*a_record, a_old.data);
		if (found == a_record->entries.end()) {
			return;
		}
		// The new texts are referenced before the element's old ones are released, so a text that the
		// two share never drops out of the pool in between.
		StagedEntry replacement = CopyEntry(a_new.data);
		std::swap(found->name, replacement.name);
		std::swap(found->texturePath, replacement.texturePath);
		// On the other types the element keeps the colour it had.
		if (a_record->form->type == kColourType) {
			found->color = replacement.color;
		}
		a_record->changed = true;
	}

	void AddRemoveForm(BGSAVMData* a_form, std::string_view a_value, Action a_action)
	{
		StoredData* const record = RecordOrReport(a_form);
		if (!record) {
			return;
		}
		// A refused text leaves the staged list and its changed flag as they were.
		std::optional<EntryFromString> entry = GetFromString(a_value, a_form->type);
		if (!entry) {
			REPORT("AVMData - could not extract Decoded object");
			return;
		}
		LOG_DEBUG("Decoded object found");
		a_action(record, *entry);
	}

	void ProcessReplacing(BGSAVMData* a_form, std::string_view a_value)
	{
		StoredData* const record = RecordOrReport(a_form);
		if (!record) {
			return;
		}
		const auto comma = a_value.find(',');
		if (comma == std::string_view::npos) {
			REPORT("No comma in>>{}", a_value);
			return;
		}
		std::optional<EntryFromString> old = GetFromString(a_value.substr(0, comma), a_form->type);
		if (!old) {
			return;
		}
		// Both halves are parsed before the list is touched, so a refused new entry leaves the old
		// one in place.
		std::optional<EntryFromString> replacement = GetFromString(a_value.substr(comma + 1), a_form->type);
		if (!replacement) {
			return;
		}
		ReplaceInArray(record, *old, *replacement);
	}

	// Marks the copy as changed even when it had no entries.
	void ClearArray(BGSAVMData* a_form)
	{
		if (StoredData* const record = RecordOrReport(a_form)) {
			record->entries.clear();
			record->changed = true;
		}
	}
} // namespace Input::AVMData
