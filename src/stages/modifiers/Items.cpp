#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/NameHash.h"
#include "foundation/Values.h"
#include "stages/lists/EntryLists.h"
#include "stages/modifiers/ListModifiers.h"
#include "stages/modifiers/ModifierSwitches.h"
#include "stages/modifiers/ModifierValueText.h"

// The modifiers of miscellaneous items, books, containers, activators, terminals, statics and load
// screens. Each type has one switch body for the value text of a single form and for the cached value
// of a list: numbers and forms are converted once per line, texts and list entries on every call.
namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	namespace
	{
		// model and name, which every item type here with both members takes under these names; false
		// for any other name.
		template <class Item, class Value>
		[[nodiscard]] bool ApplyModelOrNameModifier(std::uint32_t a_hash, Value& a_value, Item& a_form)
		{
			switch (a_hash) {
			case "model"_h:
				SFString::Set(a_form.model, ModifierText(a_value));
				return true;
			case "name"_h:
				SFString::Set(a_form.fullName, ModifierText(a_value));
				return true;
			default:
				return false;
			}
		}

		// Containers, activators and terminals: model, name and the keyword and property lists, all on
		// members of the same names; false for any other name.
		template <class Object, class Value>
		[[nodiscard]] bool ApplyPlacedObjectModifier(std::uint32_t a_hash, Value& a_value, Object& a_form)
		{
			return ApplyModelOrNameModifier(a_hash, a_value, a_form) ||
				   ApplyKeywordModifier(a_hash, a_form.keywords, ModifierText(a_value)) ||
				   ApplyPropertyModifier(a_hash, a_form, a_form.properties, ModifierText(a_value));
		}

		// Miscellaneous items and books: the same eight modifiers on members of the same names; only the
		// keyword list lies elsewhere in the two records.
		template <class Item, class Value>
		void ProcessCarriedItemModifier(std::uint32_t a_hash, Value& a_value, Item* a_form)
		{
			switch (a_hash) {
			case "val"_h:
				return ApplyMemberNumberMofidier(a_value, a_form->value);
			case "weight"_h:
				return ApplyMemberNumberMofidier(a_value, a_form->weight);
			default:
				if (!ApplyModelOrNameModifier(a_hash, a_value, *a_form) &&
					!ApplyKeywordModifier(a_hash, a_form->keywords, ModifierText(a_value))) {
					ReportUnknownModifier(*a_form);
				}
			}
		}
	} // namespace

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectMISC* a_form)
	{
		ProcessCarriedItemModifier(a_hash, a_value, a_form);
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectBOOK* a_form)
	{
		ProcessCarriedItemModifier(a_hash, a_value, a_form);
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectCONT* a_form)
	{
		switch (a_hash) {
		case "dspl_flt"_h:
			return SetFormFromModifier(a_form->displayFilter, a_value);
		default:
			if (!ApplyPlacedObjectModifier(a_hash, a_value, *a_form) &&
				!ApplyInventoryModifier(a_hash, *a_form, a_form->inventory, ModifierText(a_value))) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectACTI* a_form)
	{
		switch (a_hash) {
		case "water"_h:
			return SetFormFromModifier(a_form->waterType, a_value);
		default:
			if (!ApplyPlacedObjectModifier(a_hash, a_value, *a_form)) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::BGSTerminal* a_form)
	{
		switch (a_hash) {
		case "tmlm"_h:
			return SetFormFromModifier(a_form->terminalMenu, a_value);
		default:
			if (!ApplyPlacedObjectModifier(a_hash, a_value, *a_form)) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectSTAT* a_form)
	{
		switch (a_hash) {
		case "model"_h:
			return SFString::Set(a_form->model, ModifierText(a_value));
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESLoadScreen* a_form)
	{
		switch (a_hash) {
		case "load_screen"_h:
			return SFString::Set(a_form->loadScreenPath, ModifierText(a_value));
		case "descr"_h:
			return SFString::Set(a_form->description, ModifierText(a_value));
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

#define VSMK_INSTANTIATE_CACHED_SWITCH(Form)                                                  \
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, Form*); \
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, Form*)

	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectMISC);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectBOOK);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectCONT);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectACTI);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::BGSTerminal);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESObjectSTAT);
	VSMK_INSTANTIATE_CACHED_SWITCH(RE::TESLoadScreen);

#undef VSMK_INSTANTIATE_CACHED_SWITCH
} // namespace Input::ProcessModifiers
