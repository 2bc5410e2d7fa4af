/*
 * Turns the hash of a flag name into bits of a form's flag word. A caller hands one of the
 * per-type functions a hash, a linear search finds its row in that type's constexpr table, and the
 * row's mask is either returned to a filter or set or cleared in the caller's word. The types
 * differ only in their table, messages and reporting choice; the helpers are shared and keep no
 * state between calls.
 */
#include "foundation/Flags.h"

#include <algorithm>

namespace Input
{
	namespace
	{
		// How a flag modifier's table answers a name it does not hold.
		enum class InvalidFlagReport
		{
			ConsoleAndLog,
			LogOnly,
			None,
		};

		struct FlagTable
		{
			std::span<const FlagName> names;
			std::string_view          unknownForFilter; // console and log
			std::string_view          invalidForModifier;
			InvalidFlagReport         invalidReport;
		};

		const FlagName* FindFlag(std::span<const FlagName> a_names, std::uint32_t a_hash)
		{
			// The first match wins, and the header's compile-time check for distinct hashes makes
			// it the sole one, so row order does not matter.
			const auto found = std::ranges::find(a_names, a_hash, &FlagName::hash);
			return found != a_names.end() ? &*found : nullptr;
		}

		unsigned int MaskForFilter(const FlagTable& a_table, std::uint32_t a_hash)
		{
			if (const auto* flag = FindFlag(a_table.names, a_hash)) {
				return flag->mask;
			}
			// The text goes through "{}" because REPORT compiles its format and cannot take one
			// chosen at run time.
			REPORT("{}", a_table.unknownForFilter);
			// No row has mask 0, so 0 always means an unknown name.
			return 0;
		}

		template <bool Set>
		void ApplyFlag(const FlagTable& a_table, unsigned int& a_flags, std::uint32_t a_hash)
		{
			const auto* flag = FindFlag(a_table.names, a_hash);
			// Only modifiers test modifiable: "hid_in_ui" gives a filter 0x8000, but here it is
			// handled like an unknown name and the word stays as it was.
			if (flag && flag->modifiable) {
				if constexpr (Set) {
					a_flags |= flag->mask;
				} else {
					// Clearing 0x4 in 0x7 leaves 0x3.
					a_flags &= ~flag->mask;
				}
				return;
			}
			switch (a_table.invalidReport) {
			case InvalidFlagReport::ConsoleAndLog:
				REPORT("{}", a_table.invalidForModifier);
				break;
			case InvalidFlagReport::LogOnly:
				LOG_DEBUG("{}", a_table.invalidForModifier);
				break;
			case InvalidFlagReport::None:
				break;
			}
		}
	} // namespace

	// The two functions of a type's flag table under the names its callers use: the mask of a name for
	// the flag filters, and the set or clear of a flag modifier.
#define VSMK_FLAG_FUNCTIONS(Table, ProcessFlagsName)                    \
	unsigned int GetFlagFromFlagName(std::uint32_t a_hash)              \
	{                                                                   \
		return MaskForFilter(Table, a_hash);                            \
	}                                                                   \
	template <bool Set>                                                 \
	void ProcessFlagsName(unsigned int& a_flags, std::uint32_t a_hash)  \
	{                                                                   \
		ApplyFlag<Set>(Table, a_flags, a_hash);                         \
	}                                                                   \
	template void ProcessFlagsName<true>(unsigned int&, std::uint32_t); \
	template void ProcessFlagsName<false>(unsigned int&, std::uint32_t)

	namespace MagicEffect
	{
		namespace
		{
			// The empty modifier text is never printed, since None skips both reports.
			constexpr FlagTable kTable{ kFlagNames, "Unknown flags for Magic Item", {}, InvalidFlagReport::None };
		}

		// The explicit instantiations for true and false let other sources link against templates
		// defined only here.
		VSMK_FLAG_FUNCTIONS(kTable, ProcessFlags);
	} // namespace MagicEffect

	namespace Ingestibles
	{
		namespace
		{
			constexpr FlagTable kTable{ kFlagNames, "Unknown flags for Ingestibles", "Invalid flag for Ingestibles.", InvalidFlagReport::ConsoleAndLog };
		}

		VSMK_FLAG_FUNCTIONS(kTable, ProcessFlags);
	} // namespace Ingestibles

	namespace Message
	{
		namespace
		{
			constexpr FlagTable kTable{ kFlagNames, "Unknown flags for Message", "Invalid flag for Message", InvalidFlagReport::ConsoleAndLog };
		}

		VSMK_FLAG_FUNCTIONS(kTable, ProcessFlags);
	} // namespace Message

	namespace NPC
	{
		namespace
		{
			constexpr FlagTable kTable{ kActorBaseDataFlagNames, "Unknown flags for NPC", "Invalid flag for Actor Base Data.", InvalidFlagReport::LogOnly };
		}

		VSMK_FLAG_FUNCTIONS(kTable, ProcessFlagsForActorBaseData);
	} // namespace NPC

	namespace Cell
	{
		namespace
		{
			constexpr FlagTable kTable{ kFlagNames, "Unknown flags for Cell", "Invalid flag for Cell.", InvalidFlagReport::ConsoleAndLog };
		}

		VSMK_FLAG_FUNCTIONS(kTable, ProcessFlags);
	} // namespace Cell

#undef VSMK_FLAG_FUNCTIONS
} // namespace Input
