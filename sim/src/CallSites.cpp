/*
 * Keeps two page-aligned byte regions in the image, writes a relative CALL at three sites in them,
 * and runs the game's path by reading those bytes back. The constructor aims the sites at three
 * local functions, which report to Record through CurrentGame. RunDataReset and RunDataLoaded
 * decode a site again on each run, so a redirected CALL is taken. The regions are static and
 * shared by all instances, while the call records belong to one instance and its mutex. Protect
 * must open a region before its bytes change.
 */
#include "CallSites.h"

#include <cstring>
#include <limits>

#include <fmt/format.h>

#include <RE/GameABI.h>
#include <RE/IDs.h>

#if defined(_WIN32)
#	include <WinAPI/Win32.h>
#else
#	include <sys/mman.h>
#endif

#include "GameImpl.h"

namespace sim::detail
{
	namespace
	{
		constexpr std::size_t  kPage = 0x1000;
		constexpr std::size_t  kFunctionSize = 2 * kPage; // both sites of the reset function fit
		constexpr std::uint8_t kCall = 0xE8;
		constexpr std::uint8_t kPadding = 0xCC; // int3, as between functions of the real image
		// One opcode byte and a four-byte displacement, which counts from the end of these five
		// bytes.
		constexpr std::size_t  kCallSize = 5;

		// The functions' bytes live in the image, within reach of a 32-bit displacement from the game's
		// own code and from a trampoline placed near the image.
		alignas(kPage) std::uint8_t g_resetFunction[kFunctionSize];
		alignas(kPage) std::uint8_t g_dataLoadedFunction[kFunctionSize];

		struct Site
		{
			std::uint8_t*  function;
			std::ptrdiff_t offset;
		};

		Site SiteOf(CallSite a_site)
		{
			switch (a_site) {
			case CallSite::BeforeDataReset:
				return { g_resetFunction, RE::ID::GameDataReset::BeforeResetCall };
			case CallSite::AfterDataReset:
				return { g_resetFunction, RE::ID::GameDataReset::AfterResetCall };
			case CallSite::DataLoaded:
				return { g_dataLoadedFunction, RE::ID::GamepassDataLoaded::DataLoadedCall };
			}
			// For a value without a case above; the result still points into the image.
			return { g_resetFunction, 0 };
		}

		std::uint8_t* SiteBytes(CallSite a_site)
		{
			const Site site = SiteOf(a_site);
			return site.function + site.offset;
		}

		const char* SiteName(CallSite a_site)
		{
			switch (a_site) {
			case CallSite::BeforeDataReset:
				return "before data reset";
			case CallSite::AfterDataReset:
				return "after data reset";
			case CallSite::DataLoaded:
				return "data loaded";
			}
			return "?";
		}

		enum class Access
		{
			Writable,
			Code,
		};

		// Switches a whole region at once, and neither mode is both writable and executable. The
		// start has to be page-aligned, which alignas on the arrays provides.
		void Protect(std::uint8_t* a_function, Access a_access)
		{
#if defined(_WIN32)
			// VirtualProtect fails without a place for the old protection, even though it is not
			// used here.
			DWORD old = 0;
			VirtualProtect(a_function, kFunctionSize, a_access == Access::Code ? PAGE_EXECUTE_READ : PAGE_READWRITE, &old);
#else
			if (a_access == Access::Writable) {
				mprotect(a_function, kFunctionSize, PROT_READ | PROT_WRITE);
			} else if (mprotect(a_function, kFunctionSize, PROT_READ | PROT_EXEC) != 0) {
				// A system that refuses executable data pages still gets read-only ones.
				mprotect(a_function, kFunctionSize, PROT_READ);
			}
#endif
		}

		// The game's own functions behind the sites. Each result follows from the argument, differently
		// per site, so a hook that passes the wrong argument or result through is seen.
		bool GameBeforeDataReset(std::int64_t a_argument)
		{
			if (auto* game = CurrentGame()) {
				game->callSites.Record(CallSite::BeforeDataReset, a_argument);
			}
			// Even arguments give true and odd ones false: 4 gives true, 7 false.
			return (a_argument & 1) == 0;
		}

		std::int64_t GameAfterDataReset(std::int64_t a_argument)
		{
			if (auto* game = CurrentGame()) {
				game->callSites.Record(CallSite::AfterDataReset, a_argument);
			}
			// Multiplied as unsigned, so a large argument wraps instead of overflowing a signed
			// type; 5 gives 16.
			return static_cast<std::int64_t>(static_cast<std::uint64_t>(a_argument) * 3 + 1);
		}

		std::int64_t GameDataLoaded(std::int64_t a_argument)
		{
			if (auto* game = CurrentGame()) {
				game->callSites.Record(CallSite::DataLoaded, a_argument);
			}
			return static_cast<std::int64_t>(static_cast<std::uint64_t>(a_argument) * 5 + 2);
		}
		// The Run functions call a decoded address through these types, so a signature that drifts
		// from them must stop the build.
		static_assert(std::is_same_v<decltype(&GameBeforeDataReset), RE::abi::DataResetBefore>);
		static_assert(std::is_same_v<decltype(&GameAfterDataReset), RE::abi::DataResetAfter>);
		static_assert(std::is_same_v<decltype(&GameDataLoaded), RE::abi::DataLoaded>);

