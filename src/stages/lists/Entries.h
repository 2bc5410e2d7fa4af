#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <RE/Forms.h>

#include "stages/lists/ListElements.h"

// The entries of the lists that hold records: one entry's text, the record it is parsed into and the
// equality by which remove and replace find an element. Each parser takes one entry (a value is cut
// at "," before), reads its fields cut at ":" from left to right and returns its record, or none when
// the text was refused, which the parser has reported. data is laid out as the game's
// element, every byte zero before the fields are set, so an add copies it into the list unchanged.
// AllowNone: whether "~" (no form) is accepted for the entry's form; the lists use false.
namespace Input::PerkRankData
{
	// "perk:rank": a perk (form type 106), a rank from -128 to 127.
	struct PerkRankDataKest
	{
		RE::PerkRankData data{};
	};

	template <bool AllowNone>
	[[nodiscard]] std::optional<PerkRankDataKest> GetFromString(std::string_view a_entry);
} // namespace Input::PerkRankData

namespace Input::Factions
{
	// "faction:rank": a faction (form type 13), a rank from 0 to 255.
	struct EntryFromString
	{
		RE::FACTION_RANK data{};
	};

	template <bool AllowNone>
	[[nodiscard]] std::optional<EntryFromString> GetFromString(std::string_view a_entry);
} // namespace Input::Factions

namespace Input::ContainerItem
{
	// "form:count": an item of any type and its count; never extra data.
	struct EntryFromString
	{
		RE::ContainerObject data{};
	};

	template <bool AllowNone>
	[[nodiscard]] std::optional<EntryFromString> GetFromString(std::string_view a_entry);
} // namespace Input::ContainerItem

namespace Input::Properties
{
	// "form1:value:form2": a form of any type, a number, and a form of type 32 or "~" for none.
	struct EntryFromString
	{
		RE::PropertyTuple data{};
	};

	// Value is the type of the number (float, the only one the lists use).
	template <bool AllowNone, class Value>
	[[nodiscard]] std::optional<EntryFromString> GetFromString(std::string_view a_entry);
} // namespace Input::Properties

namespace Input::TUPLE
{
	// "form:number": a component of a recipe or a damage type of a weapon; the curve stays null.
	struct TupleData
	{
		RE::CurveTuple data{};
	};

	template <bool AllowNone>
	[[nodiscard]] std::optional<TupleData> GetFromString(std::string_view a_entry);
} // namespace Input::TUPLE

namespace Input::StoryManagerQuestNode
{
	// A quest-node entry as the list stores it, followed by where an insert puts it (not stored).
	struct QuestEntryData : BGSStoryManagerQuestNode::QuestEntry
	{
		std::uint32_t position;
	};
	static_assert(offsetof(QuestEntryData, position) == sizeof(BGSStoryManagerQuestNode::QuestEntry));

	// "quest:hours": a quest (form type 91) and a delay in hours; for an insert "quest:hours_pos", the
	// position after the first "_" that follows the ":".
	struct EntryFromString
	{
		QuestEntryData data{};
	};

	template <bool ForInsert>
	[[nodiscard]] std::optional<EntryFromString> GetFromString(std::string_view a_entry);
} // namespace Input::StoryManagerQuestNode

namespace Input::ObjectModification
{
	// "omod:level:optional:dontuseall": an object modification (form type 152), a level from -128 to
	// 127 and two numbers from 0 to 255 whose being non-zero sets flag bits 0 and 1.
	struct EntryFromString
	{
		RE::BGSMod::Attachment::Mod::Data::Include data{};
	};

	template <bool AllowNone>
	[[nodiscard]] std::optional<EntryFromString> GetFromString(std::string_view a_entry);
} // namespace Input::ObjectModification

// Per kind: whether a list element is the parsed entry (remove and replace take the first one that
// is), and which fields a replace writes into the element it found.
namespace Input::Entries
{
	using Lists::IsSameForm;

	[[nodiscard]] inline bool SameBits(RE::BGSTypedFormValuePair::SharedVal a_left, RE::BGSTypedFormValuePair::SharedVal a_right) noexcept
	{
		return std::bit_cast<std::uint32_t>(a_left) == std::bit_cast<std::uint32_t>(a_right);
	}

