/*
 * Stages, edits, writes and restores the attach parent keywords of weapons and armour. Edits work
 * on a StoredData copy of the form's keyword pointers; ApplyChanges then builds a new block from
 * that copy, points the form at it and records the old range, which Restore later puts back. Edits
 * arrive in two ways: AddRemoveForm handles one form at a time, while EditRemainingFormsOfLine
 * resolves a line once and applies it to many forms, and the two must produce the same lists.
 * Outside debug mode both take their looked-up keyword lists from g_keywordLists.
 */
#include "stages/lists/AttachParents.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <RE/GameServices.h>

#include "foundation/FormLookup.h"
#include "foundation/INI.h"
#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "foundation/Split.h"
#include "stages/filters/CustomFilters.h"
#include "stages/lists/RecentLookups.h"

namespace Input::AttachParentsArray
{
	namespace
	{
		constexpr RE::FormType kKeywordType = RE::FormType::Keyword;
		constexpr const char*  kCannotEditForm = "Critical error - cannot edit form.";

		// Gives 0 for a null form, so that the log lines can print list entries that may be null.
		std::uint32_t FormIDOf(const RE::TESForm* a_form) noexcept
		{
			return a_form ? a_form->GetFormID() : 0;
		}

		// Copies the form's keyword pointers, null ones included, without changing the form. Gives
		// nothing when CountRangeEntries refuses the range, so the loop below walks only a range
		// that passed that check.
		template <class T>
		std::optional<StoredData<T>> StageEntries(T* a_form)
		{
			const auto count = CountRangeEntries(a_form->GetFormID(), a_form->attachParents, RangeReport::LogOnly);
			if (!count) {
				return std::nullopt;
			}
			StoredData<T> staged;
			staged.form = a_form;
			// One place more than the form has now, so a single added keyword fits without a
			// second allocation: a form with 4 keywords gets room for 5.
			staged.entries.reserve(*count + 1);
			for (RE::BGSKeyword* const keyword : a_form->attachParents) {
				LOG_DEBUG("keyword formID>>{:08X}", FormIDOf(keyword));
				staged.entries.push_back(keyword);
			}
			LOG_DEBUG("APPR::Added {} entries from the form>>{:08X}", *count, a_form->GetFormID());
			return staged;
		}

		// The form's record, or null after telling the user that the form cannot be edited.
		template <class T>
		StoredData<T>* RecordOrReport(T* a_form, const char* a_report)
		{
			StoredData<T>* const record = a_form ? GetOrCreateStoredData(a_form, StoreOf<T>()) : nullptr;
			if (!record) {
				REPORT("{}", a_report);
			}
			return record;
		}

		// A keyword named by the text, or null (the lookup reports why).
		RE::BGSKeyword* LookUpKeyword(std::string_view a_text)
		{
			const auto found = LookUpForm(a_text, NoForm::kRefused, kKeywordType);
			return found.ok && found.form ? found.form->As<RE::BGSKeyword>() : nullptr;
		}

		// The keywords of a ","-list value, in order, duplicates kept, pieces not found left out: what the
		// lookups for each form would give.
		RecentLookups<std::vector<RE::BGSKeyword*>> g_keywordLists;

		// The lambda does the lookups for a text that the cache has to resolve. The result depends
		// on the text alone and not on the form, which is why one list can serve many forms.
		const std::vector<RE::BGSKeyword*>& KeywordsOfList(std::string_view a_value)
		{
			return g_keywordLists.Get(a_value, [](std::string_view a_text) {
				std::vector<RE::BGSKeyword*> keywords;
				ForEachPiece(a_text, ',', [&](std::string_view a_piece) {
					if (RE::BGSKeyword* const keyword = LookUpKeyword(a_piece)) {
						keywords.push_back(keyword);
					}
				});
				return keywords;
			});
		}

		// The first entry of the keyword. A form identifier names one form object of the game, so the
		// pointers are compared: reading every entry's identifier costs a cache miss per entry.
		template <class T>
		auto FindEntry(StoredData<T>& a_record, const RE::BGSKeyword* a_keyword)
		{
			return std::ranges::find(a_record.entries, a_keyword);
		}

		// Any type other than the weapon gets the armour label, so a third form type would need a
		// case of its own.
		template <class T>
		constexpr const char* kRestoreLabel = std::is_same_v<T, RE::TESObjectWEAP> ? "Restoring WEAP" : "Restoring ARMO";
	} // namespace

