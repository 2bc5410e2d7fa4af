/*
 * Generates a synthetic load order and the patch files that run against it, from fixed seeds.
 * GenerateWorld fills the plugin, setting and form lists first, then WorldWriter turns them into
 * JSON. GeneratePatches draws a kind for each line by weight, lets LineWriter build the text from
 * the world's lists, sorts the lines by section and cuts them into files. Within a call all draws
 * come from one shared Random, so adding, dropping or moving a draw changes everything generated
 * after it. Lists refer to forms by index into World::forms, so that vector must not be reordered
 * once they are built.
 */
#include "LoadOrder.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include <FormTypeTable.h>
#include <sim/FormLayouts.h>

namespace bench
{
	namespace
	{
		// The game counts loaded files in a byte and takes 255 as not loaded, so at most 255 plugins can
		// hold forms, each with a byte of its own.
		constexpr std::size_t   kIndexSlots = 256;
		constexpr std::size_t   kNotLoadedIndex = 255;
		constexpr std::uint32_t kFirstLocalID = 0x800;
		constexpr std::size_t   kListLength = 8;         // forms of one "+" line
		constexpr std::size_t   kSettingNamesOfList = 3; // names of one setting line that lists names
		constexpr std::size_t   kReferencesPerCell = 3;
		constexpr std::size_t   kEntriesPerList = 3;      // entries of a leveled list
		constexpr std::size_t   kFilterPlugins = 3;       // plugins of one plugin filter
		constexpr std::size_t   kUsesPerCustomFilter = 9; // "^Name" lines per "[Filters]" line

		// The same load order on every machine and run: a fixed seed and our own generator, not the
		// standard library's distributions.
		class Random
		{
		public:
			explicit Random(std::uint64_t a_seed) noexcept :
				_state(a_seed) {}

			std::uint64_t Next() noexcept
			{
				// splitmix64
				std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
				z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
				z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
				return z ^ (z >> 31);
			}
			// A bound of 0 gives 0 without advancing the state. That 0 is no valid index into an
			// empty list, so code that indexes with the result needs a non-empty list.
			std::size_t Below(std::size_t a_bound) noexcept { return a_bound ? static_cast<std::size_t>(Next() % a_bound) : 0; }

		private:
			std::uint64_t _state;
		};

		std::uint64_t SeedOf(std::string_view a_text)
		{
			// The same text gives the same seed in every run, which std::hash does not promise.
			// The cast to unsigned char keeps the result independent of whether char is signed.
			std::uint64_t seed = 1469598103934665603ull;
			for (const char c : a_text) {
				seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ull;
			}
			return seed;
		}

		bool IsNumber(sim::MemberKind a_kind)
		{
			using enum sim::MemberKind;
			return a_kind == Int32 || a_kind == UInt32 || a_kind == Int16 || a_kind == UInt16 || a_kind == UInt8 || a_kind == Float ||
				   a_kind == Bool;
		}

		// The types that have a section, so that a patch line can name their forms.
		std::vector<RE::FormType> SectionTypes()
		{
			std::vector<RE::FormType> types;
			// The types come out in table order. That order carries over to World::targetTypes and
			// LineWriter's target list, so reordering the table changes the generated patches.
			FormTypes::ForEachRow([&]<std::size_t I>() {
				constexpr auto& row = std::get<I>(FormTypes::kRows);
				if constexpr (row.HasSection()) {
					types.push_back(row.type);
				}
			});
			return types;
		}

		std::string_view SectionName(RE::FormType a_type)
		{
			const auto* layout = sim::FindFormLayout(a_type);
			if (!layout) {
				// A section header needs the layout's name, so a type without a layout stops
				// generation here instead of yielding a line that stands in no section.
				throw std::logic_error("a section type without a world layout");
			}
			return layout->name;
		}

		// The plugins that hold forms: from the end of the load order, each with a byte of its own, so
		// that a form-ID line names plugins all through the list.
		std::vector<std::uint32_t> HoldingPlugins(std::size_t a_plugins)
		{
			std::vector<std::uint32_t> holders;
			std::set<std::size_t>      takenIndexes;
			for (std::size_t i = a_plugins; i-- > 0;) {
				// Walking down from the end lets the later plugin win a contested byte. With 300
				// plugins, 299 to 256 take bytes 43 to 0, 255 is passed over, 254 to 44 take their
				// own, and 43 to 0 find theirs taken: 255 holders.
				const std::size_t index = i % kIndexSlots;
				if (index != kNotLoadedIndex && takenIndexes.insert(index).second) {
					holders.push_back(static_cast<std::uint32_t>(i));
				}
			}
			// Collected last to first, so this restores load order.
			std::ranges::reverse(holders);
			return holders;
		}

