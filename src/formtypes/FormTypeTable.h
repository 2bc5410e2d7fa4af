#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <RE/FormTypeFacts.h>
#include <RE/Forms.h>

// The one list of the form types the plugin knows: per type its RE:: class (whose game facts, the
// form-type number, section header and four letters, stand beside it in the platform), the filter
// stages its "*" lines get, and how a line's modifiers reach its forms. The sections table, the section
// switch and the modifier dispatch are all derived from it, so a type is added in exactly one row.
namespace FormTypes
{
	// How a section's lines reach the form's modifier switch.
	enum class DispatchKind : std::uint8_t
	{
		None,       // no section: the type is only looked up, filtered on or pointed at
		Cached,     // one switch on the value text and one on the cached value; lists test the first form
		Plain,      // one switch on the value text for single forms and lists; nothing is cached or dropped
		Perk,       // the plain switch, and lists without a first-form test
		Leveled,    // the shared leveled-list switch, once per form
		SingleOnly, // one form per line (references)
	};

	// Which filter stages a section's "*" lines get.
	enum FilterFlags : std::uint32_t
	{
		kNoFilters = 0,
		kKeywordFilters = 1,
		kValueFilter = 2,  // flt_value
		kWeightFilter = 4, // flt_weight
		kAllItemFilters = kKeywordFilters | kValueFilter | kWeightFilter,
	};

	template <class T>
	struct Row
	{
		using Form = T;
		static constexpr RE::FormType type = T::FORMTYPE;

		DispatchKind  dispatch{ DispatchKind::None };
		std::uint32_t filterFlags{ kNoFilters };
		// The game's facts of the type: its section header (where it has a section) and its four letters.
		std::string_view name{ RE::FactsOf<T>().name };
		std::string_view signature{ RE::FactsOf<T>().signature };

		[[nodiscard]] constexpr bool HasSection() const noexcept { return dispatch != DispatchKind::None; }
	};

	using enum DispatchKind;

	// Section rows first, in the order the sections table matches headers, then the types without a section.
	inline constexpr std::tuple kRows{
		Row<RE::TESObjectWEAP>{ Cached, kAllItemFilters },
		Row<RE::TESObjectARMO>{ Plain, kAllItemFilters },
		Row<RE::TESObjectBOOK>{ Cached, kAllItemFilters },
		Row<RE::TESNPC>{ Plain, kKeywordFilters },
		Row<RE::TESAmmo>{ Cached, kAllItemFilters },
		Row<RE::TESObjectMISC>{ Cached, kAllItemFilters },
		Row<RE::AlchemyItem>{ Cached, kKeywordFilters | kWeightFilter },
		Row<RE::SpellItem>{ Cached, kKeywordFilters },
		Row<RE::TESObjectACTI>{ Cached, kKeywordFilters },
		Row<RE::TESObjectSTAT>{ Cached },
		Row<RE::BGSConstructibleObject>{ Plain },
		Row<RE::BGSPerk>{ Perk },
		Row<RE::TESGlobal>{ Cached },
		Row<RE::BGSListForm>{ Plain },
		Row<RE::BGSProjectile>{ Cached },
		Row<RE::TESLevBaseForm>{ Leveled },
		Row<RE::TESLevCharacter>{ Leveled },
		Row<RE::TESLevItem>{ Leveled },
		Row<RE::TESLevPackIn>{ Leveled },
		Row<BGSAVMData>{ Plain },
		Row<RE::TESObjectCELL>{ Cached },
		Row<RE::BGSVoiceType>{ Cached },
		Row<RE::BGSConditionForm>{ Cached },
		Row<RE::EffectSetting>{ Cached, kKeywordFilters },
		Row<BGSStoryManagerQuestNode>{ Cached },
		Row<RE::BGSMessage>{ Cached },
		Row<RE::BGSOutfit>{ Cached },
		Row<RE::TESObjectCONT>{ Cached, kKeywordFilters },
		Row<KestPlanetContentManagerBranchNode>{ Cached },
		Row<RE::TESRace>{ Cached, kKeywordFilters },
		Row<RE::TESObjectREFR>{ SingleOnly },
		Row<RE::BGSMod::Attachment::Mod>{ Cached },
		Row<RE::TESLoadScreen>{ Cached },
		Row<RE::BGSTerminal>{ Cached, kKeywordFilters },

		Row<RE::BGSKeyword>{},
		Row<RE::TESFaction>{},
		Row<RE::BGSHeadPart>{},
		Row<RE::ActorValueInfo>{},
		Row<RE::Actor>{},
		Row<RE::TESQuest>{},
		Row<RE::TESWaterForm>{},
		Row<KestPlanetContentManagerContentNode>{},
		Row<RE::BGSTerminalMenu>{},
	};

	inline constexpr std::size_t kRowCount = std::tuple_size_v<decltype(kRows)>;

	template <std::size_t I>
	using FormOfRow = typename std::remove_cvref_t<decltype(std::get<I>(kRows))>::Form;

	// Calls a_visit.template operator()<I>() for every row index, in table order.
	template <class Visitor>
	constexpr void ForEachRow(Visitor&& a_visit)
	{
		RE::ForEachTableIndex<kRowCount>(std::forward<Visitor>(a_visit));
	}

	// The row of a class; a class without a row is a build error.
	template <class T>
	[[nodiscard]] consteval const auto& RowOf()
	{
		constexpr auto index = RE::TableIndexOf<T, kRows>();
		static_assert(index < kRowCount, "this class has no row in the form-type table");
		return std::get<index>(kRows);
	}

	template <class T>
	inline constexpr DispatchKind kDispatchOf = RowOf<T>().dispatch;

	// The predicate of VisitSectionOf that takes every form-type section.
	constexpr bool AnyDispatch(DispatchKind) noexcept
	{
		return true;
	}

	// Calls a_visit.template operator()<Form>() for the class of a_type if it has a section and its
	// dispatch kind passes Accept (a constexpr predicate, so only accepted classes are instantiated).
	// False when there is none: a type that is no section row never reaches a form class.
	template <auto Accept, class Visitor>
	bool VisitSectionOf(RE::FormType a_type, Visitor&& a_visit)
	{
		bool visited = false;
		ForEachRow([&]<std::size_t I>() {
			using Form = FormOfRow<I>;
			constexpr auto& row = std::get<I>(kRows);
			if constexpr (row.HasSection() && Accept(row.dispatch)) {
				if (!visited && a_type == Form::FORMTYPE) {
					visited = true;
					a_visit.template operator()<Form>();
				}
			}
		});
		return visited;
	}

	// The names and signatures are the platform's, sound there; here each form type has one row.
	consteval bool RowsAreSound()
	{
		bool sound = true;
		ForEachRow([&]<std::size_t I>() { sound = sound && RE::TableIndexOf<FormOfRow<I>, kRows>() == I; });
		return sound;
	}
	static_assert(RowsAreSound(), "each form type stands in one row");
} // namespace FormTypes
