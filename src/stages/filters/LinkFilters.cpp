// The filters of a few sections' own links and flags (stage 3) and the weight and value comparisons
// (stages 4 and 5). Each resolves its value once, then walks the candidate list once and erases in place,
// so the forms that stay keep the game's order.

#include <algorithm>
#include <concepts>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include <FormTypeTable.h>
#include <RE/Forms.h>

#include "foundation/Flags.h"
#include "foundation/Log.h"
#include "foundation/Sections.h"
#include "foundation/Split.h"
#include "foundation/Values.h"
#include "stages/filters/FilterValues.h"
#include "stages/filters/Filters.h"

namespace Input::Filters
{
	// A weight or value filter's comparison: the operator (below) and the number it compares with.
	struct ComparisonData
	{
		std::int32_t op{ 0 };
		double       value{ 0.0 };
	};

	namespace
	{
		using namespace literals;

		enum ComparisonOperator : std::int32_t
		{
			kNoComparison = 0,
			kEqual = 1,
			kNotEqual = 2,
			kGreater = 3,
			kLess = 4,
		};

		// ---- Links ----

		// The forms a link filter's value names, as the link's type; none when a "^Name" found no filter.
		template <class Link>
		std::optional<std::vector<Link*>> ReadLinks(std::string_view a_value)
		{
			const auto forms = ReadFilterForms(a_value, kSectionOf<Link>, false);
			if (!forms) {
				return std::nullopt;
			}
			std::vector<Link*> links;
			links.reserve(forms->size());
			for (RE::TESForm* form : *forms) {
				if (auto* link = form->As<Link>()) {
					links.push_back(link);
				}
			}
			return links;
		}

		// The ammunition a weapon fires; a weapon without its data record or ammunition block has none.
		const RE::TESAmmo* AmmoOf(const RE::TESObjectWEAP& a_weapon) noexcept
		{
			const RE::WeaponData* const data = a_weapon.weaponData;
			return data && data->WeaponAmmo ? data->WeaponAmmo->ammo : nullptr;
		}

		bool IsProjectileOf(const RE::BGSProjectile& a_projectile, const RE::TESAmmo& a_ammo) noexcept
		{
			return a_ammo.projectile == &a_projectile;
		}

		bool IsAmmoOf(const RE::TESAmmo& a_ammo, const RE::TESObjectWEAP& a_weapon) noexcept
		{
			return AmmoOf(a_weapon) == &a_ammo;
		}

		bool UsesAmmo(const RE::TESObjectWEAP& a_weapon, const RE::TESAmmo& a_ammo) noexcept
		{
			return AmmoOf(a_weapon) == &a_ammo;
		}

		bool IsOfRace(const RE::TESNPC& a_npc, const RE::TESRace& a_race) noexcept
		{
			return a_npc.race == &a_race;
		}

		bool HasBenchKeyword(const RE::BGSConstructibleObject& a_recipe, const RE::BGSKeyword& a_keyword) noexcept
		{
			return a_recipe.benchKeyword == &a_keyword;
		}
	} // namespace

	// A link filter: a form matches when a_linked holds for it and any form of the value. Keep true keeps
	// the matching forms, false removes them. A value that resolved to nothing keeps nothing or removes
	// nothing; an unknown "^Name" changes nothing.
	template <bool Keep, class Form, class Link, class Linked>
	void ProcessFiltersByFormsAlt(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, Linked a_linked)
	{
		const auto links = ReadLinks<Link>(a_value);
		if (!links) {
			return;
		}
		if (links->empty()) {
			ApplyEmptyFilterValue(a_forms, Keep, "Removing forms");
			return;
		}
		EraseForms(a_forms, [&](RE::TESForm& a_form) {
			const Form& form = OfSectionType<Form>(a_form);
			const bool  matches = std::ranges::any_of(*links, [&](const Link* a_link) { return a_linked(form, *a_link); });
			return matches != Keep;
		});
	}

	// The links between weapons and their ammunition only ever keep.
	template <class Form, class Link, class Linked>
	void ProcessFiltersByForms(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, Linked a_linked)
	{
		ProcessFiltersByFormsAlt<true, Form, Link>(a_forms, a_value, a_linked);
	}

