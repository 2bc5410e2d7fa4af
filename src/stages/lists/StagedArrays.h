#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <RE/BSTRange.h>
#include <RE/Forms.h>
#include <RE/Forms/Leveled.h>
#include <RE/Forms/Records.h>
#include <RE/TESCondition.h>
#include <RE/TESForm.h>

#include "foundation/Log.h"

// Changes to game-owned arrays (AVM entries, attach parents of weapons and armors, leveled-list
// entries) are staged during a pass and written at its end; before a data reset every written array is
// given back as the game had it.
namespace Input
{
	// What one write replaced, one record type per staged kind, so the restore before the next data
	// reset can put it back; each record owns the plugin's block the write put in the form's place (null
	// when the write allocated none), and the restore frees it.

	// An AVM data form's entry range; the block holds the plugin's entries behind their count word.
	struct AVMDataRestore
	{
		BGSAVMData*                      form;
		RE::BSTRange<RE::AVMData::Entry> old;
		RE::AVMData::Entry*              ownBlock;
	};

	// The attach parents of a weapon or an armor.
	template <class T>
	struct AttachParentsRestore
	{
		T*                            form;
		RE::BSTRange<RE::BGSKeyword*> old;
		RE::BGSKeyword**              ownBlock;
	};

	// A condition list the plugin made, held by the written entry at that position (the first that
	// holds it).
	struct WrittenCondition
	{
		std::size_t       entry;
		RE::TESCondition* condition;
	};

	// A leveled list's entry array and count, and the condition lists the plugin made that its written
	// entries hold: the restore frees those the array it gives back does not hold.
	struct LeveledListRestore
	{
		RE::TESLeveledListForm*       form;
		RE::LEVELED_OBJECT*           oldEntries;
		std::uint8_t                  oldCount;
		RE::LEVELED_OBJECT*           ownBlock;
		std::vector<WrittenCondition> createdConditions;
	};

	using RestoreRecord = std::variant<AVMDataRestore, AttachParentsRestore<RE::TESObjectWEAP>, AttachParentsRestore<RE::TESObjectARMO>, LeveledListRestore>;

	// Undo one write each; defined with their kinds.
	void Restore(const AVMDataRestore& a_record);
	void Restore(const AttachParentsRestore<RE::TESObjectWEAP>& a_record);
	void Restore(const AttachParentsRestore<RE::TESObjectARMO>& a_record);
	void Restore(const LeveledListRestore& a_record);

	// Every write since the last restore, in order of writing. Lives across passes and runs on request.
	inline std::vector<RestoreRecord> vOldEntries;

	// The staged records of one kind for the current pass: in order of creation, at most one per form
	// identifier. Records keep their address while the store grows, and a form's record is found without
	// walking the store, so a line that stages every loaded form stays linear.
	template <class Record>
	class StagedStore
	{
	public:
		// The record found or added last answers first: the modifiers of one line ask for the same form
		// one after the other. Then the one created after it: a "*" or "+" line asks for its forms in the
		// order an earlier line of the same forms created their records. Both tests compare the form's
		// address with one kept beside the records, so a form whose record is found is not read at all;
		// only a form that neither test finds is looked up by its identifier in the index.
		[[nodiscard]] Record* Find(const RE::TESForm& a_form)
		{
			if (_last && _lastForm == &a_form) {
				return _last;
			}
			const std::size_t next = _last ? _lastIndex + 1 : 0;
			if (next < _forms.size() && _forms[next] == &a_form) {
				return Remember(a_form, next);
			}
			return FindByFormID(a_form);
		}

		Record& Add(const RE::TESForm& a_form, Record&& a_record)
		{
			Record& added = _records.emplace_back(std::move(a_record));
			_addresses.push_back(&added);
			_forms.push_back(&a_form);
			_byFormID.emplace(a_form.GetFormID(), _records.size() - 1);
			return *Remember(a_form, _records.size() - 1);
		}

		[[nodiscard]] std::size_t size() const noexcept { return _records.size(); }
		[[nodiscard]] bool        empty() const noexcept { return _records.empty(); }
		[[nodiscard]] auto        begin() noexcept { return _records.begin(); }
		[[nodiscard]] auto        end() noexcept { return _records.end(); }
		[[nodiscard]] auto        begin() const noexcept { return _records.begin(); }
		[[nodiscard]] auto        end() const noexcept { return _records.end(); }

		void clear() noexcept
		{
			_last = nullptr;
			_lastForm = nullptr;
			_byFormID.clear();
			_forms.clear();
			_addresses.clear();
			_records.clear();
		}

	private:
		// Out of line, so that the two guesses above stay inlined where they are asked.
		[[gnu::noinline]] Record* FindByFormID(const RE::TESForm& a_form)
		{
			const auto found = _byFormID.find(a_form.GetFormID());
			if (found == _byFormID.end()) {
				return nullptr;
			}
			return Remember(a_form, found->second);
		}

		Record* Remember(const RE::TESForm& a_form, std::size_t a_index) noexcept
		{
			_lastForm = &a_form;
			_lastIndex = a_index;
			_last = _addresses[a_index];
			return _last;
		}

