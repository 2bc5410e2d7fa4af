#include "sim/FormLayouts.h"

#include <algorithm>
#include <cstddef>

#include <FormTypeTable.h>
#include <RE/Forms.h>

namespace sim
{
	namespace
	{
		using RE::FormType;
		using Kind = MemberKind;

		// Room for the members of the types that later work gives rows; a row may ask for more.
		constexpr std::size_t kDefaultFormSize = 0x400;

		constexpr MemberLayout kGlobalMembers[]{
			{ "value", 0x40, Kind::Float },
		};

		constexpr MemberLayout kMiscMembers[]{
			{ "fullName", 232, Kind::LocalizedString },
			{ "model", 248, Kind::PooledString },
			{ "value", 288, Kind::Int32 },
			{ "weight", 304, Kind::Float },
		};

		constexpr MemberLayout kNPCMembers[]{
			{ "actorFlags", 232, Kind::UInt32 },
			{ "xpValueOffset", 236, Kind::Int16 },
			{ "level", 238, Kind::UInt16 },
		};

		constexpr MemberLayout kCellMembers[]{
			{ "references", static_cast<std::uint32_t>(offsetof(RE::TESObjectCELL, references)), Kind::FormArray, { FormType::Reference, FormType::Actor } },
		};

		constexpr MemberLayout kConstructibleMembers[]{
			{ "buildLimit", 0x170, Kind::Form, { FormType::Global } },
		};

		// The members the world file can set, per form class; a class without a table has none.
		template <class T>
		constexpr std::span<const MemberLayout> kMembersOf{};
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESGlobal>{ kGlobalMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectMISC>{ kMiscMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESNPC>{ kNPCMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::TESObjectCELL>{ kCellMembers };
		template <>
		constexpr std::span<const MemberLayout> kMembersOf<RE::BGSConstructibleObject>{ kConstructibleMembers };

		// One layout per row of the plugin's form-type table, named as the plugin's sections are, in the
		// order of the form-type numbers.
		consteval auto BuildLayouts()
		{
			std::array<FormLayout, FormTypes::kRowCount> layouts{};
			FormTypes::ForEachRow([&]<std::size_t I>() {
				using Form = FormTypes::FormOfRow<I>;
				constexpr auto& row = std::get<I>(FormTypes::kRows);
				layouts[I] = { row.name, row.type, row.signature, std::max(sizeof(Form), kDefaultFormSize), kMembersOf<Form> };
			});
			std::ranges::sort(layouts, {}, &FormLayout::type);
			return layouts;
		}

		constexpr auto kLayouts = BuildLayouts();

		constexpr bool IsFieldOfEveryForm(std::string_view a_name)
		{
			return a_name == "type" || a_name == "plugin" || a_name == "id" || a_name == "editorID";
		}

		constexpr bool MemberFits(const FormLayout& a_layout, const MemberLayout& a_member)
		{
			const auto size = MemberSize(a_member.kind);
			const bool referencesForms = a_member.kind == Kind::Form || a_member.kind == Kind::FormArray;
			return !a_member.name.empty() && !IsFieldOfEveryForm(a_member.name) &&
				   a_member.offset >= sizeof(RE::TESForm) && a_member.offset % MemberAlignment(a_member.kind) == 0 &&
				   a_member.offset + size <= a_layout.size &&
				   (referencesForms || a_member.Accepts(FormType{}));
		}

		constexpr bool Overlap(const MemberLayout& a_first, const MemberLayout& a_second)
		{
			return a_first.offset < a_second.offset + MemberSize(a_second.kind) &&
				   a_second.offset < a_first.offset + MemberSize(a_first.kind);
		}

		constexpr bool MembersAreSound(const FormLayout& a_layout)
		{
			const auto& members = a_layout.members;
			for (std::size_t i = 0; i < members.size(); ++i) {
				if (!MemberFits(a_layout, members[i])) {
					return false;
				}
				for (std::size_t j = i + 1; j < members.size(); ++j) {
					if (members[i].name == members[j].name || Overlap(members[i], members[j])) {
						return false;
					}
				}
			}
			return true;
		}

		// Every row is checked when the sim is built: a wrong offset or a copied row is a build error.
		constexpr bool LayoutsAreSound()
		{
			const std::span<const FormLayout> layouts = kLayouts;
			for (std::size_t i = 0; i < layouts.size(); ++i) {
				if (layouts[i].signature.size() != 4 || layouts[i].name.empty() || !MembersAreSound(layouts[i])) {
					return false;
				}
				if (i > 0 && layouts[i - 1].type >= layouts[i].type) {
					return false; // ordered by type, so each type has one row
				}
				for (std::size_t j = i + 1; j < layouts.size(); ++j) {
					if (layouts[i].name == layouts[j].name || layouts[i].signature == layouts[j].signature) {
						return false;
					}
				}
			}
			return true;
		}
		static_assert(LayoutsAreSound());
	} // namespace

	std::span<const FormLayout> FormLayouts() noexcept
	{
		return kLayouts;
	}

	const FormLayout* FindFormLayout(std::string_view a_name) noexcept
	{
		const auto found = std::ranges::find(kLayouts, a_name, &FormLayout::name);
		return found != kLayouts.end() ? &*found : nullptr;
	}

	const FormLayout* FindFormLayout(RE::FormType a_type) noexcept
	{
		const auto found = std::ranges::find(kLayouts, a_type, &FormLayout::type);
		return found != kLayouts.end() ? &*found : nullptr;
	}
} // namespace sim