	namespace
	{
		// ---- Flags ----

		// Where a flag filter finds a type's flag word and the masks of its names.
		template <class T>
		struct FlagWordOf
		{
			std::uint32_t (*word)(const T&);
			unsigned int (*mask)(std::uint32_t a_hash); // 0 for a name the type does not know, after its report
		};

		constexpr FlagWordOf<RE::BGSMessage>    kMessageFlags{ [](const RE::BGSMessage& a_form) { return a_form.flags; }, Message::GetFlagFromFlagName };
		constexpr FlagWordOf<RE::TESObjectCELL> kCellFlags{ [](const RE::TESObjectCELL& a_form) { return a_form.flags; }, Cell::GetFlagFromFlagName };
		constexpr FlagWordOf<RE::EffectSetting> kMagicEffectFlags{ [](const RE::EffectSetting& a_form) { return a_form.flags; }, MagicEffect::GetFlagFromFlagName };
		constexpr FlagWordOf<RE::AlchemyItem>   kIngestibleFlags{ [](const RE::AlchemyItem& a_form) { return a_form.flags; }, Ingestibles::GetFlagFromFlagName };
		constexpr FlagWordOf<RE::TESNPC>        kActorBaseFlags{ [](const RE::TESNPC& a_form) { return a_form.actorData.actorFlags; }, NPC::GetFlagFromFlagName };
	} // namespace

	// A flag filter: every known name of the value gives a mask. All true matches the forms with every
	// mask set, false those with any; Keep true keeps the matching forms, false removes them. A value
	// without a known name removes nothing.
	template <bool All, bool Keep, class T>
	void ProcessFiltersByFlags(std::vector<RE::TESForm*>& a_forms, std::string_view a_value, const FlagWordOf<T>& a_flags)
	{
		std::vector<std::uint32_t> masks;
		ForEachPiece(a_value, ',', [&](std::string_view a_name) {
			LOG_DEBUG("new flag to process>>{}", a_name);
			if (const auto mask = a_flags.mask(HashName(a_name)); mask != 0) {
				masks.push_back(mask);
			}
		});
		if (masks.empty()) {
			LOG_DEBUG("Filters are empty");
			return;
		}
		LOG_DEBUG("Filter flags count>>{}", masks.size());
		EraseForms(a_forms, [&](RE::TESForm& a_form) {
			const std::uint32_t word = a_flags.word(OfSectionType<T>(a_form));
			const auto          isSet = [word](std::uint32_t a_mask) { return (word & a_mask) != 0; };
			const bool          matches = All ? std::ranges::all_of(masks, isSet) : std::ranges::any_of(masks, isSet);
			return matches != Keep;
		});
	}

	namespace
	{
		// The four names of a family of flag filters.
		struct FlagFilterNames
		{
			std::uint32_t set;    // every flag set: kept
			std::uint32_t setAny; // any flag set: kept
			std::uint32_t uns;    // every flag set: removed
			std::uint32_t unsAny; // any flag set: removed
		};

		constexpr FlagFilterNames kFlagFilters{ "is_flag_set"_h, "is_flag_set_any"_h, "is_flag_uns"_h, "is_flag_uns_any"_h };
		constexpr FlagFilterNames kActorBaseFlagFilters{ "is_flag_ab_set"_h, "is_flag_ab_set_any"_h, "is_flag_ab_uns"_h, "is_flag_ab_uns_any"_h };

		template <class T>
		void ApplyFlagFilter(std::vector<RE::TESForm*>& a_forms, const TextModifier& a_filter, const FlagFilterNames& a_names, const FlagWordOf<T>& a_flags)
		{
			if (a_filter.hash == a_names.set) {
				ProcessFiltersByFlags<true, true>(a_forms, a_filter.value, a_flags);
			} else if (a_filter.hash == a_names.setAny) {
				ProcessFiltersByFlags<false, true>(a_forms, a_filter.value, a_flags);
			} else if (a_filter.hash == a_names.uns) {
				ProcessFiltersByFlags<true, false>(a_forms, a_filter.value, a_flags);
			} else if (a_filter.hash == a_names.unsAny) {
				ProcessFiltersByFlags<false, false>(a_forms, a_filter.value, a_flags);
			}
		}

