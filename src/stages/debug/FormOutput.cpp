// The dump layout of each form class the Debug section supports, line by line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <fmt/format.h>

#include "foundation/DumpText.h"
#include "foundation/Log.h"
#include "foundation/MemberPrinters.h"
#include "stages/debug/Debug.h"
#include "stages/lists/ConditionOutput.h"

namespace Input::Debug
{
	namespace
	{
		// A form's identifier where a dump prints "{:08X}", or NULL for a missing form.
		std::string FormIDText(const RE::TESForm* a_form)
		{
			// The literal is wrapped in std::string so that both branches have one type. An ID of
			// 0x1A2B gives 00001A2B, padded to eight digits.
			return a_form ? fmt::format("{:08X}", a_form->GetFormID()) : std::string("NULL");
		}

		// A one-byte flag of game memory; any byte other than 0 reads as set.
		bool ByteAsBool(const void* a_byte) noexcept
		{
			// The byte is copied out as a number because loading a bool whose byte is neither 0
			// nor 1 is undefined behaviour. A stored 2 therefore gives true in a defined way.
			std::uint8_t byte = 0;
			std::memcpy(&byte, a_byte, 1);
			return byte != 0;
		}

		// One labelled member of a block, printed by the value printer of its type.
		template <class Block, class T>
		struct ValueLine
		{
			// Held as a bare pointer, so the text must outlive the table; the string literals used
			// below do.
			const char* label;
			// A pointer to member names the field without an object. That lets the tables below be
			// constexpr, with the block supplied when PrintValues runs.
			T Block::*member;
		};

		// Block, T and N are deduced from the table, so a new row needs no change here. One table
		// holds members of a single type T, which is why a block's odd member, such as
		// overrideRateOfFire, is printed by a separate call.
		template <class Block, class T, std::size_t N>
		void PrintValues(const Block& a_block, const ValueLine<Block, T> (&a_lines)[N])
		{
			for (const auto& line : a_lines) {
				// The member access in line.member binds tighter than the .* operator, so this
				// reads a_block.*(line.member) and needs no parentheses.
				CheckFormForForMemberValueAndPrintOut<T>(line.label, a_block.*line.member);
			}
		}

		// Row order is log order. The label is plain text that the compiler doesn't compare with
		// the pointer beside it, so renaming or moving a member means changing both halves of its
		// row.
		constexpr ValueLine<RE::WeaponDataDamage, float> kDamageValues[]{
			{ "formIn->weaponData.get()->WeaponDamage->attackDamage", &RE::WeaponDataDamage::attackDamage },
			{ "formIn->weaponData.get()->WeaponDamage->rangeMin", &RE::WeaponDataDamage::rangeMin },
			{ "formIn->weaponData.get()->WeaponDamage->rangeMax", &RE::WeaponDataDamage::rangeMax },
			{ "formIn->weaponData.get()->WeaponDamage->critDamageMult", &RE::WeaponDataDamage::critDamageMult },
			{ "formIn->weaponData.get()->WeaponDamage->critChanceIncMult", &RE::WeaponDataDamage::critChanceIncMult },
			{ "formIn->weaponData.get()->WeaponDamage->outOfRangeDamageMult", &RE::WeaponDataDamage::outOfRangeDamageMult },
		};

		// Float members only. The block's overrideRateOfFire goes through ByteAsBool in
		// OutputFiringBlock instead.
		constexpr ValueLine<RE::WeaponDataFiring, float> kFiringValues[]{
			{ "formIn->weaponData.get()->WeaponFiringData->attackSeconds", &RE::WeaponDataFiring::attackSeconds },
			{ "formIn->weaponData.get()->WeaponFiringData->fireSeconds", &RE::WeaponDataFiring::fireSeconds },
			{ "formIn->weaponData.get()->WeaponFiringData->attackDelaySec", &RE::WeaponDataFiring::attackDelaySec },
			{ "formIn->weaponData.get()->WeaponFiringData->boltChargeSec", &RE::WeaponDataFiring::boltChargeSec },
			{ "formIn->weaponData.get()->WeaponFiringData->shotsPerSecond", &RE::WeaponDataFiring::shotsPerSecond },
			{ "formIn->weaponData.get()->WeaponFiringData->unknown", &RE::WeaponDataFiring::unknown },
			{ "formIn->weaponData.get()->WeaponFiringData->triggerThresholdPrimary", &RE::WeaponDataFiring::triggerThresholdPrimary },
			{ "formIn->weaponData.get()->WeaponFiringData->triggerThresholdSecondary", &RE::WeaponDataFiring::triggerThresholdSecondary },
			{ "formIn->weaponData.get()->WeaponFiringData->burstDelaySeconds", &RE::WeaponDataFiring::burstDelaySeconds },
		};