		// Serializes a finished World into its own json string. Plugins, Settings and Forms must
		// run once each in that order: the first opens the JSON object, the last closes it, and
		// each leaves the text ready for the next key.
		class WorldWriter
		{
		public:
			WorldWriter(World& a_world, Random& a_random) :
				_world(a_world), _random(a_random)
			{
				// Groups form indexes by type for AcceptedForm. The grouping is made once, so the
				// world's forms must be complete before the writer is constructed.
				for (std::size_t i = 0; i < a_world.forms.size(); ++i) {
					_formsByType[static_cast<std::size_t>(a_world.forms[i].type)].push_back(i);
				}
			}

			void Plugins()
			{
				Append(R"({"plugins":[)");
				for (std::size_t i = 0; i < _world.plugins.size(); ++i) {
					fmt::format_to(std::back_inserter(_world.json), "{}\"{}\"", i ? "," : "", _world.plugins[i]);
				}
				Append("],\n");
			}

			void Settings()
			{
				Append(R"("settings":{)");
				for (std::size_t i = 0; i < _world.settings.size(); ++i) {
					const std::string& name = _world.settings[i].name;
					// The first letter of the name decides the value's type, so a name must not be
					// empty. "fBench000000" gets 1.5 and "bBench000008" gets false.
					fmt::format_to(std::back_inserter(_world.json), "{}\"{}\":{}", i ? ",\n" : "\n", name, SettingValue(name.front()));
				}
				Append("},\n");
			}

			void Forms()
			{
				Append(R"("forms":[)");
				for (std::size_t i = 0; i < _world.forms.size(); ++i) {
					Form(_world.forms[i], i);
				}
				Append("\n]}\n");
			}

		private:
			void Append(std::string_view a_text) { _world.json.append(a_text); }

			static std::string_view SettingValue(char a_type)
			{
				// The results are JSON literals, which is why the string carries its own quotes.
				// The default serves both integer letters, 'i' and 'u'.
				switch (a_type) {
				case 'b':
					return "false";
				case 's':
					return "\"Bench text\"";
				case 'f':
					return "1.5";
				default:
					return "10";
				}
			}

			void Form(const FormEntry& a_form, std::size_t a_index)
			{
				// The layout is used without a null check: GenerateWorld takes each form's type
				// from sim::FormLayouts().
				const auto* layout = sim::FindFormLayout(a_form.type);
				fmt::format_to(std::back_inserter(_world.json), R"({}{{"type":"{}","plugin":"{}","id":"{:06X}","editorID":"{}")",
							   a_index ? ",\n" : "\n", layout->name, _world.plugins[a_form.plugin], a_form.localID, a_form.editorID);
				for (const sim::MemberLayout& member : layout->members) {
					Member(member, a_index);
				}
				Append("}");
			}

			// A value of the member's kind; a kind this writer does not know yet is left out.
			void Member(const sim::MemberLayout& a_member, std::size_t a_index)
			{
				using enum sim::MemberKind;
				auto out = std::back_inserter(_world.json);
				switch (a_member.kind) {
				case Float:
					// One decimal place between 0.0 and 99.9: a draw of 425 is written as 42.5.
					fmt::format_to(out, R"(,"{}":{})", a_member.name, static_cast<double>(_random.Below(1000)) / 10.0);
					return;
				case Bool:
					fmt::format_to(out, R"(,"{}":{})", a_member.name, _random.Below(2) == 1);
					return;
				case Form:
					// Without a form of an accepted type the whole key is left out, not written as
					// null.
					if (const auto* form = AcceptedForm(a_member)) {
						fmt::format_to(out, R"(,"{}":"{}")", a_member.name, form->editorID);
					}
					return;
				case Range:
					if (a_member.record) {
						return; // ranges of records (AVM entries) are left out
					}
					[[fallthrough]];
				case FormArray: {
					fmt::format_to(out, R"(,"{}":[)", a_member.name);
					for (std::size_t i = 0; i < kReferencesPerCell; ++i) {
						// AcceptedForm's null depends on the member and not on the draw, so it
						// returns null in every round or in none. The list is therefore either
						// full or empty and cannot start with a stray comma. The same form may
						// appear twice.
						if (const auto* form = AcceptedForm(a_member)) {
							fmt::format_to(out, R"({}"{}")", i ? "," : "", form->editorID);
						}
					}
					Append("]");
					return;
				}
				case LeveledEntries: {
					fmt::format_to(out, R"(,"{}":[)", a_member.name);
					for (std::size_t i = 0; i < kEntriesPerList; ++i) {
						// Draws from all forms of the world, whatever their type, so an entry may
						// repeat or name the list that holds it.
						const FormEntry& form = _world.forms[_random.Below(_world.forms.size())];
						fmt::format_to(out, R"({}{{"form":"{}","level":{},"count":1,"chanceNone":0}})", i ? "," : "", form.editorID, 1 + _random.Below(50));
					}
					Append("]");
					return;
				}
				case PooledString:
				case LocalizedString:
					fmt::format_to(out, R"(,"{}":"Bench name {}")", a_member.name, a_index);
					return;
				default:
					if (IsNumber(a_member.kind)) {
						fmt::format_to(out, R"(,"{}":{})", a_member.name, _random.Below(100));
					}
					return;
				}
			}

