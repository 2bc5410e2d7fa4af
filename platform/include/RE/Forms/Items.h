/*
 * Maps game records in memory to C++ types, so that a pointer to a record can be read and written
 * through named members. There are no methods: the byte arrays push each member to its offset, and
 * the static_asserts stop the build if one moves. They compare with the numbers written here, not
 * with the running game, so a different record layout would still compile. The form classes start
 * with TESForm, which fills the first 0x30 bytes. Records lead to one another by pointer, as ammo
 * does to its projectile, and weapon templates reuse the entry types of object modifications.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "RE/BSFixedString.h"
#include "RE/BSTArray.h"
#include "RE/BSTRange.h"
#include "RE/Forms/Records.h"
#include "RE/TESForm.h"

// Items and placeable objects, and the object modifications that weapons and armors take.
namespace RE
{
	// TESAmmo holds a pointer to this class before the class is defined, and a pointer member
	// needs only the name.
	class BGSProjectile;

	// No assertion fixes the total size of this class, so sizeof tells only how far the
	// declaration reaches. Work through pointers to records the game made; creating, copying or
	// stepping over whole records by sizeof could cut them short.
	class TESObjectARMO : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Armor;

		std::byte             pad030[0xB8];  // 030
		BGSLocalizedString    fullName;      // 0E8
		std::byte             pad0F0[0x150]; // 0F0
		BSTArray<BGSKeyword*> keywords;      // 240
		std::byte             pad250[0x70];  // 250
		float                 weight;        // 2C0
		// A 4-byte integer could start right here, so the compiler would not leave this gap by
		// itself. Without the padding, value would move from 2C8 to 2C4 and its assertion would
		// fail.
		std::byte             pad2C4[0x4];   // 2C4
		std::int32_t          value;         // 2C8
		std::byte             pad2CC[0x54];  // 2CC
		// This is a BSTRange, not a BSTArray like keywords. The two differ in size, 0x18 bytes
		// against 0x10, so code that edits one cannot be pointed at the other.
		BSTRange<BGSKeyword*> attachParents; // 320
	};
	static_assert(offsetof(TESObjectARMO, fullName) == 0xE8);
	static_assert(offsetof(TESObjectARMO, keywords) == 0x240);
	static_assert(offsetof(TESObjectARMO, weight) == 0x2C0);
	static_assert(offsetof(TESObjectARMO, value) == 0x2C8);
	static_assert(offsetof(TESObjectARMO, attachParents) == 0x320);

	class TESAmmo : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Ammo;

		std::byte             pad030[0xB8]; // 030
		BGSLocalizedString    fullName;     // 0E8
		std::byte             pad0F0[0x8];  // 0F0
		// The offset matches the model of the projectile, misc, book, activator and terminal
		// classes, but containers keep theirs at 110 and statics at 0E8.
		BSFixedString         model;        // 0F8
		std::byte             pad100[0x20]; // 100
		std::int32_t          value;        // 120
		std::byte             pad124[0xB4]; // 124
		BSTArray<BGSKeyword*> keywords;     // 1D8
		std::byte             pad1E8[0x8];  // 1E8
		float                 weight;       // 1F0
		// The pointer that follows needs 8-byte alignment, so the compiler would leave these four
		// bytes anyway. Writing them out keeps the gap visible: 1F0 + 4 + 4 = 1F8.
		std::byte             pad1F4[0x4];  // 1F4
		BGSProjectile*        projectile;   // 1F8
	};
	static_assert(offsetof(TESAmmo, fullName) == 0xE8);
	static_assert(offsetof(TESAmmo, model) == 0xF8);
	static_assert(offsetof(TESAmmo, value) == 0x120);
	static_assert(offsetof(TESAmmo, keywords) == 0x1D8);
	static_assert(offsetof(TESAmmo, weight) == 0x1F0);
	static_assert(offsetof(TESAmmo, projectile) == 0x1F8);

	class BGSProjectile : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Projectile;

		// The first gap is 0x10 bytes longer than in the ammo class, because no name is declared
		// at 0E8: 0x30 + 0xC8 = 0xF8.
		std::byte     pad030[0xC8];        // 030
		BSFixedString model;               // 0F8
		std::byte     pad100[0x74];        // 100
		// From here twelve floats follow without a gap, from 174 to 1A0 in steps of 4. Inserting,
		// removing or widening one shifts all those after it, which is why each has its own
		// assertion.
		float         gravity;             // 174
		float         speed;               // 178
		float         range;               // 17C
		float         explosionProximity;  // 180: explosion alternative-trigger proximity
		float         explosionTimer;      // 184: explosion alternative-trigger timer
		float         muzzleFlashDuration; // 188
		float         fadeDuration;        // 18C
		float         impactForce;         // 190
		float         coneSpread;          // 194
		float         collisionRadius;     // 198
		float         lifetime;            // 19C
		float         relaunchInterval;    // 1A0
	};
	static_assert(offsetof(BGSProjectile, model) == 0xF8);
	static_assert(offsetof(BGSProjectile, gravity) == 0x174);
	static_assert(offsetof(BGSProjectile, speed) == 0x178);
	static_assert(offsetof(BGSProjectile, range) == 0x17C);
	static_assert(offsetof(BGSProjectile, explosionProximity) == 0x180);
	static_assert(offsetof(BGSProjectile, explosionTimer) == 0x184);
	static_assert(offsetof(BGSProjectile, muzzleFlashDuration) == 0x188);
	static_assert(offsetof(BGSProjectile, fadeDuration) == 0x18C);
	static_assert(offsetof(BGSProjectile, impactForce) == 0x190);
	static_assert(offsetof(BGSProjectile, coneSpread) == 0x194);
	static_assert(offsetof(BGSProjectile, collisionRadius) == 0x198);
	static_assert(offsetof(BGSProjectile, lifetime) == 0x19C);
	static_assert(offsetof(BGSProjectile, relaunchInterval) == 0x1A0);

	// The layout equals that of TESObjectBOOK up to and including weight, and only then do the two
	// part.
	class TESObjectMISC : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Misc;

		std::byte             pad030[0xB8]; // 030
		BGSLocalizedString    fullName;     // 0E8
		std::byte             pad0F0[0x8];  // 0F0
		BSFixedString         model;        // 0F8
		std::byte             pad100[0x20]; // 100
		std::int32_t          value;        // 120
		std::byte             pad124[0xC];  // 124
		float                 weight;       // 130
		std::byte             pad134[0xD4]; // 134
		// Books keep their keywords at 1E8, 0x20 bytes earlier, so a misc item must not be handled
		// through the book class even though its name, model, value and weight would read
		// correctly.
		BSTArray<BGSKeyword*> keywords;     // 208
	};
	static_assert(offsetof(TESObjectMISC, fullName) == 0xE8);
	static_assert(offsetof(TESObjectMISC, model) == 0xF8);
	static_assert(offsetof(TESObjectMISC, value) == 0x120);
	static_assert(offsetof(TESObjectMISC, weight) == 0x130);
	static_assert(offsetof(TESObjectMISC, keywords) == 0x208);

	class TESObjectBOOK : public TESForm
	{
	public:
		// The constant belongs to the class, not to a record, so it takes no space and shifts no
		// offset. Templates can read it from the class name alone.
		static constexpr auto FORMTYPE = FormType::Book;

		std::byte             pad030[0xB8]; // 030
		BGSLocalizedString    fullName;     // 0E8
		std::byte             pad0F0[0x8];  // 0F0
		BSFixedString         model;        // 0F8
		std::byte             pad100[0x20]; // 100
		std::int32_t          value;        // 120
		std::byte             pad124[0xC];  // 124
		float                 weight;       // 130
		std::byte             pad134[0xB4]; // 134
		BSTArray<BGSKeyword*> keywords;     // 1E8
	};
	static_assert(offsetof(TESObjectBOOK, fullName) == 0xE8);
	static_assert(offsetof(TESObjectBOOK, model) == 0xF8);
	static_assert(offsetof(TESObjectBOOK, value) == 0x120);
	static_assert(offsetof(TESObjectBOOK, weight) == 0x130);
	static_assert(offsetof(TESObjectBOOK, keywords) == 0x1E8);

	class TESObjectCONT : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Container;

		std::byte                 pad030[0xB8];  // 030
		// The entries lie in the array by value, 0x18 bytes each, so the third one starts 0x30
		// bytes into the array data. The array sits where most item classes here have their name,
		// which moves the container's name to 100.
		BSTArray<ContainerObject> inventory;     // 0E8
		std::byte                 pad0F8[0x8];   // 0F8
		BGSLocalizedString        fullName;      // 100
		std::byte                 pad108[0x8];   // 108
		BSFixedString             model;         // 110
		std::byte                 pad118[0x58];  // 118
		BSTArray<BGSKeyword*>     keywords;      // 170
		std::byte                 pad180[0x20];  // 180
		// The member points to an array object instead of holding one, so it takes 8 bytes where
		// keywords takes 16. Test the pointer before asking for a size or an element.
		BSTArray<PropertyTuple>*  properties;    // 1A0: null when the container has none
		std::byte                 pad1A8[0xA8];  // 1A8
		// The filter is a form list, a record of its own, so changing its contents affects
		// whatever else points to the same list.
		BGSListForm*              displayFilter; // 250
	};
	static_assert(offsetof(TESObjectCONT, inventory) == 0xE8);
	static_assert(offsetof(TESObjectCONT, fullName) == 0x100);
	static_assert(offsetof(TESObjectCONT, model) == 0x110);
	static_assert(offsetof(TESObjectCONT, keywords) == 0x170);
	static_assert(offsetof(TESObjectCONT, properties) == 0x1A0);
	static_assert(offsetof(TESObjectCONT, displayFilter) == 0x250);

	class TESObjectACTI : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Activator;

		std::byte                pad030[0xB8]; // 030
		BGSLocalizedString       fullName;     // 0E8
		std::byte                pad0F0[0x8];  // 0F0
		BSFixedString            model;        // 0F8
		std::byte                pad100[0x58]; // 100
		BSTArray<BGSKeyword*>    keywords;     // 158
		std::byte                pad168[0x8];  // 168
		// Same kind of pointer as in the container class but at 170 instead of 1A0, so shared code
		// should take the member and not a fixed offset.
		BSTArray<PropertyTuple>* properties;   // 170: null when the activator has none
		std::byte                pad178[0x90]; // 178
		TESWaterForm*            waterType;    // 208
	};
	static_assert(offsetof(TESObjectACTI, fullName) == 0xE8);
	static_assert(offsetof(TESObjectACTI, model) == 0xF8);
	static_assert(offsetof(TESObjectACTI, keywords) == 0x158);
	static_assert(offsetof(TESObjectACTI, properties) == 0x170);
	static_assert(offsetof(TESObjectACTI, waterType) == 0x208);

	// Declared members match the activator's through properties at 170. Beyond that they differ,
	// with a menu pointer at 280 and no water type, so the two classes are not interchangeable.
	class BGSTerminal : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Terminal;

		std::byte                pad030[0xB8];  // 030
		BGSLocalizedString       fullName;      // 0E8
		std::byte                pad0F0[0x8];   // 0F0
		BSFixedString            model;         // 0F8
		std::byte                pad100[0x58];  // 100
		BSTArray<BGSKeyword*>    keywords;      // 158
		std::byte                pad168[0x8];   // 168
		BSTArray<PropertyTuple>* properties;    // 170: null when the terminal has none
		std::byte                pad178[0x108]; // 178
		BGSTerminalMenu*         terminalMenu;  // 280
	};
	static_assert(offsetof(BGSTerminal, fullName) == 0xE8);
	static_assert(offsetof(BGSTerminal, model) == 0xF8);
	static_assert(offsetof(BGSTerminal, keywords) == 0x158);
	static_assert(offsetof(BGSTerminal, properties) == 0x170);
	static_assert(offsetof(BGSTerminal, terminalMenu) == 0x280);

	// No name is declared for a static. The model takes offset 0E8, where an activator has its
	// name, so reading a static as an activator would take the model for a name.
	class TESObjectSTAT : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::Static;

		std::byte     pad030[0xB8]; // 030
		BSFixedString model;        // 0E8
	};
	static_assert(offsetof(TESObjectSTAT, model) == 0xE8);

	// The members begin much earlier than in the item classes. The two strings also differ in
	// type: the path is a BSFixedString, the description a BGSLocalizedString.
	class TESLoadScreen : public TESForm
	{
	public:
		static constexpr auto FORMTYPE = FormType::LoadScreen;

		std::byte          pad30[0x18];    // 30
		BSFixedString      loadScreenPath; // 48
		std::byte          pad50[0x8];     // 50
		BGSLocalizedString description;    // 58
	};
	static_assert(offsetof(TESLoadScreen, loadScreenPath) == 0x48);
	static_assert(offsetof(TESLoadScreen, description) == 0x58);

	namespace BGSMod
	{
		namespace Attachment
		{
			class Mod : public TESForm
			{
			public:
				static constexpr auto FORMTYPE = FormType::ObjectModification;

				struct Data
				{
					// Another modification that this one brings with it.
					struct Include
					{
						// Mod is still incomplete at this point, which a pointer allows. It names
						// another whole modification, whose own includes can lead on to further
						// ones, so code that follows them must be ready for a chain or a loop.
						Mod*         mod;        // 00
						std::int8_t  level;      // 08
						// The bits combine: 0 sets neither, 3 sets both. Change one with a mask so
						// that the other bit and the remaining six are kept.
						std::uint8_t flags;      // 09: bit 0 optional, bit 1 don't use all
						std::byte    pad0A[0x6]; // 0A
					};
					static_assert(offsetof(Include, level) == 0x08);
					static_assert(offsetof(Include, flags) == 0x09);
					// Includes are stored side by side in arrays, so a wrong size would misplace
					// every entry after the first. The parts add up to 8 + 1 + 1 + 6 = 16 bytes.
					static_assert(sizeof(Include) == 0x10);

					// A value the modification changes; valueType says how to read the value bytes.
					struct Property
					{
						// All four forms share the same 16 bytes. The pair of a pointer and a
						// float sets that size: 8 + 4, rounded up to 16 for the pointer's
						// alignment. Storing f[0] and f[1] overwrites the eight bytes of the form
						// pointer, so change valueType together with the value whenever the kind
						// changes.
						union Value
						{
							bool         b[2];
							float        f[2];
							std::int32_t i[2];
							// Here the float lies at byte 8, after the pointer, while the second
							// number of f or i lies at byte 4. Code that wants the second value
							// must pick the member first.
							struct
							{
								TESForm* form;
								float    f;
							} formAndFloat;
						};

						Value         value;      // 00
						std::uint8_t  valueType;  // 10
						std::byte     pad11[0x7]; // 11
						std::uint32_t propertyID; // 18
						std::byte     pad1C[0x4]; // 1C
					};
					static_assert(offsetof(Property, valueType) == 0x10);
					static_assert(offsetof(Property, propertyID) == 0x18);
					// Properties are stored by value too, so this size is the step between
					// entries: 0x10 + 1 + 7 + 4 + 4 = 0x20.
					static_assert(sizeof(Property) == 0x20);
				};

				std::byte                pad30[0x8];  // 30
				BGSLocalizedString       fullName;    // 38
				std::byte                pad40[0x20]; // 40
				BSFixedString            model;       // 60
				std::byte                pad68[0x18]; // 68
				BSTArray<Data::Include>  includes;    // 80
				// Both this array and includes hold entries, not pointers, so a pointer to an
				// entry lasts only as long as the array keeps its storage.
				BSTArray<Data::Property> properties;  // 90
			};
			static_assert(offsetof(Mod, fullName) == 0x38);
			static_assert(offsetof(Mod, model) == 0x60);
			static_assert(offsetof(Mod, includes) == 0x80);
			static_assert(offsetof(Mod, properties) == 0x90);
		} // namespace Attachment

		namespace Template
		{
			// One template of a weapon: its own block on the game heap.
			struct Item
			{
				std::byte                                 pad00[0x8];  // 00
				BSFixedString                             name;        // 08
				// These are the same entry types that a Mod holds, so code that edits includes or
				// properties can serve both. Only the offsets of the arrays differ: 10 and 20
				// here, 80 and 90 in a Mod.
				BSTArray<Attachment::Mod::Data::Include>  includes;    // 10
				BSTArray<Attachment::Mod::Data::Property> properties;  // 20
				std::byte                                 pad30[0x18]; // 30
				std::uint16_t                             addonIndex;  // 48
				// Both level bounds are unsigned 16-bit, unlike the signed 8-bit level of an
				// Include, so a negative number stored here turns into a large one: -1 becomes
				// 65535.
				std::uint16_t                             levelMin;    // 4A
				std::uint16_t                             levelMax;    // 4C
				std::byte                                 pad4E[0x2];  // 4E
				std::uint32_t                             unk50;       // 50
				std::byte                                 pad54[0x4];  // 54
			};
			static_assert(offsetof(Item, name) == 0x08);
			static_assert(offsetof(Item, includes) == 0x10);
			static_assert(offsetof(Item, properties) == 0x20);
			static_assert(offsetof(Item, addonIndex) == 0x48);
			static_assert(offsetof(Item, levelMin) == 0x4A);
			static_assert(offsetof(Item, levelMax) == 0x4C);
			static_assert(offsetof(Item, unk50) == 0x50);
			static_assert(sizeof(Item) == 0x58);

			struct Items
			{
				std::byte       pad00[0x8]; // 00
				// The array holds pointers, so it steps by 8 bytes and not by the 0x58 of an Item.
				// Adding a template takes a separate Item block as well as a new slot for its
				// address.
				BSTArray<Item*> items;      // 08
				BSFixedString   name;       // 18
			};
			static_assert(offsetof(Items, items) == 0x08);
			static_assert(offsetof(Items, name) == 0x18);
			static_assert(sizeof(Items) == 0x20);
		} // namespace Template
	}     // namespace BGSMod
} // namespace RE
