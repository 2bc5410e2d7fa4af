#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/Log.h"
#include "foundation/NameHash.h"
#include "foundation/Split.h"

// The flag names of the five form types whose 32-bit flag word patch authors address by name (magic
// effects, ingestibles, messages, NPCs' actor-base data, cells): one constexpr table per type, the
// filters' lookup (name to mask) and the modifiers' tables (set or clear the named bit). Each row keeps
// its name for the tests and the reference; the lookups go by the hash alone.
namespace Input
{
	struct FlagName
	{
		consteval FlagName(std::string_view a_name, std::uint32_t a_mask, bool a_modifiable = true) :
			name(a_name), hash(HashName(a_name)), mask(a_mask), modifiable(a_modifiable)
		{}

		// A flag whose name is not known, only the hash a patch author's text must have.
		[[nodiscard]] static consteval FlagName KnownByHash(std::uint32_t a_hash, std::uint32_t a_mask)
		{
			FlagName flag({}, a_mask);
			flag.hash = a_hash;
			return flag;
		}

		std::string_view name; // empty for a flag known by its hash only
		std::uint32_t    hash;
		std::uint32_t    mask;
		bool             modifiable; // false: known to the flag filters, ignored by the flag modifiers
	};

	namespace detail
	{
		// A copied row would give one name two bits.
		consteval bool HashesAreDistinct(std::span<const FlagName> a_names)
		{
			for (std::size_t i = 0; i < a_names.size(); ++i) {
				for (std::size_t j = i + 1; j < a_names.size(); ++j) {
					if (a_names[i].hash == a_names[j].hash) {
						return false;
					}
				}
			}
			return true;
		}
	} // namespace detail

	namespace MagicEffect
	{
		inline constexpr FlagName kFlagNames[]{
			{ "hostile", 0x1 },
			{ "recover", 0x2 },
			{ "detrimental", 0x4 },
			{ "snap_to_nvmesh", 0x8 },
			{ "disp_wth_keyw", 0x100 },
			{ "no_dur", 0x200 },
			{ "no_magn", 0x400 },
			{ "no_area", 0x800 },
			{ "fx_persist", 0x1000 },
			{ "gory_vis", 0x4000 },
			{ "hid_in_ui", 0x8000, false },
			{ "no_recast", 0x20000, false },
			{ "pwr_aff_magn", 0x200000 },
			{ "pwr_aff_dur", 0x400000 },
			{ "painless", 0x4000000 },
			{ "no_hit_eff", 0x8000000 },
			{ "no_hit_evn", 0x8000000 }, // a second name for the bit of no_hit_eff
			{ "no_dth_disp", 0x10000000 },
		};
		static_assert(detail::HashesAreDistinct(kFlagNames));

		// The mask of a name for the flag filters; 0 after "Unknown flags for Magic Item".
		[[nodiscard]] unsigned int GetFlagFromFlagName(std::uint32_t a_hash);
		// Sets (true) or clears the named bit; any other name is ignored without a word.
		template <bool Set>
		void ProcessFlags(unsigned int& a_flags, std::uint32_t a_hash);
	} // namespace MagicEffect

	namespace Ingestibles
	{
		// Two of the bits lie above the low byte: the whole word is written.
		inline constexpr FlagName kFlagNames[]{
			{ "no_auto_calc", 0x1 },
			{ "food_item", 0x2 },
			{ "medicine", 0x10000 },
			{ "poison", 0x20000 },
		};
		static_assert(detail::HashesAreDistinct(kFlagNames));

		// 0 after "Unknown flags for Ingestibles".
		[[nodiscard]] unsigned int GetFlagFromFlagName(std::uint32_t a_hash);
		// Any other name: "Invalid flag for Ingestibles.".
		template <bool Set>
		void ProcessFlags(unsigned int& a_flags, std::uint32_t a_hash);
	} // namespace Ingestibles

	namespace Message
	{
		inline constexpr FlagName kFlagNames[]{
			{ "msg_box", 0x1 },
			{ "delay_init_dspl", 0x2 },
		};
		static_assert(detail::HashesAreDistinct(kFlagNames));

		// 0 after "Unknown flags for Message".
		[[nodiscard]] unsigned int GetFlagFromFlagName(std::uint32_t a_hash);
		// Any other name: "Invalid flag for Message".
		template <bool Set>
		void ProcessFlags(unsigned int& a_flags, std::uint32_t a_hash);
	} // namespace Message

	namespace NPC
	{
		// The flag word of the actor-base data.
		inline constexpr FlagName kActorBaseDataFlagNames[]{
			{ "female", 0x1 },
			{ "essential", 0x2 },
			{ "is_chrg_face_preset", 0x4 },
			{ "respawn", 0x8 },
			FlagName::KnownByHash(0x335A5E46, 0x10), // known by its hash only; no name of this family's style has it
			{ "unique", 0x20 },
			{ "doesn_aff_stlt_mtr", 0x40 },
			{ "pc_level_mult", 0x80 },
			{ "protected", 0x800 },
			{ "summonable", 0x4000 },
			{ "doesn_bleed", 0x10000 },
			{ "bleed_over", 0x40000 },
			{ "oppos_gnd_ani", 0x80000 },
			{ "simpl_act", 0x100000 },
			{ "is_ghst", 0x20000000 },
			{ "invuln", 0x80000000 },
		};
		static_assert(detail::HashesAreDistinct(kActorBaseDataFlagNames));

		// 0 after "Unknown flags for NPC".
		[[nodiscard]] unsigned int GetFlagFromFlagName(std::uint32_t a_hash);
		// Any other name: "Invalid flag for Actor Base Data." in the log.
		template <bool Set>
		void ProcessFlagsForActorBaseData(unsigned int& a_flags, std::uint32_t a_hash);
	} // namespace NPC

	namespace Cell
	{
		inline constexpr FlagName kFlagNames[]{
			{ "can_fst_trvl", 0x4 },
			{ "public", 0x20 },
		};
		static_assert(detail::HashesAreDistinct(kFlagNames));

		// 0 after "Unknown flags for Cell".
		[[nodiscard]] unsigned int GetFlagFromFlagName(std::uint32_t a_hash);
		// Any other name: "Invalid flag for Cell.".
		template <bool Set>
		void ProcessFlags(unsigned int& a_flags, std::uint32_t a_hash);
	} // namespace Cell

	// A flag modifier ("set_flag(a,b)" and the like): every comma-separated name of the value, as typed,
	// goes to a_table, which sets or clears its bit in the live word at once. An unknown name is the
	// table's to report; the others still apply.
	template <bool Set, class Word, class Table>
	void ProcessFlagModifierAlt(Word& a_flags, std::string_view a_value, Table a_table)
	{
		LOG_DEBUG("ProcessFlagModifier starts");
		ForEachPiece(a_value, ',', [&](std::string_view a_name) {
			LOG_DEBUG("Flag>>{},Set>>{}", a_name, Set);
			a_table(a_flags, HashName(a_name));
		});
	}
} // namespace Input
