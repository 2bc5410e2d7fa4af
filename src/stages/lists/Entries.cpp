/*
 * Turns the text of one list entry into a record whose data member is filled from the entry's
 * fields. Each parser starts from a zeroed record, reads the leading form, then the remaining
 * parts from left to right, and gives up with an empty optional at the first part that fails, so a
 * caller never receives a half-filled record. The parsers are templates defined here, which is why
 * each one ends with explicit instantiations: other source files can link only against the
 * variants listed there.
 */
#include "stages/lists/Entries.h"

#include <optional>
#include <type_traits>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/Values.h"
#include "stages/lists/EntryFields.h"

namespace Input
{
	namespace
	{
		using Lists::EntryWords;
		using Lists::Fields;
		using Lists::LeadingForm;
		using Lists::ReadFormAndNumber;
		using Lists::ZeroedRecord;

		// Turns a parser's AllowNone flag into the lookup's policy for the leading form. The
		// instantiations below all pass false, so an entry without a leading form is refused; with
		// true the form could be null.
		template <bool AllowNone>
		constexpr NoForm kNoFormOf = AllowNone ? NoForm::kAllowed : NoForm::kRefused;

		// The form identifier a log line shows; 0 for no form.
		[[nodiscard]] std::uint32_t FormIDOf(const RE::TESForm* a_form) noexcept
		{
			// The null test keeps the log lines usable for a parser built with AllowNone, where
			// the form may be null.
			return a_form ? a_form->GetFormID() : 0;
		}
	} // namespace

	namespace PerkRankData
	{
		template <bool AllowNone>
		std::optional<PerkRankDataKest> GetFromString(std::string_view a_entry)
		{
			// Zeroing comes first because only perk and rank are assigned below; the record's
			// other bytes stay zero.
			auto       result = ZeroedRecord<PerkRankDataKest>();
			const auto read = ReadFormAndNumber<signed char>(a_entry, EntryWords{ "Perk rank", "perk rank" }, kNoFormOf<AllowNone>, RE::FormType::Perk);
			if (!read) {
				return std::nullopt;
			}
			// The cast relies on the lookup having been limited to the Perk form type.
			result.data.perk = static_cast<RE::BGSPerk*>(read->form);
			result.data.rank = read->number;
			return result;
		}

		// Using the true variant from another source file needs its own line here, otherwise the
		// program does not link.
		template std::optional<PerkRankDataKest> GetFromString<false>(std::string_view);
	} // namespace PerkRankData

	namespace Factions
	{
		template <bool AllowNone>
		std::optional<EntryFromString> GetFromString(std::string_view a_entry)
		{
			LOG_DEBUG("Faction rank init");
			auto       result = ZeroedRecord<EntryFromString>();
			// The rank is read as an unsigned byte but stored in a signed one: an entry rank of
			// 255 is stored as -1, and 200 as -56.
			const auto read = ReadFormAndNumber<unsigned char>(a_entry, EntryWords{ "FACT", "Rank" }, kNoFormOf<AllowNone>, RE::FormType::Faction);
			if (!read) {
				return std::nullopt;
			}
			result.data.faction = static_cast<RE::TESFaction*>(read->form);
			result.data.rank = static_cast<std::int8_t>(read->number); // the rank byte as it stands
			// Logs the number as it was read, so a rank stored as -1 shows as 255. The cast to int
			// prints it as a number rather than a character.
			LOG_DEBUG("new Faction elem,faction>>{:08X},rank>>{}", FormIDOf(read->form), static_cast<int>(read->number));
			return result;
		}

		template std::optional<EntryFromString> GetFromString<false>(std::string_view);
	} // namespace Factions

	namespace ContainerItem
	{
		template <bool AllowNone>
		std::optional<EntryFromString> GetFromString(std::string_view a_entry)
		{
			LOG_DEBUG("Cont item init");
			auto       result = ZeroedRecord<EntryFromString>();
			// No form type is demanded here, so the kind of object is not checked before it goes
			// into the record.
			const auto read = ReadFormAndNumber<int>(a_entry, EntryWords{ "CONT", "count" }, kNoFormOf<AllowNone>, kAnyFormType);
			if (!read) {
				return std::nullopt;
			}
			result.data.count = read->number;
			result.data.obj = read->form;
			LOG_DEBUG("new Container elem,formID>>{:08X},count>>{}", FormIDOf(read->form), read->number);
			return result;
		}

