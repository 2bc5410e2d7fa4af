#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <RE/Forms.h>

// The game's facts of every form type this stand-in declares: its class (which carries the form-type
// number), the type's name (as the world file and the section headers write it) and the four letters
// of the game's form-type name table. The plugin's own facts of a type live in the plugin.
namespace RE
{
	template <class T>
	struct FormTypeFacts
	{
		using Form = T;
		static constexpr FormType type = T::FORMTYPE;

		std::string_view name;
		std::string_view signature;
	};

	inline constexpr std::tuple kFormTypeFacts{
		FormTypeFacts<TESObjectWEAP>{ "Weapon", "WEAP" },
		FormTypeFacts<TESObjectARMO>{ "Armor", "ARMO" },
		FormTypeFacts<TESObjectBOOK>{ "Book", "BOOK" },
		FormTypeFacts<TESNPC>{ "NPC", "NPC_" },
		FormTypeFacts<TESAmmo>{ "Ammo", "AMMO" },
		FormTypeFacts<TESObjectMISC>{ "Misc", "MISC" },
		FormTypeFacts<AlchemyItem>{ "Ingestible", "ALCH" },
		FormTypeFacts<SpellItem>{ "Spell", "SPEL" },
		FormTypeFacts<TESObjectACTI>{ "Activator", "ACTI" },
		FormTypeFacts<TESObjectSTAT>{ "Static", "STAT" },
		FormTypeFacts<BGSConstructibleObject>{ "Constructible", "COBJ" },
		FormTypeFacts<BGSPerk>{ "Perk", "PERK" },
		FormTypeFacts<TESGlobal>{ "Global", "GLOB" },
		FormTypeFacts<BGSListForm>{ "FormList", "FLST" },
		FormTypeFacts<BGSProjectile>{ "Projectile", "PROJ" },
		FormTypeFacts<TESLevBaseForm>{ "LVLLBaseForm", "LVLB" },
		FormTypeFacts<TESLevCharacter>{ "LVLLNPC", "LVLN" },
		FormTypeFacts<TESLevItem>{ "LVLLItem", "LVLI" },
		FormTypeFacts<TESLevPackIn>{ "LVLLPackIn", "LVLP" },
		FormTypeFacts<BGSAVMData>{ "AVMData", "AVMD" },
		FormTypeFacts<TESObjectCELL>{ "Cell", "CELL" },
		FormTypeFacts<BGSVoiceType>{ "VoiceType", "VTYP" },
		FormTypeFacts<BGSConditionForm>{ "ConditionForm", "CNDF" },
		FormTypeFacts<EffectSetting>{ "MagicEffect", "MGEF" },
		FormTypeFacts<BGSStoryManagerQuestNode>{ "StoryManagerQuestNode", "SMQN" },
		FormTypeFacts<BGSMessage>{ "Message", "MESG" },
		FormTypeFacts<BGSOutfit>{ "Outfit", "OTFT" },
		FormTypeFacts<TESObjectCONT>{ "Container", "CONT" },
		FormTypeFacts<KestPlanetContentManagerBranchNode>{ "PCBN", "PCBN" },
		FormTypeFacts<TESRace>{ "Race", "RACE" },
		FormTypeFacts<TESObjectREFR>{ "Reference", "REFR" },
		FormTypeFacts<BGSMod::Attachment::Mod>{ "ObjectModification", "OMOD" },
		FormTypeFacts<TESLoadScreen>{ "LoadScreen", "LSCR" },
		FormTypeFacts<BGSTerminal>{ "Terminal", "TERM" },
		FormTypeFacts<BGSKeyword>{ "Keyword", "KYWD" },
		FormTypeFacts<TESFaction>{ "Faction", "FACT" },
		FormTypeFacts<BGSHeadPart>{ "HeadPart", "HDPT" },
		FormTypeFacts<ActorValueInfo>{ "ActorValue", "AVIF" },
		FormTypeFacts<Actor>{ "Actor", "ACHR" },
		FormTypeFacts<TESQuest>{ "Quest", "QUST" },
		FormTypeFacts<TESWaterForm>{ "Water", "WATR" },
		FormTypeFacts<KestPlanetContentManagerContentNode>{ "PlanetContentNode", "PCCN" },
		FormTypeFacts<BGSTerminalMenu>{ "TerminalMenu", "TMLM" },
	};

	// Calls a_visit.template operator()<I>() for every index of a table of N rows, in order.
	template <std::size_t N, class Visitor>
	constexpr void ForEachTableIndex(Visitor&& a_visit)
	{
		[&]<std::size_t... I>(std::index_sequence<I...>)
		{
			(a_visit.template operator()<I>(), ...);
		}
		(std::make_index_sequence<N>{});
	}

	// The index of the first row of a tuple of rows whose Form is T; the row count when there is none.
	template <class T, const auto& Rows>
	consteval std::size_t TableIndexOf()
	{
		using Table = std::remove_cvref_t<decltype(Rows)>;
		std::size_t index = std::tuple_size_v<Table>;
		ForEachTableIndex<std::tuple_size_v<Table>>([&]<std::size_t I>() {
			if (std::is_same_v<typename std::tuple_element_t<I, Table>::Form, T> && index == std::tuple_size_v<Table>) {
				index = I;
			}
		});
		return index;
	}

	inline constexpr std::size_t kFormTypeFactCount = std::tuple_size_v<decltype(kFormTypeFacts)>;

	template <std::size_t I>
	using FormOfFacts = typename std::remove_cvref_t<decltype(std::get<I>(kFormTypeFacts))>::Form;

	// Calls a_visit.template operator()<I>() for every index of kFormTypeFacts, in order.
	template <class Visitor>
	constexpr void ForEachFormTypeFacts(Visitor&& a_visit)
	{
		ForEachTableIndex<kFormTypeFactCount>(std::forward<Visitor>(a_visit));
	}

	namespace detail
	{
		consteval bool FactsAreSound()
		{
			bool sound = true;
			ForEachFormTypeFacts([&]<std::size_t I>() {
				constexpr auto& facts = std::get<I>(kFormTypeFacts);
				sound = sound && !facts.name.empty() && facts.signature.size() == 4;
				ForEachFormTypeFacts([&]<std::size_t J>() {
					if constexpr (J > I) {
						constexpr auto& other = std::get<J>(kFormTypeFacts);
						sound = sound && facts.type != other.type && facts.name != other.name && facts.signature != other.signature;
					}
				});
			});
			return sound;
		}
	} // namespace detail

	// The facts of a class; a class without them is a build error.
	template <class T>
	[[nodiscard]] consteval const FormTypeFacts<T>& FactsOf()
	{
		constexpr auto index = TableIndexOf<T, kFormTypeFacts>();
		static_assert(index < kFormTypeFactCount, "this class has no form-type facts");
		return std::get<index>(kFormTypeFacts);
	}

	static_assert(detail::FactsAreSound(), "each form type, name and signature stands in one row");
} // namespace RE
