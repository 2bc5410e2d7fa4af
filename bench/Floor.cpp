#include "Floor.h"

#include <charconv>
#include <cstring>

#include <FormTypeTable.h>
#include <RE/IDs.h>
#include <RE/TESDataHandler.h>

namespace bench
{
	namespace
	{
		constexpr std::int32_t  kGameSettings = 300;
		constexpr std::uint8_t  kNotLoaded = 255;
		constexpr std::uint32_t kLocalIDMask = 0x00FFFFFF;

		// The name hash every modifier switch matches on: djb2 in its XOR form over unsigned bytes.
		constexpr std::uint32_t Hash(std::string_view a_name) noexcept
		{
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
		static_assert(offsetof(Setting, value) == 0x08);
		static_assert(offsetof(Setting, name) == 0x18);

		template <class Function>
		Function Resolve(REL::ID a_id)
		{
			return reinterpret_cast<Function>(a_id.address());
		}

		double Number(std::string_view a_text)
		{
			double value = 0;
			std::from_chars(a_text.data(), a_text.data() + a_text.size(), value);
			return value;
		}

		double Apply(char a_operation, double a_current, double a_number)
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
			default:
				return a_number;
			}
		}

		template <class T>
		void Write(std::byte* a_place, T a_value)
		{
			std::memcpy(a_place, &a_value, sizeof(T));
		}

		// Calls a_each with every piece of a comma list.
		template <class Each>
		void ForEachName(std::string_view a_names, Each&& a_each)
		{
			for (std::size_t start = 0;;) {
				const auto comma = a_names.find(',', start);
				a_each(a_names.substr(start, comma - start));
				if (comma == std::string_view::npos) {
					return;
				}
				start = comma + 1;
			}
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
			.settingByName = Resolve<abi::SettingByName>(RE::ID::SettingByName),
			.settingChanged = Resolve<abi::SettingChanged>(RE::ID::SettingChanged),
		};

		_sections.emplace(Hash("GameSettings"), kGameSettings);
		FormTypes::ForEachRow([&]<std::size_t I>() {
			constexpr auto& row = std::get<I>(FormTypes::kRows);
			if constexpr (row.HasSection()) {
				_sections.emplace(Hash(row.name), static_cast<std::int32_t>(row.type));
			}
		});

