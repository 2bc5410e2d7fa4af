/*
 * Reads patch text line by line and carries out its edits on the game's forms and settings in
 * memory. The constructor resolves the game's addresses and builds hash tables; Apply then walks
 * the files, and Line sends each line on by its section. A form line is turned into actions first,
 * then its forms are chosen, then the actions run on each form. Number, keyword and setting edits
 * land at once, while attach parents and leveled entries collect in staged copies until
 * WriteStaged swaps them in. Restore swaps those arrays back and frees their blocks, so it belongs
 * after each Apply; ApplyAndUndo also puts back the edits made in place.
 */
#include "Floor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include <FormTypeTable.h>
#include <RE/IDs.h>
#include <RE/TESDataHandler.h>

namespace bench
{
	namespace
	{
		// These section numbers share one number space with the form types stored in _sections, so
		// none may equal a form type that has a section; 0 is taken for "no section".
		constexpr std::int32_t  kConditions = 254;
		constexpr std::int32_t  kFilters = 299;
		constexpr std::int32_t  kGameSettings = 300;
		constexpr std::uint8_t  kKeyword = static_cast<std::uint8_t>(RE::FormType::Keyword);
		// The largest count that fits the std::uint8_t WriteStaged stores in numEntries.
		constexpr std::size_t   kMaxLeveledEntries = 255;
		// An index with this value counts as absent in both Lookup and PluginIndexes.
		constexpr std::uint8_t  kNotLoaded = 255;
		// A form ID holds the plugin index in its top byte and the local ID in the 24 bits below.
		constexpr std::uint32_t kLocalIDMask = 0x00FFFFFF;

		// The name hash every modifier switch matches on: djb2 in its XOR form over unsigned bytes.
		constexpr std::uint32_t Hash(std::string_view a_name) noexcept
		{
			// Arithmetic wraps at 32 bits. For "a": 5381 * 33 = 177573, XOR 97 gives 177604. The
			// unsigned cast below keeps bytes from 0x80 up from sign-extending into the high bits,
			// and being constexpr lets the function supply case labels.
			std::uint32_t hash = 5381;
			for (const char c : a_name) {
				hash = (hash * 33) ^ static_cast<unsigned char>(c);
			}
			return hash;
		}

		// A game setting as the game lays it out: virtual table, value, name.
		struct Setting
		{
			void** vtable; // 00
			union
			{
				bool          b;
				std::int32_t  i;
				std::uint32_t u;
				float         f;
				char*         s;
			} value; // 08
			std::byte   pad10[0x8];
			const char* name; // 18
		};
		// SettingLine reinterprets the game's setting pointers as this struct, so a shifted member
		// would read and write the wrong memory.
		static_assert(offsetof(Setting, value) == 0x08);
		static_assert(offsetof(Setting, name) == 0x18);

		// Turns an address table entry into whatever pointer the caller names: a function pointer,
		// or a pointer to one of the game's globals.
		template <class Function>
		Function Resolve(REL::ID a_id)
		{
			return reinterpret_cast<Function>(a_id.address());
		}

		// Parses the longest numeric prefix and yields 0 when there is none: "12x" gives 12, "x"
		// gives 0. A leading plus sign or space is not accepted by from_chars, so "+5" gives 0 as
		// well.
		double Number(std::string_view a_text)
		{
			double value = 0;
			std::from_chars(a_text.data(), a_text.data() + a_text.size(), value);
			return value;
		}

		double Operate(char a_operation, double a_current, double a_number)
		{
			switch (a_operation) {
			case '*':
				return a_current * a_number;
			case '+':
				return a_current + a_number;
			case '-':
				return a_current - a_number;
			case '/':
				return a_current / a_number;
			// Covers '=', the operation SettingLine passes for a plain value, which replaces the
			// current one.
			default:
				return a_number;
			}
		}

		// Copies exactly sizeof(T) bytes, so T decides how much of the member is overwritten;
		// memcpy needs no alignment.
		template <class T>
		void Write(std::byte* a_place, T a_value)
		{
			std::memcpy(a_place, &a_value, sizeof(T));
		}

		// Calls a_each with every piece of a_text between the separators.
		template <class Each>
		void ForEachPiece(std::string_view a_text, char a_separator, Each&& a_each)
		{
			// Empty pieces are passed on too: "a,,b" gives "a", "" and "b". For the last piece end
			// is npos, and substr clamps the oversized length to the end of the text.
			for (std::size_t start = 0;;) {
				const auto end = a_text.find(a_separator, start);
				a_each(a_text.substr(start, end - start));
				if (end == std::string_view::npos) {
					return;
				}
				start = end + 1;
			}
		}

		template <class Each>
		void ForEachName(std::string_view a_names, Each&& a_each)
		{
			ForEachPiece(a_names, ',', std::forward<Each>(a_each));
		}

		// The type sits above the 32 hash bits, so equal modifier names on different types get
		// different keys: type 1 with hash 5 gives 0x100000005.
		constexpr std::uint64_t NumberKey(std::uint8_t a_type, std::uint32_t a_hash) noexcept
		{
			return (static_cast<std::uint64_t>(a_type) << 32) | a_hash;
		}

		// On these types "add" and "rmv" edit leveled entries; ResolveActions drops the two
		// modifiers on other types.
		constexpr bool IsLeveled(std::uint8_t a_type) noexcept
		{
			using enum RE::FormType;
			const auto type = static_cast<RE::FormType>(a_type);
			return type == LeveledNPC || type == LeveledPackIn || type == LeveledItem || type == LeveledBaseForm;
		}