		// ---- The stage 3 filters of each section that has some ----

		void ApplyProjectileFilter(std::vector<RE::TESForm*>& a_forms, const TextModifier& a_filter)
		{
			switch (a_filter.hash) {
			case "proj_in_ammo"_h:
				ProcessFiltersByFormsAlt<true, RE::BGSProjectile, RE::TESAmmo>(a_forms, a_filter.value, IsProjectileOf);
				break;
			case "proj_not_in_ammo"_h:
				ProcessFiltersByFormsAlt<false, RE::BGSProjectile, RE::TESAmmo>(a_forms, a_filter.value, IsProjectileOf);
				break;
			default:
				break;
			}
		}

		void ApplyAmmoFilter(std::vector<RE::TESForm*>& a_forms, const TextModifier& a_filter)
		{
			if (a_filter.hash == "ammo_in_weap"_h) {
				ProcessFiltersByForms<RE::TESAmmo, RE::TESObjectWEAP>(a_forms, a_filter.value, IsAmmoOf);
			}
		}

		void ApplyWeaponFilter(std::vector<RE::TESForm*>& a_forms, const TextModifier& a_filter)
		{
			if (a_filter.hash == "weap_by_ammo"_h) {
				ProcessFiltersByForms<RE::TESObjectWEAP, RE::TESAmmo>(a_forms, a_filter.value, UsesAmmo);
			}
		}

		void ApplyNPCFilter(std::vector<RE::TESForm*>& a_forms, const TextModifier& a_filter)
		{
			switch (a_filter.hash) {
			case "of_race"_h:
				ProcessFiltersByFormsAlt<true, RE::TESNPC, RE::TESRace>(a_forms, a_filter.value, IsOfRace);
				break;
			case "not_of_race"_h:
				ProcessFiltersByFormsAlt<false, RE::TESNPC, RE::TESRace>(a_forms, a_filter.value, IsOfRace);
				break;
			default:
				ApplyFlagFilter(a_forms, a_filter, kActorBaseFlagFilters, kActorBaseFlags);
				break;
			}
		}

		void ApplyConstructibleFilter(std::vector<RE::TESForm*>& a_forms, const TextModifier& a_filter)
		{
			switch (a_filter.hash) {
			case "has_wrkbench_kwd"_h:
				ProcessFiltersByFormsAlt<true, RE::BGSConstructibleObject, RE::BGSKeyword>(a_forms, a_filter.value, HasBenchKeyword);
				break;
			case "has_not_wrkbench_kwd"_h:
				ProcessFiltersByFormsAlt<false, RE::BGSConstructibleObject, RE::BGSKeyword>(a_forms, a_filter.value, HasBenchKeyword);
				break;
			default:
				break;
			}
		}

		// The sections whose only stage 3 filters are the flag filters.
		template <const auto& Flags>
		void ApplyFlagFilterOf(std::vector<RE::TESForm*>& a_forms, const TextModifier& a_filter)
		{
			ApplyFlagFilter(a_forms, a_filter, kFlagFilters, Flags);
		}

		using SectionFilter = void (*)(std::vector<RE::TESForm*>&, const TextModifier&);

		// The names each section's filter takes, for the report of a filter a section does not take.
		constexpr std::uint32_t kProjectileFilterNames[]{ "proj_in_ammo"_h, "proj_not_in_ammo"_h };
		constexpr std::uint32_t kAmmoFilterNames[]{ "ammo_in_weap"_h };
		constexpr std::uint32_t kWeaponFilterNames[]{ "weap_by_ammo"_h };
		constexpr std::uint32_t kNPCFilterNames[]{ "of_race"_h, "not_of_race"_h, kActorBaseFlagFilters.set, kActorBaseFlagFilters.setAny,
												   kActorBaseFlagFilters.uns, kActorBaseFlagFilters.unsAny };
		constexpr std::uint32_t kConstructibleFilterNames[]{ "has_wrkbench_kwd"_h, "has_not_wrkbench_kwd"_h };
		constexpr std::uint32_t kFlagFilterNames[]{ kFlagFilters.set, kFlagFilters.setAny, kFlagFilters.uns, kFlagFilters.unsAny };

