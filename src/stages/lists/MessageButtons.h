#pragma once

#include <optional>
#include <string_view>

#include <RE/BSTArray.h>
#include <RE/Forms.h>

#include "foundation/PooledString.h"

// The buttons of a message. One entry is "\"Text\":Ref": the button's text in double quotes (1 to 252
// characters between them), a ':' and a placed reference or "~" for none. Buttons are only ever added;
// each is a 40-byte block of its own on the game heap that the message's list owns from then on.
namespace Input::Message
{
	using Button = RE::BGSMessage::MESSAGEBOX_BUTTON;
	using ButtonList = RE::BSTArray<Button*, RE::BSTArrayHeapAllocator>;

	// A parsed button: its text, whose reference the entry holds until the button takes it, and its
	// reference (null for none).
	struct ParsedButton
	{
		PooledString       text;
		RE::TESObjectREFR* reference{ nullptr };
	};

	struct EntryFromString
	{
		ParsedButton data;
	};

	// A malformed text part is reported with the whole entry and refused. A reference that is not found
	// or is not a placed reference (type 74; a placed actor is not one) is reported by the lookup, and the
	// button is still accepted, without a reference.
	[[nodiscard]] std::optional<EntryFromString> GetFromString(std::string_view a_entry);

	// Appends a new button built from a_data; the button takes the text's reference, so a_data is left
	// holding nothing the button holds.
	void AddToArray(ButtonList& a_list, ParsedButton& a_data);
} // namespace Input::Message
