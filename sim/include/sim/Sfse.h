#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <SFSE/Interfaces.h>

// SFSE as the plugin meets it: the load interface, the messaging interface and the data-loaded
// message. One instance at a time.
namespace sim
{
	class Sfse
	{
	public:
		Sfse();
		~Sfse();
		Sfse(const Sfse&) = delete;
		Sfse& operator=(const Sfse&) = delete;

		[[nodiscard]] const SFSE::LoadInterface* Interface() const noexcept;

		// Makes RegisterListener answer false, as SFSE does for a bad handle or sender.
		void RefuseListeners(bool a_refuse) noexcept;

		// Sends a message of a_type from "SFSE" to every listener registered for that sender.
		void Send(std::uint32_t a_type);
		void SendDataLoaded() { Send(SFSE::MessagingInterface::kPostDataLoad); }

		[[nodiscard]] std::size_t ListenerCount() const noexcept;
	};
} // namespace sim