		// A form of the section's type; the references' section takes actors too.
		bool IsOfSection(const RE::TESForm* a_form, std::int32_t a_section) noexcept
		{
			return a_form && (a_form->formType == static_cast<std::uint8_t>(a_section) ||
							  (a_section == static_cast<std::int32_t>(RE::FormType::Reference) &&
							   a_form->formType == static_cast<std::uint8_t>(RE::FormType::Actor)));
		}

		// A form identifier names one form object, so list entries match by pointer.
		auto SameFormAs(const RE::TESForm* a_form) noexcept
		{
			return [a_form](const RE::TESForm* a_entry) { return a_entry == a_form; };
		}

		// Compares the four fields a line can state, so "rmv" takes out an entry only when form,
		// level, count and chanceNone all agree.
		bool SameEntry(const RE::LEVELED_OBJECT& a_left, const RE::LEVELED_OBJECT& a_right) noexcept
		{
			return a_left.form == a_right.form && a_left.level == a_right.level && a_left.count == a_right.count &&
				   a_left.chanceNone == a_right.chanceNone;
		}
	} // namespace

	Floor::Floor(const PatchFolder& a_patches) :
		_patches(a_patches)
	{
		namespace abi = RE::abi;
		_game = {
			.dataHandler = Resolve<abi::DataHandlerGlobal*>(RE::ID::DataHandler),
			.settings = Resolve<abi::SettingCollectionGlobal*>(RE::ID::SettingCollection),
			.lock = Resolve<abi::LockFormArray>(RE::ID::LockFormArray),
			.unlock = Resolve<abi::UnlockFormArray>(RE::ID::UnlockFormArray),
			.byEditorID = Resolve<abi::LookupFormByEditorID>(RE::ID::LookupFormByEditorID),
			.byFormID = Resolve<abi::LookupFormByID>(RE::ID::LookupFormByID),
			.setString = Resolve<abi::FixedStringSet>(RE::ID::FixedStringSet),
			.releaseString = Resolve<abi::FixedStringRelease>(RE::ID::FixedStringRelease),
			.memoryManager = Resolve<abi::GetMemoryManager>(RE::ID::MemoryManager),
			.allocate = Resolve<abi::Allocate>(RE::ID::MemoryManagerAllocate),
			.deallocate = Resolve<abi::Deallocate>(RE::ID::MemoryManagerDeallocate),
			.settingByName = Resolve<abi::SettingByName>(RE::ID::SettingByName),
			.settingChanged = Resolve<abi::SettingChanged>(RE::ID::SettingChanged),
		};

		// emplace keeps the first value for a key, so these three names win over a form type row
		// with the same hash.
		_sections.emplace(Hash("GameSettings"), kGameSettings);
		_sections.emplace(Hash("Filters"), kFilters);
		_sections.emplace(Hash("Condition"), kConditions);
		FormTypes::ForEachRow([&]<std::size_t I>() {
			constexpr auto& row = std::get<I>(FormTypes::kRows);
			// Decided at compile time for each row; rows without a section leave no entry, so a
			// header with such a name resolves to 0 unless another entry has its hash.
			if constexpr (row.HasSection()) {
				_sections.emplace(Hash(row.name), static_cast<std::int32_t>(row.type));
			}
		});

		// Members wider than four bytes are left out, because Touch saves four bytes and writes at
		// most four.
		const auto addNumber = [&](RE::FormType a_type, std::string_view a_modifier, const sim::MemberLayout& a_member) {
			if (sim::MemberSize(a_member) <= sizeof(float)) {
				_numbers[NumberKey(static_cast<std::uint8_t>(a_type), Hash(a_modifier))] = { static_cast<std::uint32_t>(a_member.offset), a_member.kind };
			}
		};
		for (const sim::FormLayout& layout : sim::FormLayouts()) {
			TypeMembers& members = _types[static_cast<std::size_t>(layout.type)];
			for (const sim::MemberLayout& member : layout.members) {
				// Joins the modifier table to the layouts by form type and member name; several
				// modifiers may lead to the same member.
				for (const NumberModifier& modifier : kNumberModifiers) {
					if (modifier.type == layout.type && modifier.member == member.name) {
						addNumber(layout.type, modifier.name, member);
					}
				}
				const auto offset = static_cast<std::uint32_t>(member.offset);
				// The kind is checked along with the name because the offset is later
				// reinterpreted as a keyword array. A type without such a member keeps 0, which
				// users of the offset test for.
				if (member.name == "keywords" && member.kind == sim::MemberKind::FormArray) {
					members.keywords = offset;
				} else if (member.name == "value" && member.kind == sim::MemberKind::Int32) {
					// Narrow copies a 32-bit signed integer from this offset, hence the check on
					// the kind.
					members.value = offset;
				} else if (member.name == "attachParents" && member.kind == sim::MemberKind::Range && !member.record) {
					members.attachParents = offset;
				}
			}
		}
	}

	void Floor::Pass()
	{
		// Only the staged arrays are put back here. Number, keyword and setting edits stay, so the
		// next pass starts from their results: a setting of 10 under "*2" is 20 after one pass and
		// 40 after two.
		Apply();
		Restore();
	}

	void Floor::Apply()
	{
		// The plugins by name, once per pass; the first of a name keeps its index.
		_plugins.clear();
		// Counts null entries too, so the index stays equal to the file's position in the list.
		std::uint8_t index = 0;
		for (const RE::TESFile* file : (*_game.dataHandler)->files) {
			if (file) {
				// strnlen bounds the name by its buffer in case no terminator is found there. The
				// key is a view into the file object, not a copy, so the map relies on those
				// objects staying in place during the pass.
				_plugins.try_emplace(std::string_view(file->fileName, ::strnlen(file->fileName, sizeof(file->fileName))), index);
			}
			++index;
		}

		for (const PatchFile& file : _patches.files) {
			// Named filters last for one file and have to be defined above the lines that use
			// them.
			_filters.clear();
			const std::string_view text = file.text;
			std::int32_t           section = 0;
			// The section starts at 0 in each file, so lines before the first header are skipped.
			// A last line without a newline is still handled, as its end becomes the end of the
			// text.
			for (std::size_t start = 0; start < text.size();) {
				auto end = text.find('\n', start);
				if (end == std::string_view::npos) {
					end = text.size();
				}
				Line(text.substr(start, end - start), section);
				start = end + 1;
			}
		}
		_filters.clear();
		_conditions.clear();
		// Runs after the last file, so edits to one form from several files end up in a single
		// block.
		WriteStaged();
	}