		template std::optional<EntryFromString> GetFromString<false>(std::string_view);
	} // namespace ContainerItem

	namespace Properties
	{
		// Reads "form:value:actorValue". Value is the type the middle number is parsed as, and it
		// also decides which member of third receives it.
		template <bool AllowNone, class Value>
		std::optional<EntryFromString> GetFromString(std::string_view a_entry)
		{
			LOG_DEBUG("Properties::EntryFromString init.");
			auto       result = ZeroedRecord<EntryFromString>();
			Fields     fields(a_entry);
			const auto form = LeadingForm(fields, a_entry, "Component data", kNoFormOf<AllowNone>, kAnyFormType);
			if (!form) {
				return std::nullopt;
			}
			const auto valueText = fields.Next();
			if (!valueText) {
				REPORT("Component data::No value for form>>{}", a_entry);
				return std::nullopt;
			}
			const auto value = GetNumberFromString<Value>(*valueText);
			if (!value) {
				REPORT("Component data::Cannot convert cound to a number>>{}", a_entry);
				return std::nullopt;
			}
			// Unlike the leading form, the actor value may be absent: "~" succeeds with a null
			// form, so second is then null. A form of another type is refused.
			const auto second = LookUpForm(fields.Rest(), NoForm::kAllowed, RE::FormType::ActorValue);
			if (!second.ok) {
				return std::nullopt;
			}
			result.data.first = form->form;
			result.data.second = second.form;
			// Chosen at compile time, so a float such as 2.5 goes into third.f unchanged instead
			// of being cut to 2 in third.i.
			if constexpr (std::is_floating_point_v<Value>) {
				result.data.third.f = static_cast<float>(*value);
			} else {
				result.data.third.i = static_cast<std::uint32_t>(*value);
			}
			return result;
		}

		template std::optional<EntryFromString> GetFromString<false, float>(std::string_view);
	} // namespace Properties

	namespace TUPLE
	{
		template <bool AllowNone>
		std::optional<TupleData> GetFromString(std::string_view a_entry)
		{
			LOG_DEBUG("TupleData init.");
			auto       result = ZeroedRecord<TupleData>();
			const auto read = ReadFormAndNumber<unsigned int>(a_entry, EntryWords{ "Component data", "cound" }, kNoFormOf<AllowNone>, kAnyFormType);
			if (!read) {
				return std::nullopt;
			}
			// An entry has no part for second, which therefore keeps its zero value.
			result.data.first = read->form;
			result.data.third.i = read->number;
			return result;
		}

		template std::optional<TupleData> GetFromString<false>(std::string_view);
	} // namespace TUPLE

	namespace StoryManagerQuestNode
	{
		namespace
		{
			// Both members are views into the entry's text, so they must not outlive it.
			struct HoursAndPosition
			{
				std::string_view hours;
				std::string_view position;
			};

			// An insert's hours end at the first "_" after the ":", so a quest's editor ID may hold "_".
			std::optional<HoursAndPosition> SplitInsertPosition(std::string_view a_rest)
			{
				const auto underscore = a_rest.find('_');
				if (underscore == std::string_view::npos) {
					return std::nullopt;
				}
				// For "24_3" this gives hours "24" and position "3". With a second underscore, as
				// in "24_3_1", the position text is "3_1".
				return HoursAndPosition{ a_rest.substr(0, underscore), a_rest.substr(underscore + 1) };
			}
		} // namespace

