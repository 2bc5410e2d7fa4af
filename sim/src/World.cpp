/*
 * Answers form lookups, tracks the locks on the form arrays and writes plugins and forms back as
 * JSON. Forms are found through maps keyed by editor ID, form ID and address. Locking here blocks
 * nobody: Lock and Unlock only keep a depth for each form type, and misuse goes to the fault log.
 */
#include "World.h"

#include <fmt/format.h>

namespace sim::detail
{
	World::~World()
	{
		for (void* block : _blocks) {
			// A block may have been freed already, so just those still live are freed here.
			if (_heap.IsLive(block)) {
				_heap.Free(block);
			}
		}
	}

	RE::TESForm* World::ByEditorID(std::string_view a_editorID) const
	{
		const auto found = _byEditorID.find(a_editorID);
		return found != _byEditorID.end() ? found->second.form : nullptr;
	}

	RE::TESForm* World::ByFormID(std::uint32_t a_formID) const
	{
		const auto found = _byFormID.find(a_formID);
		return found != _byFormID.end() ? found->second.form : nullptr;
	}

	RE::TESForm* World::LookupByEditorID(std::string_view a_editorID)
	{
		// Counted before the search, so misses count too; ByEditorID searches without counting.
		++_editorIDLookups;
		return ByEditorID(a_editorID);
	}

	RE::TESForm* World::LookupByFormID(std::uint32_t a_formID)
	{
		++_formIDLookups;
		return ByFormID(a_formID);
	}

	// Turns a lock word's address into its form type by its distance from the first one, without
	// reading through the pointer. Two strides past the first gives 2; one byte past it is no
	// multiple of the stride and gives nothing. Testing word < first comes first because the
	// unsigned subtraction would wrap.
	std::optional<std::size_t> World::LockedType(const std::uint64_t* a_lockWord) const noexcept
	{
		const auto     first = reinterpret_cast<std::uintptr_t>(&_dataHandler->formArrays[0].lock);
		const auto     word = reinterpret_cast<std::uintptr_t>(a_lockWord);
		constexpr auto stride = sizeof(RE::TESFormArrayEntry);
		if (word < first || (word - first) % stride != 0 || (word - first) / stride >= RE::TESDataHandler::kFormTypeSlots) {
			return std::nullopt;
		}
		return (word - first) / stride;
	}

	void World::Lock(const std::uint64_t* a_lockWord)
	{
		const auto type = LockedType(a_lockWord);
		if (!type) {
			_faults.Record(fmt::format("form arrays: lock of {}, which is no form array's lock word", fmt::ptr(a_lockWord)));
			return;
		}
		const std::scoped_lock lock(_lockMutex);
		++_lockDepth[*type];
	}

	void World::Unlock(const std::uint64_t* a_lockWord)
	{
		const auto type = LockedType(a_lockWord);
		if (!type) {
			_faults.Record(fmt::format("form arrays: unlock of {}, which is no form array's lock word", fmt::ptr(a_lockWord)));
			return;
		}
		const std::scoped_lock lock(_lockMutex);
		// Stops at zero, so a surplus unlock is recorded and cannot cancel a later lock.
		if (_lockDepth[*type] == 0) {
			_faults.Record(fmt::format("form arrays: unlock of type {}, which is not locked", *type));
			return;
		}
		--_lockDepth[*type];
	}

	int World::LockDepth(std::uint8_t a_formType) const
	{
		const std::scoped_lock lock(_lockMutex);
		return a_formType < _lockDepth.size() ? _lockDepth[a_formType] : 0;
	}

	Json World::PluginsToJson() const
	{
		Json plugins = Json::array();
		for (const auto& plugin : _plugins) {
			plugins.push_back(plugin);
		}
		return plugins;
	}

	// Forms are written as "Plugin.esm~hex", which names them whether or not they have an editor ID.
	Json World::FormToText(const void* a_form) const
	{
		if (!a_form) {
			return nullptr;
		}
		const auto found = _byAddress.find(a_form);
		// Searches by address alone, so a pointer to no known form is reported as text and never
		// dereferenced.
		if (found == _byAddress.end()) {
			return fmt::format("unknown form at {}", fmt::ptr(a_form));
		}
		// A local ID of 0x800 is padded to six digits, as in "Plugin.esm~000800".
		return fmt::format("{}~{:06X}", _plugins[found->second->plugin], found->second->localID);
	}

	Json World::FormsToJson() const
	{
		Json forms = Json::array();
		for (const auto& record : _forms) {
			Json form = Json::object();
			form["type"] = record->layout->name;
			form["plugin"] = _plugins[record->plugin];
			form["id"] = fmt::format("{:06X}", record->localID);
			if (!record->editorID.empty()) {
				form["editorID"] = record->editorID;
			}
			// Merged last: a layout member sharing a key with the fields above would replace that
			// field's value.
			form.update(MembersToJson(record->memory.get(), record->layout->members));
			forms.push_back(std::move(form));
		}
		return forms;
	}
} // namespace sim::detail
