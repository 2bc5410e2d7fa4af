#include "foundation/FormLookup.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include <RE/GameServices.h>
#include <RE/TESDataHandler.h>

#include "foundation/INI.h"
#include "foundation/Log.h"
#include "foundation/PooledString.h"

namespace LoadedPlugins
{
	namespace
	{
		constexpr std::size_t kMaxNameLength = sizeof(PluginEntry::name) - 1;

		// The game's name field need not end in a NUL within its bytes.
		std::string_view FileName(const RE::TESFile& a_file) noexcept
		{
			return { a_file.fileName, ::strnlen(a_file.fileName, sizeof(a_file.fileName)) };
		}

		PluginEntry MakeEntry(std::string_view a_name, std::uint8_t a_modIndex)
		{
			PluginEntry entry;
			const auto  name = a_name.substr(0, kMaxNameLength);
			std::ranges::copy(name, entry.name);
			entry.modIndex = a_modIndex;
			return entry;
		}

		// vPlugins by name, built each time Get() refills it, so a lookup costs one hash instead of a walk
		// over every loaded plugin. The first entry of a name keeps its index, as a walk from the front
		// finds it. It answers only for the list it was built from.
		struct NameIndex
		{
			std::unordered_map<std::string_view, std::uint8_t> byName;
			const PluginEntry*                                 entries{ nullptr };
			std::size_t                                        count{ 0 };

			[[nodiscard]] bool Describes(const std::vector<PluginEntry>& a_plugins) const noexcept
			{
				return a_plugins.data() == entries && a_plugins.size() == count;
			}
		};
		NameIndex g_index;

		void BuildIndex()
		{
			g_index.byName.clear();
			g_index.byName.reserve(vPlugins.size());
			for (const auto& entry : vPlugins) {
				g_index.byName.try_emplace(std::string_view(entry.name), entry.modIndex);
			}
			g_index.entries = vPlugins.data();
			g_index.count = vPlugins.size();
		}

		void FillFromLoadedFiles()
		{
			const auto* dataHandler = RE::GetDataHandler();
			if (!dataHandler) {
				return;
			}
			const auto& files = dataHandler->files;
			LOG_DEBUG("FileCollectionAddress>>{:08X}", reinterpret_cast<std::uintptr_t>(&files));
			LOG_DEBUG("Loaded files count>>{}", files.size());
			if (!files.data()) {
				return;
			}
			vPlugins.reserve(files.size());

			// The game counts its files in a byte: the 256th gets 255 (which every reader takes as not
			// loaded) and the 257th starts again at 0.
			std::uint8_t modIndex = 0;
			for (const auto& slot : files) {
				if (slot) {
					const auto name = FileName(*slot);
					LOG_DEBUG("FILE>>{:08X},Name>>{},ModIndex>>{}", reinterpret_cast<std::uintptr_t>(&slot), name, modIndex);
					vPlugins.push_back(MakeEntry(name, modIndex));
				}
				++modIndex;
			}
		}

		void ShowEntries()
		{
			for (const auto& entry : vPlugins) {
				LOG_DEBUG("Mod Name>>{},ModIndex>>{}", entry.name, entry.modIndex);
				RE::ConsolePrint("Mod Name>>%s,ModIndex>>%d", entry.name, static_cast<int>(entry.modIndex));
			}
		}
	} // namespace

	void Get()
	{
		vPlugins.clear();
		FillFromLoadedFiles();
		BuildIndex();
		if (INI::bDebugMode) {
			ShowEntries();
		}
	}

	std::uint8_t GetModIndex(std::string_view a_name) noexcept
	{
		if (g_index.Describes(vPlugins)) {
			const auto found = g_index.byName.find(a_name);
			return found == g_index.byName.end() ? kNotLoaded : found->second;
		}
		// A list changed since Get() (only tests do that) is searched as it stands.
		const auto entry = std::ranges::find_if(vPlugins, [&](const PluginEntry& a_entry) {
			return std::string_view(a_entry.name) == a_name;
		});
		return entry == vPlugins.end() ? kNotLoaded : entry->modIndex;
	}
} // namespace LoadedPlugins