		// These members are printed as std::uint8_t, not through ByteAsBool, which would fold 1
		// and 2 into the same true.
		constexpr ValueLine<RE::WeaponDataFlags, std::uint8_t> kFlagValues[]{
			{ "formIn->weaponData.get()->WeaponFlags->NonPlayable", &RE::WeaponDataFlags::NonPlayable },
			{ "formIn->weaponData.get()->WeaponFlags->PlayerOnly", &RE::WeaponDataFlags::PlayerOnly },
			{ "formIn->weaponData.get()->WeaponFlags->flag3", &RE::WeaponDataFlags::flag3 },
			{ "formIn->weaponData.get()->WeaponFlags->flag4", &RE::WeaponDataFlags::flag4 },
			{ "formIn->weaponData.get()->WeaponFlags->CantDrop", &RE::WeaponDataFlags::CantDrop },
			{ "formIn->weaponData.get()->WeaponFlags->MinorCrime", &RE::WeaponDataFlags::MinorCrime },
			{ "formIn->weaponData.get()->WeaponFlags->NonHostile", &RE::WeaponDataFlags::NonHostile },
			{ "formIn->weaponData.get()->WeaponFlags->flag8", &RE::WeaponDataFlags::flag8 },
			{ "formIn->weaponData.get()->WeaponFlags->flag9", &RE::WeaponDataFlags::flag9 },
			{ "formIn->weaponData.get()->WeaponFlags->flag10", &RE::WeaponDataFlags::flag10 },
			{ "formIn->weaponData.get()->WeaponFlags->flag11", &RE::WeaponDataFlags::flag11 },
			{ "formIn->weaponData.get()->WeaponFlags->flag12", &RE::WeaponDataFlags::flag12 },
		};

		// The block and its damage type list are separate pointers and are tested one after the
		// other. A block without a list still gets its six float lines before the function
		// returns.
		void OutputDamageBlock(const RE::WeaponDataDamage* a_damage)
		{
			if (!a_damage) {
				LOG_DEBUG("WeaponData DAMAGE DATA is NULL - skipped.");
				return;
			}
			PrintValues(*a_damage, kDamageValues);
			const RE::BSTArray<RE::CurveTuple>* const damageTypes = a_damage->damageTypes;
			if (!damageTypes) {
				LOG_DEBUG("Damage types array doesn't exists");
				return;
			}
			LOG_DEBUG("Damage types array exists");
			LOG_DEBUG("Size>>{}", damageTypes->size());
			// The size logged above comes from the array itself, while this loop walks what
			// ReadableElements yields, so compare the two when fewer lines than expected appear.
			for (const RE::CurveTuple& entry : ReadableElements(*damageTypes)) {
				// The value is taken from the i member of third, as an integer; OutputProperties
				// reads the f member of its tuples instead.
				LOG_DEBUG("Form>>{},value>>{}", FormIDText(entry.first), entry.third.i);
			}
		}

		// Takes the weapon and not the data record, because the keywords can be listed even when
		// weaponData is null. OutputWeaponData calls it on both of its paths. A null keyword
		// prints as NULL through FormIDText.
		void OutputAttachParents(const RE::TESObjectWEAP* a_weapon)
		{
			for (const RE::BGSKeyword* const keyword : a_weapon->attachParents) {
				LOG_DEBUG("keyword formID>>{}", FormIDText(keyword));
			}
		}