			// A random form of a type the member accepts, null when the world has none.
			const FormEntry* AcceptedForm(const sim::MemberLayout& a_member)
			{
				const auto [first, second] = a_member.accepts;
				// Two default values mean that the member takes any type.
				if (first == RE::FormType{} && second == RE::FormType{}) {
					return &_world.forms[_random.Below(_world.forms.size())];
				}
				const auto& firstForms = _formsByType[static_cast<std::size_t>(first)];
				// When the second type repeats the first or is unset, it contributes nothing;
				// otherwise the first type's forms would be counted twice.
				const auto& secondForms = second == first || second == RE::FormType{} ? kNoForms : _formsByType[static_cast<std::size_t>(second)];
				if (firstForms.empty() && secondForms.empty()) {
					return nullptr;
				}
				// One draw over both lists gives each form the same chance, however the types are
				// split. With 3 and 5 forms, a pick of 4 lands on entry 1 of the second list.
				const std::size_t pick = _random.Below(firstForms.size() + secondForms.size());
				return &_world.forms[pick < firstForms.size() ? firstForms[pick] : secondForms[pick - firstForms.size()]];
			}

			static inline const std::vector<std::size_t> kNoForms{};

			World&                                _world;
			Random&                               _random;
			std::vector<std::vector<std::size_t>> _formsByType = std::vector<std::vector<std::size_t>>(kIndexSlots);
		};

		// One generated line and the section it stands in.
		struct Line
		{
			std::int32_t section;
			std::string  text;
			std::int32_t order{ 0 }; // lines of a lower order stand first: custom filters before their uses
		};

		// These stand beside form type values in Line::section. Lines are sorted by that number
		// within one order, so the values also decide where the sections stand in the output.
		constexpr std::int32_t kConditionSection = 254;
		constexpr std::int32_t kFiltersSection = 299;
		constexpr std::int32_t kGameSettingsSection = 300;

		using enum RE::FormType;
		constexpr RE::FormType kFilteredTypes[] = { Armor, Ammo, NPC }; // keyword and plugin filters
		constexpr RE::FormType kValueTypes[] = { Armor, Ammo };         // the value filter, and a weight to write
		constexpr RE::FormType kKeywordListTypes[] = { Armor, Weapon, Ammo, NPC };
		constexpr RE::FormType kAttachParentTypes[] = { Weapon, Armor };
		constexpr RE::FormType kLeveledTypes[] = { LeveledNPC, LeveledPackIn, LeveledItem, LeveledBaseForm };

		// Builds the text of one patch line per call, one public method for each line kind. The
		// methods share the random generator and some state: CustomFilter remembers the filters it
		// has defined, and the named kinds advance a common counter, so the result of a call
		// depends on the calls before it.
		class LineWriter
		{
		public:
			LineWriter(const World& a_world, Random& a_random) :
				_world(a_world), _random(a_random)
			{
				// Flattens the target forms of all types into one list, so AnyTarget gives each
				// form the same chance and types with more forms are named more often.
				for (const auto& type : a_world.targetTypes) {
					const auto& forms = a_world.targetsByType[static_cast<std::size_t>(type)];
					_targets.insert(_targets.end(), forms.begin(), forms.end());
				}
				for (std::size_t i = 0; i < a_world.settings.size(); ++i) {
					_settingsByType[static_cast<unsigned char>(a_world.settings[i].name.front())].push_back(i);
				}
			}