unsigned int GetDECFromHEX(std::string_view a_text)
{
	unsigned int value = 0;
	const char*  last = a_text.data() + a_text.size();
	const auto [end, ec] = std::from_chars(a_text.data(), last, value, 16);
	const int error = static_cast<int>(ec);
	if (error != 0 || end != last) {
		LOG_DEBUG("Converstion FormID NOT successful>>{} {}", a_text, error);
		return 0;
	}
	return value;
}

namespace Input
{
	namespace
	{
		constexpr char             kPluginSeparator = '~';
		constexpr std::string_view kNoForm = "~";

		RE::TESForm* LookUpByEditorID(std::string_view a_editorID)
		{
			LOG_DEBUG("Looking by Editor ID>>{}", a_editorID);
			// Held for the length of the lookup; given back however it ends.
			const PooledString editorID(a_editorID);
			return RE::LookupFormByEditorID(editorID.get());
		}

		// The form identifier of "Plugin.esm~hexid" (a_separator is the first '~'), 0 when the plugin
		// is not loaded or the identifier part is 0 or no hexadecimal number.
		std::uint32_t BuildFormID(std::string_view a_text, std::size_t a_separator)
		{
			const auto plugin = a_text.substr(0, a_separator);
			LOG_DEBUG("Mod name>>{}", plugin);
			const auto modIndex = LoadedPlugins::GetModIndex(plugin);
			if (modIndex == LoadedPlugins::kNotLoaded) {
				LOG_DEBUG("Plugin <{}> is not loaded", plugin);
				return 0;
			}
			const auto localID = GetDECFromHEX(a_text.substr(a_separator + 1));
			if (localID == 0) {
				return 0;
			}
			const std::uint32_t formID = (static_cast<std::uint32_t>(modIndex) << 24) | (localID & 0x00FFFFFF);
			LOG_DEBUG("BuiltFormID for {} is {:08X}", a_text, formID);
			return formID;
		}

		// The steps every checked lookup shares: "~", the lookup itself, a form that was not found.
		// a_check tests a found form's type and reports a mismatch.
		template <class Check>
		TESFormResult LookUpAndCheck(std::string_view a_text, NoForm a_noForm, Check a_check)
		{
			TESFormResult result;
			if (a_text == kNoForm) {
				result.ok = a_noForm == NoForm::kAllowed;
				if (!result.ok) {
					REPORT("NULL form is not allowed in this case.");
				}
				return result;
			}

			result.form = GetFormFromString(a_text);
			if (!result.form) {
				if (INI::bShowWarningsIfFormNotBuilt) {
					REPORT("Cannot find specified form from line>>{}", a_text);
				}
				return result;
			}
			result.ok = a_check(result.form->formType);
			return result;
		}
	} // namespace

	RE::TESForm* GetFormFromString(std::string_view a_text)
	{
		const auto separator = a_text.find(kPluginSeparator);
		if (separator == std::string_view::npos) {
			return LookUpByEditorID(a_text);
		}
		const auto formID = BuildFormID(a_text, separator);
		return formID ? RE::LookupFormByID(formID) : nullptr;
	}

	unsigned int GetFormIDFromString(std::string_view a_text)
	{
		const auto separator = a_text.find(kPluginSeparator);
		return separator == std::string_view::npos ? 0 : BuildFormID(a_text, separator);
	}

	TESFormResult LookUpForm(std::string_view a_text, NoForm a_noForm, std::optional<RE::FormType> a_type)
	{
		return LookUpAndCheck(a_text, a_noForm, [&](std::uint8_t a_found) {
			if (!a_type || a_found == static_cast<std::uint8_t>(*a_type)) {
				return true;
			}
			REPORT("Found form <{}> type {} is not equal to category it should be in in>>{}", a_text, a_found,
				   static_cast<int>(*a_type));
			return false;
		});
	}

	TESFormResult LookUpForm(std::string_view a_text, NoForm a_noForm, RE::FormType a_first, RE::FormType a_second)
	{
		return LookUpAndCheck(a_text, a_noForm, [&](std::uint8_t a_found) {
			LOG_DEBUG("ARGS COUNT > 1");
			if (a_found == static_cast<std::uint8_t>(a_first) || a_found == static_cast<std::uint8_t>(a_second)) {
				return true;
			}
			REPORT("Found form <{}> type {} is not equal to any categories supported for this values.", a_text, a_found);
			return false;
		});
	}
} // namespace Input
