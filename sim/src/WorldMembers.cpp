/*
 * Converts between the raw memory of forms and the JSON of the world file, guided by the member
 * and record layouts. Loading goes from LoadMembers through LoadMember, which finds where the
 * value lives, to LoadValue, which switches on the kind and recurses for nested records, arrays
 * and condition chains. MembersToJson, MemberToJson and ValueToJson take the same steps the other
 * way, so a change to how a kind is stored has to be made on both sides. Some kinds are
 * interpreted by a sibling field of the same owner, which must be in memory before them.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include <fmt/format.h>

#include <RE/BSFixedString.h>
#include <RE/Forms.h>
#include <RE/TESCondition.h>

#include "RawMemory.h"
#include "sim/ScriptFunctions.h"
#include "Tables.h"
#include "World.h"

// The members of forms and of the records inside them, read from the world file and written back by
// kind. The writer follows whatever pointers the game memory holds now, so the world written after a
// run shows the lists the plugin built; it follows only pointers into live blocks of the game heap and
// names any other pointer instead of reading through it.
namespace sim::detail
{
	namespace
	{
		// A leveled list counts its entries in one byte.
		constexpr std::size_t kMaxLeveledEntries = 255;

		// Handed to ResolveFormText when a condition's value is a global, so that a text naming a
		// form of another type is refused.
		constexpr MemberLayout kGlobalValue{ .name = "value", .offset = 0, .kind = MemberKind::Form, .accepts = { RE::FormType::Global } };
		// Lists no accepted type; used for form parameters of conditions and for the form half of
		// a modification property.
		constexpr MemberLayout kAnyForm{ .name = "parameter", .offset = 0, .kind = MemberKind::Form };

		// The result refers to a_value itself, so a caller can check and bind in one statement but
		// must not outlive the JSON.
		const Json& RequireArray(const Json& a_value, const std::string& a_where, std::string_view a_elements)
		{
			if (!a_value.is_array()) {
				RefuseKind(a_where, "an array of " + std::string(a_elements), a_value);
			}
			return a_value;
		}

		// Extends the path that a fault reports: element 2 of "forms[0].items" becomes
		// "forms[0].items[2]".
		std::string ElementPlace(const std::string& a_where, std::size_t a_index)
		{
			return fmt::format("{}[{}]", a_where, a_index);
		}

		// Elements of a kind that are not records are form pointers.
		std::size_t ElementSize(const MemberLayout& a_member)
		{
			// The stride from one element to the next. Records held in place take their full size;
			// form arrays and arrays of record pointers step by one pointer. Loading and writing
			// both use this, so they agree on where an element starts.
			return a_member.record && a_member.kind != MemberKind::RecordPointerArray ? a_member.record->size : sizeof(void*);
		}

		std::string_view ElementsName(const MemberLayout& a_member)
		{
			return a_member.record ? a_member.record->name : "form";
		}

		// The value types of an object modification property.
		enum ModPropertyType : std::uint8_t
		{
			kModPropertyBools = 1,
			kModPropertyFloats = 2,
			kModPropertyInts = 3,
			kModPropertyFormAndFloat = 4,
		};

		// A byte that is neither 0 nor 1 is written back as its number, so it is read as one too.
		std::uint8_t BoolByteFromJson(const Json& a_value, const std::string& a_where)
		{
			// An integer is taken as the byte itself: 1 and true store the same byte and come back
			// as true, while 7 stays 7 and comes back as a number.
			return a_value.is_number_integer() ? IntegerFromJson<std::uint8_t>(a_value, a_where) : static_cast<std::uint8_t>(BoolFromJson(a_value, a_where));
		}

		Json BoolByteToJson(std::uint8_t a_byte)
		{
			return a_byte <= 1 ? Json(a_byte == 1) : Json(a_byte);
		}

		// Taken from the property in memory, not from the JSON, so it is the type loaded so far or
		// the one a run has left there.
		std::uint8_t ModPropertyTypeOf(const std::byte* a_property)
		{
			return Read<std::uint8_t>(a_property + offsetof(RE::BGSMod::Attachment::Mod::Data::Property, valueType));
		}

		bool HasGlobalValue(const std::byte* a_item)
		{
			return (Read<std::uint8_t>(a_item + offsetof(RE::TESConditionItem, flags)) & RE::TESConditionItem::kGlobalValue) != 0;
		}

		std::uint16_t FunctionOf(const std::byte* a_item)
		{
			return Read<std::uint16_t>(a_item + offsetof(RE::TESConditionItem, functionIndex));
		}

		std::string FunctionName(std::uint16_t a_index)
		{
			// An index past the table is given as its number instead of being used to read a row,
			// so a fault text can name whatever the item holds.
			return a_index < RE::kScriptFunctionCount ? ScriptFunctionTable()[a_index].name : fmt::format("function {}", a_index);
		}

		// Which of the item's two parameters the member is, and how the item's function takes it.
		struct Parameter
		{
			std::size_t   number; // 1 or 2
			ParameterKind kind;
		};

		Parameter ParameterOf(const std::byte* a_item, const MemberLayout& a_member)
		{
			// The distance from params, counted in slots, tells which parameter this is: offset 0
			// from params gives index 0 and number 1, one slot further gives index 1 and number 2.
			// The kind comes from the function index in the item, so that index must be stored
			// before either parameter is loaded.
			const std::size_t index = (a_member.offset - offsetof(RE::TESConditionItem, params)) / sizeof(RE::TESConditionItem::Param);
			return { index + 1, ScriptFunctionParameters(FunctionOf(a_item))[index] };
		}

		// A function by its name in the game's table (the first row of that name) or by its row.
		std::uint16_t ScriptFunctionFromJson(const Json& a_value, const std::string& a_where)
		{
			// ValueToJson writes the function as its row number, so an item loaded by name comes
			// back as a number and is accepted by this branch on the next load.
			if (!a_value.is_string()) {
				return IntegerFromJson<std::uint16_t>(a_value, a_where);
			}
			const std::string name = a_value.get<std::string>();
			if (const auto row = FindScriptFunction(name)) {
				return *row;
			}
			Refuse(a_where, "no script function " + Quoted(name) + " in the game's table (names are exact, letter case included; docs/patch-files.md lists them)");
		}
	} // namespace

	// Callers depend on the zeroing: members absent from the JSON stay 0 or null, the next pointer
	// of the last condition item ends its chain, and null elements of a pointer array need no
	// store.
	std::byte* World::NewBlock(std::size_t a_size, const std::string& a_where)
	{
		auto* block = static_cast<std::byte*>(_heap.Allocate(a_size));
		if (!block) {
			Refuse(a_where, fmt::format("the game heap refused a block of {} bytes", a_size));
		}
		std::memset(block, 0, a_size);
		// Recorded before the caller fills the block, so a fault while loading its contents still
		// leaves the block with an owner.
		_blocks.push_back(block);
		return block;
	}

	void World::LoadMembers(std::byte* a_owner, std::span<const MemberLayout> a_members, const Json& a_object, const std::string& a_where)
	{
		// Walks the layout and not the JSON, so members load in layout order however the file
		// orders its keys. The layout has to list an item's flags before its value, its function
		// before its parameters, and a property's value type before its value; otherwise those
		// would be interpreted by a field that is still zero. Unknown keys are passed over here
		// because LoadRecord and LoadForm have already refused them.
		for (const MemberLayout& member : a_members) {
			if (const auto value = a_object.find(member.name); value != a_object.end()) {
				LoadMember(a_owner, member, *value, a_where + "." + std::string(member.name));
			}
		}
	}

	void World::LoadRecord(std::byte* a_record, const RecordLayout& a_layout, const Json& a_value, const std::string& a_where)
	{
		if (!a_value.is_object()) {
			RefuseKind(a_where, "an object (" + std::string(a_layout.name) + ")", a_value);
		}
		// All keys are checked before the first member is stored, so a misspelled field is
		// reported instead of leaving its member silently at zero.
		for (const auto& [key, value] : a_value.items()) {
			if (std::ranges::find(a_layout.members, key, &MemberLayout::name) == a_layout.members.end()) {
				Refuse(a_where + "." + Excerpt(key), "unknown field of " + std::string(a_layout.name) + " (its fields: " + MemberNames(a_layout.members) + ")");
			}
		}
		LoadMembers(a_record, a_layout.members, a_value, a_where);
	}

	void World::LoadMember(std::byte* a_owner, const MemberLayout& a_member, const Json& a_value, const std::string& a_where)
	{
		std::byte* place = a_owner + a_member.offset;
		// For a member held through a pointer, the owner's field gets the address of a new block
		// and the value goes into that block; null stores a null pointer and makes no block.
		// LoadValue still gets the original owner, because count fields and the siblings that
		// decide a type are found from the owner, not from the block.
		if (a_member.holding == Holding::ThroughPointer) {
			if (a_value.is_null()) {
				return Store<void*>(place, nullptr);
			}
			std::byte* const block = NewBlock(ValueSize(a_member), a_where);
			Store(place, block);
			place = block;
		}
		LoadValue(place, a_owner, a_member, a_value, a_where);
	}

	void World::LoadValue(std::byte* a_place, std::byte* a_owner, const MemberLayout& a_member, const Json& a_value, const std::string& a_where)
	{
		switch (a_member.kind) {
		case MemberKind::Int8:
			return Store(a_place, IntegerFromJson<std::int8_t>(a_value, a_where));
		case MemberKind::UInt8:
			return Store(a_place, IntegerFromJson<std::uint8_t>(a_value, a_where));
		case MemberKind::Int16:
			return Store(a_place, IntegerFromJson<std::int16_t>(a_value, a_where));
		case MemberKind::UInt16:
			return Store(a_place, IntegerFromJson<std::uint16_t>(a_value, a_where));
		case MemberKind::Int32:
			return Store(a_place, IntegerFromJson<std::int32_t>(a_value, a_where));
		case MemberKind::UInt32:
			return Store(a_place, IntegerFromJson<std::uint32_t>(a_value, a_where));
		case MemberKind::Float:
			return Store(a_place, FloatFromJson(a_value, a_where));
		case MemberKind::Bool:
			return Store(a_place, BoolByteFromJson(a_value, a_where));
		case MemberKind::Form:
			return Store(a_place, ResolveFormText(a_value, a_member, a_where));
		case MemberKind::PooledString:
		case MemberKind::LocalizedString:
			// Null leaves the zeroed place alone, and ValueToJson reads that null pointer back as
			// null.
			if (!a_value.is_null()) {
				// The string from TextFromJson is a temporary that ends with this statement, so
				// the pointer from c_str() is good only during the call.
				_strings.Set(*std::launder(reinterpret_cast<RE::BSFixedString*>(a_place)), TextFromJson(a_value, a_where).c_str());
			}
			return;
		case MemberKind::Record:
			return LoadRecord(a_place, *a_member.record, a_value, a_where);
		case MemberKind::FormArray:
		case MemberKind::RecordArray:
		case MemberKind::RecordPointerArray:
			return LoadRecordArray(a_place, a_member, a_value, a_where);
		case MemberKind::Range:
			return LoadRange(a_place, a_member, a_value, a_where);
		case MemberKind::LeveledEntries: {
			// Null leaves both the pointer and the count at 0. An empty JSON array is different:
			// it stores a real block with a count of 0.
			if (a_value.is_null()) {
				return;
			}
			const auto& entries = RequireArray(a_value, a_where, a_member.record->name);
			// The count is cast to one byte below, where 256 entries would become 0, so a longer
			// list is refused before a block is made.
			if (entries.size() > kMaxLeveledEntries) {
				Refuse(a_where, fmt::format("a leveled list holds at most {} entries, found {}", kMaxLeveledEntries, entries.size()));
			}
			// Room for one entry at least, as the plugin writes an emptied list.
			std::byte* const block = NewBlock(std::max<std::size_t>(entries.size(), 1) * a_member.record->size, a_where);
			for (std::size_t index = 0; index < entries.size(); ++index) {
				LoadRecord(block + index * a_member.record->size, *a_member.record, entries[index], ElementPlace(a_where, index));
			}
			Store(a_place, block);
			return Store(a_owner + a_member.countOffset, static_cast<std::uint8_t>(entries.size()));
		}
		case MemberKind::Conditions:
			return LoadConditions(a_place, a_member, a_value, a_where);
		case MemberKind::ConditionValue:
			// The flag in the item, not the form of the JSON, decides whether the place holds a
			// form pointer or a float. An item whose flags are absent from the file has 0 there,
			// so its value is read as a number.
			if (HasGlobalValue(a_owner)) {
				return Store(a_place, ResolveFormText(a_value, kGlobalValue, a_where));
			}
			// The three exempted strings stand for floats that a JSON number cannot express, and
			// they go on to FloatFromJson. Another string here looks like a form text, so the
			// refusal points to the flag it needs.
			if (a_value.is_string() && a_value != "nan" && a_value != "inf" && a_value != "-inf") {
				Refuse(a_where, "a global's form text needs the item's flag 0x04 (the value is a global); without it the value is a number");
			}
			return Store(a_place, FloatFromJson(a_value, a_where));
		case MemberKind::ConditionParameter:
			return LoadConditionParameter(a_place, a_owner, a_member, a_value, a_where);
		case MemberKind::ModPropertyValue:
			return LoadModPropertyValue(a_place, a_owner, a_value, a_where);
		case MemberKind::ScriptFunction:
			return Store(a_place, ScriptFunctionFromJson(a_value, a_where));
		}
	}

	void World::LoadModPropertyValue(std::byte* a_place, const std::byte* a_property, const Json& a_value, const std::string& a_where)
	{
		// Null leaves both values zero, whatever the property's type.
		if (a_value.is_null()) {
			return;
		}
		if (!a_value.is_array() || a_value.size() != 2) {
			RefuseKind(a_where, "an array of two values", a_value);
		}
		const std::string first = ElementPlace(a_where, 0);
		const std::string second = ElementPlace(a_where, 1);
		// The type decides where the second value goes: byte 1 after a bool, byte 4 after a float
		// or an integer, and byte 8 after a form, whose pointer fills the first eight bytes. So
		// the 2 in [1.5, 2] lands at offset 4 for floats. ModPropertyValueToJson reads from the
		// same offsets and must change together with this.
		switch (ModPropertyTypeOf(a_property)) {
		case kModPropertyBools:
			Store(a_place, BoolByteFromJson(a_value[0], first));
			return Store(a_place + 1, BoolByteFromJson(a_value[1], second));
		case kModPropertyFloats:
			Store(a_place, FloatFromJson(a_value[0], first));
			return Store(a_place + 4, FloatFromJson(a_value[1], second));
		case kModPropertyInts:
			Store(a_place, IntegerFromJson<std::int32_t>(a_value[0], first));
			return Store(a_place + 4, IntegerFromJson<std::int32_t>(a_value[1], second));
		case kModPropertyFormAndFloat:
			Store(a_place, ResolveFormText(a_value[0], kAnyForm, first));
			return Store(a_place + 8, FloatFromJson(a_value[1], second));
		// A type outside the four named ones is kept as two unsigned 32-bit words, so the pair can
		// be written back as the same numbers without being interpreted.
		default:
			Store(a_place, IntegerFromJson<std::uint32_t>(a_value[0], first));
			return Store(a_place + 4, IntegerFromJson<std::uint32_t>(a_value[1], second));
		}
	}

	// An array in the owner: the elements in one block, count and capacity both the number of them.
	void World::LoadRecordArray(std::byte* a_place, const MemberLayout& a_member, const Json& a_value, const std::string& a_where)
	{
		// Null is refused here, unlike for ranges and leveled entries; a file that wants no
		// elements leaves the key out or gives an empty array.
		const auto&       elements = RequireArray(a_value, a_where, a_member.kind == MemberKind::FormArray ? "form texts" : ElementsName(a_member));
		const std::size_t size = ElementSize(a_member);
		// An empty array gets null data and a size of 0. ValueToJson tests the size first, so it
		// does not ask the heap about that null.
		std::byte* const  block = elements.empty() ? nullptr : NewBlock(elements.size() * size, a_where);
		for (std::size_t index = 0; index < elements.size(); ++index) {
			std::byte* const  element = block + index * size;
			const std::string where = ElementPlace(a_where, index);
			if (a_member.kind == MemberKind::FormArray) {
				Store(element, ResolveFormText(elements[index], a_member, where));
			} else if (a_member.kind == MemberKind::RecordArray) {
				LoadRecord(element, *a_member.record, elements[index], where);
			} else if (!elements[index].is_null()) {
				// Each record gets a block of its own, and the array's block holds only the
				// pointers. Three elements with one null make one block of three pointers and two
				// record blocks, with the null slot left zero.
				std::byte* const record = NewBlock(a_member.record->size, where);
				LoadRecord(record, *a_member.record, elements[index], where);
				Store(element, record);
			}
		}
		const auto count = static_cast<std::uint32_t>(elements.size());
		Store(a_place, ArrayWords{ count, count, block });
	}

	void World::LoadRange(std::byte* a_place, const MemberLayout& a_member, const Json& a_value, const std::string& a_where)
	{
		// Null and an empty array give different memory. Null leaves all three pointers null; an
		// empty array stores a one-byte block with first, last and storage end equal. ValueToJson
		// tells the two apart by those pointers, so the minimum size of 1 must stay.
		if (a_value.is_null()) {
			return;
		}
		const auto&       elements = RequireArray(a_value, a_where, a_member.record ? a_member.record->name : "form texts");
		const std::size_t size = ElementSize(a_member);
		std::byte* const  block = NewBlock(std::max<std::size_t>(elements.size() * size, 1), a_where);
		for (std::size_t index = 0; index < elements.size(); ++index) {
			std::byte* const  element = block + index * size;
			const std::string where = ElementPlace(a_where, index);
			if (a_member.record) {
				LoadRecord(element, *a_member.record, elements[index], where);
			} else {
				Store(element, ResolveFormText(elements[index], a_member, where));
			}
		}
		// Points one past the final element, and the storage ends there too, leaving no spare
		// room. Two elements of 24 bytes put both ends 48 bytes past the block's start.
		std::byte* const last = block + elements.size() * size;
		Store(a_place, RangeWords{ block, last, last });
	}

	// Each item its own block, linked in the order of the file.
	void World::LoadConditions(std::byte* a_place, const MemberLayout& a_member, const Json& a_value, const std::string& a_where)
	{
		const auto& items = RequireArray(a_value, a_where, a_member.record->name);
		// Holds the address of the pointer to fill next: the list's head at first, then the next
		// field of the item just stored. The first item therefore needs no special case, and an
		// empty array leaves the head null.
		std::byte*  link = a_place + offsetof(RE::TESCondition, head);
		for (std::size_t index = 0; index < items.size(); ++index) {
			const std::string where = ElementPlace(a_where, index);
			std::byte* const  item = NewBlock(a_member.record->size, where);
			LoadRecord(item, *a_member.record, items[index], where);
			Store(link, item);
			link = item + offsetof(RE::TESConditionItem, next);
		}
	}

	void World::LoadConditionParameter(std::byte* a_place, const std::byte* a_item, const MemberLayout& a_member, const Json& a_value, const std::string& a_where)
	{
		const auto [number, kind] = ParameterOf(a_item, a_member);
		switch (kind) {
		case ParameterKind::None:
			// Both accepted values leave the slot at zero, which ConditionParameterToJson writes
			// back as null.
			if (!a_value.is_null() && a_value != 0) {
				Refuse(a_where, fmt::format("{} takes no parameter {}: only null or 0 fits here", FunctionName(FunctionOf(a_item)), number));
			}
			return;
		case ParameterKind::Form:
			return Store(a_place, ResolveFormText(a_value, kAnyForm, a_where));
		case ParameterKind::Integer:
		// Only four bytes are stored; the rest of the slot keeps the zeros of the item's new
		// block.
		case ParameterKind::Unknown:
			return Store(a_place, IntegerFromJson<std::int32_t>(a_value, a_where));
		case ParameterKind::Float:
			return Store(a_place, FloatFromJson(a_value, a_where));
		case ParameterKind::String: {
			// Null makes no block and leaves the slot null, which is written back as null.
			if (a_value.is_null()) {
				return;
			}
			// A parameter text is a pooled string of its own, and the slot points to it.
			std::byte* const text = NewBlock(sizeof(RE::BSFixedString), a_where);
			_strings.Set(*std::launder(reinterpret_cast<RE::BSFixedString*>(text)), TextFromJson(a_value, a_where).c_str());
			return Store(a_place, text);
		}
		}
	}

	Json World::NotABlock(const void* a_place, std::size_t a_bytes) const
	{
		// The text takes the place of the value that could not be read, so one bad pointer costs
		// only its own entry and the rest of the world is still written.
		return fmt::format("no live block of the game heap holds {} bytes at {}", a_bytes, fmt::ptr(a_place));
	}

	Json World::MembersToJson(const std::byte* a_owner, std::span<const MemberLayout> a_members) const
	{
		Json object = Json::object();
		// Writes every member of the layout, zero ones included, whereas loading touches only the
		// members whose keys are present.
		for (const MemberLayout& member : a_members) {
			object[std::string(member.name)] = MemberToJson(a_owner, member);
		}
		return object;
	}

	Json World::MemberToJson(const std::byte* a_owner, const MemberLayout& a_member) const
	{
		const std::byte* place = a_owner + a_member.offset;
		if (a_member.holding == Holding::ThroughPointer) {
			const auto* const block = Read<const std::byte*>(place);
			if (!block) {
				return nullptr;
			}
			// The check covers the whole size of the value and not just its first byte, because
			// ValueToJson reads that far. As in LoadMember, the owner is passed on unchanged.
			if (!_heap.Holds(block, ValueSize(a_member))) {
				return NotABlock(block, ValueSize(a_member));
			}
			place = block;
		}
		return ValueToJson(place, a_owner, a_member);
	}

	Json World::ValueToJson(const std::byte* a_place, const std::byte* a_owner, const MemberLayout& a_member) const
	{
		switch (a_member.kind) {
		case MemberKind::Int8:
			return Read<std::int8_t>(a_place);
		case MemberKind::UInt8:
			return Read<std::uint8_t>(a_place);
		case MemberKind::Int16:
			return Read<std::int16_t>(a_place);
		case MemberKind::UInt16:
			return Read<std::uint16_t>(a_place);
		case MemberKind::Int32:
			return Read<std::int32_t>(a_place);
		case MemberKind::UInt32:
			return Read<std::uint32_t>(a_place);
		case MemberKind::Float:
			return FloatToJson(Read<float>(a_place));
		case MemberKind::Bool:
			return BoolByteToJson(Read<std::uint8_t>(a_place));
		case MemberKind::Form:
			return FormToText(Read<const void*>(a_place));
		case MemberKind::PooledString:
		case MemberKind::LocalizedString: {
			// The string object is read as the one pointer it starts with, which leads to its text
			// or is null.
			const char* const text = Read<const char*>(a_place);
			return text ? TextToJson(text) : Json(nullptr);
		}
		case MemberKind::Record:
			return MembersToJson(a_place, a_member.record->members);
		case MemberKind::FormArray:
		case MemberKind::RecordArray:
		case MemberKind::RecordPointerArray: {
			const auto array = Read<ArrayWords>(a_place);
			if (array.size == 0) {
				return Json::array();
			}
			// Covers the elements in use, which are the ones read below, and not the array's
			// capacity.
			const std::size_t bytes = array.size * ElementSize(a_member);
			return _heap.Holds(array.data, bytes) ? ElementsToJson(array.data, array.size, a_member) : NotABlock(array.data, bytes);
		}
		case MemberKind::Range: {
			const auto range = Read<RangeWords>(a_place);
			// Three null pointers are a range without storage. A range with only some of them null
			// goes on to the checks below.
			if (!range.first && !range.last && !range.storageEnd) {
				return nullptr;
			}
			const std::size_t size = ElementSize(a_member);
			const auto        first = reinterpret_cast<std::uintptr_t>(range.first);
			const auto        last = reinterpret_cast<std::uintptr_t>(range.last);
			const auto        storageEnd = reinterpret_cast<std::uintptr_t>(range.storageEnd);
			// Bounds are compared as integers because C++ gives no dependable order for pointers
			// into unrelated blocks. The last must lie between first and storage end, a whole
			// number of elements away: with 24-byte elements, 48 bytes make two, while 52 leave a
			// remainder of 4 and are reported as text.
			if (!range.first || last < first || storageEnd < last || (last - first) % size != 0) {
				return fmt::format("not a range of {}-byte elements: first {}, past last {}, past storage {}", size, fmt::ptr(range.first),
								   fmt::ptr(range.last), fmt::ptr(range.storageEnd));
			}
			return _heap.Holds(range.first, last - first) ? ElementsToJson(range.first, (last - first) / size, a_member) : NotABlock(range.first, last - first);
		}
		case MemberKind::LeveledEntries: {
			const auto* const entries = Read<const std::byte*>(a_place);
			const auto        count = Read<std::uint8_t>(a_owner + a_member.countOffset);
			if (!entries) {
				// Null with a count of 0 is simply no list. Null with a count of 3 contradicts
				// itself, so the count is written as text instead of being dropped.
				return count == 0 ? Json(nullptr) : Json(fmt::format("{} entries counted and no entry array", count));
			}
			const std::size_t bytes = count * a_member.record->size;
			return _heap.Holds(entries, bytes) ? ElementsToJson(entries, count, a_member) : NotABlock(entries, bytes);
		}
		case MemberKind::Conditions:
			return ConditionsToJson(a_place, a_member);
		case MemberKind::ConditionValue:
			// Goes by the flag the item has now; if a run has changed it, the same bytes are read
			// as the other type.
			return HasGlobalValue(a_owner) ? FormToText(Read<const void*>(a_place)) : FloatToJson(Read<float>(a_place));
		case MemberKind::ConditionParameter:
			return ConditionParameterToJson(a_place, a_owner, a_member);
		case MemberKind::ModPropertyValue:
			return ModPropertyValueToJson(a_place, a_owner);
		case MemberKind::ScriptFunction:
			return Read<std::uint16_t>(a_place);
		}
		return nullptr;
	}

	Json World::ModPropertyValueToJson(const std::byte* a_place, const std::byte* a_property) const
	{
		switch (ModPropertyTypeOf(a_property)) {
		case kModPropertyBools:
			return Json::array({ BoolByteToJson(Read<std::uint8_t>(a_place)), BoolByteToJson(Read<std::uint8_t>(a_place + 1)) });
		case kModPropertyFloats:
			return Json::array({ FloatToJson(Read<float>(a_place)), FloatToJson(Read<float>(a_place + 4)) });
		case kModPropertyInts:
			return Json::array({ Read<std::int32_t>(a_place), Read<std::int32_t>(a_place + 4) });
		case kModPropertyFormAndFloat:
			return Json::array({ FormToText(Read<const void*>(a_place)), FloatToJson(Read<float>(a_place + 8)) });
		default:
			return Json::array({ Read<std::uint32_t>(a_place), Read<std::uint32_t>(a_place + 4) });
		}
	}

	// The elements of an array or range whose storage has been checked.
	Json World::ElementsToJson(const std::byte* a_first, std::size_t a_count, const MemberLayout& a_member) const
	{
		Json              elements = Json::array();
		const std::size_t size = ElementSize(a_member);
		for (std::size_t index = 0; index < a_count; ++index) {
			const std::byte* const element = a_first + index * size;
			if (!a_member.record) {
				elements.push_back(FormToText(Read<const void*>(element)));
			} else if (a_member.kind != MemberKind::RecordPointerArray) {
				elements.push_back(MembersToJson(element, a_member.record->members));
			} else if (const auto* const record = Read<const std::byte*>(element); !record) {
				elements.push_back(nullptr);
			} else {
				// The caller has checked the storage of the pointers, not what they lead to, so
				// each record needs a check of its own. One that fails becomes a text while its
				// neighbours are still written.
				elements.push_back(_heap.Holds(record, a_member.record->size) ? MembersToJson(record, a_member.record->members) : NotABlock(record, a_member.record->size));
			}
		}
		return elements;
	}

	// The chain to its end, however long; an item met a second time ends it with a note of the loop.
	Json World::ConditionsToJson(const std::byte* a_place, const MemberLayout& a_member) const
	{
		Json                                              items = Json::array();
		std::unordered_map<const std::byte*, std::size_t> seen; // item -> its index
		for (const auto* item = Read<const std::byte*>(a_place + offsetof(RE::TESCondition, head)); item;
			 item = Read<const std::byte*>(item + offsetof(RE::TESConditionItem, next))) {
			// Each item is entered with its index in the output. If item 2 links to item 1, the
			// fourth step finds item 1 again and adds "item 2 links back to item 1". Without this,
			// a looped chain would be followed for ever and the output would keep growing.
			if (const auto [earlier, first] = seen.emplace(item, items.size()); !first) {
				items.push_back(fmt::format("item {} links back to item {}: the chain does not end", items.size() - 1, earlier->second));
				return items;
			}
			// Comes before the item's members are read and before the loop reads its next pointer,
			// so the walk ends at the first pointer outside the heap's live blocks.
			if (!_heap.Holds(item, a_member.record->size)) {
				items.push_back(NotABlock(item, a_member.record->size));
				return items;
			}
			items.push_back(MembersToJson(item, a_member.record->members));
		}
		return items;
	}

	Json World::ConditionParameterToJson(const std::byte* a_place, const std::byte* a_item, const MemberLayout& a_member) const
	{
		const auto [number, kind] = ParameterOf(a_item, a_member);
		switch (kind) {
		case ParameterKind::None: {
			// Reads all eight bytes of the slot, so a stray value in its upper half shows as well.
			const auto slot = Read<std::uint64_t>(a_place);
			return slot == 0 ? Json(nullptr) : Json(fmt::format("{:#x} in parameter {}, which {} does not take", slot, number, FunctionName(FunctionOf(a_item))));
		}
		case ParameterKind::Form:
			return FormToText(Read<const void*>(a_place));
		case ParameterKind::Integer:
		case ParameterKind::Unknown:
			return Read<std::int32_t>(a_place);
		case ParameterKind::Float:
			return FloatToJson(Read<float>(a_place));
		case ParameterKind::String: {
			const auto* const text = Read<const std::byte*>(a_place);
			if (!text) {
				return nullptr;
			}
			// The slot leads to a string object in a block, so that block is checked before the
			// object is read.
			if (!_heap.Holds(text, sizeof(RE::BSFixedString))) {
				return NotABlock(text, sizeof(RE::BSFixedString));
			}
			return TextToJson(Read<RE::BSFixedString>(text).c_str());
		}
		}
		return nullptr;
	}
} // namespace sim::detail
