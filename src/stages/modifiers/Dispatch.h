#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include <FormTypeTable.h>
#include <RE/Forms.h>

#include "foundation/CachedValues.h"
#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "foundation/Segments.h"
#include "stages/lists/AttachParents.h"
#include "stages/modifiers/ModifierSwitches.h"

// The modifier dispatch: hands a line's modifier text, segment by segment, to the modifier switch of
// the form's type, for one form or for a list of forms. The dispatch kind of each type comes from the
// form-type table.
namespace Input
{
	namespace detail
	{
		using FormTypes::DispatchKind;

		template <class T>
		inline constexpr bool kHasCachedSwitch = FormTypes::kDispatchOf<T> == DispatchKind::Cached;

		// One modifier on one form through the type's switch: the cached switch gets the value record (or
		// the text, on a single form), the plain switch a copy of the text.
		template <class T, class Value>
		void ApplyModifier(std::uint32_t a_hash, Value& a_value, T* a_form)
		{
			constexpr auto kind = FormTypes::kDispatchOf<T>;
			if constexpr (kind == DispatchKind::Cached || kind == DispatchKind::SingleOnly) {
				ProcessModifiers::ProcessModifier<Value>(a_hash, a_value, a_form);
			} else if constexpr (std::is_same_v<Value, CachedModifier::Value>) {
				ProcessModifiers::ProcessModifier(a_hash, std::string_view{ a_value.text }, a_form);
			} else {
				ProcessModifiers::ProcessModifier(a_hash, std::string_view{ a_value }, a_form);
			}
		}

		// Every well-formed segment as an unconverted modifier, in text order; malformed ones are skipped
		// without a report.
		template <class Modifier>
		std::vector<Modifier> ParseModifierList(std::string_view a_modifiers)
		{
			std::vector<Modifier> parsed;
			ModifierSegments      segments(a_modifiers);
			for (ModifierSegment segment; segments.Next(segment);) {
				LOG_DEBUG("Modifier pos>>{}, CurrentPos>>{}", segments.SegmentEnd(), segments.SegmentStart());
				if (!segment.ok) {
					continue;
				}
				const auto hash = HashName(segment.name);
				LOG_DEBUG("Adding Modifier to ARRAY, NAME>>{},Value>>{}, Name hash>>{}", segment.name, segment.value, hash);
				if constexpr (std::is_same_v<Modifier, CachedModifier>) {
					parsed.push_back({ .hash = hash, .value = { .text = segment.value } });
				} else {
					parsed.push_back({ .hash = hash, .value = segment.value });
				}
			}
			return parsed;
		}

		[[nodiscard]] inline std::string_view TextOf(const CachedModifier& a_modifier)
		{
			return a_modifier.value.text;
		}
		[[nodiscard]] inline std::string_view TextOf(const TextModifier& a_modifier)
		{
			return a_modifier.value;
		}

		// Every modifier on every form after the first, form by form.
		template <class T, class Modifier>
		void ApplyToRemainingForms(std::vector<T*>& a_forms, std::vector<Modifier>& a_modifiers, std::size_t a_first)
		{
			for (std::size_t i = a_first; i < a_forms.size(); ++i) {
				for (auto& modifier : a_modifiers) {
					LOG_DEBUG("ProcessModifier HASH>>{},Value>>{},form>>{:08X}", modifier.hash, TextOf(modifier), a_forms[i]->GetFormID());
					ApplyModifier(modifier.hash, modifier.value, a_forms[i]);
				}
			}
		}

		// Applies each modifier to the first form and drops those whose value was tried and did not convert,
		// keeping the order of the rest.
		template <class T>
		void TestModifiersOnFirstForm(T* a_form, std::vector<CachedModifier>& a_modifiers)
		{
			std::size_t kept = 0;
			for (std::size_t i = 0; i < a_modifiers.size(); ++i) {
				auto& modifier = a_modifiers[i];
				LOG_INFO(" Testing Modifiers HASH>>{},Value>>{},form>>{:08X}", modifier.hash, modifier.value.text, a_form->GetFormID());
				ApplyModifier(modifier.hash, modifier.value, a_form);
				if (modifier.value.Failed()) {
					LOG_DEBUG("{} is NOT valid - erasing from modifiers.", modifier.value.text);
					continue;
				}
				LOG_DEBUG("{} is valid - continuing.", modifier.value.text);
				a_modifiers[kept++] = modifier;
			}
			a_modifiers.resize(kept);
		}
	} // namespace detail

