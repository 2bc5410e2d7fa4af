#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <RE/Forms.h>

// Condition items copied one by one from other condition forms ("add_entry_from").
namespace Input::ConditionForm
{
	// One entry "ConditionForm:number": which item (0-based) of which condition form.
	struct EntryFromString
	{
		struct Data
		{
			RE::BGSConditionForm* source{ nullptr };
			std::uint32_t         item{ 0 };
		};

		Data data;
	};

	[[nodiscard]] std::optional<EntryFromString> GetFromString(std::string_view a_entry);

	// Appends a copy of the source's item to the end of the target's condition list; a source without
	// that item is reported and nothing changes.
	void AddEntryFromCondForm(RE::BGSConditionForm* a_target, const EntryFromString::Data& a_entry);
} // namespace Input::ConditionForm

namespace Input::ArrayNonForm
{
	// "add_entry_from": each entry of a ","-list copied onto the target; invalid entries are skipped.
	void ApplyToEntries(RE::BGSConditionForm* a_target, std::string_view a_value);
} // namespace Input::ArrayNonForm
