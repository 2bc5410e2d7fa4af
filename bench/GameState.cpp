/*
 * Condenses the editable part of the game's data into a flat list of digests and compares two such
 * lists. Of walks the layouts, the forms of each type and the members of each form in a fixed
 * nesting, and DigestOf yields one digest for a member or skips it. FirstDifference compares by
 * position, so two states line up only when taken over the same forms in the same order. Form
 * pointers are hashed as addresses, which ties a comparison to one process. A state keeps a
 * pointer to its World, which has to outlive it.
 */
#include "GameState.h"

#include <cstring>
#include <span>

#include <fmt/format.h>

#include <RE/BSTArray.h>
#include <RE/BSTRange.h>
#include <RE/Forms/Leveled.h>
#include <sim/FormLayouts.h>

namespace bench
{
	namespace
	{
		// FNV-1a over the bytes of a value.
		class Digest
		{
		public:
			// Hashes the raw object bytes, padding included, so callers pass single fields and not
			// whole structs.
			template <class T>
			Digest& Add(const T& a_value) noexcept
			{
				const auto* bytes = reinterpret_cast<const unsigned char*>(&a_value);
				for (std::size_t i = 0; i < sizeof(T); ++i) {
					_value = (_value ^ bytes[i]) * 0x100000001B3ull;
				}
				return *this;
			}
			[[nodiscard]] std::uint64_t value() const noexcept { return _value; }

		private:
			std::uint64_t _value{ 0xCBF29CE484222325ull };
		};

		const std::byte* At(const RE::TESForm& a_form, std::size_t a_offset) noexcept
		{
			return reinterpret_cast<const std::byte*>(&a_form) + a_offset;
		}

		template <class T>
		T Read(const RE::TESForm& a_form, std::size_t a_offset) noexcept
		{
			// Copying the bytes out avoids a typed access at an arbitrary offset, which alignment
			// and aliasing rules could forbid; T has to be trivially copyable.
			T value;
			std::memcpy(&value, At(a_form, a_offset), sizeof(T));
			return value;
		}

		template <class Pointer>
		void AddAll(Digest& a_digest, std::span<Pointer const> a_items)
		{
			// The length goes in first, so it is part of the digest and an empty list still gets a
			// defined one.
			a_digest.Add(a_items.size());
			for (Pointer item : a_items) {
				a_digest.Add(item);
			}
		}

		// The digest of one member a patch line can change; nothing for the kinds no benchmark line edits.
		std::optional<std::uint64_t> DigestOf(const RE::TESForm& a_form, const sim::MemberLayout& a_member)
		{
			using enum sim::MemberKind;
			Digest digest;
			switch (a_member.kind) {
			case Int8:
			case UInt8:
			case Bool:
				return digest.Add(Read<std::uint8_t>(a_form, a_member.offset)).value();
			case Int16:
			case UInt16:
				return digest.Add(Read<std::uint16_t>(a_form, a_member.offset)).value();
			case Int32:
			case UInt32:
			case Float:
				// A float is hashed by its bits: 0.0 and -0.0 count as different, two NaNs with
				// the same bits as equal.
				return digest.Add(Read<std::uint32_t>(a_form, a_member.offset)).value();
			case Form:
				return digest.Add(Read<const void*>(a_form, a_member.offset)).value();
			case FormArray: {
				const auto& array = *reinterpret_cast<const RE::BSTArray<RE::TESForm*>*>(At(a_form, a_member.offset));
				AddAll(digest, std::span<RE::TESForm* const>(array.data(), array.size()));
				return digest.value();
			}
			case Range:
				if (a_member.record) {
					return std::nullopt;
				} else {
					const auto& range = *reinterpret_cast<const RE::BSTRange<RE::TESForm*>*>(At(a_form, a_member.offset));
					AddAll(digest, std::span<RE::TESForm* const>(range._first, range.size()));
					return digest.value();
				}
			case LeveledEntries: {
				const auto* entries = Read<const RE::LEVELED_OBJECT*>(a_form, a_member.offset);
				// A null array counts as empty whatever the count byte holds, so the loop below
				// does not touch it.
				const auto  count = entries ? Read<std::uint8_t>(a_form, a_member.countOffset) : std::uint8_t{ 0 };
				digest.Add(count);
				for (std::uint8_t i = 0; i < count; ++i) {
					digest.Add(entries[i].form).Add(entries[i].level).Add(entries[i].count).Add(entries[i].chanceNone);
				}
				return digest.value();
			}
			default:
				return std::nullopt;
			}
		}
	} // namespace

	GameState GameState::Of(RE::TESDataHandler& a_dataHandler, const sim::Game& a_game, const World& a_world)
	{
		GameState state;
		state._world = &a_world;
		for (const sim::FormLayout& layout : sim::FormLayouts()) {
			const auto type = static_cast<std::uint8_t>(layout.type);
			for (const RE::TESForm* form : a_dataHandler.GetFormArray(type).forms) {
				if (!form) {
					continue;
				}
				for (std::size_t i = 0; i < layout.members.size(); ++i) {
					// Whether a member is skipped depends on its layout alone, so it is skipped in
					// both states and the positions still match.
					if (const auto digest = DigestOf(*form, layout.members[i])) {
						state._members.push_back({ form->formID, type, static_cast<std::uint16_t>(i), *digest });
					}
				}
			}
		}
		state._settings.reserve(a_world.settings.size());
		for (const SettingEntry& setting : a_world.settings) {
			state._settings.push_back(a_game.SettingAsText(setting.name).value_or("-"));
		}
		return state;
	}

	std::optional<std::string> GameState::FirstDifference(const GameState& a_other) const
	{
		// One extra form would shift every entry after it, so unequal lengths are reported before
		// any entry is compared.
		if (_members.size() != a_other._members.size()) {
			return fmt::format("{} members against {}", _members.size(), a_other._members.size());
		}
		for (std::size_t i = 0; i < _members.size(); ++i) {
			const Entry& mine = _members[i];
			if (mine != a_other._members[i]) {
				const sim::FormLayout* layout = sim::FindFormLayout(static_cast<RE::FormType>(mine.type));
				return fmt::format("{} {:08X}: member {}", layout ? layout->name : "form", mine.formID,
								   layout ? layout->members[mine.member].name : "?");
			}
		}
		for (std::size_t i = 0; i < _settings.size() && i < a_other._settings.size(); ++i) {
			if (_settings[i] != a_other._settings[i]) {
				return fmt::format("setting {}: {} against {}", _world->settings[i].name, _settings[i], a_other._settings[i]);
			}
		}
		return std::nullopt;
	}
} // namespace bench
