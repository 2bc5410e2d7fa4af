#pragma once

#include <array>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Faults.h"
#include "sim/Game.h"

namespace sim::detail
{
	// The two game functions that hold the hooked calls, as bytes in the executable image: a CALL at
	// each site that first reaches the game's own function. The regions are read-only like code, so a
	// writer must unprotect them; the game follows the site's bytes when it runs the path, so a call
	// redirected there is really taken.
	class CallSites
	{
	public:
		explicit CallSites(FaultLog& a_faults);
		~CallSites();
		CallSites(const CallSites&) = delete;
		CallSites& operator=(const CallSites&) = delete;

		// Addresses of the two game functions (identifiers 148887 and 148945).
		[[nodiscard]] static std::uintptr_t ResetFunction() noexcept;
		[[nodiscard]] static std::uintptr_t DataLoadedFunction() noexcept;

		Game::ResetResult RunDataReset(std::int64_t a_argument);
		std::int64_t      RunDataLoaded(std::int64_t a_argument);

		// Makes the site's page writable, for tests that change the bytes.
		[[nodiscard]] std::uint8_t*  Bytes(CallSite a_site) noexcept;
		[[nodiscard]] std::uintptr_t Target(CallSite a_site) const noexcept;

		// What the game's own functions behind the sites saw.
		void                           Record(CallSite a_site, std::int64_t a_argument);
		void                           DuringCall(CallSite a_site, std::function<void()> a_work);
		[[nodiscard]] Game::CallRecord Called(CallSite a_site) const;

	private:
		// The target of the CALL at the site, or 0 (recorded) when the site holds no CALL.
		[[nodiscard]] std::uintptr_t Decode(CallSite a_site);

		FaultLog&                            _faults;
		mutable std::mutex                   _mutex;
		std::array<Game::CallRecord, 3>      _calls{};
		std::array<std::function<void()>, 3> _during{};
	};
} // namespace sim::detail