		std::deque<Record>                             _records;   // a deque's elements stay where they are
		std::vector<Record*>                           _addresses; // of _records, in the same order
		std::vector<const RE::TESForm*>                _forms;     // whose records they are, in the same order
		std::unordered_map<std::uint32_t, std::size_t> _byFormID;  // the place in _records
		Record*                                        _last{ nullptr };
		const RE::TESForm*                             _lastForm{ nullptr };
		std::size_t                                    _lastIndex{ 0 };
	};

	// A new record of a_form in a_store, made by a_create(a_form); null when a_create gives nothing.
	template <class Record, class Form, class Create>
	[[gnu::noinline]] Record* Stage(StagedStore<Record>& a_store, Form* a_form, Create& a_create)
	{
		auto created = a_create(a_form);
		if (!created) {
			LOG_DEBUG("DATA NOT VALID - not creating.");
			return nullptr;
		}
		LOG_DEBUG("Created new stored data for formID>>{:08X}", a_form->GetFormID());
		return &a_store.Add(*a_form, std::move(*created));
	}

	// The record of a_form in a_store, staged by a_create(a_form) on its first use in the pass. a_create
	// gives a Record, or nothing when the form's array cannot be staged; then null. The record found
	// (every use after the first) stays inline; staging is out of line.
	template <class Record, class Form, class Create>
	Record* FindOrStage(StagedStore<Record>& a_store, Form* a_form, Create&& a_create)
	{
		if (Record* const found = a_store.Find(*a_form)) {
			LOG_DEBUG("Found stored data,formID>>{:08X}", a_form->GetFormID());
			return found;
		}
		return Stage(a_store, a_form, a_create);
	}

	// How the staging of a game range reports a form it cannot stage: AVM data forms tell the user on
	// the console as well, attach parents only log.
	enum class RangeReport
	{
		ConsoleAndLog,
		LogOnly,
	};

	// The number of elements of a form's range, or nothing when its pointers are not a valid range (the
	// form then cannot be staged). A range without a first element holds none.
	template <class T>
	[[nodiscard]] std::optional<std::size_t> CountRangeEntries(std::uint32_t a_formID, const RE::BSTRange<T>& a_range, RangeReport a_report)
	{
		const auto first = reinterpret_cast<std::uintptr_t>(a_range._first);
		const auto last = reinterpret_cast<std::uintptr_t>(a_range._last);
		const auto storageEnd = reinterpret_cast<std::uintptr_t>(a_range._storageEnd);
		LOG_DEBUG("Getting entries from form>>{:08X},First entry>>{:08X},Last entry>>{:08X},Last entry 2>>{:08X}", a_formID, first, last, storageEnd);
		const auto tell = [a_report](const std::string& a_text) {
			if (a_report == RangeReport::ConsoleAndLog) {
				REPORT("{}", a_text);
			} else {
				LOG_DEBUG("{}", a_text);
			}
		};
		if (first == 0) {
			if (INI::bDebugMode) {
				tell(fmt::format("No first entry in form>>{:08X}", a_formID));
			}
			return 0;
		}
		if (last == 0) {
			if (INI::bDebugMode) {
				tell(fmt::format("No last entry in form>>{:08X}. DATA IS NOT VALID - CANNOT EDIT THIS FORM", a_formID));
			}
			return std::nullopt;
		}
		if (last < first) {
			LOG_DEBUG("Last entry is less than first entry - should not happen - CANNOT EDIT THIS FORM>>{:08X}. {:08X} vs {:08X}", a_formID, last, first);
			return std::nullopt;
		}
		const std::size_t count = (last - first) / sizeof(T);
		LOG_DEBUG("Difference between pointers>>{}", count);
		if ((last - first) % sizeof(T) != 0) {
			LOG_DEBUG("Pointers of entries are messed up - should not happen - CANNOT EDIT THIS FORM>>{:08X}. {:08X} vs {:08X}, diff>>{}", a_formID, last, first, count);
			return std::nullopt;
		}
		return count;
	}

	// Writes the changed records of one store to their forms, then drops every record of it (also when a
	// write fails midway, so no record outlives its pass).
	template <class Store>
	void ProcessAndClearArray(Store& a_store, std::string_view a_label)
	{
		if (a_store.empty()) {
			return;
		}
		struct ClearOnExit
		{
			Store& store;
			~ClearOnExit() { store.clear(); }
		} const clear{ a_store };

		LOG_DEBUG("Applying changes for {} array.", a_label);
		for (auto& record : a_store) {
			if (record.changed) {
				record.ApplyChanges();
				LOG_DEBUG("Applied changes for>>{:08X}", record.form->GetFormID());
			}
		}
	}

	// The end of a pass or of a run on request: empties the named conditions and the custom filters,
	// then writes every staged change and empties the staging.
	void ApplyAndClearStoredArrays();

	// Before a data reset, under the processing lock: puts back every array the plugin wrote, the last
	// write first, and frees the plugin's blocks.
	void RestoreOldEnries();
} // namespace Input
