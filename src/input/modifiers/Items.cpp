/*
 * Applies one modifier, picked by the hash of its name, to the matching member of a form. The
 * ProcessModifier overloads are chosen by the form's class and are templates on the value, which
 * is either plain text or a cached value. String, keyword and array edits take the text through
 * ValueText, while number and form edits pass the value itself on, so that a cached one can reuse
 * its conversion. Keyword, property and carried-item modifiers shared by several classes go
 * through common helpers, and a name that a class's switch lacks ends in ReportUnknownModifier.
 */
#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "core/CachedValues.h"
#include "core/Log.h"
#include "core/Sections.h"
#include "core/Values.h"
#include "input/lists/EntryLists.h"
#include "input/lists/FormLists.h"
#include "input/modifiers/ModifierSwitches.h"

// The modifiers of miscellaneous items, books, containers, activators, terminals, statics and load
// screens. Each type has one switch body for the value text of a single form and for the cached value
// of a list: numbers and forms are converted once per line, texts and list entries on every call.
namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	namespace
	{
		// The two overloads let one switch body compile for both kinds of value. They return a
		// view and copy nothing, so the result must not outlive the characters behind a_value.
		[[nodiscard]] std::string_view ValueText(std::string_view a_value) noexcept
		{
			return a_value;
		}
		[[nodiscard]] std::string_view ValueText(const TempModifierAlt::Value& a_value) noexcept
		{
			return a_value.text;
		}

		// kwd_add, kwd_rmv, kwd_rpl and kwd_clr on the form's keyword list; the switches pass no other name.
		void ProcessKeywordModifier(std::uint32_t a_hash, std::string_view a_value, KeywordsArray::List& a_keywords)
		{
			// The _h names are compile-time constants, as case labels must be. Two names in one
			// switch with equal hashes would not compile.
			switch (a_hash) {
			case "kwd_add"_h:
				// Adding and removing share one function for reading the value; only the operation
				// handed to it differs.
				return KeywordsArray::AddRemoveKeywordInArray(a_keywords, a_value, KeywordsArray::AddKeywordToArray);
			case "kwd_rmv"_h:
				return KeywordsArray::AddRemoveKeywordInArray(a_keywords, a_value, KeywordsArray::RemoveKeywordFromArray);
			case "kwd_rpl"_h:
				return KeywordsArray::ReplaceKeywordInArray(a_keywords, a_value);
			case "kwd_clr"_h:
				// Clearing ignores the value text.
				return a_keywords.clear();
			default:
				return;
			}
		}

		using PropertyList = RE::BSTArray<RE::PropertyTuple>*;

		// prop_add, prop_rmv, prop_rpl and prop_clr on the form's property list, which the form holds
		// through a pointer that stays null until something is added. Only an add creates the list; the
		// other three leave a form without one as it is.
		void ProcessPropertyModifier(std::uint32_t a_hash, std::string_view a_value, PropertyList& a_properties, std::uint32_t a_formID)
		{
			// One parser serves add, remove and replace, so an entry is written the same way in
			// all three.
			constexpr auto parser = Properties::GetFromString<false, float>;
			switch (a_hash) {
			case "prop_add"_h:
				// a_properties refers to the form's own pointer, not a copy, which is what lets a
				// newly created list reach the form.
				return ArrayNonForm::_AddRemoveInsert(a_properties, a_value, ArrayNonForm::Add, parser);
			case "prop_rmv"_h:
				// Having nothing to remove is not treated as an input error: it goes to the debug
				// log and the form stays without a list.
				if (!a_properties) {
					LOG_DEBUG("Property array in {:08X} doesn't exist for item to be removed.", a_formID);
					return;
				}
				return ArrayNonForm::_AddRemoveInsert(a_properties, a_value, ArrayNonForm::Remove, parser);
			case "prop_rpl"_h:
				return ArrayNonForm::_ReplaceInArray(a_properties, a_value, ArrayNonForm::Replace, parser);
			case "prop_clr"_h:
				if (!a_properties) {
					LOG_DEBUG("Property array in {:08X} doesn't exist to be cleared.", a_formID);
					return;
				}
				return ArrayNonForm::_Clear(a_properties);
			default:
				return;
			}
		}

		// Miscellaneous items and books: the same eight modifiers on members of the same names; only the
		// keyword list lies elsewhere in the two records.
		template <class Item, class Value>
		void ProcessCarriedItemModifier(std::uint32_t a_hash, Value& a_value, Item* a_form)
		{
			// a_form must not be null, since each branch reads through it, the one for an unknown
			// name included.
			switch (a_hash) {
			case "model"_h:
				// Set needs the text in quotes: "Iron" with its quotes stores Iron, while Iron
				// without them is reported and the old text stays.
				return SFString::Set(a_form->model, ValueText(a_value));
			case "name"_h:
				return SFString::Set(a_form->fullName, ValueText(a_value));
			case "val"_h:
				// The value goes in whole, operator included, and the member's type decides the
				// arithmetic: "+5" on a value of 10 gives 15, and "5" simply sets 5.
				return ApplyMemberNumberMofidier(a_value, a_form->value);
			case "weight"_h:
				return ApplyMemberNumberMofidier(a_value, a_form->weight);
			case "kwd_add"_h:
			case "kwd_rmv"_h:
			case "kwd_rpl"_h:
			case "kwd_clr"_h:
				// The hash is passed along because the four keyword names share this branch and
				// the helper has to tell them apart again.
				return ProcessKeywordModifier(a_hash, ValueText(a_value), a_form->keywords);
			default:
				return ReportUnknownModifier(*a_form);
			}
		}
	} // namespace

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectMISC* a_form)
	{
		// Item is deduced from the pointer, so the shared body is compiled for this class and
		// finds the members where this class has them.
		ProcessCarriedItemModifier(a_hash, a_value, a_form);
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectBOOK* a_form)
	{
		// A modifier added to the shared body reaches books and miscellaneous items alike; one
		// meant for books alone needs its own case here, ahead of this call.
		ProcessCarriedItemModifier(a_hash, a_value, a_form);
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectCONT* a_form)
	{
		// Shared by the three item modifiers that read entries; item_clr needs no parser.
		constexpr auto itemParser = ContainerItem::GetFromString<false>;
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ValueText(a_value));
		case "name"_h:
			return SFString::Set(a_form->fullName, ValueText(a_value));
		case "dspl_flt"_h:
			// Takes a_value rather than its text, so that for a list of forms the form lookup need
			// not be repeated.
			return SetFormFromModifier(a_form->displayFilter, a_value);
		case "kwd_add"_h:
		case "kwd_rmv"_h:
		case "kwd_rpl"_h:
		case "kwd_clr"_h:
			return ProcessKeywordModifier(a_hash, ValueText(a_value), a_form->keywords);
		case "item_add"_h:
			// The inventory is passed straight on, without the null checks that guard removing and
			// clearing in the property helper.
			return ArrayNonForm::_AddRemoveInsert(a_form->inventory, ValueText(a_value), ArrayNonForm::Add, itemParser);
		case "item_rmv"_h:
			return ArrayNonForm::_AddRemoveInsert(a_form->inventory, ValueText(a_value), ArrayNonForm::Remove, itemParser);
		case "item_rpl"_h:
			return ArrayNonForm::_ReplaceInArray(a_form->inventory, ValueText(a_value), ArrayNonForm::Replace, itemParser);
		case "item_clr"_h:
			return ArrayNonForm::_Clear(a_form->inventory);
		case "prop_add"_h:
		case "prop_rmv"_h:
		case "prop_rpl"_h:
		case "prop_clr"_h:
			// The form ID serves only the helper's debug messages about a missing list.
			return ProcessPropertyModifier(a_hash, ValueText(a_value), a_form->properties, a_form->GetFormID());
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectACTI* a_form)
	{
		// The keyword and property names must be listed here as well as in the helpers: a helper
		// ignores a name it does not know, whereas this switch reports it.
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ValueText(a_value));
		case "name"_h:
			return SFString::Set(a_form->fullName, ValueText(a_value));
		case "water"_h:
			return SetFormFromModifier(a_form->waterType, a_value);
		case "kwd_add"_h:
		case "kwd_rmv"_h:
		case "kwd_rpl"_h:
		case "kwd_clr"_h:
			return ProcessKeywordModifier(a_hash, ValueText(a_value), a_form->keywords);
		case "prop_add"_h:
		case "prop_rmv"_h:
		case "prop_rpl"_h:
		case "prop_clr"_h:
			return ProcessPropertyModifier(a_hash, ValueText(a_value), a_form->properties, a_form->GetFormID());
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::BGSTerminal* a_form)
	{
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ValueText(a_value));
		case "name"_h:
			return SFString::Set(a_form->fullName, ValueText(a_value));
		case "tmlm"_h:
			// Handled like the other form members, through the value itself and not its text.
			return SetFormFromModifier(a_form->terminalMenu, a_value);
		case "kwd_add"_h:
		case "kwd_rmv"_h:
		case "kwd_rpl"_h:
		case "kwd_clr"_h:
			return ProcessKeywordModifier(a_hash, ValueText(a_value), a_form->keywords);
		case "prop_add"_h:
		case "prop_rmv"_h:
		case "prop_rpl"_h:
		case "prop_clr"_h:
			return ProcessPropertyModifier(a_hash, ValueText(a_value), a_form->properties, a_form->GetFormID());
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectSTAT* a_form)
	{
		// Statics take only a model; keyword and property names are reported as unknown for them.
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ValueText(a_value));
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESLoadScreen* a_form)
	{
		switch (a_hash) {
		case "load_screen"_h:
			// Both load screen texts follow the quoting rule of Set, which picks the game's string
			// call by the member's type.
			return SFString::Set(a_form->loadScreenPath, ValueText(a_value));
		case "descr"_h:
			return SFString::Set(a_form->description, ValueText(a_value));
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

// The switch bodies are visible only in this file, so other files link against the instantiations
// made here. Each use makes two, one for plain text and one for the cached value. The last line
// has no semicolon because each use supplies it.
#define VSMK_INSTANTIATE_CACHED_SWITCH(Form)                                                  \
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, Form*); \
	template void ProcessModifier<TempModifierAlt::Value>(std::uint32_t, TempModifierAlt::Value&, Form*)

	// A new form class needs both its own overload above and a line in this list; without the
	// line, a call from another file does not link.
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectMISC);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectBOOK);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectCONT);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectACTI);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::BGSTerminal);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectSTAT);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESLoadScreen);

#undef VSMK_INSTANTIATE_CACHED_SWITCH
} // namespace Input::ProcessModifiers
