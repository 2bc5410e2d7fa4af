#include "stages/filters/Filters.h"

#include <FormTypeTable.h>
#include <RE/GameServices.h>
#include <RE/TESDataHandler.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "foundation/Split.h"
#include "stages/filters/FilterValues.h"

namespace Input
{
	namespace
	{
		using namespace literals;

		// Only the form-type sections have an array of loaded forms in the data handler.
		bool IsFormTypeSection(Section a_section) noexcept
		{
			bool found = false;
			FormTypes::ForEachRow([&]<std::size_t I>() {
				constexpr auto& row = std::get<I>(FormTypes::kRows);
				found = found || (row.HasSection() && SectionOf(row.type) == a_section);
			});
			return found;
		}

		// Holds the game's lock of one per-type form array for its lifetime.
		class FormArrayLock
		{
		public:
			explicit FormArrayLock(RE::TESFormArrayEntry& a_entry) :
				_entry(a_entry)
			{
				RE::LockFormArray(_entry);
			}
			~FormArrayLock() { RE::UnlockFormArray(_entry); }
			FormArrayLock(const FormArrayLock&) = delete;
			FormArrayLock& operator=(const FormArrayLock&) = delete;

		private:
			RE::TESFormArrayEntry& _entry;
		};

		// A copy of the loaded forms of one type, in the game's array order, taken under the array's lock.
		std::vector<RE::TESForm*> CopyLoadedForms(RE::FormType a_type)
		{
			std::vector<RE::TESForm*> forms;
			RE::TESDataHandler* const handler = RE::GetDataHandler();
			if (!handler) {
				return forms;
			}
			RE::TESFormArrayEntry& entry = handler->GetFormArray(static_cast<std::uint8_t>(a_type));
			std::size_t            skipped = 0;
			bool                   noArray = false;
			{
				const FormArrayLock lock(entry);
				const auto&         array = entry.forms;
				if (!array.data()) {
					noArray = !array.empty();
				} else {
					forms.reserve(array.size());
					for (RE::TESForm* form : array) {
						if (form) {
							forms.push_back(form);
						} else {
							++skipped;
						}
					}
				}
			}
			if (noArray) {
				LOG_DEBUG("The game's array of form type {} has no data but a count - no forms taken.", static_cast<unsigned>(a_type));
			}
			if (skipped) {
				LOG_DEBUG("The game's array of form type {} holds {} empty slots - skipped.", static_cast<unsigned>(a_type), skipped);
			}
			return forms;
		}

		void LogFormsLeft(const std::vector<RE::TESForm*>& a_forms)
		{
			LOG_DEBUG("Forms left after filters>>>{}", a_forms.size());
			if (INI::bDebugMode) {
				for (const RE::TESForm* form : a_forms) {
					LOG_INFO("Forms>>>{:08X}", form->GetFormID());
				}
			}
		}

		void ApplyFilterStages(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TempModifier>& a_filters)
		{
			Filters::FilterArrayByFormIDs(a_forms, a_filters, a_section);
			const auto flags = GetSectionFilterFlags(a_section);
			if (flags & kKeywordFilters) {
				LOG_DEBUG("Processing keywords filter");
				Filters::ProcessKeywordFiltersOfSection(a_section, a_forms, a_filters);
			}
			Filters::ProcessLinkAndFlagFiltersOfSection(a_section, a_forms, a_filters);
			if (a_forms.empty()) {
				return;
			}
			if (flags & kWeightFilter) {
				Filters::ProcessWeightFiltersOfSection(a_section, a_forms, a_filters);
			}
			if (flags & kValueFilter) {
				Filters::ProcessValueFiltersOfSection(a_section, a_forms, a_filters);
			}
		}
	} // namespace

	std::vector<RE::TESForm*> GetAllLoadedTypeFormsFromLineAndProcessFilters(Section a_section, std::string_view a_target)
	{
		if (a_section == kReferenceSection) {
			LOG_DEBUG("Cannot search for all references - returning NULL array.");
			return {};
		}
		const auto type = FormTypeOf(a_section);
		if (!type || !IsFormTypeSection(a_section)) {
			LOG_DEBUG("Section {} has no loaded forms of its own - no forms.", a_section);
			return {};
		}
		LOG_DEBUG("Looking for all forms, category>>{}", a_section);
		auto forms = CopyLoadedForms(*type);
		LOG_DEBUG("Found forms>>{}", forms.size());
		if (forms.empty()) {
			LOG_DEBUG("No forms found.");
			return forms;
		}
		const auto filters = Filters::GetAllFiltersFromLine(a_target.substr(1));
		if (!filters.empty()) {
			ApplyFilterStages(a_section, forms, filters);
		}
		LogFormsLeft(forms);
		return forms;
	}

	std::vector<RE::TESForm*> GetListedFormsFromLine(Section a_section, std::string_view a_target)
	{
		if (a_section != Section::kDebug && !IsFormTypeSection(a_section)) {
			LOG_DEBUG("Section {} has no forms of its own - no forms.", SectionNumber(a_section));
			return {};
		}
		std::vector<RE::TESForm*> forms;
		ForEachPiece(a_target.substr(1), ',', [&](std::string_view a_item) {
			const auto found = LookUpForm(a_item, NoForm::kRefused, FormTypeOf(a_section));
			if (found.ok && found.form) {
				forms.push_back(found.form);
			}
		});
		return forms;
	}
} // namespace Input

namespace Input::Filters
{
	using namespace literals;

	std::vector<TempModifier> GetAllFiltersFromLine(std::string_view a_text)
	{
		std::vector<TempModifier> filters;
		ForEachPiece(a_text, '+', [&](std::string_view a_piece) {
			const auto segment = ParseModifierSegment(a_piece);
			if (segment.ok) {
				LOG_DEBUG("New filter Name>>{}, Value>>{}", segment.name, segment.value);
				filters.push_back({ HashName(segment.name), segment.value });
			}
		});
		return filters;
	}
} // namespace Input::Filters
