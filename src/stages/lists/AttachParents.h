#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include <RE/Forms/Items.h>
#include <RE/Forms/Records.h>
#include <RE/Forms/Weapon.h>

#include "foundation/CachedValues.h"
#include "stages/lists/StagedArrays.h"

// The attach-parent keywords of weapons and armors (add_APPR, rmv_APPR, rpl_APPR, clr_APPR). A pass
// edits a staged copy of the form's array; the end of the pass writes it in a block of the plugin's,
// and the restore before a data reset gives the game's array back. Each function exists for
// RE::TESObjectWEAP and RE::TESObjectARMO.
namespace Input::AttachParentsArray
{
	template <class T>
	inline constexpr bool kHasAttachParents = std::is_same_v<T, RE::TESObjectWEAP> || std::is_same_v<T, RE::TESObjectARMO>;
	template <class T>
	struct StoredData
	{
		static_assert(kHasAttachParents<T>);

		// Writes the staged keywords to the form and remembers the old range for the restore. An empty
		// list writes three null pointers; the game's array is kept for the restore, never freed.
		void ApplyChanges();

		bool                         changed{ false };
		T*                           form{ nullptr };
		std::vector<RE::BGSKeyword*> entries; // in the form's order; may hold the game's null elements
	};

	template <class T>
	using Store = StagedStore<StoredData<T>>;

	inline Store<RE::TESObjectWEAP> v_WeaponBGSEntries;
	inline Store<RE::TESObjectARMO> v_ArmorBGSEntries;

	// The store of the form type.
	template <class T>
	[[nodiscard]] Store<T>& StoreOf() noexcept
	{
		if constexpr (std::is_same_v<T, RE::TESObjectWEAP>) {
			return v_WeaponBGSEntries;
		} else {
			return v_ArmorBGSEntries;
		}
	}

	// The form's staged record in a_store, made from the form's array on its first use in the pass;
	// null when the form's range is not valid.
	template <class T>
	[[nodiscard]] StoredData<T>* GetOrCreateStoredData(T* a_form, Store<T>& a_store);

	template <class T>
	using KeywordOperation = void (*)(StoredData<T>*, RE::BGSKeyword*);

	// Appends the keyword (duplicates allowed) and marks the record changed.
	template <class T>
	void AddToArray(StoredData<T>* a_record, RE::BGSKeyword* a_keyword);
	// Erases the first entry with the keyword's form identifier and marks the record changed; without
	// one, nothing changes.
	template <class T>
	void RemoveFromArray(StoredData<T>* a_record, RE::BGSKeyword* a_keyword);

	// The operation of add_APPR (AddToArray) or rmv_APPR (RemoveFromArray); null for any other modifier.
	template <class T>
	[[nodiscard]] KeywordOperation<T> OperationOf(std::uint32_t a_hash) noexcept;

	// add_APPR / rmv_APPR: a_operation on every keyword of the value, a ","-list of keywords or "^" and
	// the name of a custom filter of keywords.
	template <class T>
	void AddRemoveForm(T* a_form, std::string_view a_value, std::type_identity_t<KeywordOperation<T>> a_operation);
	// The forms after the first of a line whose modifiers are all add_APPR and rmv_APPR, with the same
	// results as AddRemoveForm for each form and modifier in turn: the keywords of each value are
	// resolved once for the line, and each form's staged record is found once. Only out of debug mode,
	// whose log and reports have lines for each form. Does nothing and gives false when the line has
	// another modifier or a value that names no filter, or in debug mode; the caller then dispatches
	// form by form.
	template <class T>
	[[nodiscard]] bool EditRemainingFormsOfLine(std::span<T* const> a_forms, std::span<const CachedModifier> a_modifiers);
	// Ends the reuse of the keywords looked up for add_APPR and rmv_APPR values: the end of a pass or a
	// run calls it, since the forms a text names are only known to stay the same within one.
	void ForgetLookedUpKeywords() noexcept;
	// rpl_APPR "Old,New": the first entry equal to Old is erased and New appended at the end.
	template <class T>
	void ProcessReplacing(T* a_form, std::string_view a_value);
	// clr_APPR: empties the staged list and marks it changed, also when it was empty already.
	template <class T>
	void ClearArray(T* a_form);
} // namespace Input::AttachParentsArray