		for (const sim::FormLayout& layout : sim::FormLayouts()) {
			const std::string_view name = ModifierNameOf(layout.type);
			for (const sim::MemberLayout& member : layout.members) {
				if (member.name == name && sim::MemberSize(member) <= sizeof(float)) {
					_members[static_cast<std::size_t>(layout.type)] = { Hash(name), static_cast<std::uint32_t>(member.offset), member.kind };
				}
			}
		}
	}

	void Floor::Pass()
	{
		// The plugins by name, once per pass; the first of a name keeps its index.
		_plugins.clear();
		std::uint8_t index = 0;
		for (const RE::TESFile* file : (*_game.dataHandler)->files) {
			if (file) {
				_plugins.try_emplace(std::string_view(file->fileName, ::strnlen(file->fileName, sizeof(file->fileName))), index);
			}
			++index;
		}

		for (const PatchFile& file : _patches.files) {
			const std::string_view text = file.text;
			std::int32_t           section = 0;
			for (std::size_t start = 0; start < text.size();) {
				auto end = text.find('\n', start);
				if (end == std::string_view::npos) {
					end = text.size();
				}
				Line(text.substr(start, end - start), section);
				start = end + 1;
			}
		}
	}

	void Floor::Line(std::string_view a_line, std::int32_t& a_section)
	{
		if (a_line.empty() || a_line.front() == '#') {
			return;
		}
		if (a_line.front() == '[') {
			const auto close = a_line.find(']');
			a_section = close == std::string_view::npos ? 0 : SectionOf(a_line.substr(1, close - 1));
			return;
		}
		const auto pipe = a_line.find('|');
		if (a_section == 0 || pipe == std::string_view::npos || pipe == 0) {
			return;
		}
		if (a_section == kGameSettings) {
			SettingLine(a_line.substr(0, pipe), a_line.substr(pipe + 1));
		} else {
			FormLine(a_section, a_line.substr(0, pipe), a_line.substr(pipe + 1));
		}
	}

	std::int32_t Floor::SectionOf(std::string_view a_name) const
	{
		const auto found = _sections.find(Hash(a_name));
		return found != _sections.end() ? found->second : 0;
	}

	void Floor::FormLine(std::int32_t a_section, std::string_view a_target, std::string_view a_modifiers)
	{
		const auto open = a_modifiers.find('(');
		const auto close = a_modifiers.rfind(')');
		if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
			return;
		}
		const std::uint32_t hash = Hash(a_modifiers.substr(0, open));
		const double        value = Number(a_modifiers.substr(open + 1, close - open - 1));

		const auto type = static_cast<std::uint8_t>(a_section);
		const auto isOfSection = [&](const RE::TESForm* a_form) {
			return a_form && (a_form->formType == type || (a_section == static_cast<std::int32_t>(RE::FormType::Reference) &&
														   a_form->formType == static_cast<std::uint8_t>(RE::FormType::Actor)));
		};

		_selected.clear();
		switch (a_target.front()) {
		case '*': {
			auto& entry = (*_game.dataHandler)->GetFormArray(type);
			_game.lock(&entry.lock);
			_selected.assign(entry.forms.begin(), entry.forms.end());
			_game.unlock(&entry.lock);
			break;
		}
		case '+':
			ForEachName(a_target.substr(1), [&](std::string_view a_name) {
				if (RE::TESForm* form = Lookup(a_name); isOfSection(form)) {
					_selected.push_back(form);
				}
			});
			break;
		default:
			if (RE::TESForm* form = Lookup(a_target); isOfSection(form)) {
				_selected.push_back(form);
			}
			break;
		}
		for (RE::TESForm* form : _selected) {
			if (isOfSection(form)) {
				Touch(*form, hash, value);
			}
		}
	}

	RE::TESForm* Floor::Lookup(std::string_view a_text)
	{
		const auto tilde = a_text.find('~');
		if (tilde == std::string_view::npos) {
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
		if (error != std::errc{} || end != hex.data() + hex.size() || localID == 0) {
			return nullptr;
		}
		return _game.byFormID((static_cast<std::uint32_t>(plugin->second) << 24) | (localID & kLocalIDMask));
	}

	const char* Floor::Terminated(std::string_view a_text)
	{
		_terminated.assign(a_text);
		return _terminated.c_str();
	}

	void Floor::Touch(RE::TESForm& a_form, std::uint32_t a_hash, double a_value)
	{
		const Member& member = _members[a_form.formType];
		if (member.hash == 0 || member.hash != a_hash) {
			return;
		}
		std::byte* const place = reinterpret_cast<std::byte*>(&a_form) + member.offset;
		using enum sim::MemberKind;
		switch (member.kind) {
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
			return Write(place, static_cast<std::uint8_t>(a_value));
		}
	}

	void Floor::SettingLine(std::string_view a_names, std::string_view a_value)
	{
		if (a_value.empty()) {
			return;
		}
		auto* const collection = *_game.settings;
		if (a_value.front() == '"') {
			const std::string_view text = a_value.substr(1, a_value.size() - 2);
			ForEachName(a_names, [&](std::string_view a_name) {
				auto* const setting = reinterpret_cast<Setting*>(_game.settingByName(collection, Terminated(a_name)));
				if (!setting || (a_name.front() != 's' && a_name.front() != 'S')) {
					return;
				}
				auto* const block = static_cast<char*>(_game.allocate(_game.memoryManager(), text.size() + 1, 0, false));
				std::memcpy(block, text.data(), text.size());
				block[text.size()] = '\0';
				setting->value.s = block;
				_game.settingChanged(reinterpret_cast<RE::Setting*>(setting));
			});
			return;
		}

		const char   first = a_value.front();
		const bool   isOperation = first == '*' || first == '+' || first == '-' || first == '/';
		const char   operation = isOperation ? first : '=';
		const double number = Number(isOperation ? a_value.substr(1) : a_value);
		ForEachName(a_names, [&](std::string_view a_name) {
			auto* const setting = reinterpret_cast<Setting*>(_game.settingByName(collection, Terminated(a_name)));
			if (!setting) {
				return;
			}
			auto& value = setting->value;
			bool  changed = false;
			switch (a_name.front()) {
			case 'f': {
				const float old = value.f;
				value.f = static_cast<float>(Apply(operation, value.f, number));
				changed = old != value.f;
				break;
			}
			case 'i': {
				const std::int32_t old = value.i;
				value.i = static_cast<std::int32_t>(Apply(operation, value.i, number));
				changed = old != value.i;
				break;
			}
			case 'u': {
				const std::uint32_t old = value.u;
				value.u = static_cast<std::uint32_t>(Apply(operation, value.u, number));
				changed = old != value.u;
				break;
			}
			case 'b': {
				const bool old = value.b;
				value.b = number != 0;
				changed = old != value.b;
				break;
			}
			default:
				return;
			}
			if (changed) {
				reinterpret_cast<void (*)(Setting*)>(setting->vtable[2])(setting);
			}
			_game.settingChanged(reinterpret_cast<RE::Setting*>(setting));
		});
	}
} // namespace bench