			Line EditorID()
			{
				const FormEntry& form = AnyTarget();
				return { Section(form.type), fmt::format("{}|{}", form.editorID, Modifier(form.type)) };
			}

			Line FormID()
			{
				const FormEntry& form = AnyTarget();
				// A form ID line joins the plugin's file name and the six-digit local ID, as in
				// "BenchPlugin0003.esm~000800|" followed by the modifier.
				return { Section(form.type), fmt::format("{}~{:06X}|{}", _world.plugins[form.plugin], form.localID, Modifier(form.type)) };
			}

			Line List()
			{
				// Taking the type from a drawn target guarantees that it has at least one form.
				// The names are drawn independently, so a list can hold the same form more than
				// once.
				const RE::FormType type = AnyTarget().type;
				const auto&        forms = _world.targetsByType[static_cast<std::size_t>(type)];
				std::string        text = "+";
				for (std::size_t i = 0; i < kListLength; ++i) {
					fmt::format_to(std::back_inserter(text), "{}{}", i ? "," : "", _world.forms[forms[_random.Below(forms.size())]].editorID);
				}
				return { Section(type), fmt::format("{}|{}", text, Modifier(type)) };
			}

			// Every form of a type, through a modifier its switch knows, so each form's member is written.
			Line Selection()
			{
				const RE::FormType type = AnyTypeOf(kFilteredTypes);
				return { Section(type), fmt::format("*|{}", KnownModifier(type)) };
			}

			// One name in most lines, a comma list of names of one type in every fifth.
			Line Setting()
			{
				const std::string& first = _world.settings[_random.Below(_world.settings.size())].name;
				// One value has to suit every name in the list, so further names come from
				// settings with the same first letter. The group contains the first name itself,
				// so it is not empty, and names can repeat.
				const auto&        sameType = _settingsByType[static_cast<unsigned char>(first.front())];
				std::string        names = first;
				if (_random.Below(5) == 0) {
					for (std::size_t i = 1; i < kSettingNamesOfList; ++i) {
						names += "," + _world.settings[sameType[_random.Below(sameType.size())]].name;
					}
				}
				return { kGameSettingsSection, fmt::format("{}|{}", names, SettingValue(first.front())) };
			}

			// "*" lines narrowed by keywords: forms with any of three keywords, or without one.
			Line KeywordFilter()
			{
				const RE::FormType type = AnyTypeOf(kFilteredTypes);
				// The count fits the filter: three keywords for the "any" form, one for the
				// exclusion.
				const std::string  filter = _random.Below(2) ? fmt::format("keyw_incl_any({})", Keywords(3)) : fmt::format("keyw_excl({})", Keywords(1));
				return { Section(type), fmt::format("*{}|{}", filter, KnownModifier(type)) };
			}

			Line PluginFilter()
			{
				const RE::FormType type = AnyTypeOf(kFilteredTypes);
				return { Section(type), fmt::format("*{}|{}", PluginFilterText(), KnownModifier(type)) };
			}

			// The value compared with a bound inside the world's values, the weight written: a filter whose
			// result the line does not change.
			Line ValueFilter()
			{
				const RE::FormType type = AnyTypeOf(kValueTypes);
				// The bound lies between 10 and 89 while the world's numbers run from 0 to just
				// under 100, so either comparison can find forms on its side.
				return { Section(type), fmt::format("*flt_value({}{})|weight(2.5)", _random.Below(2) ? '>' : '<', 10 + _random.Below(80)) };
			}

			// One "[Filters]" line in ten, the others "^Name" lines that use one of the filters made so far.
			Line CustomFilter()
			{
				// The first call has to define a filter, since there is none to use yet. After
				// that a draw of 0 out of 10 defines another one.
				if (_customFilters.empty() || _random.Below(kUsesPerCustomFilter + 1) == 0) {
					return DefineCustomFilter();
				}
				const auto& [name, type] = _customFilters[_random.Below(_customFilters.size())];
				return { Section(type), fmt::format("^{}|{}", name, KnownModifier(type)) };
			}

			// Filters by the thousand, each of one armor, defined first and then used in turn.
			Line NamedFilter()
			{
				const std::size_t index = _namedLines++;
				// Halving the counter gives a definition and its use the same name: counts 0 and 1
				// both yield BenchNamed000000, counts 2 and 3 BenchNamed000001. The order of -1
				// then moves all definitions ahead of all uses.
				const std::string name = fmt::format("BenchNamed{:06}", index / 2);
				if (index % 2 == 0) {
					return { kFiltersSection, fmt::format("Armor|+{}|{}", AnyFormOf(RE::FormType::Armor).editorID, name), -1 };
				}
				return { Section(RE::FormType::Armor), fmt::format("^{}|val(7)", name) };
			}