		struct SectionFilters
		{
			Section                        section;
			SectionFilter                  apply;
			std::span<const std::uint32_t> names;
		};

		constexpr SectionFilters kSectionFilters[]{
			{ kSectionOf<RE::BGSProjectile>, ApplyProjectileFilter, kProjectileFilterNames },
			{ kSectionOf<RE::TESAmmo>, ApplyAmmoFilter, kAmmoFilterNames },
			{ kSectionOf<RE::TESObjectWEAP>, ApplyWeaponFilter, kWeaponFilterNames },
			{ kSectionOf<RE::TESNPC>, ApplyNPCFilter, kNPCFilterNames },
			{ kSectionOf<RE::BGSConstructibleObject>, ApplyConstructibleFilter, kConstructibleFilterNames },
			{ kSectionOf<RE::BGSMessage>, ApplyFlagFilterOf<kMessageFlags>, kFlagFilterNames },
			{ kSectionOf<RE::TESObjectCELL>, ApplyFlagFilterOf<kCellFlags>, kFlagFilterNames },
			{ kSectionOf<RE::EffectSetting>, ApplyFlagFilterOf<kMagicEffectFlags>, kFlagFilterNames },
			{ kSectionOf<RE::AlchemyItem>, ApplyFlagFilterOf<kIngestibleFlags>, kFlagFilterNames },
		};

		bool Names(const SectionFilters& a_row, std::uint32_t a_hash) noexcept
		{
			return std::ranges::find(a_row.names, a_hash) != a_row.names.end();
		}

		// ---- Weights and values ----

		template <class T>
		concept HasOwnWeight = std::same_as<decltype(T::weight), float>;

		template <class T>
		concept HasOwnValue = std::same_as<decltype(T::value), std::int32_t>;

		template <HasOwnWeight T>
		std::optional<float> WeightOf(const T& a_form) noexcept
		{
			return a_form.weight;
		}

		template <HasOwnValue T>
		std::optional<std::int32_t> ValueOf(const T& a_form) noexcept
		{
			return a_form.value;
		}

		// A weapon keeps its weight and value in the general block of its data record; without either it
		// has neither.
		const RE::WeaponDataGeneral* GeneralOf(const RE::TESObjectWEAP& a_weapon) noexcept
		{
			return a_weapon.weaponData ? a_weapon.weaponData->WeaponGeneral : nullptr;
		}

		std::optional<float> WeightOf(const RE::TESObjectWEAP& a_weapon) noexcept
		{
			const auto* const general = GeneralOf(a_weapon);
			return general ? std::optional(general->weight) : std::nullopt;
		}

		std::optional<std::int32_t> ValueOf(const RE::TESObjectWEAP& a_weapon) noexcept
		{
			const auto* const general = GeneralOf(a_weapon);
			return general ? std::optional(general->value) : std::nullopt;
		}

		ComparisonOperator OperatorOf(char a_symbol) noexcept
		{
			switch (a_symbol) {
			case '=':
				return kEqual;
			case '!':
				return kNotEqual;
			case '>':
				return kGreater;
			case '<':
				return kLess;
			default:
				return kNoComparison;
			}
		}

		// Calls a_visit with the comparison as a function of the member, chosen once for every form of
		// the line rather than for each.
		template <class Visit>
		void WithComparison(const ComparisonData& a_comparison, Visit&& a_visit)
		{
			const double value = a_comparison.value;
			switch (a_comparison.op) {
			case kEqual:
				return a_visit([value](double a_member) { return a_member == value; });
			case kNotEqual:
				return a_visit([value](double a_member) { return a_member != value; });
			case kGreater:
				return a_visit([value](double a_member) { return a_member > value; });
			case kLess:
				return a_visit([value](double a_member) { return a_member < value; });
			default:
				return a_visit([](double) { return true; });
			}
		}
	} // namespace