	// Replaces the form's range by the staged entries and stores what Restore needs to undo it.
	// The order matters: the record copies the old range before the form is given a new one.
	template <class T>
	void StoredData<T>::ApplyChanges()
	{
		LOG_DEBUG("---------------Applying AVDM Changes for {:08X}", form->GetFormID());
		// ownBlock starts as null and stays so for an empty list, because no block is allocated
		// for it.
		AttachParentsRestore<T> record{ form, form->attachParents, nullptr };
		if (entries.empty()) {
			vOldEntries.push_back(record);
			// An empty list is written as three null pointers, so the range has no first entry and
			// no size.
			form->attachParents = { nullptr, nullptr, nullptr };
			LOG_DEBUG("---------------Entries are empty - clearing original array.");
			return;
		}

		// The form will point straight into this block, so it comes from the game's heap, and
		// RestoreAttachParents gives it back to that same heap. With 3 entries and 8-byte pointers
		// it is 24 bytes.
		auto* const            first = static_cast<RE::BGSKeyword**>(RE::GameHeapAllocateOrFail(entries.size() * sizeof(RE::BGSKeyword*)));
		RE::BGSKeyword** const last = first + entries.size();
		LOG_DEBUG("NewObjectAddres>>{:08X}, LastAddress>>{:08X}", reinterpret_cast<std::uintptr_t>(first), reinterpret_cast<std::uintptr_t>(last));
		for (std::size_t index = 0; index < entries.size(); ++index) {
			LOG_DEBUG("placing {:08X} at {:08X}", FormIDOf(entries[index]), reinterpret_cast<std::uintptr_t>(first + index));
			first[index] = entries[index];
		}
		LOG_DEBUG("Addresses - First entry>>{:08X},Last entry>>{:08X}", reinterpret_cast<std::uintptr_t>(first), reinterpret_cast<std::uintptr_t>(last));
		// Set before the record is stored, since vOldEntries receives the record as it stands at
		// that moment.
		record.ownBlock = first;
		vOldEntries.push_back(record);
		// The end of the entries and the end of the block are the same address, because the block
		// is exactly as long as the list and has no spare room.
		form->attachParents = { first, last, last };
		LOG_DEBUG("New  AVDM addresses - First entry>>{:08X},Last entry>>{:08X},Last entry 2>>{:08X}", reinterpret_cast<std::uintptr_t>(first),
				  reinterpret_cast<std::uintptr_t>(last), reinterpret_cast<std::uintptr_t>(last));
	}

	// Passes StageEntries as the way to build a record, for FindOrStage to use when a_store has
	// none for the form.
	template <class T>
	StoredData<T>* GetOrCreateStoredData(T* a_form, Store<T>& a_store)
	{
		return a_form ? FindOrStage(a_store, a_form, StageEntries<T>) : nullptr;
	}

	// Appends without looking for duplicates, so adding a keyword twice lists it twice. a_keyword
	// must not be null, as its identifier is logged.
	template <class T>
	void AddToArray(StoredData<T>* a_record, RE::BGSKeyword* a_keyword)
	{
		LOG_DEBUG("Adding entry to vector>>>{:08X}", a_keyword->GetFormID());
		a_record->entries.push_back(a_keyword);
		a_record->changed = true;
	}

	// Takes out the first occurrence only: removing A from A, B, A leaves B, A. If the keyword is
	// not in the list, the changed flag keeps its value.
	template <class T>
	void RemoveFromArray(StoredData<T>* a_record, RE::BGSKeyword* a_keyword)
	{
		const auto found = FindEntry(*a_record, a_keyword);
		if (found != a_record->entries.end()) {
			a_record->entries.erase(found);
			a_record->changed = true;
		}
	}

	// Gives null for any operation other than these two. Callers have to test for that, because
	// AddRemoveForm calls the operation without checking it. The labels are compile-time hashes,
	// so two names with the same hash would not compile as cases of one switch.
	template <class T>
	KeywordOperation<T> OperationOf(std::uint32_t a_hash) noexcept
	{
		using namespace Input::literals;
		switch (a_hash) {
		case "add_APPR"_h:
			return AddToArray<T>;
		case "rmv_APPR"_h:
			return RemoveFromArray<T>;
		default:
			return nullptr;
		}
	}

