#pragma once

#include <cstdint>

namespace RE
{
	// The game's form-type numbers (the byte at TESForm+0x2E) of the records the plugin edits or refers to.
	enum class FormType : std::uint8_t
	{
		Keyword = 4,
		Global = 10,
		Faction = 13,
		HeadPart = 15,
		Race = 17,
		MagicEffect = 23,
		Spell = 28,
		Activator = 30,
		ActorValue = 32,
		Armor = 34,
		Book = 35,
		Container = 36,
		Misc = 40,
		Static = 41,
		Weapon = 48,
		Ammo = 49,
		NPC = 50,
		LeveledNPC = 51,
		LeveledPackIn = 52,
		Ingestible = 54,
		Projectile = 58,
		Terminal = 62,
		LeveledItem = 63,
		LeveledBaseForm = 66,
		Cell = 73,
		Reference = 74,
		Actor = 75,
		Quest = 91,
		LoadScreen = 95,
		Water = 98,
		FormList = 105,
		Perk = 106,
		VoiceType = 112,
		Message = 118,
		StoryManagerQuestNode = 127,
		Outfit = 138,
		ConstructibleObject = 151,
		ObjectModification = 152,
		ConditionForm = 188,
		PlanetContentBranchNode = 189,
		PlanetContentNode = 190,
		TerminalMenu = 200,
		AVMData = 212,
	};
} // namespace RE