		// Writes nothing when the target is out of range; the site then keeps its padding and
		// Decode finds no CALL there.
		bool WriteCall(std::uint8_t* a_site, std::uintptr_t a_target)
		{
			// Measured from the byte after the CALL: a site at 0x1000 with its target at 0x1800
			// gives 0x1800 - 0x1005 = 0x7FB.
			const auto displacement = static_cast<std::int64_t>(a_target) - static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a_site) + kCallSize);
			if (displacement < std::numeric_limits<std::int32_t>::min() || displacement > std::numeric_limits<std::int32_t>::max()) {
				return false;
			}
			const auto rel32 = static_cast<std::int32_t>(displacement);
			a_site[0] = kCall;
			std::memcpy(a_site + 1, &rel32, sizeof(rel32));
			return true;
		}
	} // namespace

	CallSites::CallSites(FaultLog& a_faults) :
		_faults(a_faults)
	{
		Protect(g_resetFunction, Access::Writable);
		Protect(g_dataLoadedFunction, Access::Writable);
		// Wipes the calls that an earlier instance or a hook left in the static regions.
		std::memset(g_resetFunction, kPadding, kFunctionSize);
		std::memset(g_dataLoadedFunction, kPadding, kFunctionSize);
		const struct
		{
			CallSite       site;
			std::uintptr_t target;
		} calls[]{
			{ CallSite::BeforeDataReset, reinterpret_cast<std::uintptr_t>(&GameBeforeDataReset) },
			{ CallSite::AfterDataReset, reinterpret_cast<std::uintptr_t>(&GameAfterDataReset) },
			{ CallSite::DataLoaded, reinterpret_cast<std::uintptr_t>(&GameDataLoaded) },
		};
		for (const auto& call : calls) {
			if (!WriteCall(SiteBytes(call.site), call.target)) {
				_faults.Record(fmt::format("call sites: the game's function for {} is out of reach of a CALL", SiteName(call.site)));
			}
		}
		Protect(g_resetFunction, Access::Code);
		Protect(g_dataLoadedFunction, Access::Code);
	}

	CallSites::~CallSites()
	{
		// The next game writes its own calls.
		Protect(g_resetFunction, Access::Writable);
		Protect(g_dataLoadedFunction, Access::Writable);
	}

	std::uintptr_t CallSites::ResetFunction() noexcept
	{
		return reinterpret_cast<std::uintptr_t>(g_resetFunction);
	}

	std::uintptr_t CallSites::DataLoadedFunction() noexcept
	{
		return reinterpret_cast<std::uintptr_t>(g_dataLoadedFunction);
	}

	std::uintptr_t CallSites::Target(CallSite a_site) const noexcept
	{
		const std::uint8_t* const site = SiteBytes(a_site);
		if (site[0] != kCall) {
			return 0;
		}
		std::int32_t rel32 = 0;
		std::memcpy(&rel32, site + 1, sizeof(rel32));
		// The displacement is sign-extended first, so a target before the site works too: -0x10
		// subtracts 0x10 by wrapping around.
		return reinterpret_cast<std::uintptr_t>(site) + kCallSize + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(rel32));
	}

	std::uintptr_t CallSites::Decode(CallSite a_site)
	{
		const std::uintptr_t target = Target(a_site);
		if (target == 0) {
			_faults.Record(fmt::format("call sites: the {} site holds no CALL (first byte {:02X}); the game did not call", SiteName(a_site),
									   SiteBytes(a_site)[0]));
		}
		return target;
	}

	Game::ResetResult CallSites::RunDataReset(std::int64_t a_argument)
	{
		// The reset itself changes nothing else in the world: the game only goes through its two calls.
		Game::ResetResult result{ false, 0 };
		if (const auto before = Decode(CallSite::BeforeDataReset)) {
			result.before = reinterpret_cast<RE::abi::DataResetBefore>(before)(a_argument);
		}
		// Decoded after the first call has returned, so a change which that call made to this site
		// already counts. A site without a CALL leaves its result at false or 0.
		if (const auto after = Decode(CallSite::AfterDataReset)) {
			result.after = reinterpret_cast<RE::abi::DataResetAfter>(after)(a_argument);
		}
		return result;
	}

	std::int64_t CallSites::RunDataLoaded(std::int64_t a_argument)
	{
		const auto target = Decode(CallSite::DataLoaded);
		return target ? reinterpret_cast<RE::abi::DataLoaded>(target)(a_argument) : 0;
	}

	std::uint8_t* CallSites::Bytes(CallSite a_site) noexcept
	{
		// Opens the whole function and leaves it writable. The Run functions read the site and do
		// not execute it, so they still work.
		Protect(SiteOf(a_site).function, Access::Writable);
		return SiteBytes(a_site);
	}

	void CallSites::Record(CallSite a_site, std::int64_t a_argument)
	{
		std::function<void()> during;
		{
			const std::scoped_lock lock(_mutex);
			// The enumerator is the index, so CallSite values have to stay below three, the size
			// of both arrays.
			auto&                  record = _calls[static_cast<std::size_t>(a_site)];
			record.lastArgument = a_argument;
			++record.calls;
			// Copied here and run after the lock is gone: the work may call Called or DuringCall,
			// which take the same non-recursive mutex.
			during = _during[static_cast<std::size_t>(a_site)];
		}
		if (during) {
			during();
		}
	}

	// Replaces earlier work for the site; an empty function turns it off.
	void CallSites::DuringCall(CallSite a_site, std::function<void()> a_work)
	{
		const std::scoped_lock lock(_mutex);
		_during[static_cast<std::size_t>(a_site)] = std::move(a_work);
	}

	Game::CallRecord CallSites::Called(CallSite a_site) const
	{
		const std::scoped_lock lock(_mutex);
		return _calls[static_cast<std::size_t>(a_site)];
	}
} // namespace sim::detail
