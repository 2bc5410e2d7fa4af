#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

namespace LoadedPlugins
{
	// The mod index of a plugin that is not loaded.
	inline constexpr std::uint8_t kNotLoaded = 255;

	// One loaded game plugin: its file name (cut to 260 characters) and its position in the game's
	// list of loaded files.
	struct PluginEntry
	{
		char         name[261]{};
		std::uint8_t modIndex{ kNotLoaded };
	};

	inline std::vector<PluginEntry> vPlugins;

	// Refills vPlugins from the game's loaded-file list and indexes it by name; once at the start of
	// every pass.
	void Get();
	// The modIndex of the first entry whose name equals a_name exactly, kNotLoaded when none does; one
	// hash lookup however many plugins are loaded.
	[[nodiscard]] std::uint8_t GetModIndex(std::string_view a_name) noexcept;
} // namespace LoadedPlugins

// The whole text as a hexadecimal number, 0 when it is not one.
[[nodiscard]] unsigned int GetDECFromHEX(std::string_view a_text);

namespace Input
{
	// A lookup's result, which has three outcomes: refused (not ok), accepted as no form (ok, form null:
	// a "~" where one is allowed) or a form. A result nothing filled in fails. (Values.h: result shapes.)
	struct TESFormResult
	{
		bool         ok{ false };
		RE::TESForm* form{ nullptr };
	};

	// The form named by an editor ID or by "Plugin.esm~hexid"; null when there is none.
	[[nodiscard]] RE::TESForm* GetFormFromString(std::string_view a_text);
	// The form identifier of a "Plugin.esm~hexid" text without looking the form up; 0 when invalid.
	[[nodiscard]] unsigned int GetFormIDFromString(std::string_view a_text);

	// Whether a lookup takes exactly "~" as no form (an empty result that is not a failure).
	enum class NoForm : bool
	{
		kRefused,
		kAllowed,
	};

	// A lookup that takes a form of any type.
	inline constexpr std::optional<RE::FormType> kAnyFormType = std::nullopt;

	// Looks a form up and checks its type (kAnyFormType: none); a form that is missing or of another
	// type is reported and fails.
	[[nodiscard]] TESFormResult LookUpForm(std::string_view a_text, NoForm a_noForm, std::optional<RE::FormType> a_type);
	// The same, accepting a form of either of two types.
	[[nodiscard]] TESFormResult LookUpForm(std::string_view a_text, NoForm a_noForm, RE::FormType a_first, RE::FormType a_second);
} // namespace Input
