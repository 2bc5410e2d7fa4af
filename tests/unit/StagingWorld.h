#pragma once

// A small world with one form of every staged kind, and what the tests of staged changes look at in
// it: each form's array (where it lives and what it holds), the game heap and the string pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <REL/Relocation.h>
#include <RE/Forms.h>
#include <RE/GameServices.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "stages/filters/CustomFilters.h"
#include "stages/lists/AttachParents.h"
#include "stages/lists/StagedAVMData.h"
#include "stages/lists/StagedArrays.h"
#include "stages/lists/StagedLeveledLists.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

namespace vtest
{
	// Keywords KwA..KwD (Starfield.esm~000101..000104); the weapon Rifle holds KwA, KwC; the weapon
	// Bare has no attach-parent array; the armor Suit holds KwB; the AVM colours Colours (type 3) hold
	// Red and Blue; the leveled item Loot holds two entries; the leveled NPC list NoList has no array.
	inline constexpr std::string_view kStagingWorld = R"({"plugins":["Starfield.esm"],"settings":{},"forms":[
		{"type":"Keyword","plugin":"Starfield.esm","id":"000101","editorID":"KwA"},
		{"type":"Keyword","plugin":"Starfield.esm","id":"000102","editorID":"KwB"},
		{"type":"Keyword","plugin":"Starfield.esm","id":"000103","editorID":"KwC"},
		{"type":"Keyword","plugin":"Starfield.esm","id":"000104","editorID":"KwD"},
		{"type":"Weapon","plugin":"Starfield.esm","id":"000201","editorID":"Rifle","attachParents":["KwA","KwC"]},
		{"type":"Weapon","plugin":"Starfield.esm","id":"000202","editorID":"Bare","attachParents":null},
		{"type":"Armor","plugin":"Starfield.esm","id":"000301","editorID":"Suit","attachParents":["KwB"]},
		{"type":"AVMData","plugin":"Starfield.esm","id":"000401","editorID":"Colours","avmType":3,"entries":[
			{"name":"Red","texturePath":null,"color":{"red":255,"green":0,"blue":0,"alpha":128},"intensity":64},
			{"name":"Blue","texturePath":"Textures\\Blue.dds","color":{"red":0,"green":0,"blue":255,"alpha":255},"intensity":-1}]},
		{"type":"LVLLItem","plugin":"Starfield.esm","id":"000501","editorID":"Loot","entries":[
			{"form":"Rifle","count":1,"level":1,"chanceNone":0},
			{"form":"Suit","count":2,"level":5,"chanceNone":50}]},
		{"type":"LVLLNPC","plugin":"Starfield.esm","id":"000502","editorID":"NoList","entries":null}
	]})";

	// The texts the world pools for the staged forms' entries.
	inline const std::vector<std::string> kStagedTexts{ "Red", "Blue", "Textures\\Blue.dds" };

	class StagingWorld : public testing::Test
	{
	protected:
		StagingWorld() :
			_game(kStagingWorld)
		{
			REL::IDDatabase::reset();
			INI::bDebugMode = true;
			_gameBlocks = { Rifle().attachParents._first, Suit().attachParents._first, Colours().entries._first, Loot().leveledList.entries };
		}
		~StagingWorld() override
		{
			// Nothing of a test outlives its game: staged records are dropped, written arrays given back.
			Input::AVMData::vStored.clear();
			Input::AttachParentsArray::v_WeaponBGSEntries.clear();
			Input::AttachParentsArray::v_ArmorBGSEntries.clear();
			Input::LeveledLists::vStored.clear();
			Input::RestoreOldEnries();
			Input::CustomFilters::vFilters.clear();
			INI::bDebugMode = false;
		}

		template <class T>
		T& FormOf(std::string_view a_editorID)
		{
			RE::TESForm* const form = game().FindByEditorID(a_editorID);
			T* const           typed = form ? form->As<T>() : nullptr;
			if (!typed) {
				ADD_FAILURE() << "no " << a_editorID << " of the expected type";
				throw std::runtime_error("test world");
			}
			return *typed;
		}
		RE::TESObjectWEAP&      Rifle() { return FormOf<RE::TESObjectWEAP>("Rifle"); }
		RE::TESObjectWEAP&      Bare() { return FormOf<RE::TESObjectWEAP>("Bare"); }
		RE::TESObjectARMO&      Suit() { return FormOf<RE::TESObjectARMO>("Suit"); }
		BGSAVMData&             Colours() { return FormOf<BGSAVMData>("Colours"); }
		RE::TESLeveledListForm& Loot() { return FormOf<RE::TESLevItem>("Loot"); }
		RE::TESLeveledListForm& NoList() { return FormOf<RE::TESLevCharacter>("NoList"); }
		RE::BGSKeyword*         Keyword(std::string_view a_editorID) { return &FormOf<RE::BGSKeyword>(a_editorID); }

		// Where each staged form's array lives and what it holds, in one text to compare.
		std::string Arrays()
		{
			std::string text;
			const auto  range = [&](const char* a_name, const auto& a_range) {
                text += fmt::format("{} {}/{}/{}:", a_name, fmt::ptr(a_range._first), fmt::ptr(a_range._last), fmt::ptr(a_range._storageEnd));
                for (const auto* keyword : a_range) {
                    text += fmt::format(" {:08X}", keyword ? keyword->GetFormID() : 0u);
                }
                text += "\n";
			};
			range("Rifle", Rifle().attachParents);
			range("Bare", Bare().attachParents);
			range("Suit", Suit().attachParents);

			const auto& avm = Colours().entries;
			text += fmt::format("Colours {}/{}/{}:", fmt::ptr(avm._first), fmt::ptr(avm._last), fmt::ptr(avm._storageEnd));
			for (const auto& entry : avm) {
				text += fmt::format(" {}|{}|{}.{}.{}.{}|{}", entry.name.view(), entry.texturePath.view(), entry.color.red, entry.color.green,
									entry.color.blue, entry.color.alpha, entry.intensity);
			}
			text += "\n";

			for (auto* list : { &Loot(), &NoList() }) {
				const auto& leveled = list->leveledList;
				text += fmt::format("{:08X} {}#{}:", list->GetFormID(), fmt::ptr(leveled.entries), leveled.numEntries);
				for (std::size_t index = 0; leveled.entries && index < leveled.numEntries; ++index) {
					const auto& entry = leveled.entries[index];
					text += fmt::format(" {:08X}:{}:{}:{}:{}:{}", entry.form ? entry.form->GetFormID() : 0u, entry.count, entry.level, entry.chanceNone,
										fmt::ptr(entry.itemExtra), fmt::ptr(entry.conditions));
				}
				text += "\n";
			}
			return text;
		}

		// References on each pooled text of the staged forms' entries, plus a_more.
		std::vector<std::size_t> References(const std::vector<std::string>& a_more = {})
		{
			std::vector<std::size_t> counts;
			for (const auto& text : kStagedTexts) {
				counts.push_back(game().StringReferences(text));
			}
			for (const auto& text : a_more) {
				counts.push_back(game().StringReferences(text));
			}
			return counts;
		}

		// The game's own array blocks of the staged forms: the plugin never frees one.
		void ExpectGameBlocksLive()
		{
			for (const void* block : _gameBlocks) {
				EXPECT_TRUE(game().IsLiveHeapBlock(block)) << "the game's block " << block << " was freed";
			}
			EXPECT_EQ(game().Heap().badFrees, 0u);
			EXPECT_TRUE(game().Faults().empty()) << fmt::format("{}", fmt::join(game().Faults(), "\n"));
		}

		// An AVM entry holding its own references on the two texts.
		static Input::AVMData::StagedEntry NewEntry(const char* a_name, const char* a_path, std::uint8_t a_red = 0)
		{
			return { Input::PooledString(a_name), Input::PooledString(a_path), { a_red, 0, 0, 255 }, 64 };
		}

		[[nodiscard]] sim::Game&                      game() { return _game.game(); }
		[[nodiscard]] const std::vector<std::string>& Console() { return game().ConsoleLines(); }
		[[nodiscard]] std::size_t                     LiveBlocks() { return game().Heap().liveBlocks; }

		InProcessGame            _game;
		LogCapture               _log;
		std::vector<const void*> _gameBlocks;
	};
} // namespace vtest
