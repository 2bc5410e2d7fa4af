/*
 * Parses the text of one message button and appends the button to a message's list. GetFromString
 * checks the quoted text, pools it and looks up the optional reference; AddToArray then moves the
 * result into a new block on the game heap. Nothing is allocated for the list until an entry has
 * been parsed and the list is known to accept an append.
 */
#include "stages/lists/MessageButtons.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include <RE/GameServices.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "stages/lists/EntryFields.h"
#include "stages/lists/ListElements.h"

namespace Input::Message
{
	namespace
	{
		constexpr std::size_t  kMaxQuotedLength = 254; // quotes included
		constexpr std::size_t  kMaxTextLength = kMaxQuotedLength - 2;
		constexpr RE::FormType kPlacedReference = RE::FormType::Reference;

		// The text part before the first ':', quotes included; false (reported with the whole entry)
		// when it is no quoted text of 1 to 252 characters.
		bool CheckQuotedText(std::string_view a_entry, std::string_view a_quoted)
		{
			const std::size_t length = a_quoted.size();
			if (length > kMaxQuotedLength) {
				REPORT("Maximum lenght is exceeded for button text>>>>{}", a_entry);
				return false;
			}
			if (length == 0) {
				REPORT("MSGBUTT:No text for button>>{}", a_entry);
				return false;
			}
			// Two quotes alone make a length of 2, so 3 is the shortest text with a character
			// inside. The checks of the first and last character rely on this.
			if (length < 3) {
				REPORT("MSGBUTT:Text for button is less than 3>>{}, lenght>>{}", a_entry, length);
				return false;
			}
			if (a_quoted.front() != '"') {
				REPORT("MSGBUTT:First symbol for text is not a quote>>{}", a_entry);
				return false;
			}
			if (a_quoted.back() != '"') {
				REPORT("MSGBUTT:Last symbol for text is not a quote>>{}", a_entry);
				return false;
			}
			return true;
		}
	} // namespace

	std::optional<EntryFromString> GetFromString(std::string_view a_entry)
	{
		EntryFromString entry;
		Lists::Fields   fields(a_entry);
		const auto      quotedField = Lists::FirstField(fields, a_entry, "MSGBUTT");
		if (!quotedField) {
			return std::nullopt;
		}
		const auto quoted = *quotedField;
		if (!CheckQuotedText(a_entry, quoted)) {
			return std::nullopt;
		}

		// Room for the longest accepted text and its terminator: 254 - 2 + 1 = 253 bytes.
		// CheckQuotedText has to pass first, as the copy below has no bound of its own.
		char       text[kMaxTextLength + 1];
		const auto inner = quoted.substr(1, quoted.size() - 2);
		*std::ranges::copy(inner, text).out = '\0';
		entry.data.text = PooledString(text);

		// A successful lookup may still give no form, so both results are tested.
		const auto found = LookUpForm(fields.Rest(), NoForm::kAllowed, kPlacedReference);
		if (found.ok && found.form) {
			entry.data.reference = static_cast<RE::TESObjectREFR*>(found.form);
			LOG_DEBUG("New message button text>>{},ref>>{:08X}", inner, found.form->GetFormID());
		} else {
			LOG_DEBUG("New message button text>>{},ref>>NULL", inner);
		}
		return entry;
	}

	void AddToArray(ButtonList& a_list, ParsedButton& a_data)
	{
		LOG_DEBUG("adding message button to array");
		if (!Lists::PrepareForAppend(a_list)) {
			return;
		}
		auto* const button = new (RE::GameHeapAllocateOrFail(sizeof(Button))) Button{};
		// Release hands the pooled reference to the button, so a_data no longer drops it when
		// destroyed.
		button->text = a_data.text.Release();
		button->reference = a_data.reference;
		LOG_DEBUG("adding message button to array 2");
		a_list.push_back(button);
		LOG_DEBUG("done");
	}
} // namespace Input::Message