	// a_section is the caller's variable: a header line changes it, and it holds for the lines
	// that follow.
	void Floor::Line(std::string_view a_line, std::int32_t& a_section)
	{
		if (a_line.empty() || a_line.front() == '#') {
			return;
		}
		if (a_line.front() == '[') {
			const auto close = a_line.find(']');
			// An unclosed or unknown header gives 0, which drops the lines below it until the next
			// valid header.
			a_section = close == std::string_view::npos ? 0 : SectionOf(a_line.substr(1, close - 1));
			return;
		}
		const auto pipe = a_line.find('|');
		// Refusing a pipe at position 0 guarantees a non-empty first field, which FormLine relies
		// on when it reads a_target.front().
		if (a_section == 0 || pipe == std::string_view::npos || pipe == 0) {
			return;
		}
		if (a_section == kGameSettings) {
			SettingLine(a_line.substr(0, pipe), a_line.substr(pipe + 1));
		} else if (a_section == kConditions) {
			ConditionLine(a_line.substr(0, pipe), a_line.substr(pipe + 1));
		} else if (a_section == kFilters) {
			FilterLine(a_line.substr(0, pipe), a_line.substr(pipe + 1));
		} else {
			FormLine(a_section, a_line.substr(0, pipe), a_line.substr(pipe + 1));
		}
	}

	// Compares by hash alone, so case matters. Returns 0 for an unknown name.
	std::int32_t Floor::SectionOf(std::string_view a_name) const
	{
		const auto found = _sections.find(Hash(a_name));
		return found != _sections.end() ? found->second : 0;
	}

	// The pointer stays valid for the object's life, since _numbers is filled in the constructor
	// and not changed afterwards. Null means the type has no such number member.
	const Floor::Member* Floor::NumberMember(std::uint8_t a_type, std::uint32_t a_hash) const
	{
		const auto found = _numbers.find(NumberKey(a_type, a_hash));
		return found != _numbers.end() ? &found->second : nullptr;
	}

	void Floor::FilterLine(std::string_view a_sectionName, std::string_view a_rest)
	{
		const std::int32_t section = SectionOf(a_sectionName);
		const auto         pipe = a_rest.find('|');
		// As in Line, a pipe at 0 is refused so that forms.front() below has a character to read.
		if (section == 0 || pipe == std::string_view::npos || pipe == 0) {
			return;
		}
		const std::string_view forms = a_rest.substr(0, pipe);
		CustomFilter           filter{ section, {} };
		if (forms.front() == '*') {
			Select(section, forms.substr(1), filter.forms);
		} else if (forms.front() == '+') {
			ListForms(section, forms.substr(1), filter.forms);
		}
		// A filter that matched nothing is not stored; a line naming it with "^" then finds no
		// entry and does nothing.
		if (!filter.forms.empty()) {
			// The first filter of a name in a file wins. Everything after the second pipe is the
			// name.
			_filters.try_emplace(std::string(a_rest.substr(pipe + 1)), std::move(filter));
		}
	}

	// A named condition: its items split into their fields and kept under its name for the pass, the
	// first of a name kept.
	void Floor::ConditionLine(std::string_view a_name, std::string_view a_items)
	{
		// Items and fields end up in one flat list: "a:b|c" gives a, b, c. The fields are views
		// into the file's text.
		std::vector<std::string_view> fields;
		ForEachPiece(a_items, '|', [&](std::string_view a_item) { ForEachPiece(a_item, ':', [&](std::string_view a_field) { fields.push_back(a_field); }); });
		_conditions.try_emplace(std::string(a_name), std::move(fields));
	}

	void Floor::FormLine(std::int32_t a_section, std::string_view a_target, std::string_view a_modifiers)
	{
		// References are changed one at a time; a list of them is refused.
		const char first = a_target.front();
		if (a_section == static_cast<std::int32_t>(RE::FormType::Reference) && (first == '*' || first == '+' || first == '^')) {
			return;
		}
		// Done before any form is chosen, so a line without a usable modifier costs no array copy
		// or filtering.
		ResolveActions(a_section, a_modifiers);
		if (_actions.empty()) {
			return;
		}
		const std::vector<RE::TESForm*>* forms = &_selected;
		_selected.clear();
		switch (a_target.front()) {
		case '*':
			Select(a_section, a_target.substr(1), _selected);
			break;
		case '+':
			ListForms(a_section, a_target.substr(1), _selected);
			break;
		case '^': {
			// The filter must belong to the line's own section, because the actions were resolved
			// against that section's type.
			const auto found = _filters.find(std::string(a_target.substr(1)));
			if (found == _filters.end() || found->second.section != a_section) {
				return;
			}
			// Points at the stored list instead of copying it; nothing changes _filters while the
			// line runs.
			forms = &found->second.forms;
			break;
		}
		default:
			if (RE::TESForm* form = Lookup(a_target); IsOfSection(form, a_section)) {
				_selected.push_back(form);
			}
			break;
		}
		// The forms of a "*" line come from the section's own array, so their type is known without
		// reading them, as the pass knows it.
		const bool ofSectionType = first == '*';
		for (RE::TESForm* form : *forms) {
			if (ofSectionType) {
				ApplyActions(*form, static_cast<std::uint8_t>(a_section), a_section);
			} else if (IsOfSection(form, a_section)) {
				// The form's own type is passed because it can differ from the section: an actor
				// named under the references' section uses the actor's members.
				ApplyActions(*form, form->formType, a_section);
			}
		}
	}

