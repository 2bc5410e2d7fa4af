// A thousand data resets on a world and a patch folder that use every kind of change the plugin makes:
// after the first cycle the game's heap, its pooled strings and the plugin's own memory stay as they
// were, but for what the plugin keeps by design (each string game setting keeps its old text block), the
// warning text holds each warning once however often its file was met, and inside every before-reset
// call each staged array is the game's original at its original address.
//
// The game is tests/soak/game: world.json, Vessmark.ini and the patch files in patches/. A kind of
// change that lands later is covered by adding its lines to the patch folder (and its forms to the
// world); the checks below find what to watch in those files.

#include <gtest/gtest.h>

#include <RE/Forms.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/PatchSession.h"
#include "sim/FormLayouts.h"
#include "soak/PluginMemory.h"

namespace
{
	namespace fs = std::filesystem;
	using Json = nlohmann::json;

	constexpr int kCycles = 1000;

	const fs::path kSoakGame = VESSMARK_SOAK_DIR;

	// Where a kind of staged array lies in its forms: three pointers (first, past last, past storage) at
	// offset, or, with a count offset, a pointer and a one-byte entry count.
	struct StagedArrayKind
	{
		RE::FormType  type;
		std::uint32_t offset;
		std::uint32_t countOffset; // 0: a three-pointer range
		std::size_t   entrySize;
	};
	constexpr auto            kLeveledEntries = static_cast<std::uint32_t>(offsetof(RE::TESLeveledListForm, leveledList) + offsetof(RE::TESLeveledList, entries));
	constexpr auto            kLeveledCount = static_cast<std::uint32_t>(offsetof(RE::TESLeveledListForm, leveledList) + offsetof(RE::TESLeveledList, numEntries));
	constexpr StagedArrayKind kStagedArrayKinds[]{
		{ RE::FormType::AVMData, offsetof(BGSAVMData, entries), 0, sizeof(RE::AVMData::Entry) },
		{ RE::FormType::Weapon, offsetof(RE::TESObjectWEAP, attachParents), 0, sizeof(RE::BGSKeyword*) },
		{ RE::FormType::Armor, offsetof(RE::TESObjectARMO, attachParents), 0, sizeof(RE::BGSKeyword*) },
		{ RE::FormType::LeveledNPC, kLeveledEntries, kLeveledCount, sizeof(RE::LEVELED_OBJECT) },
		{ RE::FormType::LeveledPackIn, kLeveledEntries, kLeveledCount, sizeof(RE::LEVELED_OBJECT) },
		{ RE::FormType::LeveledItem, kLeveledEntries, kLeveledCount, sizeof(RE::LEVELED_OBJECT) },
		{ RE::FormType::LeveledBaseForm, kLeveledEntries, kLeveledCount, sizeof(RE::LEVELED_OBJECT) },
	};

	// One staged array as the game holds it: where it points and what it holds.
	struct StagedArray
	{
		std::vector<std::byte> header;
		std::vector<std::byte> entries;

		bool operator==(const StagedArray&) const = default;
	};

	struct StagedForm
	{
		const RE::TESForm*     form;
		const StagedArrayKind* kind;
		std::string            editorID;
	};

	std::vector<std::byte> Bytes(const std::byte* a_from, std::size_t a_size)
	{
		return { a_from, a_from + a_size };
	}

	const std::byte* PointerAt(const std::byte* a_form, std::size_t a_offset)
	{
		const std::byte* pointer = nullptr;
		std::memcpy(&pointer, a_form + a_offset, sizeof(pointer));
		return pointer;
	}

	StagedArray Read(const StagedForm& a_staged)
	{
		const auto*      form = reinterpret_cast<const std::byte*>(a_staged.form);
		const auto&      kind = *a_staged.kind;
		const std::byte* first = PointerAt(form, kind.offset);
		StagedArray      array;
		if (kind.countOffset == 0) {
			array.header = Bytes(form + kind.offset, 3 * sizeof(void*));
			const std::byte* pastLast = PointerAt(form, kind.offset + sizeof(void*));
			if (first && pastLast > first) {
				array.entries = Bytes(first, static_cast<std::size_t>(pastLast - first));
			}
		} else {
			array.header = Bytes(form + kind.offset, sizeof(void*));
			array.header.push_back(form[kind.countOffset]);
			if (first) {
				array.entries = Bytes(first, static_cast<std::size_t>(form[kind.countOffset]) * kind.entrySize);
			}
		}
		return array;
	}