	// The type_identity_t keeps a_operation out of template deduction: T comes from a_form alone.
	// The value is either "^" and a filter name or a list of keywords cut at ",". ResolveEdit
	// mirrors these rules for whole lines, so a change to one has to be made in the other.
	template <class T>
	void AddRemoveForm(T* a_form, std::string_view a_value, std::type_identity_t<KeywordOperation<T>> a_operation)
	{
		StoredData<T>* const record = RecordOrReport(a_form, kCannotEditForm);
		// The record is fetched before the empty value is noticed, so such an edit still stages
		// the form but leaves its list alone.
		if (!record || a_value.empty()) {
			return;
		}
		// Everything after "^" is one filter name; a "," in it does not cut it.
		if (a_value.front() == '^') {
			const std::string_view name = a_value.substr(1);
			const auto* const      filter = CustomFilters::GetFilterByNameAndCheckForSection(name, SectionOf(kKeywordType));
			if (!filter) {
				REPORT("Cannot find a filter with name>>{}", name);
				return;
			}
			for (RE::TESForm* const form : filter->forms) {
				if (auto* const keyword = form ? form->As<RE::BGSKeyword>() : nullptr) {
					a_operation(record, keyword);
				} else {
					LOG_DEBUG("Skipping a form of filter {} that is no keyword>>{:08X}", name, FormIDOf(form));
				}
			}
			return;
		}
		// Debug mode goes round the cache and looks every piece up again for each form, so that
		// the lookup's reports appear for each of them.
		if (INI::bDebugMode) {
			ForEachPiece(a_value, ',', [&](std::string_view a_piece) {
				if (RE::BGSKeyword* const keyword = LookUpKeyword(a_piece)) {
					a_operation(record, keyword);
				}
			});
			return;
		}
		for (RE::BGSKeyword* const keyword : KeywordsOfList(a_value)) {
			a_operation(record, keyword);
		}
	}

	namespace
	{
		// One add_APPR or rmv_APPR of a line, resolved for all its forms.
		struct LineEdit
		{
			bool                         add;
			std::vector<RE::BGSKeyword*> keywords; // what AddRemoveForm hands the operation, in order
		};

		// The edit of a_value, or nothing when a_value names a filter that is not there (AddRemoveForm
		// then reports it on every form, so the line takes the general way).
		std::optional<LineEdit> ResolveEdit(bool a_add, std::string_view a_value)
		{
			LineEdit edit{ a_add, {} };
			if (a_value.empty()) {
				return edit;
			}
			if (a_value.front() != '^') {
				// Copies the list, so the edit does not depend on what later lookups do to the
				// cache.
				edit.keywords = KeywordsOfList(a_value);
				return edit;
			}
			const auto* const filter = CustomFilters::GetFilterByNameAndCheckForSection(a_value.substr(1), SectionOf(kKeywordType));
			if (!filter) {
				return std::nullopt;
			}
			for (RE::TESForm* const form : filter->forms) {
				// Null forms and forms that are no keywords are left out, as AddRemoveForm skips
				// them.
				if (auto* const keyword = form ? form->As<RE::BGSKeyword>() : nullptr) {
					edit.keywords.push_back(keyword);
				}
			}
			return edit;
		}

		// All or nothing: one modifier that is neither an add nor a removal, or one filter that is
		// not found, refuses the whole line. No form is touched while the line is being resolved.
		template <class T>
		std::optional<std::vector<LineEdit>> ResolveLine(std::span<const CachedModifier> a_modifiers)
		{
			std::vector<LineEdit> edits;
			edits.reserve(a_modifiers.size());
			for (const CachedModifier& modifier : a_modifiers) {
				const KeywordOperation<T> operation = OperationOf<T>(modifier.hash);
				if (!operation) {
					return std::nullopt;
				}
				// Only the two operations of OperationOf get this far, so whatever is not an add
				// is a removal.
				auto edit = ResolveEdit(operation == AddToArray<T>, modifier.value.text);
				if (!edit) {
					return std::nullopt;
				}
				edits.push_back(std::move(*edit));
			}
			return edits;
		}

		// Goes through the keywords in order and once per occurrence, so a removal that names A
		// twice takes out up to two entries of A.
		template <class T>
		void ApplyLineEdit(StoredData<T>& a_record, const LineEdit& a_edit)
		{
			for (RE::BGSKeyword* const keyword : a_edit.keywords) {
				if (a_edit.add) {
					AddToArray(&a_record, keyword);
				} else {
					RemoveFromArray(&a_record, keyword);
				}
			}
		}
	} // namespace

	// Applies a whole line to many forms with its keywords resolved only once. False means that no
	// form was edited, so the caller can still run the line form by form without applying anything
	// twice; true means that the line is dealt with, even if some forms could not be staged.
	template <class T>
	bool EditRemainingFormsOfLine(std::span<T* const> a_forms, std::span<const CachedModifier> a_modifiers)
	{
		// The general way writes reports and log lines for each form, which this shortcut would
		// leave out.
		if (INI::bDebugMode) {
			return false;
		}
		const auto edits = ResolveLine<T>(a_modifiers);
		if (!edits) {
			return false;
		}
		for (T* const form : a_forms) {
			// A form that cannot be edited is only reported, and reports are not shown out of debug mode.
			if (StoredData<T>* const record = form ? GetOrCreateStoredData(form, StoreOf<T>()) : nullptr) {
				// The edits run in the order of the line, which shows in the result: on a list
				// without A, adding A and then removing it leaves no A, while the reverse order
				// leaves one.
				for (const LineEdit& edit : *edits) {
					ApplyLineEdit(*record, edit);
				}
			}
		}
		return true;
	}