	[[nodiscard]] inline bool IsSame(const RE::PerkRankData& a_element, const RE::PerkRankData& a_entry) noexcept
	{
		return IsSameForm(a_element.perk, a_entry.perk) && a_element.rank == a_entry.rank;
	}
	inline void CopyReplacedFields(RE::PerkRankData& a_element, const RE::PerkRankData& a_entry) noexcept
	{
		a_element.perk = a_entry.perk;
		a_element.rank = a_entry.rank;
	}

	[[nodiscard]] inline bool IsSame(const RE::FACTION_RANK& a_element, const RE::FACTION_RANK& a_entry) noexcept
	{
		return IsSameForm(a_element.faction, a_entry.faction) && a_element.rank == a_entry.rank;
	}
	inline void CopyReplacedFields(RE::FACTION_RANK& a_element, const RE::FACTION_RANK& a_entry) noexcept
	{
		a_element.faction = a_entry.faction;
		a_element.rank = a_entry.rank;
	}

	// Only an element without extra data can match a parsed entry, which never has any.
	[[nodiscard]] inline bool IsSame(const RE::ContainerObject& a_element, const RE::ContainerObject& a_entry) noexcept
	{
		return IsSameForm(a_element.obj, a_entry.obj) && a_element.count == a_entry.count && a_element.itemExtra == a_entry.itemExtra;
	}
	inline void CopyReplacedFields(RE::ContainerObject& a_element, const RE::ContainerObject& a_entry) noexcept
	{
		a_element.count = a_entry.count;
		a_element.obj = a_entry.obj;
		a_element.itemExtra = a_entry.itemExtra;
	}

	// The value by its bits (so 1 and 1.0 match, 0 and -0 do not); no second form matches no second form.
	[[nodiscard]] inline bool IsSame(const RE::PropertyTuple& a_element, const RE::PropertyTuple& a_entry) noexcept
	{
		const bool sameSecond = (!a_element.second && !a_entry.second) || IsSameForm(a_element.second, a_entry.second);
		return IsSameForm(a_element.first, a_entry.first) && SameBits(a_element.third, a_entry.third) && sameSecond;
	}
	inline void CopyReplacedFields(RE::PropertyTuple& a_element, const RE::PropertyTuple& a_entry) noexcept
	{
		a_element.first = a_entry.first;
		a_element.second = a_entry.second;
		a_element.third = a_entry.third;
	}

	// The curve is not compared; a replace writes the entry's (null) curve.
	[[nodiscard]] inline bool IsSame(const RE::CurveTuple& a_element, const RE::CurveTuple& a_entry) noexcept
	{
		return IsSameForm(a_element.first, a_entry.first) && SameBits(a_element.third, a_entry.third);
	}
	inline void CopyReplacedFields(RE::CurveTuple& a_element, const RE::CurveTuple& a_entry) noexcept
	{
		a_element.first = a_entry.first;
		a_element.second = a_entry.second;
		a_element.third = a_entry.third;
	}

	// Hours compare as floats: NaN matches nothing, 0 matches -0. A replace keeps the last 8 bytes.
	[[nodiscard]] inline bool IsSame(const BGSStoryManagerQuestNode::QuestEntry& a_element, const BGSStoryManagerQuestNode::QuestEntry& a_entry) noexcept
	{
		return IsSameForm(a_element.quest, a_entry.quest) && a_element.hours == a_entry.hours;
	}
	inline void CopyReplacedFields(BGSStoryManagerQuestNode::QuestEntry& a_element, const BGSStoryManagerQuestNode::QuestEntry& a_entry) noexcept
	{
		a_element.quest = a_entry.quest;
		a_element.hours = a_entry.hours;
	}

	[[nodiscard]] inline bool IsSame(const RE::BGSMod::Attachment::Mod::Data::Include& a_element, const RE::BGSMod::Attachment::Mod::Data::Include& a_entry) noexcept
	{
		return IsSameForm(a_element.mod, a_entry.mod) && a_element.level == a_entry.level && a_element.flags == a_entry.flags;
	}
	inline void CopyReplacedFields(RE::BGSMod::Attachment::Mod::Data::Include& a_element, const RE::BGSMod::Attachment::Mod::Data::Include& a_entry) noexcept
	{
		a_element.mod = a_entry.mod;
		a_element.level = a_entry.level;
		a_element.flags = a_entry.flags;
	}
} // namespace Input::Entries