			Line NamedCondition()
			{
				// The number comes from the counter that NamedFilter also advances, so no two
				// conditions share a name.
				return { kConditionSection, fmt::format("BenchCondition{:06}|Subject:SimAlwaysTrue:=:1:0:0", _namedLines++) };
			}

			// A keyword removed and added again: the same lists after every pass, though the game's arrays are
			// edited in place and kept over data resets.
			Line KeywordEdit()
			{
				const RE::FormType type = AnyTypeOf(kKeywordListTypes);
				// Drawn once and written into both modifiers. Two separate draws would remove some
				// keywords and add others, and the lists would change from pass to pass.
				const std::string  keywords = Keywords(2);
				return { Section(type), fmt::format("{}|kwd_rmv({})|kwd_add({})", TargetOf(type, _random.Below(5) == 0), keywords, keywords) };
			}

			Line AttachParent()
			{
				const RE::FormType type = AnyTypeOf(kAttachParentTypes);
				// The same keywords go into both modifiers here too, but added first and then
				// removed, the reverse of KeywordEdit.
				const std::string  keywords = Keywords(2);
				return { Section(type), fmt::format("{}|add_APPR({})|rmv_APPR({})", TargetOf(type, false), keywords, keywords) };
			}

			Line AttachParentAll()
			{
				const RE::FormType type = AnyTypeOf(kAttachParentTypes);
				const std::string  keyword = Keywords(1);
				return { Section(type), fmt::format("*|add_APPR({})|rmv_APPR({})", keyword, keyword) };
			}

			Line Leveled()
			{
				const RE::FormType type = AnyTypeOf(kLeveledTypes);
				// The text of both entries is fixed before the line is built, so the removal names
				// exactly the entries that the addition names, levels included.
				const std::string  entries = fmt::format("{},{}", LeveledEntry(), LeveledEntry());
				return { Section(type), fmt::format("{}|add({})|rmv({})", TargetOf(type, false), entries, entries) };
			}

			Line LeveledAll()
			{
				const RE::FormType type = AnyTypeOf(kLeveledTypes);
				const std::string  entry = LeveledEntry();
				return { Section(type), fmt::format("*|add({})|rmv({})", entry, entry) };
			}

		private:
			const FormEntry& AnyTarget() { return _world.forms[_targets[_random.Below(_targets.size())]]; }

			// One of the types the world holds forms of.
			template <std::size_t Count>
			RE::FormType AnyTypeOf(const RE::FormType (&a_types)[Count])
			{
				// Types without a form are dropped before the draw, so callers can pick a form of
				// the returned type without checking. A small world may hold just some of a kind's
				// types; having none of them is an error of the mix or the world size.
				std::vector<RE::FormType> present;
				for (const RE::FormType type : a_types) {
					if (_world.FormsOfType(type) > 0) {
						present.push_back(type);
					}
				}
				if (present.empty()) {
					throw std::invalid_argument("the world holds no form of the types a line kind edits");
				}
				return present[_random.Below(present.size())];
			}

			const FormEntry& AnyFormOf(RE::FormType a_type)
			{
				// Needs a type with at least one target form.
				const auto& forms = _world.targetsByType[static_cast<std::size_t>(a_type)];
				return _world.forms[forms[_random.Below(forms.size())]];
			}

			// A form by editor ID, or a "+" list of them.
			std::string TargetOf(RE::FormType a_type, bool a_list)
			{
				if (!a_list) {
					return AnyFormOf(a_type).editorID;
				}
				std::string text = "+";
				for (std::size_t i = 0; i < kListLength; ++i) {
					fmt::format_to(std::back_inserter(text), "{}{}", i ? "," : "", AnyFormOf(a_type).editorID);
				}
				return text;
			}

			std::string Keywords(std::size_t a_count)
			{
				// Without this check the draw below would give index 0 into an empty list.
				// Keywords are drawn with replacement, so a filter of three can name the same one
				// twice.
				if (_world.keywords.empty()) {
					throw std::invalid_argument("the world holds no keywords");
				}
				std::string text;
				for (std::size_t i = 0; i < a_count; ++i) {
					fmt::format_to(std::back_inserter(text), "{}{}", i ? "," : "", _world.forms[_world.keywords[_random.Below(_world.keywords.size())]].editorID);
				}
				return text;
			}

