/*
 * Redirects CALL instructions inside the game so that plugin work runs around its data reset and,
 * in ASI mode, after its data load. Install patches the sites in order and stops at the first that
 * fails; a patched site then enters a Hooked function, which passes its argument to the saved old
 * target and returns that target's result. On a reset, the before hook restores the game's arrays
 * and raises bResetInProgress, and the after hook runs a new pass and lowers it. Until the
 * processing lock is ready, the hooks do no more than log and call through.
 */
#include "driver/MyHooks.h"

#include <cstdint>
#include <optional>

#include <RE/GameABI.h>
#include <RE/IDs.h>
#include <SFSE/Trampoline.h>

#include "driver/Boundary.h"
#include "driver/Passes.h"
#include "driver/SharedState.h"
#include "foundation/Log.h"
#include "stages/lists/StagedArrays.h"

namespace MyHooks
{
	namespace
	{
		constexpr std::uint8_t kCallOpcode = 0xE8;
		// Three 14-byte absolute-jump slots, one per hook.
		constexpr std::size_t kTrampolineSize = 42;

		// Redirects the 5-byte CALL at a_function + a_offset to a_hook; the old call target, or nothing
		// when the site holds no CALL (another game build).
		std::optional<std::uintptr_t> RedirectCall(REL::ID a_function, std::ptrdiff_t a_offset, std::uintptr_t a_hook, bool a_logFirstByte)
		{
			const std::uintptr_t site = a_function.address() + static_cast<std::uintptr_t>(a_offset);
			const std::uint8_t   firstByte = *reinterpret_cast<const std::uint8_t*>(site);
			if (a_logFirstByte) {
				LOG_DEBUG("First Byte>>{:08X}", firstByte);
			}
			// The redirect overwrites five bytes, this opcode and its 32-bit displacement, so a
			// site with another first byte is left untouched.
			if (firstByte != kCallOpcode) {
				LOG_DEBUG("Wrong First Byte>>{:08X}", firstByte);
				return std::nullopt;
			}
			return SFSE::GetTrampoline().write_call<5>(site, a_hook);
		}

		// Redirects one site to a_hooked and keeps the site's old target in a_replaced for the call-through.
		template <class Function>
		bool InstallHook(REL::ID a_function, std::ptrdiff_t a_offset, Function a_hooked, Function& a_replaced, bool a_logFirstByte = false)
		{
			const auto old = RedirectCall(a_function, a_offset, reinterpret_cast<std::uintptr_t>(a_hooked), a_logFirstByte);
			if (!old) {
				return false;
			}
			a_replaced = reinterpret_cast<Function>(*old);
			return true;
		}
	} // namespace

	namespace HookBeforeGameDataReset
	{
		namespace
		{
			RE::abi::DataResetBefore ReplacedCall = nullptr;
		}

		bool Install()
		{
			return InstallHook(RE::ID::GameDataReset::Function, RE::ID::GameDataReset::BeforeResetCall, &Hooked, ReplacedCall, true);
		}

		bool Hooked(std::int64_t a_argument)
		{
			// ProcessingLock() dereferences a pointer that is null until start-up creates the
			// lock, so the guard below must not be built before the flag is set.
			if (!bProcessingLockReady.load()) {
				return ReplacedCall(a_argument);
			}
			// Held until the replaced call has returned, so no pass on another thread can start
			// between the restore and the end of that call.
			const ProcessingLockGuard guard;
			const LockedWorkScope     work("the restore before a data reset");
			bResetInProgress.store(true);
			LOG_DEBUG("-----------------------------------------BEFORE GAME DATA RESET\n-----------------------------------------BEFORE GAME DATA RESETn-----------------------------------------BEFORE GAME DATA RESET");
			Boundary::Guard("Restoring the game's arrays", [] { Input::RestoreOldEnries(); });
			return ReplacedCall(a_argument);
		}
	} // namespace HookBeforeGameDataReset

	namespace HookAfterGameDataReset
	{
		namespace
		{
			RE::abi::DataResetAfter ReplacedCall = nullptr;
		}

		bool Install()
		{
			return InstallHook(RE::ID::GameDataReset::Function, RE::ID::GameDataReset::AfterResetCall, &Hooked, ReplacedCall);
		}

		std::int64_t Hooked(std::int64_t a_argument)
		{
			if (!bProcessingLockReady.load()) {
				return ReplacedCall(a_argument);
			}
			LOG_DEBUG("-----------------------------------------After GAME DATA RESET\n-----------------------------------------After GAME DATA RESET\n-----------------------------------------After GAME DATA RESET");
			// The game's call comes first, so the pass works on what it leaves behind. The lock is
			// not taken here because the pass takes it itself.
			const std::int64_t result = ReplacedCall(a_argument);
			Boundary::Guard("The pass after the data reset", [] { ProcessFilesOnInitOrGameReset(); });
			bResetInProgress.store(false);
			return result;
		}
	} // namespace HookAfterGameDataReset

	namespace HookGamepassDataLoaded
	{
		namespace
		{
			RE::abi::DataLoaded ReplacedCall = nullptr;
		}

		bool Install()
		{
			return InstallHook(RE::ID::GamepassDataLoaded::Function, RE::ID::GamepassDataLoaded::DataLoadedCall, &Hooked, ReplacedCall);
		}

		std::int64_t Hooked(std::int64_t a_argument)
		{
			LOG_INFO("Gamepass Data Hook hook works");
			const std::int64_t result = ReplacedCall(a_argument);
			// Tested after the game's call, so a lock that becomes ready during it still gets its
			// pass.
			if (bProcessingLockReady.load()) {
				Boundary::Guard("The pass after the data has loaded", [] { OnDefferedInit(); });
			}
			LOG_INFO("Gamepass Data Done");
			return result;
		}
	} // namespace HookGamepassDataLoaded

	bool Install()
	{
		// Must come before the hooks, since write_call takes its jump slots from this space.
		SFSE::AllocTrampoline(kTrampolineSize);
		if (!HookBeforeGameDataReset::Install()) {
			LOG_INFO("Cannot install hook before game data reset");
			return false;
		}
		if (!HookAfterGameDataReset::Install()) {
			LOG_INFO("Cannot install hook after game data reset");
			return false;
		}
		// bLoadedAsASI has to be set before this runs. Without ASI mode, SFSE's data-loaded
		// message starts that pass instead.
		if (!bLoadedAsASI) {
			return true;
		}
		if (!HookGamepassDataLoaded::Install()) {
			LOG_INFO("Cannot install hook Gamepass Data loaded");
			return false;
		}
		return true;
	}
} // namespace MyHooks
