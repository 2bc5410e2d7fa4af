#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <RE/GameABI.h>

#include "Faults.h"
#include "sim/Game.h"

namespace sim::detail
{
	// The game's message boxes: the data record the plugin zeroes and hands over names one of the
	// boxes built here; showing it records the box and tells whoever watches.
	class MessageBoxes
	{
	public:
		explicit MessageBoxes(FaultLog& a_faults) :
			_faults(a_faults) {}

		void Create(RE::MessageBoxData& a_data, const char* a_title, const char* a_body, std::int32_t a_arg4, std::int32_t a_arg5);
		void Show(RE::MessageBoxData& a_data);
		void Destroy(RE::MessageBoxData& a_data);

		[[nodiscard]] const std::vector<MessageBoxRecord>& Shown() const noexcept { return _shown; }
		// Box data built and not destroyed yet.
		[[nodiscard]] std::size_t Open() const;
		void                      Observe(std::function<void(const MessageBoxRecord&)> a_observer);

	private:
		struct Built
		{
			MessageBoxRecord box;
			bool             open;
		};
		// Index of the built box the record names, or none (recorded as a fault with a_use).
		[[nodiscard]] std::optional<std::size_t> Named(const RE::MessageBoxData& a_data, const char* a_use);

		mutable std::mutex                           _mutex;
		FaultLog&                                    _faults;
		std::vector<Built>                           _built;
		std::vector<MessageBoxRecord>                _shown;
		std::function<void(const MessageBoxRecord&)> _observer;
	};
} // namespace sim::detail