			std::string PluginFilterText()
			{
				std::string names;
				for (std::size_t i = 0; i < kFilterPlugins; ++i) {
					// Draws from the plugins that can hold forms; a filter on any other plugin
					// would match no form of the world.
					const auto plugin = _world.holdingPlugins[_random.Below(_world.holdingPlugins.size())];
					fmt::format_to(std::back_inserter(names), "{}{}", i ? "," : "", _world.plugins[plugin]);
				}
				return fmt::format("{}({})", _random.Below(2) ? "plugin_incl" : "plugin_excl", names);
			}

			std::string LeveledEntry()
			{
				return fmt::format("{}:{}:1:0", AnyTarget().editorID, 1 + _random.Below(50));
			}

			// A number modifier the plugin knows for the type.
			std::string KnownModifier(RE::FormType a_type)
			{
				// Collects the table's modifiers that fit the type and are marked as filtered. If
				// there are none, it falls back to the type's first number member, as the editor
				// ID and form ID lines do.
				std::vector<std::string_view> names;
				for (const NumberModifier& modifier : kNumberModifiers) {
					if (modifier.type == a_type && modifier.filtered) {
						names.push_back(modifier.name);
					}
				}
				return fmt::format("{}(7)", names.empty() ? ModifierNameOf(a_type) : names[_random.Below(names.size())]);
			}

			Line DefineCustomFilter()
			{
				const RE::FormType type = AnyTypeOf(kFilteredTypes);
				// Filters are appended and not removed, so the current count is an unused number:
				// the first is BenchFilter00000.
				std::string        name = fmt::format("BenchFilter{:05}", _customFilters.size());
				std::string        forms;
				switch (_random.Below(3)) {
				case 0:
					forms = fmt::format("*keyw_excl({})", Keywords(1));
					break;
				case 1:
					forms = fmt::format("*{}", PluginFilterText());
					break;
				default:
					forms = TargetOf(type, true);
					break;
				}
				Line line{ kFiltersSection, fmt::format("{}|{}|{}", SectionName(type), forms, name), -1 };
				// The name is moved from only here, after the line's text has been built from it.
				// The type is kept with it because a use has to stand in the section of the type
				// the filter was defined for.
				_customFilters.emplace_back(std::move(name), type);
				return line;
			}

			static std::int32_t Section(RE::FormType a_type) { return static_cast<std::int32_t>(a_type); }

			static std::string Modifier(RE::FormType a_type) { return fmt::format("{}(7)", ModifierNameOf(a_type)); }

			static std::string_view SettingValue(char a_type)
			{
				// Chosen against the values that WorldWriter stores: false is set to 1, the text
				// is replaced, and numbers get a relative change, so a setting that was left
				// unwritten shows up in a comparison.
				switch (a_type) {
				case 'f':
					return "*1.001";
				case 'b':
					return "1";
				case 's':
					return "\"Bench text changed\"";
				default:
					return "+1";
				}
			}

			const World&                                      _world;
			Random&                                           _random;
			std::vector<std::size_t>                          _targets;
			std::array<std::vector<std::size_t>, kIndexSlots> _settingsByType{};
			std::vector<std::pair<std::string, RE::FormType>> _customFilters;
			std::size_t                                       _namedLines{ 0 };
		};

		// The kind of each line: the weights spread over the lines in a fixed random order.
		using MakeLine = Line (LineWriter::*)();
		struct KindWeight
		{
			MakeLine make;
			unsigned weight;
		};

		std::vector<KindWeight> KindsOf(const LineWeights& a_weights)
		{
			std::vector<KindWeight> kinds{
				{ &LineWriter::EditorID, a_weights.editorID },
				{ &LineWriter::FormID, a_weights.formID },
				{ &LineWriter::List, a_weights.list },
				{ &LineWriter::Selection, a_weights.selection },
				{ &LineWriter::Setting, a_weights.setting },
				{ &LineWriter::KeywordFilter, a_weights.keywordFilter },
				{ &LineWriter::PluginFilter, a_weights.pluginFilter },
				{ &LineWriter::ValueFilter, a_weights.valueFilter },
				{ &LineWriter::CustomFilter, a_weights.customFilter },
				{ &LineWriter::KeywordEdit, a_weights.keywordEdit },
				{ &LineWriter::AttachParent, a_weights.attachParent },
				{ &LineWriter::AttachParentAll, a_weights.attachParentAll },
				{ &LineWriter::Leveled, a_weights.leveled },
				{ &LineWriter::LeveledAll, a_weights.leveledAll },
				{ &LineWriter::NamedFilter, a_weights.namedFilter },
				{ &LineWriter::NamedCondition, a_weights.namedCondition },
			};
			// Kinds of weight 0 are removed, so a mix with no weights at all yields an empty list,
			// which GeneratePatches rejects. The order of the table matters as well: PickKind maps
			// its draw onto it.
			std::erase_if(kinds, [](const KindWeight& a_kind) { return a_kind.weight == 0; });
			return kinds;
		}

