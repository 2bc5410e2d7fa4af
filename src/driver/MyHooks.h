#pragma once

#include <cstdint>

// The redirected calls on the game's data-reset path (and, in ASI mode, its data-loaded path).
namespace MyHooks
{
	[[nodiscard]] bool Install();

	namespace HookBeforeGameDataReset
	{
		[[nodiscard]] bool Install();
		bool               Hooked(std::int64_t a_argument);
	} // namespace HookBeforeGameDataReset
	namespace HookAfterGameDataReset
	{
		[[nodiscard]] bool Install();
		std::int64_t       Hooked(std::int64_t a_argument);
	} // namespace HookAfterGameDataReset
	namespace HookGamepassDataLoaded
	{
		[[nodiscard]] bool Install();
		std::int64_t       Hooked(std::int64_t a_argument);
	} // namespace HookGamepassDataLoaded
} // namespace MyHooks
