#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include <RE/Forms.h>

// The modifier dispatch: which form classes take modifiers from patch lines, and the dispatchers that
// hand a line's modifier text to a form class's modifier switch.
namespace Input
{
	template <class... Forms>
	struct FormTypeList
	{};

	// Every form class that a section edits through ProcessModifiersForForm and, for lists of forms,
	// ProcessModifiersForVectorAlt (perks: ProcessModifiersForVector). A class's section is its form
	// type, so this list is the one place that says which sections reach the per-type dispatch.
	using DispatchedForms = FormTypeList<
		RE::TESGlobal,                      // 10
		RE::TESRace,                        // 17
		RE::EffectSetting,                  // 23
		RE::SpellItem,                      // 28
		RE::TESObjectACTI,                  // 30
		RE::TESObjectARMO,                  // 34
		RE::TESObjectBOOK,                  // 35
		RE::TESObjectCONT,                  // 36
		RE::TESObjectMISC,                  // 40
		RE::TESObjectSTAT,                  // 41
		RE::TESObjectWEAP,                  // 48
		RE::TESAmmo,                        // 49
		RE::TESNPC,                         // 50
		RE::AlchemyItem,                    // 54
		RE::BGSProjectile,                  // 58
		RE::BGSTerminal,                    // 62
		RE::TESObjectCELL,                  // 73
		RE::TESLoadScreen,                  // 95
		RE::BGSListForm,                    // 105
		RE::BGSPerk,                        // 106
		RE::BGSVoiceType,                   // 112
		RE::BGSMessage,                     // 118
		BGSStoryManagerQuestNode,           // 127
		RE::BGSOutfit,                      // 138
		RE::BGSConstructibleObject,         // 151
		RE::BGSMod::Attachment::Mod,        // 152
		RE::BGSConditionForm,               // 188
		KestPlanetContentManagerBranchNode, // 189
		BGSAVMData>;                        // 212

	// The four leveled-list sections share one dispatcher and one switch, through the leveled-list part
	// of RE::TESLevCharacter.
	using LeveledListForms = FormTypeList<RE::TESLevCharacter, RE::TESLevPackIn, RE::TESLevItem, RE::TESLevBaseForm>;

	template <class Form>
	inline constexpr std::int32_t SectionOf = static_cast<std::int32_t>(Form::FORMTYPE);

	// Calls a_visit.template operator()<Form>() for the class of a_list whose section is a_section.
	// False when no class of the list belongs to that section.
	template <class... Forms, class Visitor>
	bool VisitFormOfSection(FormTypeList<Forms...>, std::int32_t a_section, Visitor&& a_visit)
	{
		return ((a_section == SectionOf<Forms> ? (a_visit.template operator()<Forms>(), true) : false) || ...);
	}

	namespace detail
	{
		// The per-type modifier switches are not part of the plugin yet: the dispatchers only say so.
		void LogModifiersNotApplied(std::int32_t a_formType, const RE::TESForm& a_form, std::string_view a_modifiers);
		void LogModifiersNotApplied(std::int32_t a_formType, std::size_t a_formCount, std::string_view a_modifiers);
	} // namespace detail

	// Applies every modifier of a_modifiers to one form, in the order of the text.
	template <class T>
	void ProcessModifiersForForm(T* a_form, std::string_view& a_modifiers)
	{
		detail::LogModifiersNotApplied(SectionOf<T>, *a_form, a_modifiers);
	}

	// Applies the modifiers to every form of a non-empty list, converting each value once.
	template <class TPtr>
	void ProcessModifiersForVectorAlt(std::vector<TPtr>& a_forms, std::string_view& a_modifiers)
	{
		using T = std::remove_pointer_t<TPtr>;
		detail::LogModifiersNotApplied(SectionOf<T>, a_forms.size(), a_modifiers);
	}

	// The many-form dispatch of perks: every modifier reaches every perk, nothing is cached.
	template <class TPtr>
	void ProcessModifiersForVector(std::vector<TPtr>& a_forms, std::string_view& a_modifiers)
	{
		using T = std::remove_pointer_t<TPtr>;
		detail::LogModifiersNotApplied(SectionOf<T>, a_forms.size(), a_modifiers);
	}

	// One leveled list of any of the four leveled-list types.
	template <class T>
	void ProcessModifiersForLeveledList(T* a_form, std::string_view& a_modifiers)
	{
		detail::LogModifiersNotApplied(a_form->formType, *a_form, a_modifiers);
	}
} // namespace Input