	// "<op><number>", the number read as the member's own type (a float weight, an integer value) and then
	// widened, so both sides of the comparison are the same number. Operator 0 compares nothing.
	template <class Number>
	ComparisonData GetComparisonDataFromString(std::string_view a_value)
	{
		LOG_DEBUG("FilterByMemberValue {}", a_value);
		ComparisonData comparison;
		if (a_value.empty()) {
			return comparison;
		}
		comparison.op = OperatorOf(a_value.front());
		if (comparison.op == kNoComparison) {
			REPORT("Comparison with that symbol is not supported>>{}", a_value);
			return comparison;
		}
		const auto number = GetNumberFromString<Number>(a_value.substr(1));
		if (!number) {
			comparison.op = kNoComparison;
			return comparison;
		}
		comparison.value = static_cast<double>(*number);
		LOG_DEBUG("Comparison sign>>{},comparison double>>{}", comparison.op, comparison.value);
		return comparison;
	}
	template ComparisonData GetComparisonDataFromString<float>(std::string_view);
	template ComparisonData GetComparisonDataFromString<int>(std::string_view);

	// Every filter named Hash of the line, in line order, keeps the forms whose member (read by a_member)
	// passes its comparison. A form without the member cannot pass.
	template <std::uint32_t Hash, class T, class Member>
	void FilterFormsByValue(std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters, std::string_view a_name, Member a_member)
	{
		using Number = typename std::invoke_result_t<Member, const T&>::value_type;
		for (const auto& filter : a_filters) {
			if (filter.hash != Hash) {
				continue;
			}
			const auto comparison = GetComparisonDataFromString<Number>(filter.value);
			if (comparison.op == kNoComparison) {
				ReportIgnoredFilterPiece(fmt::format("{}({})", a_name, filter.value), "has a comparison that is not supported (=, !, > or < and a number)");
				continue;
			}
			WithComparison(comparison, [&](auto a_passes) {
				EraseForms(a_forms, [&](RE::TESForm& a_form) {
					const std::optional<Number> member = a_member(OfSectionType<T>(a_form));
					if (!member) {
						LOG_DEBUG("Removing {:08X} from filters: it has no member to compare.", a_form.GetFormID());
						return true;
					}
					if (a_passes(static_cast<double>(*member))) {
						return false;
					}
					LOG_DEBUG("Removing {:08X} from filters because of value check,Value>>{}.", a_form.GetFormID(), *member);
					return true;
				});
			});
		}
	}

	void ProcessLinkAndFlagFiltersOfSection(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters)
	{
		const auto found = std::ranges::find(kSectionFilters, a_section, &SectionFilters::section);
		if (found == std::end(kSectionFilters)) {
			return;
		}
		for (const auto& filter : a_filters) {
			found->apply(a_forms, filter);
		}
	}

	bool IsLinkOrFlagFilter(std::uint32_t a_hash) noexcept
	{
		return std::ranges::any_of(kSectionFilters, [&](const SectionFilters& a_row) { return Names(a_row, a_hash); });
	}

	bool TakesLinkOrFlagFilter(Section a_section, std::uint32_t a_hash) noexcept
	{
		const auto found = std::ranges::find(kSectionFilters, a_section, &SectionFilters::section);
		return found != std::end(kSectionFilters) && Names(*found, a_hash);
	}

	// Only the sections whose row has the stage's flag are instantiated: each of them must have the member.
	void ProcessWeightFiltersOfSection(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters)
	{
		VisitSection<FormTypes::AnyDispatch>(a_section, [&]<class T>() {
			if constexpr ((FormTypes::RowOf<T>().filterFlags & FormTypes::kWeightFilter) != 0) {
				FilterFormsByValue<"flt_weight"_h, T>(a_forms, a_filters, "flt_weight", [](const T& a_form) { return WeightOf(a_form); });
			}
		});
	}

	void ProcessValueFiltersOfSection(Section a_section, std::vector<RE::TESForm*>& a_forms, const std::vector<TextModifier>& a_filters)
	{
		VisitSection<FormTypes::AnyDispatch>(a_section, [&]<class T>() {
			if constexpr ((FormTypes::RowOf<T>().filterFlags & FormTypes::kValueFilter) != 0) {
				FilterFormsByValue<"flt_value"_h, T>(a_forms, a_filters, "flt_value", [](const T& a_form) { return ValueOf(a_form); });
			}
		});
	}
} // namespace Input::Filters
