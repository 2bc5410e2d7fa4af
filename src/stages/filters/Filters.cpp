/*
 * Selects the forms that a line's target stands for. For a "*" target it copies the game's loaded
 * forms of the section's type, parses the filters and runs them in fixed stages that erase from
 * the copy; for a "+" target it looks up each listed item. The game's array is locked only while
 * it is copied, so filtering and logging run outside the lock. In debug mode a separate pass over
 * the same text reports the pieces that narrow nothing, without touching the selection.
 */
#include "stages/filters/Filters.h"

#include <algorithm>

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
				// HasSection() is tested first, so SectionOf is asked only about rows that have a
				// section. Once found is true, later rows cannot reset it.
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
			// A copy would unlock the same array a second time in its destructor, so copying is
			// ruled out.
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
				// The inner block ends the lock's life before the logging below; what was seen
				// under the lock is carried out in noArray and skipped.
				const FormArrayLock lock(entry);
				const auto&         array = entry.forms;
				// An array without data cannot be walked, whatever its count says. A count of 0 is
				// an ordinary empty array and is not logged; any other count sets noArray.
				if (!array.data()) {
					noArray = !array.empty();
				} else {
					forms.reserve(array.size());
					for (RE::TESForm* form : array) {
						// Null slots are left out here because EraseForms and the filters
						// dereference each entry without a test of their own.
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

		// The filters of the pipeline's fixed stages and the filter flag a section needs for each (0: every
		// section takes it); the stage 3 filters are known to their own table.
		struct StageFilter
		{
			std::uint32_t hash;
			std::uint32_t flag;
		};

		// This table serves the debug report and does not drive the filtering. A filter name added
		// to one of these stages must be added here too, or ProblemOfPiece would say that it names
		// no filter although it works.
		constexpr StageFilter kStageFilters[]{
			{ "formid_excl"_h, 0 },
			{ "plugin_incl"_h, 0 },
			{ "plugin_excl"_h, 0 },
			{ "frml_incl"_h, 0 },
			{ "frml_excl"_h, 0 },
			{ "keyw_incl"_h, kKeywordFilters },
			{ "keyw_incl_any"_h, kKeywordFilters },
			{ "keyw_excl"_h, kKeywordFilters },
			{ "keyw_excl_any"_h, kKeywordFilters },
			{ "flt_weight"_h, kWeightFilter },
			{ "flt_value"_h, kValueFilter },
		};

		const StageFilter* FindStageFilter(std::uint32_t a_hash) noexcept
		{
			const auto found = std::ranges::find(kStageFilters, a_hash, &StageFilter::hash);
			return found != std::end(kStageFilters) ? found : nullptr;
		}

		bool IsBlank(char a_char) noexcept
		{
			return a_char == ' ' || a_char == '\t';
		}

		// What keeps a piece from narrowing the selection of a section; empty when nothing does.
		std::string_view ProblemOfPiece(Section a_section, std::string_view a_piece)
		{
			const auto segment = ParseModifierSegment(a_piece);
			if (!segment.ok) {
				return "is not written as name(value)";
			}
			// front() and back() need a name that is not empty, hence the test before them; an
			// empty name goes on to the hash lookups.
			if (!segment.name.empty() && (IsBlank(segment.name.front()) || IsBlank(segment.name.back()))) {
				return "has a blank before or after its name";
			}
			const std::uint32_t hash = HashName(segment.name);
			if (const StageFilter* const filter = FindStageFilter(hash)) {
				const bool taken = filter->flag == 0 || (GetSectionFilterFlags(a_section) & filter->flag) != 0;
				return taken ? std::string_view{} : "is a filter this section does not take";
			}
			if (Filters::TakesLinkOrFlagFilter(a_section, hash)) {
				return {};
			}
			// The section's own names were ruled out just above, so a hit among the names of all
			// sections is a real filter in the wrong place, such as weap_by_ammo on an ammunition
			// line.
			return Filters::IsLinkOrFlagFilter(hash) ? "is a filter this section does not take" : "names no filter";
		}

		void ApplyFilterStages(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters)
		{
			// Each stage walks all the filters of the line and acts on the names it knows, so line
			// order counts only within a stage: in flt_weight(>5)+keyw_incl(A) the keyword is
			// tested first, in a section that takes both.
			Filters::FilterArrayByFormIDs(a_forms, a_filters, a_section);
			const auto flags = GetSectionFilterFlags(a_section);
			if (flags & kKeywordFilters) {
				LOG_DEBUG("Processing keywords filter");
				Filters::ProcessKeywordFiltersOfSection(a_section, a_forms, a_filters);
			}
			Filters::ProcessLinkAndFlagFiltersOfSection(a_section, a_forms, a_filters);
			// With no forms left the weight and value stages are skipped, and with them their
			// reports of an unsupported comparison.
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

	// An empty result can mean a section without loaded forms or filters that removed everything;
	// only the log tells the two apart.
	std::vector<RE::TESForm*> GetAllLoadedTypeFormsFromLineAndProcessFilters(Section a_section, std::string_view a_target)
	{
		if (a_section == kReferenceSection) {
			LOG_DEBUG("Cannot search for all references - returning NULL array.");
			return {};
		}
		const auto type = FormTypeOf(a_section);
		// The type test also guards the dereference of type below.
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
		if (INI::bDebugMode) {
			// substr(1) throws on an empty target, so a caller must pass at least the leading
			// symbol.
			Filters::ReportIgnoredFilterPieces(a_section, a_target.substr(1));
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
			// An item that is refused or gives no form is dropped without ending the list. Order
			// and duplicates are kept: "+A,B,A" gives three entries when both names resolve.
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

	void ReportIgnoredFilterPiece(std::string_view a_piece, std::string_view a_problem)
	{
		REPORT("Filter piece \"{}\" {} - ignored, the selection is not narrowed by it.", a_piece, a_problem);
	}

	void ReportIgnoredFilterPieces(Section a_section, std::string_view a_text)
	{
		ForEachPiece(a_text, '+', [&](std::string_view a_piece) {
			if (a_piece.empty()) {
				return; // "*" alone, or a "+" at an end: nothing was meant
			}
			if (const auto problem = ProblemOfPiece(a_section, a_piece); !problem.empty()) {
				ReportIgnoredFilterPiece(a_piece, problem);
			}
		});
	}

	std::vector<TextModifier> GetAllFiltersFromLine(std::string_view a_text)
	{
		std::vector<TextModifier> filters;
		ForEachPiece(a_text, '+', [&](std::string_view a_piece) {
			const auto segment = ParseModifierSegment(a_piece);
			if (segment.ok) {
				LOG_DEBUG("New filter Name>>{}, Value>>{}", segment.name, segment.value);
				// A name that no stage knows is stored as well; its hash matches nothing later, so
				// it has no effect on the selection.
				filters.push_back({ HashName(segment.name), segment.value });
			}
		});
		return filters;
	}
} // namespace Input::Filters