		// ForInsert selects the syntax: "quest:hours" when false, "quest:hours_position" when
		// true. Both fill the same record type, and without ForInsert the position stays zero.
		template <bool ForInsert>
		std::optional<EntryFromString> GetFromString(std::string_view a_entry)
		{
			LOG_DEBUG("SMQN init");
			auto       result = ZeroedRecord<EntryFromString>();
			Fields     fields(a_entry);
			// There is no AllowNone choice here: a quest is required in both variants.
			const auto quest = LeadingForm(fields, a_entry, "SMQN", NoForm::kRefused, RE::FormType::Quest);
			if (!quest) {
				return std::nullopt;
			}

			// Without an insert, everything after the quest is the hours text, and the empty
			// position is never read.
			HoursAndPosition texts{ fields.Rest(), {} };
			if constexpr (ForInsert) {
				const auto split = SplitInsertPosition(fields.Rest());
				if (!split) {
					REPORT("SMQN::No parameter delimeter _ to specify insert position>>{}", a_entry);
					return std::nullopt;
				}
				texts = *split;
			}
			const auto hours = GetNumberFromString<float>(texts.hours);
			if (!hours) {
				REPORT("SMQN::Cannot convert Hour to a number>>{}", a_entry);
				return std::nullopt;
			}
			if constexpr (ForInsert) {
				// An unsigned whole number that fits: a sign, a fraction, an exponent or too many digits
				// do not convert.
				const auto position = GetNumberFromString<unsigned int>(texts.position);
				if (!position) {
					REPORT("SMQN::Cannot convert insert position to a number>>{}, entry>>{}", texts.position, a_entry);
					return std::nullopt;
				}
				result.data.position = *position;
				LOG_DEBUG("Setting position for insert>>{}", *position);
			}
			result.data.quest = static_cast<RE::TESQuest*>(quest->form);
			result.data.hours = *hours;
			LOG_DEBUG("new SMQN entry,quest>>{:08X},hours>>{}", FormIDOf(quest->form), *hours);
			return result;
		}

		template std::optional<EntryFromString> GetFromString<false>(std::string_view);
		template std::optional<EntryFromString> GetFromString<true>(std::string_view);
	} // namespace StoryManagerQuestNode

	namespace ObjectModification
	{
		namespace
		{
			// Bits of the record's flags byte, built from the entry's last two numbers.
			constexpr std::uint8_t kOptional = 0x1;
			constexpr std::uint8_t kDontUseAll = 0x2;
		} // namespace

		template <bool AllowNone>
		std::optional<EntryFromString> GetFromString(std::string_view a_entry)
		{
			LOG_DEBUG("OMOD init");
			auto       result = ZeroedRecord<EntryFromString>();
			Fields     fields(a_entry);
			const auto mod = LeadingForm(fields, a_entry, "OMOD", kNoFormOf<AllowNone>, RE::FormType::ObjectModification);
			if (!mod) {
				return std::nullopt;
			}
			// The fields must be taken in this order, since each call to Next moves on through the
			// entry: level, then optional, with the remainder left for the last number.
			const auto levelText = fields.Next();
			if (!levelText) {
				REPORT("OMOD:::No properties for Level>>{}", a_entry);
				return std::nullopt;
			}
			const auto level = GetNumberFromString<signed char>(*levelText);
			if (!level) {
				REPORT("OMOD::Cannot convert level to a number>>{}", a_entry);
				return std::nullopt;
			}
			const auto optionalText = fields.Next();
			if (!optionalText) {
				REPORT("OMOD:::No properties for Optional>>{}", a_entry);
				return std::nullopt;
			}
			const auto optional = GetNumberFromString<unsigned char>(*optionalText);
			if (!optional) {
				REPORT("OMOD::Cannot convert optional to a number>>{}", a_entry);
				return std::nullopt;
			}
			const auto dontUseAll = GetNumberFromString<unsigned char>(fields.Rest());
			if (!dontUseAll) {
				REPORT("OMOD::Cannot convert dontuseall to a number>>{}", a_entry);
				return std::nullopt;
			}
			result.data.mod = static_cast<RE::BGSMod::Attachment::Mod*>(mod->form);
			result.data.level = *level;
			// Any nonzero number sets its bit, so the flags hold no other values: "mod:5:1:0"
			// gives level 5 and flags 1, optional 2 with 1 gives flags 3, and 0 with 7 gives flags
			// 2.
			result.data.flags = static_cast<std::uint8_t>((*optional ? kOptional : 0) | (*dontUseAll ? kDontUseAll : 0));
			// Shows the stored bits rather than the numbers typed; the shift brings the second bit
			// down so that both print as 0 or 1.
			LOG_DEBUG("New OMOD, Mod>>{:08X},level>>{},optional>{},DontUseAll>{}", FormIDOf(mod->form), static_cast<int>(*level),
					  result.data.flags & kOptional, (result.data.flags & kDontUseAll) >> 1);
			return result;
		}

		template std::optional<EntryFromString> GetFromString<false>(std::string_view);
	} // namespace ObjectModification
} // namespace Input