	void Floor::Select(std::int32_t a_section, std::string_view a_filters, std::vector<RE::TESForm*>& a_forms)
	{
		auto& entry = (*_game.dataHandler)->GetFormArray(static_cast<std::uint8_t>(a_section));
		// The lock is held just for the copy; filtering and editing work on the copy afterwards.
		_game.lock(&entry.lock);
		a_forms.assign(entry.forms.begin(), entry.forms.end());
		_game.unlock(&entry.lock);
		if (!a_filters.empty() && !a_forms.empty()) {
			Narrow(a_section, a_filters, a_forms);
		}
	}

	// Appends in line order and skips names that don't resolve or are of another type. A form
	// named twice is listed twice and so edited twice.
	void Floor::ListForms(std::int32_t a_section, std::string_view a_names, std::vector<RE::TESForm*>& a_forms)
	{
		ForEachName(a_names, [&](std::string_view a_name) {
			if (RE::TESForm* form = Lookup(a_name); IsOfSection(form, a_section)) {
				a_forms.push_back(form);
			}
		});
	}

	// The filters of the line, each once over the list: plugins first, then keywords, then values, in
	// line order within each.
	void Floor::Narrow(std::int32_t a_section, std::string_view a_filters, std::vector<RE::TESForm*>& a_forms)
	{
		struct Filter
		{
			std::uint32_t    hash;
			std::string_view value;
		};
		std::vector<Filter> filters;
		ForEachPiece(a_filters, '+', [&](std::string_view a_piece) {
			const auto open = a_piece.find('(');
			const auto close = a_piece.rfind(')');
			// A piece without a bracket pair in the right order is ignored. The last closing
			// bracket ends the value, so the value may itself contain one.
			if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
				filters.push_back({ Hash(a_piece.substr(0, open)), a_piece.substr(open + 1, close - open - 1) });
			}
		});
		const TypeMembers& members = MembersOf(static_cast<std::uint8_t>(a_section));
		// Valid only when members.keywords is not 0; the keyword loop below checks that before
		// calling it through hasAny.
		const auto         keywordsOf = [&](const RE::TESForm* a_form) -> const RE::BSTArray<RE::BGSKeyword*>& {
            return *reinterpret_cast<const RE::BSTArray<RE::BGSKeyword*>*>(reinterpret_cast<const std::byte*>(a_form) + members.keywords);
		};
		const auto hasAny = [&](const RE::TESForm* a_form, const std::vector<std::uint32_t>& a_ids) {
			for (const RE::BGSKeyword* keyword : keywordsOf(a_form)) {
				if (keyword && std::ranges::find(a_ids, keyword->formID) != a_ids.end()) {
					return true;
				}
			}
			return false;
		};
		for (const Filter& filter : filters) {
			const bool include = filter.hash == Hash("plugin_incl");
			if (include || filter.hash == Hash("plugin_excl")) {
				const auto indexes = PluginIndexes(filter.value);
				// An include list with no loaded plugin can match nothing and empties the
				// selection, while such an exclude list has nothing to remove and leaves it alone.
				if (include && indexes.empty()) {
					a_forms.clear();
				} else if (!indexes.empty()) {
					std::erase_if(a_forms, [&](const RE::TESForm* a_form) {
						// The comparison with include serves both directions: an include filter
						// erases forms not found, an exclude filter erases forms found. Form ID
						// 0x02000800 belongs to index 2.
						return (std::ranges::find(indexes, static_cast<std::uint8_t>(a_form->formID >> 24)) != indexes.end()) != include;
					});
				}
			}
		}
		for (const Filter& filter : filters) {
			const bool include = filter.hash == Hash("keyw_incl_any");
			if (members.keywords && (include || filter.hash == Hash("keyw_excl"))) {
				const auto ids = KeywordIDs(filter.value);
				if (include && ids.empty()) {
					a_forms.clear();
				} else if (!ids.empty()) {
					// Same scheme as for plugins: a form goes when "has one of the keywords"
					// differs from what the filter wants.
					std::erase_if(a_forms, [&](const RE::TESForm* a_form) { return hasAny(a_form, ids) != include; });
				}
			}
		}
		for (const Filter& filter : filters) {
			// The value needs an operator and at least one more character. "flt_value(>100)"
			// splits into '>' and 100, so a form with 100 is erased and one with 101 stays.
			if (members.value && filter.hash == Hash("flt_value") && !a_forms.empty() && filter.value.size() > 1) {
				const char   operation = filter.value.front();
				const double bound = Number(filter.value.substr(1));
				// The predicate says which forms to remove, so each case is the negation of the
				// written condition. An unknown operator removes nothing.
				std::erase_if(a_forms, [&](const RE::TESForm* a_form) {
					std::int32_t value = 0;
					std::memcpy(&value, reinterpret_cast<const std::byte*>(a_form) + members.value, sizeof(value));
					const double current = value;
					switch (operation) {
					case '>':
						return !(current > bound);
					case '<':
						return !(current < bound);
					case '=':
						return current != bound;
					case '!':
						return current == bound;
					default:
						return false;
					}
				});
			}
		}
	}

	void Floor::ResolveActions(std::int32_t a_section, std::string_view a_modifiers)
	{
		using Kind = Action::Kind;
		const auto type = static_cast<std::uint8_t>(a_section);
		const bool leveled = IsLeveled(type);
		_actions.clear();
		ForEachPiece(a_modifiers, '|', [&](std::string_view a_segment) {
			const auto open = a_segment.find('(');
			const auto close = a_segment.rfind(')');
			// An empty value such as "name()" passes this check; a segment without brackets in
			// order is skipped.
			if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
				return;
			}
			const std::string_view value = a_segment.substr(open + 1, close - open - 1);
			Action                 action;
			action.hash = Hash(a_segment.substr(0, open));
			action.value = value;
			switch (action.hash) {
			case Hash("kwd_add"):
			case Hash("kwd_rmv"):
				action.kind = action.hash == Hash("kwd_add") ? Kind::KeywordAdd : Kind::KeywordRemove;
				// ReuseValue reads action.kind, so the kind has to be set before this call.
				if (!ReuseValue(action, value)) {
					action.keywords = Keywords(value);
				}
				break;
			case Hash("add_APPR"):
			case Hash("rmv_APPR"):
				action.kind = action.hash == Hash("add_APPR") ? Kind::AttachParentAdd : Kind::AttachParentRemove;
				if (!ReuseValue(action, value)) {
					action.keywords = Keywords(value);
				}
				break;
			case Hash("add"):
			case Hash("rmv"):
				// For a type that isn't leveled the kind stays None, and the modifier is dropped
				// before it reaches _actions.
				if (leveled) {
					action.kind = action.hash == Hash("add") ? Kind::LeveledAdd : Kind::LeveledRemove;
					if (ReuseValue(action, value)) {
						break;
					}
					ForEachName(value, [&](std::string_view a_entry) {
						// Splits form, level, count and chanceNone at three colons. In "Ore:1:5:0"
						// they are at 3, 5 and 7, giving level 1, count 5 and chanceNone 0.
						const auto form = a_entry.find(':');
						const auto level = a_entry.find(':', form + 1);
						const auto count = a_entry.find(':', level + 1);
						if (count == std::string_view::npos) {
							return;
						}
						RE::LEVELED_OBJECT entry{};
						entry.form = Lookup(a_entry.substr(0, form));
						entry.level = static_cast<std::uint16_t>(Number(a_entry.substr(form + 1, level - form - 1)));
						entry.count = static_cast<std::uint16_t>(Number(a_entry.substr(level + 1, count - level - 1)));
						entry.chanceNone = static_cast<std::uint8_t>(Number(a_entry.substr(count + 1)));
						// An entry whose form can't be found is left out; the others in the list
						// still count.
						if (entry.form) {
							action.entries.push_back(entry);
						}
					});
				}
				break;
			// Any other name is kept as a number, even with a null member: ApplyActions looks the
			// hash up again for forms of a different type, which may have that member.
			default:
				action.kind = Kind::Number;
				action.number = Number(value);
				action.member = NumberMember(type, action.hash);
				break;
			}
			if (action.kind != Kind::None) {
				_actions.push_back(std::move(action));
			}
		});
	}

	// The value of an earlier modifier of the line with the same text, looked up once: the game's
	// answer cannot change between two modifiers of one line.
	bool Floor::ReuseValue(Action& a_action, std::string_view a_value) const
	{
		using Kind = Action::Kind;
		// Keyword and attach parent modifiers both need a keyword list and can share one, but
		// leveled modifiers read the text as entries. So "kwd_add(A)|add_APPR(A)" looks A up once.
		const bool leveled = a_action.kind == Kind::LeveledAdd || a_action.kind == Kind::LeveledRemove;
		for (const Action& earlier : _actions) {
			const bool earlierLeveled = earlier.kind == Kind::LeveledAdd || earlier.kind == Kind::LeveledRemove;
			if (earlier.kind != Kind::Number && earlier.value == a_value && earlierLeveled == leveled) {
				a_action.keywords = earlier.keywords;
				a_action.entries = earlier.entries;
				return true;
			}
		}
		return false;
	}

	void Floor::ApplyActions(RE::TESForm& a_form, std::uint8_t a_type, std::int32_t a_section)
	{
		using Kind = Action::Kind;
		std::byte* const            bytes = reinterpret_cast<std::byte*>(&a_form);
		const TypeMembers&          members = MembersOf(a_type);
		// Kept across the actions of this one form. They point into the stores' record vectors,
		// which can move when another form is added, so they must not outlive the call.
		Staged<RE::LEVELED_OBJECT>* entries = nullptr;
		Staged<RE::BGSKeyword*>*    parents = nullptr;
		for (const Action& action : _actions) {
			switch (action.kind) {
			case Kind::Number: {
				// The member resolved with the line holds for the section's own type; other types
				// need their own lookup, since offsets differ by type.
				const Member* const member = a_type == a_section ? action.member : NumberMember(a_type, action.hash);
				if (member) {
					Touch(a_form, *member, action.number);
				}
				break;
			}
			case Kind::KeywordAdd:
			case Kind::KeywordRemove: {
				if (!members.keywords) {
					break;
				}
				auto& array = *reinterpret_cast<RE::BSTArray<RE::BGSKeyword*>*>(bytes + members.keywords);
				// Has to come before the edits, as it copies the array as it stands now.
				KeepOldEntries(array);
				for (RE::BGSKeyword* keyword : action.keywords) {
					// Adding makes no check for a keyword already present, and removing takes out
					// the first match only.
					if (action.kind == Kind::KeywordAdd) {
						PushKeyword(array, keyword);
					} else if (const auto found = std::ranges::find_if(array, SameFormAs(keyword)); found != array.end()) {
						array.erase(found);
					}
				}
				break;
			}
			case Kind::AttachParentAdd:
			case Kind::AttachParentRemove: {
				// The first use fetches or makes the staged copy; later actions on the form edit
				// the same copy.
				parents = parents ? parents : StagedAttachParents(a_form, members.attachParents);
				Staged<RE::BGSKeyword*>* const staged = parents;
				if (!staged) {
					break;
				}
				for (RE::BGSKeyword* keyword : action.keywords) {
					if (action.kind == Kind::AttachParentAdd) {
						staged->entries.push_back(keyword);
						staged->changed = true;
					} else if (const auto found = std::ranges::find_if(staged->entries, SameFormAs(keyword)); found != staged->entries.end()) {
						staged->entries.erase(found);
						staged->changed = true;
					}
				}
				break;
			}
			case Kind::LeveledAdd:
			case Kind::LeveledRemove: {
				entries = entries ? entries : StagedEntries(a_form);
				if (!entries) {
					break;
				}
				for (const RE::LEVELED_OBJECT& entry : action.entries) {
					if (action.kind == Kind::LeveledAdd) {
						// An entry beyond the limit is dropped without marking the list as
						// changed.
						if (entries->entries.size() < kMaxLeveledEntries) {
							entries->entries.push_back(entry);
							entries->changed = true;
						}
					} else if (const auto found = std::ranges::find_if(entries->entries, [&](const RE::LEVELED_OBJECT& a_entry) { return SameEntry(a_entry, entry); });
							   found != entries->entries.end()) {
						entries->entries.erase(found);
						entries->changed = true;
					}
				}
				break;
			}
			case Kind::None:
				break;
			}
		}
		// Brings the entries back into level order: levels 1, 5, 3 become 1, 3, 5. The stable sort
		// keeps entries of equal level in the order they were added.
		if (entries && entries->changed) {
			std::ranges::stable_sort(entries->entries, {}, &RE::LEVELED_OBJECT::level);
		}
	}

	// Takes an editor ID, or "plugin~hex local ID". With the plugin at index 2, "Name~800" becomes
	// form ID 0x02000800. A null result is normal, and callers check for it.
	RE::TESForm* Floor::Lookup(std::string_view a_text)
	{
		const auto tilde = a_text.find('~');
		if (tilde == std::string_view::npos) {
			// The game's string functions fill this name and release it again once the lookup is
			// done.
			RE::BSFixedString name{ nullptr };
			_game.setString(&name, Terminated(a_text), 0);
			RE::TESForm* const form = _game.byEditorID(&name);
			_game.releaseString(&name);
			return form;
		}
		const auto plugin = _plugins.find(a_text.substr(0, tilde));
		if (plugin == _plugins.end() || plugin->second == kNotLoaded) {
			return nullptr;
		}
		const std::string_view hex = a_text.substr(tilde + 1);
		std::uint32_t          localID = 0;
		const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), localID, 16);
		// The whole text after the tilde must be hex digits. "0x800" fails, because parsing stops
		// at the x; an ID of zero is refused too.
		if (error != std::errc{} || end != hex.data() + hex.size() || localID == 0) {
			return nullptr;
		}
		// The mask drops a plugin byte written in the text, so "05000800" means the same as "800"
		// and the index of the running load order is used.
		return _game.byFormID((static_cast<std::uint32_t>(plugin->second) << 24) | (localID & kLocalIDMask));
	}

	std::vector<RE::BGSKeyword*> Floor::Keywords(std::string_view a_names)
	{
		std::vector<RE::BGSKeyword*> keywords;
		ForEachName(a_names, [&](std::string_view a_name) {
			// The type check is what makes the cast to BGSKeyword below valid.
			if (RE::TESForm* form = Lookup(a_name); form && form->formType == kKeyword) {
				keywords.push_back(static_cast<RE::BGSKeyword*>(form));
			}
		});
		return keywords;
	}

	std::vector<std::uint32_t> Floor::KeywordIDs(std::string_view a_names)
	{
		std::vector<std::uint32_t> ids;
		for (const RE::BGSKeyword* keyword : Keywords(a_names)) {
			ids.push_back(keyword->formID);
		}
		return ids;
	}

	// Plugins that aren't loaded are left out, so an empty result tells Narrow that none of the
	// names matched.
	std::vector<std::uint8_t> Floor::PluginIndexes(std::string_view a_names) const
	{
		std::vector<std::uint8_t> indexes;
		ForEachName(a_names, [&](std::string_view a_name) {
			if (const auto found = _plugins.find(a_name); found != _plugins.end() && found->second != kNotLoaded) {
				indexes.push_back(found->second);
			}
		});
		return indexes;
	}

	// Game functions expect a terminating zero, which a view doesn't guarantee. The buffer is
	// shared: the next call overwrites it, so the pointer has to be used up before then.
	const char* Floor::Terminated(std::string_view a_text)
	{
		_terminated.assign(a_text);
		return _terminated.c_str();
	}

	void Floor::Touch(RE::TESForm& a_form, const Member& a_member, double a_value)
	{
		std::byte* const place = reinterpret_cast<std::byte*>(&a_form) + a_member.offset;
		// Four bytes cover the widest member that reaches this point, whatever its kind.
		KeepOldBytes(place, sizeof(std::uint32_t));
		using enum sim::MemberKind;
		switch (a_member.kind) {
		case Int32:
			return Write(place, static_cast<std::int32_t>(a_value));
		case UInt32:
			return Write(place, static_cast<std::uint32_t>(a_value));
		case Int16:
			return Write(place, static_cast<std::int16_t>(a_value));
		case UInt16:
			return Write(place, static_cast<std::uint16_t>(a_value));
		case Float:
			return Write(place, static_cast<float>(a_value));
		default:
			// Remaining kinds are written as a single byte. Here and in the other integer cases a
			// fraction is cut off: 2.7 is stored as 2.
			return Write(place, static_cast<std::uint8_t>(a_value));
		}
	}

	// The game's own growth of an array: a block of twice the room on the game heap, the old one freed.
	void Floor::PushKeyword(RE::BSTArray<RE::BGSKeyword*>& a_array, RE::BGSKeyword* a_keyword)
	{
		// The array grows when full: capacity 0 becomes 4, then 8, then 16. The old entries are
		// copied before their block is freed, and an array without a block has nothing to free.
		if (a_array._size == a_array._capacity) {
			const std::uint32_t capacity = a_array._capacity ? a_array._capacity * 2 : 4;
			auto* const         block = static_cast<RE::BGSKeyword**>(_game.allocate(_game.memoryManager(), capacity * sizeof(RE::BGSKeyword*), 0, false));
			if (a_array._size) {
				std::memcpy(block, a_array._data, a_array._size * sizeof(RE::BGSKeyword*));
			}
			if (a_array._data) {
				_game.deallocate(_game.memoryManager(), a_array._data, false);
			}
			a_array._data = block;
			a_array._capacity = capacity;
		}
		a_array._data[a_array._size++] = a_keyword;
	}

	Floor::Staged<RE::BGSKeyword*>* Floor::StagedAttachParents(RE::TESForm& a_form, std::uint32_t a_offset)
	{
		// Offset 0 marks a type without attach parents, so no record is made for the form.
		if (!a_offset) {
			return nullptr;
		}
		const auto [staged, added] = _attachParents.FindOrAdd(a_form);
		// The game's range is read just when the record is new; later lines must see the edits
		// already staged, not the old array again.
		if (added) {
			const auto& range = *reinterpret_cast<const RE::BSTRange<RE::BGSKeyword*>*>(reinterpret_cast<const std::byte*>(&a_form) + a_offset);
			staged->entries.reserve(range.size() + 1);
			staged->entries.assign(range._first, range._first + range.size());
		}
		return staged;
	}

	// The cast needs a leveled form. That holds because leveled actions are made only for leveled
	// sections, and the forms of those sections have the section's own type.
	Floor::Staged<RE::LEVELED_OBJECT>* Floor::StagedEntries(RE::TESForm& a_form)
	{
		auto& list = static_cast<RE::TESLeveledListForm&>(a_form).leveledList;
		const auto [staged, added] = _leveled.FindOrAdd(a_form);
		if (added && list.entries) {
			staged->entries.assign(list.entries, list.entries + list.numEntries);
		}
		// A form without an entry array is refused. Its empty record stays in the store, but
		// unchanged, so WriteStaged passes over it.
		return list.entries ? staged : nullptr;
	}

	// Every changed staged array into a block of its own on the game heap, what it replaced remembered.
	void Floor::WriteStaged()
	{
		for (auto& staged : _attachParents.records) {
			if (!staged.changed) {
				continue;
			}
			auto&   range = *reinterpret_cast<RE::BSTRange<RE::BGSKeyword*>*>(reinterpret_cast<std::byte*>(staged.form) + MembersOf(staged.form->formType).attachParents);
			// The old pointers are saved before the range is overwritten; Restore needs all three.
			Written written{ staged.form, false, { range._first, range._last, range._storageEnd }, nullptr };
			// An emptied list becomes a null range with no block, and the null block tells Restore
			// there is nothing to free.
			if (staged.entries.empty()) {
				range = { nullptr, nullptr, nullptr };
			} else {
				const std::size_t bytes = staged.entries.size() * sizeof(RE::BGSKeyword*);
				auto* const       block = static_cast<RE::BGSKeyword**>(_game.allocate(_game.memoryManager(), bytes, 0, false));
				std::memcpy(block, staged.entries.data(), bytes);
				range = { block, block + staged.entries.size(), block + staged.entries.size() };
				written.block = block;
			}
			_written.push_back(written);
		}
		for (auto& staged : _leveled.records) {
			if (!staged.changed) {
				continue;
			}
			auto&             list = static_cast<RE::TESLeveledListForm*>(staged.form)->leveledList;
			// Room for at least one entry is requested, so a list emptied by the edits still gets
			// a block of its own.
			const std::size_t bytes = std::max<std::size_t>(staged.entries.size(), 1) * sizeof(RE::LEVELED_OBJECT);
			auto* const       block = static_cast<RE::LEVELED_OBJECT*>(_game.allocate(_game.memoryManager(), bytes, 0, false));
			std::memcpy(block, staged.entries.data(), staged.entries.size() * sizeof(RE::LEVELED_OBJECT));
			// The old entry count travels in the second pointer slot as an integer, and Restore
			// converts it back.
			_written.push_back({ staged.form, true, { list.entries, reinterpret_cast<void*>(static_cast<std::uintptr_t>(list.numEntries)), nullptr }, block });
			list.entries = block;
			list.numEntries = static_cast<std::uint8_t>(staged.entries.size());
		}
		// Emptied with their room kept, as a store that serves every pass.
		_attachParents.Clear();
		_leveled.Clear();
	}

	void Floor::Restore()
	{
		// Newest first, so if one form's array was written more than once, the array from before
		// the first write ends up in place.
		for (auto written = _written.rbegin(); written != _written.rend(); ++written) {
			if (written->leveled) {
				auto& list = static_cast<RE::TESLeveledListForm*>(written->form)->leveledList;
				list.entries = static_cast<RE::LEVELED_OBJECT*>(written->saved[0]);
				list.numEntries = static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(written->saved[1]));
			} else {
				auto& range = *reinterpret_cast<RE::BSTRange<RE::BGSKeyword*>*>(reinterpret_cast<std::byte*>(written->form) + MembersOf(written->form->formType).attachParents);
				range = { static_cast<RE::BGSKeyword**>(written->saved[0]), static_cast<RE::BGSKeyword**>(written->saved[1]),
						  static_cast<RE::BGSKeyword**>(written->saved[2]) };
			}
			// Freed only after the form points at its former array again, so it isn't left
			// pointing at a freed block.
			if (written->block) {
				_game.deallocate(_game.memoryManager(), written->block, false);
			}
		}
		// With the list emptied, a second Restore in a row does nothing and frees no block twice.
		_written.clear();
	}

	void Floor::KeepOldBytes(void* a_place, std::size_t a_size)
	{
		// Only ApplyAndUndo turns this on. a_size must not exceed the eight bytes of
		// OldBytes::bytes; callers pass four for a member and the size of the union for a setting.
		if (_keepOldValues) {
			OldBytes old{ a_place, a_size, {} };
			std::memcpy(old.bytes, a_place, a_size);
			_oldBytes.push_back(old);
		}
	}

	void Floor::KeepOldEntries(RE::BSTArray<RE::BGSKeyword*>& a_array)
	{
		if (_keepOldValues) {
			// Remembers the array's address along with a copy of its entries, since its data block
			// may be replaced when it grows.
			_oldEntries.push_back({ &a_array, { a_array.begin(), a_array.end() } });
		}
	}

	void Floor::ApplyAndUndo(const std::function<void()>& a_inspect)
	{
		// Must be set before Apply, or the edits would leave no old values behind.
		_keepOldValues = true;
		Apply();
		a_inspect();
		Restore();
		// Reverse order matters when one place is written twice: with 10, then 20, then 30, the
		// records hold 10 and 20, and undoing 20 first leaves 10.
		for (auto old = _oldBytes.rbegin(); old != _oldBytes.rend(); ++old) {
			std::memcpy(old->place, old->bytes, old->size);
		}
		// An array's room only grows, so its old entries fit where they are now.
		for (auto old = _oldEntries.rbegin(); old != _oldEntries.rend(); ++old) {
			std::ranges::copy(old->entries, old->array->begin());
			old->array->_size = static_cast<std::uint32_t>(old->entries.size());
		}
		_oldBytes.clear();
		_oldEntries.clear();
		_keepOldValues = false;
	}

	void Floor::SettingLine(std::string_view a_names, std::string_view a_value)
	{
		if (a_value.empty()) {
			return;
		}
		auto* const collection = *_game.settings;
		if (a_value.front() == '"') {
			// Drops the first and last characters, taken to be the quotes: a value of five
			// characters, "abc" with its quotes, leaves the three letters.
			const std::string_view text = a_value.substr(1, a_value.size() - 2);
			ForEachName(a_names, [&](std::string_view a_name) {
				auto* const setting = reinterpret_cast<Setting*>(_game.settingByName(collection, Terminated(a_name)));
				// Text is accepted just for names starting with s or S, because for other names
				// the union holds something else than a pointer.
				if (!setting || (a_name.front() != 's' && a_name.front() != 'S')) {
					return;
				}
				// Each setting gets a block of its own from the game heap, with one byte more for
				// the terminator.
				auto* const block = static_cast<char*>(_game.allocate(_game.memoryManager(), text.size() + 1, 0, false));
				std::memcpy(block, text.data(), text.size());
				block[text.size()] = '\0';
				KeepOldBytes(&setting->value, sizeof(setting->value));
				setting->value.s = block;
				_game.settingChanged(reinterpret_cast<RE::Setting*>(setting));
			});
			return;
		}

		const char   first = a_value.front();
		// A leading sign counts as an operation, so "-5" subtracts 5 and does not set the value to
		// minus 5. On a setting of 10, "-5" gives 5, "*1.5" gives 15 and "7" gives 7.
		const bool   isOperation = first == '*' || first == '+' || first == '-' || first == '/';
		const char   operation = isOperation ? first : '=';
		const double number = Number(isOperation ? a_value.substr(1) : a_value);
		ForEachName(a_names, [&](std::string_view a_name) {
			auto* const setting = reinterpret_cast<Setting*>(_game.settingByName(collection, Terminated(a_name)));
			if (!setting) {
				return;
			}
			// The whole union is saved before the type is known; for a name with an unhandled
			// first letter, undoing just writes the same bytes back.
			KeepOldBytes(&setting->value, sizeof(setting->value));
			auto& value = setting->value;
			bool  changed = false;
			// The first letter of the name, in lower case, picks the union member. Other letters
			// leave the setting alone and skip both notifications below.
			switch (a_name.front()) {
			case 'f': {
				const float old = value.f;
				value.f = static_cast<float>(Operate(operation, value.f, number));
				changed = old != value.f;
				break;
			}
			case 'i': {
				const std::int32_t old = value.i;
				// Computed in double and then cut toward zero: 7 under "/2" gives 3.5 and is
				// stored as 3.
				value.i = static_cast<std::int32_t>(Operate(operation, value.i, number));
				changed = old != value.i;
				break;
			}
			case 'u': {
				const std::uint32_t old = value.u;
				value.u = static_cast<std::uint32_t>(Operate(operation, value.u, number));
				changed = old != value.u;
				break;
			}
			case 'b': {
				const bool old = value.b;
				// The operation is ignored for booleans; any number other than 0 means true.
				value.b = number != 0;
				changed = old != value.b;
				break;
			}
			default:
				return;
			}
			if (changed) {
				// The setting's third virtual function is called just when the value differs,
				// while settingChanged below runs for each handled setting even if the value
				// stayed the same.
				reinterpret_cast<void (*)(Setting*)>(setting->vtable[2])(setting);
			}
			_game.settingChanged(reinterpret_cast<RE::Setting*>(setting));
		});
	}
} // namespace bench
