#include "stages/lists/EffectItems.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <unordered_map>

#include <RE/GameServices.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "foundation/Values.h"
#include "stages/lists/ListElements.h"

namespace Input::EffectItem
{
	namespace
	{
		constexpr std::size_t kFieldCount = 7;
		constexpr std::size_t kFirstGlobalField = 4;

		// The three globals of an entry, in field order, with the name their report gives them.
		struct GlobalField
		{
			RE::TESGlobal* RE::EffectItem::*member;
			const char*                     name;
		};
		constexpr std::array<GlobalField, kFieldCount - kFirstGlobalField> kGlobalFields{ {
			{ &RE::EffectItem::magGlobal, "Magniture" },
			{ &RE::EffectItem::areaGlobal, "Area" },
			{ &RE::EffectItem::durationGlobal, "Duration" },
		} };

		// The blocks this plugin allocated and has not freed, each with the list it was put in. Only these
		// are ever freed, and only when taken out of that list: the game may free a list's items itself
		// and its heap may give the same address to an item of another list, which must stay allocated.
		// An item the game made stays allocated when a line takes it out of a list.
		std::unordered_map<const RE::EffectItem*, const List*>& OwnItems()
		{
			static std::unordered_map<const RE::EffectItem*, const List*> items;
			return items;
		}

		void ReleaseIfOwn(const List& a_list, RE::EffectItem* a_item)
		{
			const auto found = OwnItems().find(a_item);
			if (found == OwnItems().end()) {
				return;
			}
			const bool inItsList = found->second == &a_list;
			OwnItems().erase(found);
			if (inItsList) {
				RE::GameHeapFree(a_item);
			} else {
				LOG_DEBUG("Effect item at {} is not the one the plugin made for this list (the game reused the block) - left allocated.", static_cast<const void*>(a_item));
			}
		}

		template <class T>
		[[nodiscard]] bool ReadNumber(std::string_view a_field, std::string_view a_entry, T& a_member)
		{
			const auto number = GetNumberFromString<T>(a_field);
			if (!number) {
				REPORT("Cannot convert to number from your input>>{}, part>>", a_entry);
				return false;
			}
			a_member = *number;
			return true;
		}

		[[nodiscard]] bool ReadGlobal(const GlobalField& a_global, std::string_view a_field, std::string_view a_entry, RE::EffectItem& a_item)
		{
			const auto global = LookUpForm(a_field, NoForm::kAllowed, RE::TESGlobal::FORMTYPE);
			if (!global.ok) {
				if (INI::bShowWarningsIfFormNotBuilt) {
					REPORT("Cannot convert to {} global from your input>>{}, part>>", a_global.name, a_entry);
				}
				return false;
			}
			a_item.*a_global.member = static_cast<RE::TESGlobal*>(global.form);
			return true;
		}

		// One field, by its index: the effect, magnitude, area, duration, then the three globals.
		[[nodiscard]] bool ReadField(std::size_t a_index, std::string_view a_field, std::string_view a_entry, RE::EffectItem& a_item)
		{
			switch (a_index) {
			case 0: {
				const auto effect = LookUpForm(a_field, NoForm::kRefused, RE::EffectSetting::FORMTYPE);
				if (!effect.ok) {
					return false;
				}
				a_item.effectSetting = static_cast<RE::EffectSetting*>(effect.form);
				return true;
			}
			case 1:
				return ReadNumber(a_field, a_entry, a_item.data.magnitude);
			case 2:
				return ReadNumber(a_field, a_entry, a_item.data.area);
			case 3:
				return ReadNumber(a_field, a_entry, a_item.data.duration);
			default:
				return ReadGlobal(kGlobalFields[a_index - kFirstGlobalField], a_field, a_entry, a_item);
			}
		}

		// The first item of the entry's effect. Null elements are passed over, and an array without
		// storage beside its count is not read.
		[[nodiscard]] RE::EffectItem** FindSameEffect(List& a_list, const RE::EffectItem& a_entry)
		{
			if (!Lists::HasUsableStorage(a_list)) {
				return nullptr;
			}
			const auto found = std::ranges::find_if(a_list, [&](const RE::EffectItem* a_item) { return a_item && IsSameEffect(*a_item, a_entry); });
			return found != a_list.end() ? found : nullptr;
		}
	} // namespace

	std::optional<EffectItemDataKest> GetFromString(std::string_view a_entry)
	{
		LOG_DEBUG("getting EffectItem starts from>>{}", a_entry);
		auto result = Lists::ZeroedRecord<EffectItemDataKest>();

		// Fields end at the next ":"; whatever follows the seventh is ignored.
		std::optional<std::string_view> rest = a_entry;
		for (std::size_t index = 0; index < kFieldCount; ++index) {
			if (!rest) {
				REPORT("Incorrect syntax for effect entry>>{}", a_entry);
				return std::nullopt;
			}
			const auto             colon = rest->find(':');
			const std::string_view field = rest->substr(0, colon);
			rest = colon == std::string_view::npos ? std::nullopt : std::optional(rest->substr(colon + 1));
			if (field.empty()) {
				REPORT("Lenght of current part is 0,Count>>{},string>>{}", index, field);
				return std::nullopt;
			}
			if (!ReadField(index, field, a_entry, result.data)) {
				return std::nullopt;
			}
		}
		result.Output();
		return result;
	}

	bool IsSameEffect(const RE::EffectItem& a_left, const RE::EffectItem& a_right) noexcept
	{
		return a_left.effectSetting == a_right.effectSetting;
	}

	void AddToArray(List& a_list, RE::EffectItem& a_entry)
	{
		if (!Lists::PrepareForAppend(a_list)) {
			return;
		}
		auto* const item = static_cast<RE::EffectItem*>(RE::GameHeapAllocateOrFail(sizeof(RE::EffectItem)));
		std::memcpy(static_cast<void*>(item), &a_entry, sizeof(RE::EffectItem));
		OwnItems().insert_or_assign(item, &a_list);
		a_list.push_back(item);
	}

	void RemoveFromArray(List& a_list, RE::EffectItem& a_entry)
	{
		RE::EffectItem** const found = FindSameEffect(a_list, a_entry);
		if (!found) {
			return;
		}
		RE::EffectItem* const item = *found;
		a_list.erase(found);
		ReleaseIfOwn(a_list, item);
	}

	void ReplaceInArray(List& a_list, RE::EffectItem& a_old, RE::EffectItem& a_new)
	{
		if (RE::EffectItem** const found = FindSameEffect(a_list, a_old)) {
			std::memcpy(static_cast<void*>(*found), &a_new, sizeof(RE::EffectItem));
		}
	}

	void ClearArray(List& a_list)
	{
		if (!Lists::HasUsableStorage(a_list)) {
			return;
		}
		for (RE::EffectItem* const item : a_list) {
			ReleaseIfOwn(a_list, item);
		}
		a_list.clear();
	}
} // namespace Input::EffectItem
