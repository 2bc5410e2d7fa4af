#pragma once

#include <optional>
#include <string_view>

#include <RE/Forms/Records.h>

#include "stages/lists/StagedAVMData.h"

// The entries of AVM data forms (add_entr, rmv_entr, rpl_entr, clr_entr). An entry's text is cut at
// ":" into its type and its fields: "type:name:value" for the types 0, 1 and 2, and
// "type:name:red:green:blue:alpha" for the colour type 3. Every edit works on the form's staged copy
// (StagedAVMData.h), which the end of the pass writes to the form.
namespace Input::AVMData
{
	// A parsed entry; its texts are held as a staged entry's are.
	struct EntryFromString
	{
		// Writes the entry to the log in debug mode.
		void Output() const;

		StagedEntry data;
	};

	// The entry of a_entry's text, checked against the form's AVM type a_type; none when the text was
	// refused, which is reported.
	[[nodiscard]] std::optional<EntryFromString> GetFromString(std::string_view a_entry, unsigned int a_type);

	using Action = void (*)(StoredData*, EntryFromString&);

	// Moves the entry to the end of the staged list (no duplicate check).
	void AddToArray(StoredData* a_record, EntryFromString& a_entry);
	// Erases the first staged entry equal to this one (by the form's AVM type); without one, nothing
	// changes.
	void RemoveFromArray(StoredData* a_record, EntryFromString& a_entry);
	// The first staged entry equal to a_old takes a_new's texts (and, for colour entries, its colour)
	// in its place.
	void ReplaceInArray(StoredData* a_record, EntryFromString& a_old, EntryFromString& a_new);

	// add_entr / rmv_entr: the whole value is one entry, handed to a_action.
	void AddRemoveForm(BGSAVMData* a_form, std::string_view a_value, Action a_action);
	// rpl_entr "old,new", cut at the first ",".
	void ProcessReplacing(BGSAVMData* a_form, std::string_view a_value);
	// clr_entr: every staged entry released and removed; the copy is marked changed.
	void ClearArray(BGSAVMData* a_form);
} // namespace Input::AVMData