	// The cached lists hold plain keyword pointers, which do not keep the forms they point to
	// alive.
	void ForgetLookedUpKeywords() noexcept
	{
		g_keywordLists.Forget();
	}

	// Both keywords must be found before the list is touched, so a failed lookup changes nothing.
	template <class T>
	void ProcessReplacing(T* a_form, std::string_view a_value)
	{
		StoredData<T>* const record = RecordOrReport(a_form, "Critical error - cannot edit form");
		if (!record) {
			return;
		}
		const auto comma = a_value.find(',');
		if (comma == std::string_view::npos) {
			REPORT("No comma in>>{}", a_value);
			return;
		}
		RE::BGSKeyword* const oldKeyword = LookUpKeyword(a_value.substr(0, comma));
		if (!oldKeyword) {
			return;
		}
		// Everything after the first "," is looked up as one text, further commas included.
		RE::BGSKeyword* const newKeyword = LookUpKeyword(a_value.substr(comma + 1));
		if (!newKeyword) {
			return;
		}
		const auto found = FindEntry(*record, oldKeyword);
		if (found == record->entries.end()) {
			return;
		}
		// The new keyword goes to the end and not into the old one's place: "A,D" on A, B, C gives
		// B, C, D. The iterator is not used after erase, which makes it invalid.
		record->entries.erase(found);
		record->entries.push_back(newKeyword);
		record->changed = true;
	}

	template <class T>
	void ClearArray(T* a_form)
	{
		if (StoredData<T>* const record = RecordOrReport(a_form, "Critical error - cannot edit form")) {
			// The changed flag is set even if the list was empty already. Keywords added later in
			// the pass go into the emptied list.
			record->entries.clear();
			record->changed = true;
		}
	}

	// Puts back the range a write replaced and frees the plugin's block.
	template <class T>
	void RestoreAttachParents(const AttachParentsRestore<T>& a_record)
	{
		LOG_DEBUG("{}", kRestoreLabel<T>);
		// The form gets its old range back before the block is freed, so it never points at freed
		// memory.
		a_record.form->attachParents = a_record.old;
		RE::GameHeapFree(a_record.ownBlock); // none for a list that was written empty
	}

// The templates are defined in this source file, so other files can link only against the
// instances made here. A further form type needs its own line below, and a new public template
// needs an entry in the macro. The final member has no semicolon, because each use of the macro
// supplies it.
#define VSMK_ATTACH_PARENTS_FOR(a_type)                                                                                                 \
	template struct StoredData<a_type>;                                                                                                 \
	template StoredData<a_type>*      GetOrCreateStoredData<a_type>(a_type*, Store<a_type>&);                                           \
	template void                     AddToArray<a_type>(StoredData<a_type>*, RE::BGSKeyword*);                                         \
	template void                     RemoveFromArray<a_type>(StoredData<a_type>*, RE::BGSKeyword*);                                    \
	template KeywordOperation<a_type> OperationOf<a_type>(std::uint32_t) noexcept;                                                      \
	template void                     AddRemoveForm<a_type>(a_type*, std::string_view, std::type_identity_t<KeywordOperation<a_type>>); \
	template bool                     EditRemainingFormsOfLine<a_type>(std::span<a_type* const>, std::span<const CachedModifier>);      \
	template void                     ProcessReplacing<a_type>(a_type*, std::string_view);                                              \
	template void                     ClearArray<a_type>(a_type*)

	VSMK_ATTACH_PARENTS_FOR(RE::TESObjectWEAP);
	VSMK_ATTACH_PARENTS_FOR(RE::TESObjectARMO);
#undef VSMK_ATTACH_PARENTS_FOR
} // namespace Input::AttachParentsArray

namespace Input
{
	// Ordinary overloads, one per form type, let a caller restore by the type of the record alone.
	// They also instantiate RestoreAttachParents, which is why the macro does not list it.
	void Restore(const AttachParentsRestore<RE::TESObjectWEAP>& a_record)
	{
		AttachParentsArray::RestoreAttachParents(a_record);
	}

	void Restore(const AttachParentsRestore<RE::TESObjectARMO>& a_record)
	{
		AttachParentsArray::RestoreAttachParents(a_record);
	}
} // namespace Input
