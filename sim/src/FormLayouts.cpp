#include "sim/FormLayouts.h"

#include <algorithm>
#include <cstddef>

#include <RE/Forms.h>

namespace sim
{
	namespace
	{
		using RE::FormType;
		using Kind = MemberKind;

		// Room for the members of the types that later work gives rows; a row may ask for more.
		constexpr std::size_t kDefaultFormSize = 0x400;

		constexpr MemberLayout kGlobalMembers[]{
			{ "value", 0x40, Kind::Float },
		};

		constexpr MemberLayout kMiscMembers[]{
			{ "fullName", 232, Kind::LocalizedString },
			{ "model", 248, Kind::PooledString },
			{ "value", 288, Kind::Int32 },
			{ "weight", 304, Kind::Float },
		};

		constexpr MemberLayout kNPCMembers[]{
			{ "actorFlags", 232, Kind::UInt32 },
			{ "xpValueOffset", 236, Kind::Int16 },
			{ "level", 238, Kind::UInt16 },
		};

		constexpr MemberLayout kCellMembers[]{
			{ "references", static_cast<std::uint32_t>(offsetof(RE::TESObjectCELL, references)), Kind::FormArray, { FormType::Reference, FormType::Actor } },
		};

		constexpr MemberLayout kConstructibleMembers[]{
			{ "buildLimit", 0x170, Kind::Form, { FormType::Global } },
		};

		template <class T>
		constexpr FormLayout Layout(std::string_view a_name, std::string_view a_signature,
									std::span<const MemberLayout> a_members = {}, std::size_t a_size = kDefaultFormSize)
		{
			return { a_name, T::FORMTYPE, a_signature, std::max(sizeof(T), a_size), a_members };
		}

		// Names are the plugin's section names where the type has a section.
		constexpr FormLayout kLayouts[]{
			Layout<RE::BGSKeyword>("Keyword", "KYWD"),
			Layout<RE::TESGlobal>("Global", "GLOB", kGlobalMembers),
			Layout<RE::TESRace>("Race", "RACE"),
			Layout<RE::EffectSetting>("MagicEffect", "MGEF"),
			Layout<RE::SpellItem>("Spell", "SPEL"),
			Layout<RE::TESObjectACTI>("Activator", "ACTI"),
			Layout<RE::TESObjectARMO>("Armor", "ARMO"),
			Layout<RE::TESObjectBOOK>("Book", "BOOK"),
			Layout<RE::TESObjectCONT>("Container", "CONT"),
			Layout<RE::TESObjectMISC>("Misc", "MISC", kMiscMembers),
			Layout<RE::TESObjectSTAT>("Static", "STAT"),
			Layout<RE::TESObjectWEAP>("Weapon", "WEAP"),
			Layout<RE::TESAmmo>("Ammo", "AMMO"),
			Layout<RE::TESNPC>("NPC", "NPC_", kNPCMembers),
			Layout<RE::TESLevCharacter>("LVLLNPC", "LVLN"),
			Layout<RE::TESLevPackIn>("LVLLPackIn", "LVLP"),
			Layout<RE::AlchemyItem>("Ingestible", "ALCH"),
			Layout<RE::BGSProjectile>("Projectile", "PROJ"),
			Layout<RE::BGSTerminal>("Terminal", "TERM"),
			Layout<RE::TESLevItem>("LVLLItem", "LVLI"),
			Layout<RE::TESLevBaseForm>("LVLLBaseForm", "LVLB"),
			Layout<RE::TESObjectCELL>("Cell", "CELL", kCellMembers),
			Layout<RE::TESObjectREFR>("Reference", "REFR"),
			Layout<RE::Actor>("Actor", "ACHR"),
			Layout<RE::TESQuest>("Quest", "QUST"),
			Layout<RE::TESLoadScreen>("LoadScreen", "LSCR"),
			Layout<RE::TESWaterForm>("Water", "WATR"),
			Layout<RE::BGSListForm>("FormList", "FLST"),
			Layout<RE::BGSPerk>("Perk", "PERK"),
			Layout<RE::BGSVoiceType>("VoiceType", "VTYP"),
			Layout<RE::BGSMessage>("Message", "MESG"),
			Layout<BGSStoryManagerQuestNode>("StoryManagerQuestNode", "SMQN"),
			Layout<RE::BGSOutfit>("Outfit", "OTFT"),
			Layout<RE::BGSConstructibleObject>("Constructible", "COBJ", kConstructibleMembers),
			Layout<RE::BGSMod::Attachment::Mod>("ObjectModification", "OMOD"),
			Layout<RE::BGSConditionForm>("ConditionForm", "CNDF"),
			Layout<KestPlanetContentManagerBranchNode>("PCBN", "PCBN"),
			Layout<KestPlanetContentManagerContentNode>("PlanetContentNode", "PCCN"),
			Layout<RE::BGSTerminalMenu>("TerminalMenu", "TMLM"),
			Layout<BGSAVMData>("AVMData", "AVMD"),
		};