		MakeLine PickKind(const std::vector<KindWeight>& a_kinds, Random& a_random)
		{
			unsigned total = 0;
			for (const auto& kind : a_kinds) {
				total += kind.weight;
			}
			// Each kind owns a stretch of the range as wide as its weight. With weights 3, 1 and
			// 6, a pick of 3 is not below 3, drops to 0, and falls to the second kind.
			auto pick = static_cast<unsigned>(a_random.Below(total));
			for (const auto& kind : a_kinds) {
				if (pick < kind.weight) {
					return kind.make;
				}
				pick -= kind.weight;
			}
			// The loop has returned by now, as the pick is below the sum of the weights; the line
			// gives every path a return value. The list must not be empty.
			return a_kinds.back().make;
		}

		std::string HeaderOf(std::int32_t a_section)
		{
			// The special sections are tested before the cast, since they have no form layout to
			// take a name from.
			if (a_section == kGameSettingsSection) {
				return "[GameSettings]";
			}
			if (a_section == kFiltersSection) {
				return "[Filters]";
			}
			if (a_section == kConditionSection) {
				return "[Condition]";
			}
			return fmt::format("[{}]", SectionName(static_cast<RE::FormType>(a_section)));
		}

		// Files of a_perFile lines (0: one file), each starting its sections again.
		std::vector<PatchFile> WriteFiles(const std::vector<Line>& a_lines, std::size_t a_perFile)
		{
			std::vector<PatchFile> files;
			const std::size_t      perFile = a_perFile ? a_perFile : std::max<std::size_t>(a_lines.size(), 1);
			for (std::size_t start = 0; start < a_lines.size(); start += perFile) {
				// The padded number makes name order match the order of the lines for up to 100000
				// files, so filter definitions stay ahead of their uses. With 25 lines and 10 per
				// file, the files hold 10, 10 and 5.
				PatchFile    file{ fmt::format("Bench{:05}.txt", files.size()), {} };
				// Matches no section, so the first line of every file writes a header even when
				// the file before it ended in the same section.
				std::int32_t section = -1;
				for (std::size_t i = start; i < std::min(a_lines.size(), start + perFile); ++i) {
					if (a_lines[i].section != section) {
						section = a_lines[i].section;
						file.text += HeaderOf(section) + "\n";
					}
					file.text += a_lines[i].text + "\n";
				}
				files.push_back(std::move(file));
			}
			return files;
		}
	} // namespace

	std::size_t World::FormsOfType(RE::FormType a_type) const
	{
		// Counts target forms only: a type without a section gives 0 even if the world has forms
		// of it. Works once targetsByType has been given its slots.
		return targetsByType[static_cast<std::size_t>(a_type)].size();
	}

	std::string_view ModifierNameOf(RE::FormType a_type)
	{
		if (const auto* layout = sim::FindFormLayout(a_type)) {
			// The first number member in layout order gives the name. A type without a layout or
			// without such a member falls through to the fixed "value".
			for (const sim::MemberLayout& member : layout->members) {
				if (IsNumber(member.kind)) {
					return member.name;
				}
			}
		}
		return "value";
	}