	// Applies every modifier of a_modifiers to one form, each segment before the next is split.
	template <class T>
	void ProcessModifiersForForm(T* a_form, std::string_view a_modifiers)
	{
		ModifierSegments segments(a_modifiers);
		for (ModifierSegment segment; segments.Next(segment);) {
			LOG_DEBUG("Modifier pos>>{}, CurrentPos>>{}", segments.SegmentEnd(), segments.SegmentStart());
			LOG_DEBUG("Modifier>>><{}>", segment.text);
			if (!segment.ok) {
				ReportMalformedSegment(segment);
				continue;
			}
			LOG_DEBUG("ProcessModifiersForForm Modifier>>{}, Modifier value>>{}", segment.name, segment.value);
			detail::ApplyModifier(HashName(segment.name), segment.value, a_form);
		}
	}

	// Applies the modifiers to every form of a non-empty list: split once, tried on the first form (where
	// values are converted and cached, and failing cached values dropped), then reused for the rest.
	template <class TPtr>
	void ProcessModifiersForFormsCached(std::vector<TPtr>& a_forms, std::string_view a_modifiers)
	{
		using T = std::remove_pointer_t<TPtr>;
		auto modifiers = detail::ParseModifierList<CachedModifier>(a_modifiers);
		if (modifiers.empty()) {
			LOG_DEBUG("No modifiers found in {}", a_modifiers);
			return;
		}
		if (a_forms.empty()) {
			return;
		}
		detail::TestModifiersOnFirstForm<T>(a_forms.front(), modifiers);
		if (modifiers.empty()) {
			LOG_DEBUG("No modifiers left after checking first form for them>>{}", a_modifiers);
			return;
		}
		if constexpr (AttachParentsArray::kHasAttachParents<T>) {
			if (AttachParentsArray::EditRemainingFormsOfLine<T>(std::span(a_forms).subspan(1), modifiers)) {
				return;
			}
		}
		detail::ApplyToRemainingForms(a_forms, modifiers, 1);
	}

	// The many-form dispatch of perks: every modifier reaches every perk, nothing is tested or dropped.
	template <class TPtr>
	void ProcessModifiersForPerks(std::vector<TPtr>& a_forms, std::string_view a_modifiers)
	{
		auto modifiers = detail::ParseModifierList<TextModifier>(a_modifiers);
		if (modifiers.empty()) {
			LOG_DEBUG("No modifiers found in {}", a_modifiers);
			return;
		}
		detail::ApplyToRemainingForms(a_forms, modifiers, 0);
	}

	// A leveled-list line's segments, split and hashed once for every list the line names; each keeps
	// its place in the line for the debug log.
	struct LeveledListSegment
	{
		std::size_t      start{ 0 };
		std::size_t      end{ 0 };
		std::string_view name;
		std::string_view value;
		std::uint32_t    hash{ 0 };
		bool             ok{ false }; // well formed; a malformed segment keeps its place for the log
	};

	[[nodiscard]] inline std::vector<LeveledListSegment> ParseLeveledListSegments(std::string_view a_modifiers)
	{
		std::vector<LeveledListSegment> parsed;
		ModifierSegments                segments(a_modifiers);
		for (ModifierSegment segment; segments.Next(segment);) {
			parsed.push_back({ segments.SegmentStart(), segments.SegmentEnd(), segment.name, segment.value,
							   segment.ok ? HashName(segment.name) : 0, segment.ok });
		}
		return parsed;
	}

	// One leveled list of any of the four leveled-list types: every well-formed segment to the leveled-list
	// switch with the list's staged record (malformed segments are skipped without a report); then the
	// staged entries, when this pass changed them, are sorted by level unless the list is marked not to be.
	template <class T>
	void ProcessModifiersForLeveledList(T* a_form, const std::vector<LeveledListSegment>& a_segments)
	{
		static_assert(std::is_base_of_v<RE::TESLeveledListForm, T>);
		LeveledLists::StoredData* const stored = LeveledLists::GetOrCreateStoredItem(a_form);
		if (!stored) {
			return;
		}
		for (const LeveledListSegment& segment : a_segments) {
			LOG_DEBUG("Modifier pos>>{}, CurrentPos>>{}", segment.end, segment.start);
			if (!segment.ok) {
				continue;
			}
			LOG_DEBUG("ProcessModifiersForForm Modifier>>{}, Modifier value>>{}", segment.name, segment.value);
			ProcessModifierForLeveledList(segment.hash, segment.value, a_form, *stored);
		}
		if (!stored->changed) {
			LOG_DEBUG("List was not affected.");
		} else if (!stored->dontSort) {
			LOG_DEBUG("Sorting lvlList.");
			// Stable, so entries of equal level keep the order the line left them in.
			std::ranges::stable_sort(stored->entries, {}, &RE::LEVELED_OBJECT::level);
		}
	}

	template <class T>
	void ProcessModifiersForLeveledList(T* a_form, std::string_view a_modifiers)
	{
		ProcessModifiersForLeveledList(a_form, ParseLeveledListSegments(a_modifiers));
	}
} // namespace Input
