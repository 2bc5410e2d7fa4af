#include "driver/Lines.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <type_traits>

#include <RE/Forms.h>

#include "driver/Boundary.h"
#include "driver/SharedState.h"
#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "foundation/Split.h"
#include "stages/debug/Debug.h"
#include "stages/filters/CustomFilters.h"
#include "stages/filters/Filters.h"
#include "stages/lists/Conditions.h"
#include "stages/lists/StagedArrays.h"
#include "stages/modifiers/Dispatch.h"
#include "stages/settings/GameSettings.h"

namespace Input
{
	namespace
	{
		// What the list dispatch may take for granted about the forms it is handed.
		enum class FormsOf
		{
			AnyType,     // each is checked against the section's type and skipped (with a debug line) if not of it
			SectionType, // a collection of this file: every form non-null and of the section's type
		};
		void DispatchToForms(Section a_section, std::vector<RE::TESForm*>& a_forms, std::string_view a_modifiers, FormsOf a_kind);

		bool IsRequiredPluginMissing(const File& a_file)
		{
			return !a_file.requiredPlugin.empty() && LoadedPlugins::GetModIndex(a_file.requiredPlugin) == LoadedPlugins::kNotLoaded;
		}

		void SkipForMissingPlugin(const File& a_file)
		{
			LOG_DEBUG("Plugin <{}> is not loaded - don't process file", a_file.requiredPlugin);
			if (a_file.notify) {
				AddWarning("File " + a_file.name + " requires " + a_file.requiredPlugin + " to be loaded.");
			}
		}

		// One line; a problem no report covers (an exception) costs that line only.
		void ProcessLineGuarded(std::string_view a_line, Section& a_section)
		{
			try {
				ProcessLine(a_line, a_section);
			} catch (...) {
				Boundary::LogCaught(fmt::format("Line {} of {}", CurrentLine, CurrentFileName ? *CurrentFileName : std::string()).c_str());
			}
		}

		// Every line of the content in order: the pieces between line feeds, and the piece after the
		// last one (empty when the content ends in a line feed).
		void ProcessLines(const File& a_file)
		{
			const std::string_view content = a_file.content;
			Section                section = Section::kNone;
			// Numbered before each line, so reports after the last line still name it.
			CurrentLine = a_file.firstLineRemoved ? 1 : 0;
			ForEachPiece(content, '\n', [&](std::string_view a_line) {
				++CurrentLine;
				ProcessLineGuarded(a_line, section);
			});
		}

		// "[Name]..." gives the section of Name; anything after the first "]" is ignored. 0 for a bad header.
		Section SectionFromHeader(std::string_view a_line)
		{
			const auto close = a_line.find(']');
			if (close == std::string_view::npos) {
				REPORT("could not find closing bracket for {}", a_line);
				return Section::kNone;
			}
			if (close == 1) {
				REPORT("Section name is not specified");
				return Section::kNone;
			}
			const std::string_view name = a_line.substr(1, close - 1);
			const auto             row = FindSection(name);
			if (!row) {
				REPORT("[{}] category is not supported.", name);
				return Section::kNone;
			}
			LOG_DEBUG("New section>>{}", name);
			return row->section;
		}

		// Section whose lines go to their own handler whatever the target looks like. False for the others.
		bool DispatchToSectionHandler(Section a_section, std::string_view a_target, std::string_view a_modifiers)
		{
			if (a_section == kReferenceSection) {
				GetAndProcessReferenceFromString(a_target, a_modifiers);
				return true;
			}
			switch (a_section) {
			case Section::kGameSettings:
				GameSettingsProcessing::ProcessGameSettingsLine(a_target, a_modifiers);
				return true;
			case Section::kConditions:
				Condition::ProcessConditionLine(a_target, a_modifiers);
				return true;
			case Section::kFilters:
				CustomFilters::CreateFilterFromLine(a_target, a_modifiers);
				return true;
			default:
				return false;
			}
		}

		void ProcessCollectedForms(Section a_section, std::vector<RE::TESForm*> a_forms, std::string_view a_modifiers)
		{
			if (a_forms.empty()) {
				LOG_DEBUG("No forms left after filters.");
				return;
			}
			DispatchToForms(a_section, a_forms, a_modifiers, FormsOf::SectionType);
		}

		void ProcessCustomFilterTarget(Section a_section, std::string_view a_name, std::string_view a_modifiers)
		{
			CustomFilters::Filter* filter = CustomFilters::GetFilterByName(a_name);
			if (!filter) {
				REPORT("Cannot find a filter with name>>{}", a_name);
				return;
			}
			if (filter->section != a_section) {
				REPORT("Cannot accept filter forms for current section {}. Section in filters>>{}", a_section, filter->section);
				return;
			}
			LOG_DEBUG("Found filter,forms>>{}", filter->forms.size());
			DispatchToForms(a_section, filter->forms, a_modifiers, FormsOf::SectionType);
		}

