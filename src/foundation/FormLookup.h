#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

#include "foundation/NameHash.h"

namespace LoadedPlugins
{
	// One loaded game plugin: its file name (cut to 260 characters) and its position in the game's
	// list of loaded files. modIndex 255 means not loaded.
	struct PluginEntry
	{
		char         name[261]{};
		std::uint8_t modIndex{ 255 };
	};

	inline std::vector<PluginEntry> vPlugins;

	// Refills vPlugins from the game's loaded-file list and indexes it by name; once at the start of
	// every pass.
	void Get();
	// The modIndex of the first entry whose name equals a_name exactly, 255 when none does; one hash
	// lookup however many plugins are loaded.
	[[nodiscard]] unsigned char GetModIndex(std::string_view a_name) noexcept;
} // namespace LoadedPlugins

// The whole text as a hexadecimal number, 0 when it is not one.
[[nodiscard]] unsigned int GetDECFromHEX(std::string_view a_text);

namespace Input
{
	struct TESFormResult
	{
		bool         ok{ true };
		RE::TESForm* form{ nullptr };
	};

	// The form named by an editor ID or by "Plugin.esm~hexid"; null when there is none.
	[[nodiscard]] RE::TESForm* GetFormFromString(std::string_view a_text);
	// The form identifier of a "Plugin.esm~hexid" text without looking the form up; 0 when invalid.
	[[nodiscard]] unsigned int GetFormIDFromString(std::string_view a_text);

	// Looks a form up and checks its type against a category (255: any). With AllowNone, exactly "~"
	// is accepted as no form.
	template <bool AllowNone, class Category>
	[[nodiscard]] TESFormResult GetFormFromStringAndCheckForCategory(std::string_view a_text, Category a_category);

	// The same, accepting a form of either of two types.
	template <bool AllowNone, class Category, class Category2>
	[[nodiscard]] TESFormResult GetFormFromStringAndCheckForCategory(std::string_view a_text, Category a_first, Category2 a_second);

	template <bool AllowNone>
	[[nodiscard]] TESFormResult GetFormFromStringAndDontCheckForCategory(std::string_view a_text);
} // namespace Input