		constexpr bool IsFieldOfEveryForm(std::string_view a_name)
		{
			return a_name == "type" || a_name == "plugin" || a_name == "id" || a_name == "editorID";
		}

		constexpr bool MemberFits(const FormLayout& a_layout, const MemberLayout& a_member)
		{
			const auto size = MemberSize(a_member.kind);
			const bool referencesForms = a_member.kind == Kind::Form || a_member.kind == Kind::FormArray;
			return !a_member.name.empty() && !IsFieldOfEveryForm(a_member.name) &&
				   a_member.offset >= sizeof(RE::TESForm) && a_member.offset % MemberAlignment(a_member.kind) == 0 &&
				   a_member.offset + size <= a_layout.size &&
				   (referencesForms || a_member.Accepts(FormType{}));
		}

		constexpr bool Overlap(const MemberLayout& a_first, const MemberLayout& a_second)
		{
			return a_first.offset < a_second.offset + MemberSize(a_second.kind) &&
				   a_second.offset < a_first.offset + MemberSize(a_first.kind);
		}

		constexpr bool MembersAreSound(const FormLayout& a_layout)
		{
			const auto& members = a_layout.members;
			for (std::size_t i = 0; i < members.size(); ++i) {
				if (!MemberFits(a_layout, members[i])) {
					return false;
				}
				for (std::size_t j = i + 1; j < members.size(); ++j) {
					if (members[i].name == members[j].name || Overlap(members[i], members[j])) {
						return false;
					}
				}
			}
			return true;
		}

		// Every row is checked when the sim is built: a wrong offset or a copied row is a build error.
		constexpr bool LayoutsAreSound()
		{
			const std::span<const FormLayout> layouts = kLayouts;
			for (std::size_t i = 0; i < layouts.size(); ++i) {
				if (layouts[i].signature.size() != 4 || layouts[i].name.empty() || !MembersAreSound(layouts[i])) {
					return false;
				}
				if (i > 0 && layouts[i - 1].type >= layouts[i].type) {
					return false; // ordered by type, so each type has one row
				}
				for (std::size_t j = i + 1; j < layouts.size(); ++j) {
					if (layouts[i].name == layouts[j].name || layouts[i].signature == layouts[j].signature) {
						return false;
					}
				}
			}
			return true;
		}
		static_assert(LayoutsAreSound());
	} // namespace

	std::span<const FormLayout> FormLayouts() noexcept
	{
		return kLayouts;
	}

	const FormLayout* FindFormLayout(std::string_view a_name) noexcept
	{
		const auto found = std::ranges::find(kLayouts, a_name, &FormLayout::name);
		return found != std::end(kLayouts) ? found : nullptr;
	}

	const FormLayout* FindFormLayout(RE::FormType a_type) noexcept
	{
		const auto found = std::ranges::find(kLayouts, a_type, &FormLayout::type);
		return found != std::end(kLayouts) ? found : nullptr;
	}
} // namespace sim