	World GenerateWorld(const Size& a_size)
	{
		if (a_size.plugins == 0 || a_size.forms == 0 || a_size.settings == 0) {
			throw std::invalid_argument("a world needs forms, plugins and settings");
		}
		World  world;
		// The seed does not depend on the size, so the same size gives the same sequence of draws.
		Random random(SeedOf("world"));

		world.plugins.push_back("Starfield.esm");
		for (std::size_t i = 1; i < a_size.plugins; ++i) {
			world.plugins.push_back(fmt::format("BenchPlugin{:04}.esm", i));
		}

		// Repeats every ten settings: five floats, two 'i', and one each of 'u', 'b' and 's'.
		// Setting 8 becomes "bBench000008".
		constexpr char kSettingTypes[] = { 'f', 'f', 'f', 'f', 'f', 'i', 'i', 'u', 'b', 's' };
		for (std::size_t i = 0; i < a_size.settings; ++i) {
			world.settings.push_back({ fmt::format("{}Bench{:06}", kSettingTypes[i % std::size(kSettingTypes)], i) });
		}

		const auto layouts = sim::FormLayouts();
		const auto holders = HoldingPlugins(a_size.plugins);
		world.holdingPlugins = holders;
		// Indexed by position in the full plugin list, not in holders, hence one counter for every
		// plugin. Each counter hands out consecutive IDs, so a local ID is unique within its
		// plugin.
		std::vector<std::uint32_t> nextLocalID(a_size.plugins, kFirstLocalID);
		for (std::size_t i = 0; i < a_size.forms; ++i) {
			const sim::FormLayout& layout = layouts[i % layouts.size()];
			// Types alternate with each form, plugins after each full round of types. With 10
			// layouts and 3 holders, form 24 gets layout 4 and the third holder, and form 30
			// starts again at the first holder.
			const std::uint32_t    plugin = holders[(i / layouts.size()) % holders.size()];
			world.forms.push_back({ layout.type, plugin, nextLocalID[plugin]++, fmt::format("{}{:07}", layout.name, i) });
		}

		world.targetTypes = SectionTypes();
		world.targetsByType.resize(kIndexSlots);
		for (std::size_t i = 0; i < world.forms.size(); ++i) {
			const RE::FormType type = world.forms[i].type;
			if (std::ranges::find(world.targetTypes, type) != world.targetTypes.end()) {
				world.targetsByType[static_cast<std::size_t>(type)].push_back(i);
			}
		}
		// Has to follow the loop above, since it asks for the counts that the loop fills.
		// Afterwards every target type has at least one form, which LineWriter relies on.
		std::erase_if(world.targetTypes, [&](RE::FormType a_type) { return world.FormsOfType(a_type) == 0; });
		for (std::size_t i = 0; i < world.forms.size(); ++i) {
			if (world.forms[i].type == RE::FormType::Keyword) {
				world.keywords.push_back(i);
			}
		}

		// The writer indexes the forms in its constructor, so it is created after they are
		// complete.
		WorldWriter writer(world, random);
		writer.Plugins();
		writer.Settings();
		writer.Forms();
		return world;
	}

	PatchFolder GeneratePatches(const World& a_world, const Mix& a_mix, std::size_t a_lines)
	{
		const auto kinds = KindsOf(a_mix.weights);
		if (kinds.empty() || a_world.targetTypes.empty()) {
			throw std::invalid_argument("a mix needs line kinds and a world with forms to name");
		}
		// Seeding with the mix's name gives each mix its own sequence. A longer run draws the same
		// first lines as a shorter one before they are sorted.
		Random            random(SeedOf(a_mix.name));
		LineWriter        writer(a_world, random);
		// A divisor of 0 counts as 1, and the result is at least one line: 1000 lines with a
		// divisor of 3 give 333, and 5 with a divisor of 10 give 1.
		const std::size_t count = std::max<std::size_t>(a_lines / std::max<std::size_t>(a_mix.lineDivisor, 1), 1);

		std::vector<Line> lines;
		lines.reserve(count);
		for (std::size_t i = 0; i < count; ++i) {
			lines.push_back((writer.*PickKind(kinds, random))());
		}
		// Lines of one section stand together, in random order within it; custom filters before their uses.
		std::ranges::stable_sort(lines, {}, [](const Line& a_line) { return std::pair(a_line.order, a_line.section); });

		PatchFolder folder;
		folder.files = WriteFiles(lines, a_mix.linesPerFile);
		folder.lines = count;
		for (const auto& file : folder.files) {
			folder.bytes += file.text.size();
		}
		const LineWeights& w = a_mix.weights;
		// These kinds can select forms across a whole type, so the largest target type serves as
		// an upper bound, whether or not a line names that type.
		if (w.selection + w.keywordFilter + w.pluginFilter + w.valueFilter + w.customFilter + w.attachParentAll + w.leveledAll > 0) {
			for (const RE::FormType type : a_world.targetTypes) {
				folder.largestSelection = std::max(folder.largestSelection, a_world.FormsOfType(type));
			}
		}
		// A "+" list names a fixed number of forms, which can exceed the largest type in a very
		// small world.
		if (w.list + w.keywordEdit > 0) {
			folder.largestSelection = std::max(folder.largestSelection, kListLength);
		}
		return folder;
	}
} // namespace bench
