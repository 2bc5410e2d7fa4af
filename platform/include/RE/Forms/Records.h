/*
 * Supplies the small records and shared entry types that the other form headers build on, such as
 * keywords, globals, form lists, container entries and property tuples. Types that need only an
 * identity get a class with a form type and no members, while the rest spell out their offsets and
 * have them checked at compile time. Entries kept by value in arrays also have their size checked,
 * since it is the step from one to the next. The last classes stand outside the RE namespace but
 * derive from the same TESForm.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSFixedString.h"
#include "RE/BSTArray.h"
#include "RE/BSTRange.h"
#include "RE/BSTTuple.h"
#include "RE/TESCondition.h"
#include "RE/TESForm.h"

// Records of few members, and the entry types that records of several families share. Members are
// declared at the game's offsets where the plugin reads or writes them; the rest is padding.
namespace RE
{
// The closing semicolon is left out so that each use supplies it. The classes gain a form type but
// no members, so through them only the TESForm part of a record can be reached.
#define VSMK_FORM_CLASS(a_class, a_type)                   \
	class a_class : public TESForm                         \
	{                                                      \
	public:                                                \
		static constexpr auto FORMTYPE = FormType::a_type; \
	}

	// With these arguments the macro gives a class BGSKeyword whose FORMTYPE is FormType::Keyword.
	// The second argument must be an enumerator of FormType, or the build stops.
	VSMK_FORM_CLASS(BGSKeyword, Keyword);
	VSMK_FORM_CLASS(TESFaction, Faction);
	VSMK_FORM_CLASS(BGSHeadPart, HeadPart);
	VSMK_FORM_CLASS(ActorValueInfo, ActorValue);
	VSMK_FORM_CLASS(TESQuest, Quest);
	VSMK_FORM_CLASS(TESWaterForm, Water);
	VSMK_FORM_CLASS(BGSTerminalMenu, TerminalMenu);
#undef VSMK_FORM_CLASS

	// A package, only named by the records that point to it (the debug dump prints its form ID).
	class TESPackage : public TESForm
	{};

	// Pointed to by records the plugin edits, never read through.
	class BGSCurveForm;
	// Only the name is declared here, so with this header alone the pointer can be stored and
	// compared, but not dereferenced or converted to TESForm*.
	class TESObjectREFR;
	struct ContainerItemExtra;

	// A property entry: an actor value, an optional form of type 32 and the value.
	using PropertyTuple = BSTTuple3<TESForm*, TESForm*, BGSTypedFormValuePair::SharedVal>;
	static_assert(offsetof(PropertyTuple, second) == 0x08);
	static_assert(offsetof(PropertyTuple, third) == 0x10);
	// Entries are held by value, so the size sets the step between them. Two pointers take 0x10
	// bytes and the shared value the last 8, making 0x18.
	static_assert(sizeof(PropertyTuple) == 0x18);

	// A component of a recipe or a damage type of a weapon: a form, a curve and a count.
	using CurveTuple = BSTTuple3<TESForm*, BGSCurveForm*, BGSTypedFormValuePair::SharedVal>;
	static_assert(offsetof(CurveTuple, second) == 0x08);
	static_assert(offsetof(CurveTuple, third) == 0x10);
	// Size and offsets equal those of PropertyTuple; only the type of the second pointer differs.
	// A cast between the two would compile, yet treat a curve as a form.
	static_assert(sizeof(CurveTuple) == 0x18);

	// One inventory entry of a container or an NPC.
	struct ContainerObject
	{
		std::int32_t        count;     // 00
		// On a 64-bit build the compiler would insert these four bytes itself to align the
		// pointer. Naming them shows why obj starts at 08 and not at 04.
		std::byte           pad04[4];  // 04
		TESForm*            obj;       // 08
		ContainerItemExtra* itemExtra; // 10
	};
	static_assert(offsetof(ContainerObject, obj) == 0x08);
	static_assert(offsetof(ContainerObject, itemExtra) == 0x10);
	static_assert(sizeof(ContainerObject) == 0x18);

	class TESGlobal : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Global;

		std::byte pad30[0x10]; // 30
		// One global can be pointed to from many records, such as effect items, leveled lists and
		// recipes, so a write here changes the number for all of them.
		float     value;       // 40
	};
	static_assert(offsetof(TESGlobal, value) == 0x40);

	class BGSListForm : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::FormList;

		// No padding comes first, so the assertion on this offset also confirms that TESForm takes
		// up the first 0x30 bytes, on which the other layouts rely.
		BSTArray<TESForm*> forms; // 30
	};
	static_assert(offsetof(BGSListForm, forms) == 0x30);

	// Same layout as BGSListForm but a separate class with its own form type, so neither converts
	// to the other.
	class BGSOutfit : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Outfit;

		BSTArray<TESForm*> items; // 30
	};
	static_assert(offsetof(BGSOutfit, items) == 0x30);

	class BGSPerk : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Perk;

		std::byte          pad30[0x8];       // 30
		BGSLocalizedString fullName;         // 38
		std::byte          pad40[0x20];      // 40
		// A perk can point to another perk. Nothing in the type prevents a loop, so code that
		// follows the references needs a stopping rule of its own.
		BGSPerk*           perkReference;    // 60
		std::byte          pad68[0x8];       // 68
		BSFixedString      iconPath;         // 70
		BGSKeyword*        keywordReference; // 78
	};
	static_assert(offsetof(BGSPerk, fullName) == 0x38);
	static_assert(offsetof(BGSPerk, perkReference) == 0x60);
	static_assert(offsetof(BGSPerk, iconPath) == 0x70);
	static_assert(offsetof(BGSPerk, keywordReference) == 0x78);

	class BGSVoiceType : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::VoiceType;

		std::byte   pad30[0x10]; // 30
		BGSKeyword* keyword;     // 40
	};
	static_assert(offsetof(BGSVoiceType, keyword) == 0x40);

	class BGSMessage : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Message;

		// One button: its own 40-byte block on the game heap.
		struct MESSAGEBOX_BUTTON
		{
			BSFixedString  text;        // 00
			BSFixedString  unk08;       // 08
			TESObjectREFR* reference;   // 10
			std::byte      pad18[0x10]; // 18
		};
		static_assert(offsetof(MESSAGEBOX_BUTTON, unk08) == 0x08);
		static_assert(offsetof(MESSAGEBOX_BUTTON, reference) == 0x10);
		// Two strings, a pointer and the padding give 8 + 8 + 8 + 0x10 = 0x28, the amount to
		// allocate for a new button.
		static_assert(sizeof(MESSAGEBOX_BUTTON) == 0x28);

		std::byte                    pad30[0x28]; // 30
		TESQuest*                    ownerQuest;  // 58
		// Slots hold addresses of separate button blocks, so the array steps by 8 bytes, not by
		// 40, and reordering buttons only moves pointers.
		BSTArray<MESSAGEBOX_BUTTON*> buttons;     // 60
		std::byte                    pad70[0x10]; // 70
		std::uint32_t                flags;       // 80
		std::uint32_t                displayTime; // 84
	};
	static_assert(offsetof(BGSMessage, ownerQuest) == 0x58);
	static_assert(offsetof(BGSMessage, buttons) == 0x60);
	static_assert(offsetof(BGSMessage, flags) == 0x80);
	static_assert(offsetof(BGSMessage, displayTime) == 0x84);

	// A recipe.
	class BGSConstructibleObject : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::ConstructibleObject;

		std::byte             pad30[0x20];     // 030
		BGSLocalizedString    fullName;        // 050
		BGSKeyword*           benchKeyword;    // 058
		std::byte             pad60[0x10];     // 060
		// This points to an array object outside the record. Check for null before reading, and
		// note that a first component needs an array to exist, not just an entry.
		BSTArray<CurveTuple>* components;      // 070: null when the recipe has none
		std::byte             pad78[0x8];      // 078
		TESForm*              createdObject;   // 080
		std::byte             pad88[0x4];      // 088
		// The sort order is a float, so a recipe can be placed between two others: 1.5 falls
		// between 1 and 2.
		float                 menuSortOrder;   // 08C
		std::byte             pad90[0x78];     // 090
		std::int32_t          value;           // 108
		std::byte             pad10C[0x3C];    // 10C
		BGSKeyword*           categoryKeyword; // 148
		std::byte             pad150[0x20];    // 150
		TESGlobal*            buildLimit;      // 170
	};
	static_assert(offsetof(BGSConstructibleObject, fullName) == 0x50);
	static_assert(offsetof(BGSConstructibleObject, benchKeyword) == 0x58);
	static_assert(offsetof(BGSConstructibleObject, components) == 0x70);
	static_assert(offsetof(BGSConstructibleObject, createdObject) == 0x80);
	static_assert(offsetof(BGSConstructibleObject, menuSortOrder) == 0x8C);
	static_assert(offsetof(BGSConstructibleObject, value) == 0x108);
	static_assert(offsetof(BGSConstructibleObject, categoryKeyword) == 0x148);
	static_assert(offsetof(BGSConstructibleObject, buildLimit) == 0x170);

	class BGSConditionForm : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::ConditionForm;

		// The condition object lies inside the record and fills 16 bytes, up to pad40. A
		// leveled-list entry holds only a pointer to one, so code for both should take a
		// TESCondition pointer.
		TESCondition conditions; // 30
		std::byte    pad40[0x8]; // 40
		TESPackage*  package;    // 48
	};
	static_assert(offsetof(BGSConditionForm, conditions) == 0x30);
	// Adding the two offsets checks where the list head lands in the whole record, 0x30 + 0x08 =
	// 0x38, so a change inside TESCondition is caught here as well.
	static_assert(offsetof(BGSConditionForm, conditions) + offsetof(TESCondition, head) == 0x38);
	static_assert(offsetof(BGSConditionForm, package) == 0x48);

	namespace AVMData
	{
		// One entry of an AVM data form: a named value or a named colour.
		struct Entry
		{
			// The bytes stand in the order red, green, blue, alpha. Read as one integer on a
			// little-endian machine, red is the lowest byte: 255, 128, 0, 255 becomes 0xFF0080FF.
			struct Color
			{
				std::uint8_t red;   // 0
				std::uint8_t green; // 1
				std::uint8_t blue;  // 2
				std::uint8_t alpha; // 3
			};

			BSFixedString name;        // 00
			BSFixedString texturePath; // 08
			Color         color;       // 10
			std::int32_t  intensity;   // 14
		};
		static_assert(offsetof(Entry, texturePath) == 0x08);
		static_assert(offsetof(Entry, color) == 0x10);
		static_assert(offsetof(Entry, intensity) == 0x14);
		// Entries lie side by side in the range of a BGSAVMData, so the size must match: 8 + 8 + 4
		// + 4 = 0x18.
		static_assert(sizeof(Entry) == 0x18);
	} // namespace AVMData
} // namespace RE

// Game records the kit does not declare; the plugin declares them with the members it touches.
class BGSAVMData : public RE::TESForm
{
public:
	static constexpr auto FORMTYPE = RE::FormType::AVMData;

	RE::BSFixedString                editorID;    // 30
	std::byte                        pad38[0x8];  // 38
	std::uint32_t                    type;        // 40
	std::uint32_t                    pad44;       // 44
	std::byte                        pad48[0x10]; // 48
	// Entries are held in a BSTRange and by value, so code that walks a BSTArray of pointers does
	// not fit here.
	RE::BSTRange<RE::AVMData::Entry> entries;     // 58
};
static_assert(offsetof(BGSAVMData, editorID) == 0x30);
static_assert(offsetof(BGSAVMData, type) == 0x40);
static_assert(offsetof(BGSAVMData, pad44) == 0x44);
static_assert(offsetof(BGSAVMData, entries) == 0x58);
// As entries is the last member, the total also checks the size of BSTRange: 0x70 - 0x58 = 0x18.
static_assert(sizeof(BGSAVMData) == 0x70);

class BGSStoryManagerQuestNode : public RE::TESForm
{
public:
	static constexpr auto FORMTYPE = RE::FormType::StoryManagerQuestNode;

	struct QuestEntry
	{
		RE::TESQuest* quest;      // 00
		// The hours belong to one quest entry, apart from hoursUntilReset, which the node holds
		// once for itself.
		float         hours;      // 08
		std::byte     pad0C[0x4]; // 0C
		std::byte     unk10[0x8]; // 10
	};
	static_assert(offsetof(QuestEntry, hours) == 0x08);
	static_assert(offsetof(QuestEntry, unk10) == 0x10);
	static_assert(sizeof(QuestEntry) == 0x18);

	std::byte                 pad30[0x18];         // 30
	// Only the link to the previous node is declared, so a walk from here runs backwards. Putting
	// a node in between means changing the link of the node that follows it.
	BGSStoryManagerQuestNode* prevSibling;         // 48
	std::byte                 pad50[0x8];          // 50
	std::uint32_t             maxConcurrentQuests; // 58
	std::byte                 pad5C[0x4];          // 5C
	RE::BSTArray<QuestEntry>  quests;              // 60
	float                     hoursUntilReset;     // 70
	// Both quest limits are unsigned, so compare them before subtracting: 1 - 2 would give
	// 4294967295.
	std::uint32_t             numQuestsToRun;      // 74
};
static_assert(offsetof(BGSStoryManagerQuestNode, prevSibling) == 0x48);
static_assert(offsetof(BGSStoryManagerQuestNode, maxConcurrentQuests) == 0x58);
static_assert(offsetof(BGSStoryManagerQuestNode, quests) == 0x60);
static_assert(offsetof(BGSStoryManagerQuestNode, hoursUntilReset) == 0x70);
static_assert(offsetof(BGSStoryManagerQuestNode, numQuestsToRun) == 0x74);

// The class adds no members, so a content node offers only what TESForm has. It still needs its
// own type to tell it apart from a branch node.
class KestPlanetContentManagerContentNode : public RE::TESForm
{
public:
	static constexpr auto FORMTYPE = RE::FormType::PlanetContentNode;
};

// Its node list holds content nodes (type 190) and other branch nodes (type 189).
class KestPlanetContentManagerBranchNode : public RE::TESForm
{
public:
	static constexpr auto FORMTYPE = RE::FormType::PlanetContentBranchNode;

	std::byte                                          pad30[0x30]; // 30
	// The element type names content nodes only, yet branch nodes can be in the list and do not
	// derive from that class. Check the form type first, then go through TESForm to reach a branch
	// and its own nodes.
	RE::BSTArray<KestPlanetContentManagerContentNode*> nodes;       // 60
};
static_assert(offsetof(KestPlanetContentManagerBranchNode, nodes) == 0x60);