		void OutputFiringBlock(const RE::WeaponDataFiring* a_firing)
		{
			if (!a_firing) {
				LOG_DEBUG("WeaponData FIRING DATA is NULL - skipped.");
				return;
			}
			PrintValues(*a_firing, kFiringValues);
			// The address is passed, not the value, so that the flag is never loaded as a bool
			// before ByteAsBool has normalised its byte.
			CheckFormForForMemberValueAndPrintOut<bool>("formIn->weaponData.get()->WeaponFiringData->overrideRateOfFire", ByteAsBool(&a_firing->overrideRateOfFire));
		}

		void OutputFlagsBlock(const RE::WeaponDataFlags* a_flags)
		{
			if (!a_flags) {
				LOG_DEBUG("WeaponData FLAG is NULL - skipped.");
				return;
			}
			PrintValues(*a_flags, kFlagValues);
		}

		// Everything the weapon data record points to, in the dump's order; the attach parents (held by
		// the weapon itself) come between the general and the firing block.
		void OutputWeaponData(const RE::TESObjectWEAP* a_weapon)
		{
			const RE::WeaponData* const data = a_weapon->weaponData;
			// Logged ahead of the null test, so the address line appears in either case. The 08 in
			// the format is a minimum width: a longer address is printed in full.
			LOG_DEBUG("WeaponData,address>>{:08X}", AddressOf(data));
			if (!data) {
				LOG_DEBUG("WeaponData is NULL - skipped.");
				OutputAttachParents(a_weapon);
				return;
			}
			// Of the blocks below, damage, firing and flags are also printed member by member.
			// Ammo, audio, general and aim get an address line alone, so a null there needs no
			// test.
			LOG_DEBUG("WeaponData AMMA DATA adress>>{:08X}", AddressOf(data->WeaponAmmo));
			LOG_DEBUG("WeaponData AUDIO Data adress>>{:08X}", AddressOf(data->WeaponAudio));
			LOG_DEBUG("WeaponData DAMAGE DATA adress>>{:08X}", AddressOf(data->WeaponDamage));
			OutputDamageBlock(data->WeaponDamage);
			LOG_DEBUG("WeaponData DATA GENERAL adress>>{:08X}", AddressOf(data->WeaponGeneral));
			OutputAttachParents(a_weapon);
			LOG_DEBUG("WeaponData FIRING DATA adress>>{:08X}", AddressOf(data->WeaponFiringData));
			OutputFiringBlock(data->WeaponFiringData);
			LOG_DEBUG("WeaponData FLAG adress>>{:08X}", AddressOf(data->WeaponFlags));
			OutputFlagsBlock(data->WeaponFlags);
			LOG_DEBUG("WeaponData AIM Data adress>>{:08X}", AddressOf(data->WeaponAim));
		}

		void OutputLeveledEntry(const RE::LEVELED_OBJECT& a_entry, std::size_t a_position)
		{
			LOG_DEBUG("Entry {}, Level>>>{},Form>>{}, Address>>{:08X}, ChanceNone>>{},unk1D>>{},ItemExtra>>{:08X},TESCondition>>{:08X}", a_position, a_entry.level,
					  FormIDText(a_entry.form), AddressOf(&a_entry), a_entry.chanceNone, a_entry.unk1D, AddressOf(a_entry.itemExtra), AddressOf(a_entry.conditions));
			// An entry reaches its conditions through a pointer, which has to be tested before
			// head is read. The leveled list's own conditions are an embedded member and need no
			// such test.
			if (a_entry.conditions) {
				LOG_DEBUG("Outputting condition start");
				Condition::OutputTESConditionItem(a_entry.conditions->head);
				LOG_DEBUG("Outputting condition end");
			} else {
				LOG_DEBUG("No conditions for this lvl list entry");
			}
		}

		// The entries of an AVM range that can be read: both pointers set, the end not before the start
		// and a whole number of entries between them; none otherwise.
		std::span<const RE::AVMData::Entry> ReadableEntries(const RE::BSTRange<RE::AVMData::Entry>& a_range) noexcept
		{
			// The bounds are turned into integers first, since the order of two unrelated pointers
			// is not something the language defines, and a corrupt range may hold just that.
			const auto first = AddressOf(a_range._first);
			const auto last = AddressOf(a_range._last);
			// If an entry took 64 bytes, bounds 192 bytes apart would give 3 entries, while 200
			// bytes would leave a remainder of 8 and give none. Equal bounds pass the test and
			// give an empty span. The order test must precede the subtraction, which would wrap
			// for unsigned addresses.
			if (!first || !last || last < first || (last - first) % sizeof(RE::AVMData::Entry) != 0) {
				return {};
			}
			// The division is exact because the remainder was ruled out above.
			return { a_range._first, (last - first) / sizeof(RE::AVMData::Entry) };
		}
	} // namespace