		void ProcessSingleFormTarget(Section a_section, std::string_view a_target, std::string_view a_modifiers)
		{
			const TESFormResult result = LookUpForm(a_target, NoForm::kRefused, FormTypeOf(a_section));
			if (!result.ok || !result.form) {
				return;
			}
			LOG_DEBUG("Modifier section from the line>>{}", a_modifiers);
			DispatchModifiersToForm(a_section, result, a_modifiers);
		}

		void DispatchByTarget(Section a_section, std::string_view a_target, std::string_view a_modifiers)
		{
			switch (a_target.front()) {
			case '*':
				ProcessCollectedForms(a_section, GetAllLoadedTypeFormsFromLineAndProcessFilters(a_section, a_target), a_modifiers);
				break;
			case '+':
				ProcessCollectedForms(a_section, GetListedFormsFromLine(a_section, a_target), a_modifiers);
				break;
			case '^':
				ProcessCustomFilterTarget(a_section, a_target.substr(1), a_modifiers);
				break;
			default:
				ProcessSingleFormTarget(a_section, a_target, a_modifiers);
				break;
			}
		}

		// A "*" line copies the game's array of the section's type, a "+" list and a custom filter's
		// forms are checked against the section as they are looked up, and a filter serves lines of its
		// own section only: those forms are only cast, since reading every form's type again costs a
		// cache miss per form. Forms from anywhere else are checked.
		template <class T>
		std::vector<T*> FormsAs(const std::vector<RE::TESForm*>& a_forms, FormsOf a_kind)
		{
			std::vector<T*> typed;
			typed.reserve(a_forms.size());
			if (a_kind == FormsOf::SectionType) {
				std::ranges::transform(a_forms, std::back_inserter(typed), [](RE::TESForm* a_form) { return static_cast<T*>(a_form); });
				return typed;
			}
			for (RE::TESForm* form : a_forms) {
				// Anything not of the section's type is never cast.
				if (form && form->Is(T::FORMTYPE)) {
					typed.push_back(static_cast<T*>(form));
				} else if (form) {
					LOG_DEBUG("Form {:08X} of type {} is not of the section's type - skipped.", form->GetFormID(), form->formType);
				}
			}
			return typed;
		}

		// A cell's references: an unsigned count and, beside it, the array of reference pointers.
		RE::TESObjectREFR* FindReferenceInCell(RE::TESObjectCELL& a_cell, std::uint32_t a_formID)
		{
			auto& references = a_cell.references;
			if (!references.data()) {
				return nullptr;
			}
			for (RE::TESObjectREFR* reference : references) {
				if (!reference) {
					continue;
				}
				LOG_DEBUG("new ref in cell>>{:08X}", reference->GetFormID());
				if (reference->GetFormID() == a_formID) {
					LOG_DEBUG("form in cell found>>{:08X}", reference->GetFormID());
					return reference;
				}
			}
			return nullptr;
		}

		// "Plugin.esm~hexid_Cell": a temporary reference placed in a cell.
		RE::TESObjectREFR* FindTemporaryReference(std::string_view a_target)
		{
			LOG_DEBUG("Form is temporary.");
			const auto             underscore = a_target.find('_');
			const std::string_view referenceText = a_target.substr(0, underscore);
			const TESFormResult    cell = LookUpForm(a_target.substr(underscore + 1), NoForm::kRefused, RE::TESObjectCELL::FORMTYPE);
			if (!cell.ok || !cell.form) {
				return nullptr;
			}
			const std::uint32_t formID = GetFormIDFromString(referenceText);
			if (formID == 0) {
				LOG_DEBUG("Cannot build ref formID from string>>{}", referenceText);
				return nullptr;
			}
			return FindReferenceInCell(*static_cast<RE::TESObjectCELL*>(cell.form), formID);
		}

		RE::TESObjectREFR* FindPlacedReference(std::string_view a_target)
		{
			const TESFormResult result = LookUpForm(a_target, NoForm::kRefused, kAnyFormType);
			if (!result.ok || !result.form) {
				return nullptr;
			}
			const auto type = result.form->GetFormType();
			if (type != RE::FormType::Reference && type != RE::FormType::Actor) {
				REPORT("This forms has type of >>{} - not actor or ref", result.form->formType);
				return nullptr;
			}
			return static_cast<RE::TESObjectREFR*>(result.form);
		}
	} // namespace

	template <bool OnRequest>
	void ProcessFile(File& a_file)
	{
		LOG_DEBUG("---------------------------------------------------------------------Processing file>>{}", a_file.name);
		const ReportContextScope running(a_file.name);
		if (IsRequiredPluginMissing(a_file)) {
			SkipForMissingPlugin(a_file);
			return;
		}

		++ProcessedFilesCount;
		++a_file.timesProcessed;
		CustomFilters::vFilters.clear();
		ProcessLines(a_file);

		if constexpr (OnRequest) {
			ApplyAndClearStoredArrays();
		}
	}

