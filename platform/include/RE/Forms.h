#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSTArray.h"
#include "RE/TESForm.h"

namespace RE
{
	// The game's record classes the plugin edits. Each carries its form-type number; members are
	// declared at the game's offsets as the code that edits them needs them.
#define VSMK_FORM_CLASS(a_class, a_type)                   \
	class a_class : public TESForm                         \
	{                                                      \
	public:                                                \
		static constexpr auto FORMTYPE = FormType::a_type; \
	}

	VSMK_FORM_CLASS(BGSKeyword, Keyword);
	VSMK_FORM_CLASS(TESGlobal, Global);
	VSMK_FORM_CLASS(TESRace, Race);
	VSMK_FORM_CLASS(EffectSetting, MagicEffect);
	VSMK_FORM_CLASS(SpellItem, Spell);
	VSMK_FORM_CLASS(TESObjectACTI, Activator);
	VSMK_FORM_CLASS(TESObjectARMO, Armor);
	VSMK_FORM_CLASS(TESObjectBOOK, Book);
	VSMK_FORM_CLASS(TESObjectCONT, Container);
	VSMK_FORM_CLASS(TESObjectMISC, Misc);
	VSMK_FORM_CLASS(TESObjectSTAT, Static);
	VSMK_FORM_CLASS(TESObjectWEAP, Weapon);
	VSMK_FORM_CLASS(TESAmmo, Ammo);
	VSMK_FORM_CLASS(TESNPC, NPC);
	VSMK_FORM_CLASS(TESLevCharacter, LeveledNPC);
	VSMK_FORM_CLASS(TESLevPackIn, LeveledPackIn);
	VSMK_FORM_CLASS(AlchemyItem, Ingestible);
	VSMK_FORM_CLASS(BGSProjectile, Projectile);
	VSMK_FORM_CLASS(BGSTerminal, Terminal);
	VSMK_FORM_CLASS(TESLevItem, LeveledItem);
	VSMK_FORM_CLASS(TESLevBaseForm, LeveledBaseForm);
	VSMK_FORM_CLASS(Actor, Actor);
	VSMK_FORM_CLASS(TESQuest, Quest);
	VSMK_FORM_CLASS(TESLoadScreen, LoadScreen);
	VSMK_FORM_CLASS(TESWaterForm, Water);
	VSMK_FORM_CLASS(BGSListForm, FormList);
	VSMK_FORM_CLASS(BGSPerk, Perk);
	VSMK_FORM_CLASS(BGSVoiceType, VoiceType);
	VSMK_FORM_CLASS(BGSMessage, Message);
	VSMK_FORM_CLASS(BGSOutfit, Outfit);
	VSMK_FORM_CLASS(BGSConstructibleObject, ConstructibleObject);
	VSMK_FORM_CLASS(BGSConditionForm, ConditionForm);
	VSMK_FORM_CLASS(BGSTerminalMenu, TerminalMenu);
#undef VSMK_FORM_CLASS

	// A placed object (type 74) or placed actor (type 75).
	class TESObjectREFR : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Reference;
	};

	// A cell: holds the references placed in it.
	class TESObjectCELL : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Cell;

		std::byte                pad38[0x48]; // 38
		BSTArray<TESObjectREFR*> references;  // 80
	};
	static_assert(offsetof(TESObjectCELL, references) == 0x80);
	static_assert(offsetof(TESObjectCELL, references) + offsetof(BSTArray<TESObjectREFR*>, _data) == 0x88);

	namespace BGSMod::Attachment
	{
		class Mod : public TESForm
		{
		public:
			static constexpr auto FORMTYPE = FormType::ObjectModification;
		};
	} // namespace BGSMod::Attachment
} // namespace RE

// Game records the kit does not declare; the plugin declares them with the members it touches.
class BGSAVMData : public RE::TESForm
{
public:
	static constexpr auto FORMTYPE = RE::FormType::AVMData;
};

class BGSStoryManagerQuestNode : public RE::TESForm
{
public:
	static constexpr auto FORMTYPE = RE::FormType::StoryManagerQuestNode;
};

class KestPlanetContentManagerBranchNode : public RE::TESForm
{
public:
	static constexpr auto FORMTYPE = RE::FormType::PlanetContentBranchNode;
};

class KestPlanetContentManagerContentNode : public RE::TESForm
{
public:
	static constexpr auto FORMTYPE = RE::FormType::PlanetContentNode;
};