	void OutputProperties(const RE::BSTArray<RE::PropertyTuple>* a_properties)
	{
		// Callers hand over their properties pointer untested, so this test is the one that
		// protects the size and the loop below.
		if (!a_properties) {
			LOG_DEBUG("No properties for this form.");
			return;
		}
		LOG_DEBUG("Properties size>>{}", a_properties->size());
		for (const RE::PropertyTuple& property : ReadableElements(*a_properties)) {
			const float value = property.third.f;
			// Either form may be missing without the other, so the four branches call GetFormID
			// just on the pointers known to be set. The value is printed in each of them.
			if (property.first && property.second) {
				LOG_DEBUG("Property,form1>>{:08X},form2>>{:08X}, value>>{}", property.first->GetFormID(), property.second->GetFormID(), value);
			} else if (property.first) {
				LOG_DEBUG("Property,form1>>{:08X},form2>>NULL, value>>{}", property.first->GetFormID(), value);
			} else if (property.second) {
				LOG_DEBUG("Property,form1>>NULL,form2>>{:08X}, value>>{}", property.second->GetFormID(), value);
			} else {
				LOG_DEBUG("Property,form1>>NULL,form2>>NULL, value>>{}", value);
			}
		}
	}

	void OutputForm(const RE::TESObjectACTI* a_form)
	{
		LOG_DEBUG("--------Outputting form Activator");
		OutputProperties(a_form->properties);
		LOG_DEBUG("--------Outputting END.");
	}

	void OutputForm(const RE::TESObjectCONT* a_form)
	{
		// The inventory is a member of the container and not a pointer, so its size can be read
		// without a null test. An empty container leaves this one line.
		LOG_DEBUG("Container exists, address>>{:08X}, item count>>{}", AddressOf(a_form), a_form->inventory.size());
		for (const RE::ContainerObject& item : ReadableElements(a_form->inventory)) {
			LOG_DEBUG("new container object>>{},count>>{},Item extra>>{:08X}", FormIDText(item.obj), item.count, AddressOf(item.itemExtra));
		}
	}

	void OutputForm(const RE::TESObjectWEAP* a_form)
	{
		LOG_DEBUG("WeapFound,address>>{:08X}", AddressOf(a_form));
		LOG_DEBUG("Template count>>{}", a_form->templates.items.size());
		LOG_DEBUG("Template name>>{}", a_form->templates.name.c_str());
		// The templates come before the weapon data, and the weapon goes along so that the
		// template dump can name its owner.
		OutputReBGSModTemplateItems(a_form->templates, a_form);
		OutputWeaponData(a_form);
	}

	void OutputReBGSModTemplateItems(const RE::BGSMod::Template::Items& a_items, const RE::TESObjectWEAP* a_weapon)
	{
		LOG_DEBUG("For weap {:08X}", a_weapon->GetFormID());
		// The array holds pointers, and a null slot is logged and skipped with continue, so the
		// items after it are still printed.
		for (const RE::BGSMod::Template::Item* const item : ReadableElements(a_items.items)) {
			if (!item) {
				LOG_DEBUG("new item>>NULL");
				continue;
			}
			LOG_DEBUG("new item address>>{:08X}, name>>{},incl count>>{},properties count>>{}", AddressOf(item), item->name.c_str(), item->includes.size(),
					  item->properties.size());
			// The template argument is written out in these calls and so decides how the number is
			// handled; keep it in step with the member's type if that changes.
			CheckFormForForMemberValueAndPrintOut<unsigned short>("combination->levelMin", item->levelMin);
			CheckFormForForMemberValueAndPrintOut<unsigned short>("combination->levelMax", item->levelMax);
			CheckFormForForMemberValueAndPrintOut<unsigned short>("combination->addonIndex", item->addonIndex);
			CheckFormForForMemberValueAndPrintOut<unsigned int>("combination->unk50", item->unk50);
			for (const auto& include : ReadableElements(item->includes)) {
				LOG_DEBUG("new include");
				CheckFormForForMemberFormAndPrintOut("incl.mod", include.mod);
				// The line labelled attachPointIndex prints include.level. The cast makes it an
				// unsigned byte, shown as a number from 0 to 255.
				LOG_DEBUG("attachPointIndex>>{}", static_cast<std::uint8_t>(include.level));
				// Bit 0x1 is Optional and bit 0x2 is DontUseAll. Flags of 2 print DontUseAll true
				// and Optional false, and 3 prints both as true. The raw number is logged too, so
				// that other bits remain visible.
				LOG_DEBUG("Flags >> {}, DontUseAll >> {},Optional>>{}", include.flags, (include.flags & 0x2) != 0, (include.flags & 0x1) != 0);
			}
		}
	}