	template void ProcessFile<false>(File&);
	template void ProcessFile<true>(File&);

	void ProcessLine(std::string_view a_line, Section& a_section)
	{
		++CurrentLineSerial;
		if (a_line.empty()) {
			return;
		}
		if (a_line.front() == '#') {
			LOG_DEBUG("SKIPPING LINE");
			return;
		}
		LOG_DEBUG("-------------------------------new line>>{}", a_line);
		if (a_line.front() == '[') {
			a_section = SectionFromHeader(a_line);
			return;
		}
		if (a_section == Section::kNone) {
			LOG_DEBUG("No section or incorrect section - skip line.");
			return;
		}

		const auto pipe = a_line.find('|');
		if (pipe == std::string_view::npos) {
			REPORT("Cannot find first Pipe in {} - that means you haven't set any modifiers for the form.", a_line);
			return;
		}
		if (pipe == 0) {
			REPORT("No form specified in {}", a_line);
			return;
		}
		const std::string_view target = a_line.substr(0, pipe);
		std::string_view       modifiers = a_line.substr(pipe + 1);
		if (!DispatchToSectionHandler(a_section, target, modifiers)) {
			DispatchByTarget(a_section, target, modifiers);
		}
	}

	namespace
	{
		using FormTypes::DispatchKind;

		// The form-type sections whose lines reach a form's modifier switch from here; reference lines
		// have their own lookup.
		constexpr bool IsDispatchedHere(DispatchKind a_kind) noexcept
		{
			return a_kind != DispatchKind::SingleOnly;
		}

		// The leveled-list switch is shared by the four leveled-list types, through their base.
		template <class T>
		void ProcessOneLeveledList(T* a_form, std::string_view a_modifiers)
		{
			static_assert(std::is_base_of_v<RE::TESLeveledListForm, T>);
			ProcessModifiersForLeveledList<RE::TESLeveledListForm>(a_form, a_modifiers);
		}
	} // namespace

	void DispatchModifiersToForm(Section a_section, const TESFormResult& a_form, std::string_view a_modifiers)
	{
		RE::TESForm* const form = a_form.form;
		const bool         dispatched = VisitSection<IsDispatchedHere>(a_section, [&]<class T>() {
            if (!form->Is(T::FORMTYPE)) {
                LOG_DEBUG("Form {:08X} of type {} is not of the section's type - skipped.", form->GetFormID(), form->formType);
                return;
            }
            if constexpr (FormTypes::kDispatchOf<T> == DispatchKind::Leveled) {
                ProcessOneLeveledList(static_cast<T*>(form), a_modifiers);
            } else {
                ProcessModifiersForForm<T>(static_cast<T*>(form), a_modifiers);
            }
        });
		if (dispatched) {
			return;
		}
		if (a_section == Section::kDebug) {
			if (INI::bDebugMode) {
				Debug::StoreAndProcessForm(form);
			}
			return;
		}
		REPORT("Current section is undefined>>{}", a_section);
	}

	void DispatchModifiersToForms(Section a_section, std::vector<RE::TESForm*>& a_forms, std::string_view a_modifiers)
	{
		DispatchToForms(a_section, a_forms, a_modifiers, FormsOf::AnyType);
	}

	namespace
	{
		void DispatchToForms(Section a_section, std::vector<RE::TESForm*>& a_forms, std::string_view a_modifiers, FormsOf a_kind)
		{
			const bool dispatched = VisitSection<IsDispatchedHere>(a_section, [&]<class T>() {
				auto forms = FormsAs<T>(a_forms, a_kind);
				if (forms.empty()) {
					return;
				}
				constexpr auto kind = FormTypes::kDispatchOf<T>;
				if constexpr (kind == DispatchKind::Leveled) {
					const auto segments = ParseLeveledListSegments(a_modifiers);
					for (T* form : forms) {
						ProcessModifiersForLeveledList<RE::TESLeveledListForm>(form, segments);
					}
				} else if constexpr (kind == DispatchKind::Perk) {
					ProcessModifiersForPerks<T*>(forms, a_modifiers);
				} else {
					ProcessModifiersForFormsCached<T*>(forms, a_modifiers);
				}
			});
			if (dispatched) {
				return;
			}
			if (a_section == kReferenceSection) {
				REPORT("Multiple references processing is not supported in this verson!");
				return;
			}
			REPORT("Current section is undefined>>{}", a_section);
		}
	} // namespace

	void GetAndProcessReferenceFromString(std::string_view a_target, std::string_view a_modifiers)
	{
		RE::TESObjectREFR* const reference =
			a_target.find('_') != std::string_view::npos ? FindTemporaryReference(a_target) : FindPlacedReference(a_target);
		if (reference) {
			ProcessModifiersForForm<RE::TESObjectREFR>(reference, a_modifiers);
		}
	}
} // namespace Input
