/*
 * Applies one modifier to one form: the overload for the form's type switches on the hash of the
 * modifier's name and passes the matching member to a list, flag, number or form helper. The
 * number and form helpers take a_value itself by non-const reference, so a conversion kept in a
 * cached value is there for the next form, while the other helpers get the text from ModifierText.
 * A hash that an overload does not handle is reported. The macro at the end builds every overload
 * for both value types.
 */
#include <cstdint>
#include <string_view>

#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/Flags.h"
#include "foundation/NameHash.h"
#include "foundation/Values.h"
#include "stages/lists/ConditionForms.h"
#include "stages/lists/Conditions.h"
#include "stages/lists/EntryLists.h"
#include "stages/lists/FormLists.h"
#include "stages/lists/MessageButtons.h"
#include "stages/modifiers/ListModifiers.h"
#include "stages/modifiers/ModifierSwitches.h"
#include "stages/modifiers/ModifierValueText.h"

// The modifiers of cells, messages, condition forms, voice types, story-manager quest nodes and planet
// branch nodes. Each type has one switch body for the value text of a single form and for the cached
// value of a list: numbers and forms are converted once per line, flag names, list entries and
// condition names are read from the text for every form and never dropped.
namespace Input::ProcessModifiers
{
	using namespace Input::literals;

	namespace
	{
		// The voice type's one modifier is known by its hash alone: the name it had is not known, and
		// no name in the style of the others hashes to it.
		constexpr std::uint32_t kVoiceTypeKeyword = 0x18267CAA;

		// The two form types that the node calls below pass together. Keep add, remove and replace
		// on the same pair, so that a node which can be added can also be removed.
		constexpr auto kContentNode = RE::FormType::PlanetContentNode;
		constexpr auto kBranchNode = RE::FormType::PlanetContentBranchNode;
		using ContentNode = KestPlanetContentManagerContentNode;
	} // namespace

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::TESObjectCELL* a_form)
	{
		// The labels are hashes computed at compile time, so two names in one switch that hash
		// alike fail to compile instead of one hiding the other.
		switch (a_hash) {
		case "set_flag"_h:
			// The direction is given twice, to the helper and to the cell's flag handler, and the
			// two must agree: true and true here, false and false for uns_flag.
			return ProcessFlagModifierAlt<true>(a_form->flags, ModifierText(a_value), Cell::ProcessFlags<true>);
		case "uns_flag"_h:
			return ProcessFlagModifierAlt<false>(a_form->flags, ModifierText(a_value), Cell::ProcessFlags<false>);
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::BGSMessage* a_form)
	{
		switch (a_hash) {
		case "add_but"_h:
			// Buttons can only be added: no case removes, replaces or clears them, so a modifier
			// meant to do that reaches the report below.
			return ArrayNonForm::ApplyToEntries(a_form->buttons, ModifierText(a_value), Message::AddToArray, Message::GetFromString);
		case "own_qst"_h:
			return SetFormFromModifier(a_form->ownerQuest, a_value);
		case "dspl_time"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->displayTime);
		case "set_flag"_h:
			return ProcessFlagModifierAlt<true>(a_form->flags, ModifierText(a_value), Message::ProcessFlags<true>);
		case "uns_flag"_h:
			return ProcessFlagModifierAlt<false>(a_form->flags, ModifierText(a_value), Message::ProcessFlags<false>);
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::BGSConditionForm* a_form)
	{
		switch (a_hash) {
		case "cnd_add"_h:
			// Called as a statement of its own, so any result is dropped; a void function could
			// return the call directly only if it were void too.
			Condition::AddConditionsToConditionArray(a_form->conditions, ModifierText(a_value));
			return;
		case "add_entry_from"_h:
			// Hands over the form itself instead of its condition array, and no add or parse
			// function, unlike the calls for buttons and quest entries.
			return ArrayNonForm::ApplyToEntries(a_form, ModifierText(a_value));
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, RE::BGSVoiceType* a_form)
	{
		switch (a_hash) {
		case kVoiceTypeKeyword:
			return SetFormFromModifier(a_form->keyword, a_value);
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, BGSStoryManagerQuestNode* a_form)
	{
		using StoryManagerQuestNode::GetFromString;
		switch (a_hash) {
		case "prev_siblng"_h:
			return SetFormFromModifier(a_form->prevSibling, a_value);
		case "max_concur_qsts"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->maxConcurrentQuests);
		case "hrs_untl_rst"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->hoursUntilReset);
		case "num_qsts_to_run"_h:
			return ApplyMemberNumberMofidier(a_value, a_form->numQuestsToRun);
		case "ins_entr"_h:
			// Insertion has its own case because it passes Insert and the true variant of the
			// parser; other entry modifiers are left to the family lookup in the default branch.
			return ArrayNonForm::ApplyToEntries(a_form->quests, ModifierText(a_value), ArrayNonForm::Insert, GetFromString<true>);
		default:
			// A false result means the hash was not taken as a quest-entry modifier, and only then
			// is it reported.
			if (!ApplyListModifier(families::kQuestEntries, a_hash, a_form->quests, ModifierText(a_value), *a_form)) {
				ReportUnknownModifier(*a_form);
			}
		}
	}

	template <class Value>
	void ProcessModifier(std::uint32_t a_hash, Value& a_value, KestPlanetContentManagerBranchNode* a_form)
	{
		switch (a_hash) {
		case "node_add"_h:
			return Array::AddRemoveInArray(a_form->nodes, ModifierText(a_value), Array::PushToArray<ContentNode>, kContentNode, kBranchNode);
		case "node_rmv"_h:
			return Array::AddRemoveInArray(a_form->nodes, ModifierText(a_value), Array::RemoveFromArray<ContentNode>, kContentNode, kBranchNode);
		case "node_rpl"_h:
			return Array::ReplaceFormInArray(a_form->nodes, ModifierText(a_value), kContentNode, kBranchNode);
		case "node_clr"_h:
			// The value is not read, so whatever text came with the modifier has no effect.
			return a_form->nodes.clear();
		default:
			return ReportUnknownModifier(*a_form);
		}
	}

// Each use expands to two explicit instantiations, so the six uses below give twelve. A new form
// type needs a use here as well as its switch, or callers in other source files will not link. The
// macro ends without a semicolon because each use supplies one.
#define VSMK_INSTANTIATE_SWITCH(Form)                                                         \
	template void ProcessModifier<std::string_view>(std::uint32_t, std::string_view&, Form*); \
	template void ProcessModifier<CachedModifier::Value>(std::uint32_t, CachedModifier::Value&, Form*)

	VSMK_INSTANTIATE_SWITCH(RE::TESObjectCELL);
	VSMK_INSTANTIATE_SWITCH(RE::BGSMessage);
	VSMK_INSTANTIATE_SWITCH(RE::BGSConditionForm);
	VSMK_INSTANTIATE_SWITCH(RE::BGSVoiceType);
	VSMK_INSTANTIATE_SWITCH(BGSStoryManagerQuestNode);
	VSMK_INSTANTIATE_SWITCH(KestPlanetContentManagerBranchNode);
#undef VSMK_INSTANTIATE_SWITCH
} // namespace Input::ProcessModifiers