	void OutputForm(const RE::TESNPC* a_form)
	{
		LOG_DEBUG("--------Outputting NPC");
		CheckFormForForMemberValueAndPrintOut<unsigned short>("formIn->actorData.level", a_form->actorData.level);
		CheckFormForForMemberValueAndPrintOut<unsigned short>("formIn->actorData.baseDisposition", a_form->actorData.baseDisposition);
		CheckFormForForMemberFormAndPrintOut("formIn->legendChance", a_form->legendChance);
		CheckFormForForMemberFormAndPrintOut("formIn->deathItem", a_form->deathItem);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->height", a_form->height);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->heightMax", a_form->heightMax);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->morphWeight.thin", a_form->morphWeight.thin);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->morphWeight.muscular", a_form->morphWeight.muscular);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->morphWeight.fat", a_form->morphWeight.fat);
		CheckFormForForMemberFormAndPrintOut("formIn->defaultOutfit", a_form->defaultOutfit);
		CheckFormForForMemberFormAndPrintOut("formIn->sleepOutfit", a_form->sleepOutfit);
		CheckFormForForMemberFormAndPrintOut("formIn->crimeFaction", a_form->crimeFaction);
		LOG_DEBUG("short name>>{}", a_form->shortName.c_str());
		LOG_DEBUG("longname>>{}", a_form->fullName.c_str());
		// Keywords are counted here but not listed, unlike the perks, head parts and factions
		// below, whose count line is followed by one line per element.
		LOG_DEBUG("NPC keyword count>>{}", a_form->keywords.size());
		LOG_DEBUG("perks count>>{}", a_form->perks.size());
		for (const RE::PerkRankData& perk : ReadableElements(a_form->perks)) {
			LOG_DEBUG("Perk>>{}, rank>>{}", FormIDText(perk.perk), perk.rank);
		}
		LOG_DEBUG("headpart count>>{}", a_form->headParts.size());
		for (const RE::BGSHeadPart* const headPart : ReadableElements(a_form->headParts)) {
			LOG_DEBUG("New headpart>>{}", FormIDText(headPart));
		}
		LOG_DEBUG("factions count>>{}", a_form->factions.size());
		for (const RE::FACTION_RANK& faction : ReadableElements(a_form->factions)) {
			LOG_DEBUG("New faction>>{},rank>>{}", FormIDText(faction.faction), faction.rank);
		}
		// Unlike the lists above, the properties are held by pointer; OutputProperties reports a
		// null one itself.
		OutputProperties(a_form->properties);
		LOG_DEBUG("--------Outputting form list entries - END.");
	}

	void OutputForm(const RE::TESRace* a_form)
	{
		using RE::SEXES;
		// Bound by reference, so the race data isn't copied. Height is one number per sex and
		// weight is three, which makes eight value lines.
		const auto& data = a_form->data;
		LOG_DEBUG("--------Outputting form Race");
		CheckFormForForMemberValueAndPrintOut<float>("formIn->data.height[RE::SEXES::kMale]", data.height[SEXES::kMale]);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->data.height[RE::SEXES::kFemale]", data.height[SEXES::kFemale]);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->data.weight[RE::SEXES::kMale].thin", data.weight[SEXES::kMale].thin);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->data.weight[RE::SEXES::kMale].muscular", data.weight[SEXES::kMale].muscular);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->data.weight[RE::SEXES::kMale].fat", data.weight[SEXES::kMale].fat);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->data.weight[RE::SEXES::kFemale].thin", data.weight[SEXES::kFemale].thin);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->data.weight[RE::SEXES::kFemale].muscular", data.weight[SEXES::kFemale].muscular);
		CheckFormForForMemberValueAndPrintOut<float>("formIn->data.weight[RE::SEXES::kFemale].fat", data.weight[SEXES::kFemale].fat);
		LOG_DEBUG("--------Outputting END.");
	}

	void OutputForm(const RE::BGSListForm* a_form)
	{
		LOG_DEBUG("--------Outputting form list entries, size>>{}.", a_form->forms.size());
		std::size_t position = 0;
		for (const RE::TESForm* const form : ReadableElements(a_form->forms)) {
			// FormTypeName takes a reference, so the pointer must be tested before it is
			// dereferenced for the call.
			if (form) {
				LOG_DEBUG("pos>>{},New form>>{:08X},type>>{}", position, form->GetFormID(), FormTypeName(*form));
			} else {
				LOG_DEBUG("pos>>{},New form>>NULL", position);
			}
			// Counted outside the branches so that a null slot uses up a position too. For a form,
			// a null and a form, the lines show 0, 1 and 2.
			++position;
		}
		LOG_DEBUG("--------Outputting form list entries - END.");
	}

	void OutputForm(const RE::TESLeveledList* a_form)
	{
		LOG_DEBUG("--------Outputting LVL list entries, size>>{}.", a_form->numEntries);
		// The conditions of the list as a whole come first, without the start and end lines that
		// OutputLeveledEntry puts around an entry's own.
		Condition::OutputTESConditionItem(a_form->conditions.head);
		// The entries are a raw array with its length kept apart in numEntries, so a nonzero count
		// does not prove that the pointer is set. The loop trusts the count as its bound.
		if (a_form->entries) {
			for (std::size_t position = 0; position < a_form->numEntries; ++position) {
				OutputLeveledEntry(a_form->entries[position], position);
			}
		}
		LOG_DEBUG("--------Outputting END.");
	}

	void OutputForm(const BGSAVMData* a_form)
	{
		// The size logged next is that of the checked span, so a range that fails the test shows 0
		// and skips the loop.
		const auto entries = ReadableEntries(a_form->entries);
		LOG_DEBUG("--------Outputting form AVMData entries,EditorID>>{} size>>{},pad>>{}.", a_form->editorID.c_str(), entries.size(), a_form->pad44);
		// The raw bounds are logged whatever the check decided, which lets a reader tell an empty
		// range from a malformed one. LastEntry2 is the _storageEnd pointer, which plays no part
		// in the check.
		LOG_DEBUG("Address>>{:08X},First entry>>{:08X},LastEntry>>{:08X},LastEntry2>>{:08X}", AddressOf(a_form), AddressOf(a_form->entries._first),
				  AddressOf(a_form->entries._last), AddressOf(a_form->entries._storageEnd));
		std::size_t position = 0;
		for (const RE::AVMData::Entry& entry : entries) {
			LOG_DEBUG("pos>>{},name>>{}, path>>{},intensity>>{}, color R>>{},G>>{},B>>{},alpha>>{}, address>>{:08X}", position, entry.name.c_str(),
					  entry.texturePath.c_str(), entry.intensity, entry.color.red, entry.color.green, entry.color.blue, entry.color.alpha, AddressOf(&entry));
			++position;
		}
		LOG_DEBUG("--------Outputting END.");
	}

	void OutputForm(const RE::BGSMessage* a_form)
	{
		LOG_DEBUG("Messageexists, address>>{:08X}, button count>>{}", AddressOf(a_form), a_form->buttons.size());
		for (const RE::BGSMessage::MESSAGEBOX_BUTTON* const button : ReadableElements(a_form->buttons)) {
			// The button pointer is tested first, then its reference. A button without a reference
			// still has its text printed.
			if (!button) {
				LOG_DEBUG("new button>>NULL");
			} else if (button->reference) {
				LOG_DEBUG("new button text>>{},ref>>{:08X}", button->text.c_str(), button->reference->GetFormID());
			} else {
				LOG_DEBUG("new button text>>{},ref>>NULL", button->text.c_str());
			}
		}
	}

	void OutputForm(const RE::BGSMod::Attachment::Mod* a_form)
	{
		LOG_DEBUG("OMOD exists, address>>{:08X}, incl count>>{},Props Count>>{},formID>>{:08X}", AddressOf(a_form), a_form->includes.size(), a_form->properties.size(),
				  a_form->GetFormID());
		// Taken by reference, which the address line below depends on: with a copy, it would show
		// a local variable and not the include in the mod.
		for (const auto& include : ReadableElements(a_form->includes)) {
			LOG_DEBUG("New include Address>>{:08X}", AddressOf(&include));
			LOG_DEBUG("Mod>>{},level>>{},optional>{},DontUseAll>{}", FormIDText(include.mod), include.level, (include.flags & 0x1) != 0, (include.flags & 0x2) != 0);
		}
		for (const auto& property : ReadableElements(a_form->properties)) {
			OutputOMODValue(property);
		}
	}

	void OutputOMODValue(const RE::BGSMod::Attachment::Mod::Data::Property& a_property)
	{
		const auto& value = a_property.value;
		// Type, address and ID are logged before the switch, so a property of an unsupported type
		// can still be identified in the log.
		LOG_DEBUG("Type>>{},Address>>{:08X},PropertyID>>{}", a_property.valueType, AddressOf(&a_property), a_property.propertyID);
		// The value type decides which member of value is read. Types 1 to 3 print a pair of the
		// same kind: type 2 holding 1.5 and 0.25 prints those two floats. A type of 0 or 5 ends in
		// the default case.
		switch (a_property.valueType) {
		case 1:
			LOG_DEBUG("Value BOOL>>{}-BOOL>>{}", ByteAsBool(&value.b[0]), ByteAsBool(&value.b[1]));
			break;
		case 2:
			LOG_DEBUG("Value Float>>{}-Float>>{}", value.f[0], value.f[1]);
			break;
		case 3:
			LOG_DEBUG("Value INT>>{}-INT>>{}", value.i[0], value.i[1]);
			break;
		case 4:
			// Type 4 pairs a form with a float rather than two alike values. The float is printed
			// even when the form is null.
			if (const RE::TESForm* const form = value.formAndFloat.form) {
				LOG_DEBUG("Value Form type>>{} formID>>{:08X}, - Float>>{}", FormTypeName(*form), form->GetFormID(), value.formAndFloat.f);
			} else {
				LOG_DEBUG("Value Form is NULL, - Float>>{}", value.formAndFloat.f);
			}
			break;
		default:
			LOG_DEBUG("OMOD PROPERTY TYPE NOT SUPPORTED!");
			break;
		}
	}

	void OutputForm(const RE::BGSConditionForm* a_form)
	{
		LOG_DEBUG("Condition form exists, address>>{:08X}, unk>>{:08X}", AddressOf(a_form), a_form->conditions.unk00);
		CheckFormForForMemberFormAndPrintOut("formIn->package", a_form->package);
		// The conditions are embedded in the form, so head can be read directly; it goes to the
		// same printer that the leveled lists use.
		Condition::OutputTESConditionItem(a_form->conditions.head);
	}

	void OutputForm(const KestPlanetContentManagerBranchNode* a_form)
	{
		LOG_DEBUG("PCBN,address>>{:08X}", AddressOf(a_form));
		// Nodes may be of different form types, so each line gives the type beside the ID. No
		// position is printed, but a null node still gets its own line and the order is kept.
		for (const RE::TESForm* const node : ReadableElements(a_form->nodes)) {
			if (node) {
				LOG_DEBUG("New node,type>>{},formID>>{:08X}", FormTypeName(*node), node->GetFormID());
			} else {
				LOG_DEBUG("New node>>NULL");
			}
		}
	}
} // namespace Input::Debug