	std::vector<StagedArray> Read(const std::vector<StagedForm>& a_forms)
	{
		std::vector<StagedArray> arrays;
		std::ranges::transform(a_forms, std::back_inserter(arrays), [](const StagedForm& a_form) { return Read(a_form); });
		return arrays;
	}

	// The soak game's files, and what in them the checks watch.
	struct SoakGame
	{
		std::string                        worldText;
		Json                               world;
		std::string                        settings;
		std::map<std::string, std::string> patches;

		// The world's string game settings.
		[[nodiscard]] std::vector<std::string> StringSettings() const
		{
			std::vector<std::string> names;
			for (const auto& [name, value] : world["settings"].items()) {
				if (value.is_string()) {
					names.push_back(name);
				}
			}
			return names;
		}

		// Every text that may be a pooled string: the string members of the world's forms and every
		// quoted text of the patch files.
		[[nodiscard]] std::vector<std::string> Texts() const
		{
			std::vector<std::string> texts;
			for (const auto& form : world["forms"]) {
				for (const auto& [key, value] : form.items()) {
					if (value.is_string() && key != "type" && key != "plugin" && key != "id" && key != "editorID") {
						texts.push_back(value.get<std::string>());
					}
				}
			}
			const std::regex quoted("\"([^\"\n]*)\"");
			for (const auto& [name, text] : patches) {
				for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
					texts.push_back((*it)[1]);
				}
			}
			std::ranges::sort(texts);
			texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
			return texts;
		}

		// The forms of the world that hold a kind of staged array (found by their editor IDs).
		[[nodiscard]] std::vector<StagedForm> StagedForms(const sim::Game& a_game) const
		{
			std::vector<StagedForm> forms;
			for (const auto& form : world["forms"]) {
				const auto* layout = sim::FindFormLayout(form["type"].get<std::string>());
				if (!layout || !form.contains("editorID")) {
					continue;
				}
				for (const auto& kind : kStagedArrayKinds) {
					if (kind.type == layout->type) {
						const auto editorID = form["editorID"].get<std::string>();
						forms.push_back({ a_game.FindByEditorID(editorID), &kind, editorID });
					}
				}
			}
			return forms;
		}
	};

	SoakGame ReadSoakGame()
	{
		SoakGame game;
		game.worldText = vtest::ReadFile(kSoakGame / "world.json");
		game.world = Json::parse(game.worldText);
		game.settings = vtest::ReadFile(kSoakGame / "Vessmark.ini");
		for (const auto& entry : fs::directory_iterator(kSoakGame / "patches")) {
			game.patches[entry.path().filename().string()] = vtest::ReadFile(entry.path());
		}
		return game;
	}

	// What must stay flat from cycle to cycle.
	struct GameCounts
	{
		std::size_t                        liveBlocks;
		int                                stringStores; // every one keeps the setting's old block
		std::map<std::string, std::size_t> references;
	};

	GameCounts CountGame(const sim::Game& a_game, const std::vector<std::string>& a_stringSettings, const std::vector<std::string>& a_texts)
	{
		GameCounts counts{ a_game.Heap().liveBlocks, 0, {} };
		for (const auto& name : a_stringSettings) {
			counts.stringStores += a_game.SettingChangedCount(name);
		}
		for (const auto& text : a_texts) {
			counts.references[text] = a_game.StringReferences(text);
		}
		return counts;
	}

	// The plugin's live blocks, counted and summed.
	struct PluginBlocks
	{
		std::size_t count{ 0 };
		std::size_t bytes{ 0 };
	};

	PluginBlocks Total(const std::vector<soak::HeapBlock>& a_blocks)
	{
		PluginBlocks blocks;
		for (const auto& block : a_blocks) {
			++blocks.count;
			blocks.bytes += block.size;
		}
		return blocks;
	}

	TEST(ResetSoak, ThousandResetsKeepTheGameAndThePluginFlat)
	{
		const SoakGame files = ReadSoakGame();
		ptest::Session session(files.settings);
		for (const auto& [name, text] : files.patches) {
			session.Patch(name, text);
		}
		session.Start(files.worldText);
		sim::Game& game = session.game();

		// The arrays as the game made them, compared inside every before-reset call (after the restore).
		const auto stagedForms = files.StagedForms(game);
		ASSERT_FALSE(stagedForms.empty()) << "the soak world has forms of the staged kinds";
		const auto       original = Read(stagedForms);
		int              beforeResetCalls = 0;
		std::vector<int> changedInBeforeReset;
		game.DuringGameCall(sim::CallSite::BeforeDataReset, [&] {
			++beforeResetCalls;
			if (Read(stagedForms) != original) {
				changedInBeforeReset.push_back(beforeResetCalls);
			}
		});

		session.plugin->DataLoaded();
		// Compared with empty arrays, or with arrays no line changed, the check inside the before-reset
		// calls would hold whatever the restore did.
		const auto afterPass = Read(stagedForms);
		for (std::size_t i = 0; i < stagedForms.size(); ++i) {
			EXPECT_FALSE(original[i].entries.empty()) << "the soak world gives " << stagedForms[i].editorID << " entries of its own";
			EXPECT_NE(afterPass[i], original[i]) << "the soak's patch files change the staged array of " << stagedForms[i].editorID;
		}
		ASSERT_FALSE(game.MessageBoxes().empty()) << "the soak game has warnings to show";
		const std::string firstWarnings = game.MessageBoxes().back().body;
		game.RunDataReset(0);
		EXPECT_TRUE(changedInBeforeReset.empty()) << "a staged array differs from the game's own inside the first before-reset call";

		const auto stringSettings = files.StringSettings();
		const auto texts = files.Texts();
		const auto base = CountGame(game, stringSettings, texts);
		ASSERT_GT(base.stringStores, 0) << "the soak game sets string settings";

		std::optional<soak::PluginMemory> pluginMemory;
		if (soak::PluginMemory::Supported()) {
			pluginMemory.emplace(session.Export<const void*>("fn_ext_ExecuteLines"));
		}
		const auto   pluginBlocks = [&] { return pluginMemory ? Total(pluginMemory->LiveBlocks()) : PluginBlocks{}; };
		PluginBlocks secondCycle;
		for (int cycle = 2; cycle <= kCycles; ++cycle) {
			game.RunDataReset(0);
			const auto now = CountGame(game, stringSettings, texts);
			ASSERT_EQ(now.liveBlocks, base.liveBlocks + static_cast<std::size_t>(now.stringStores - base.stringStores))
				<< "game-heap blocks after cycle " << cycle;
			ASSERT_EQ(now.references, base.references) << "pooled-string references after cycle " << cycle;
			if (cycle == 2) {
				secondCycle = pluginBlocks();
			}
		}
		const PluginBlocks lastCycle = pluginBlocks();
		const bool         overflowed = pluginMemory && pluginMemory->Overflowed();
		pluginMemory.reset();

		EXPECT_EQ(beforeResetCalls, kCycles);
		EXPECT_TRUE(changedInBeforeReset.empty()) << "a staged array differs from the game's own inside before-reset call "
												  << changedInBeforeReset.front();
		const auto faults = game.Faults();
		EXPECT_TRUE(faults.empty()) << faults.front();

		// The warning text: what the first pass showed, each warning once.
		session.plugin->DataLoaded();
		EXPECT_EQ(game.MessageBoxes().back().body, firstWarnings);

		if (!soak::PluginMemory::Supported()) {
			GTEST_SKIP() << "the plugin's own heap blocks are counted on Linux only";
		}
		ASSERT_FALSE(overflowed);
		EXPECT_EQ(lastCycle.count, secondCycle.count) << "blocks the plugin allocated since the first cycle and still holds";
		EXPECT_EQ(lastCycle.bytes, secondCycle.bytes);
	}
} // namespace
