#include "sim/Sfse.h"

#include <stdexcept>

#include <SFSE/Version.h>

namespace sim
{
	namespace
	{
		// SFSE gives every plugin its own handle; the simulated SFSE loads one plugin, so it hands out one.
		constexpr SFSE::PluginHandle kPluginHandle = 1;
		constexpr const char*        kSfseSender = "SFSE";

		struct Listener
		{
			std::string                             sender;
			SFSE::MessagingInterface::EventCallback callback;
		};

		// What the running instance owns. The interfaces hold plain C function pointers, so the functions
		// reach the state through this one pointer.
		struct State
		{
			SFSE::LoadInterface      load{};
			SFSE::MessagingInterface messaging{};
			std::vector<Listener>    listeners;
			bool                     refuseListeners{ false };
		};

		State* g_current = nullptr;

		void* QueryInterface(std::uint32_t a_id)
		{
			if (!g_current || a_id != SFSE::LoadInterface::kMessaging) {
				return nullptr;
			}
			return &g_current->messaging;
		}

		SFSE::PluginHandle GetPluginHandle()
		{
			return kPluginHandle;
		}

		const void* GetPluginInfo(const char*)
		{
			return nullptr;
		}

		bool RegisterListener(SFSE::PluginHandle a_listener, const char* a_sender, SFSE::MessagingInterface::EventCallback a_handler)
		{
			if (!g_current || g_current->refuseListeners || a_listener != kPluginHandle || !a_sender || !a_handler) {
				return false;
			}
			g_current->listeners.push_back({ a_sender, a_handler });
			return true;
		}

		// Messages between plugins are not part of the simulated game.
		bool Dispatch(SFSE::PluginHandle, std::uint32_t, void*, std::uint32_t, const char*)
		{
			return false;
		}
	} // namespace

	Sfse::Sfse()
	{
		if (g_current) {
			throw std::logic_error("sim::Sfse: only one instance may exist at a time");
		}
		auto state = new State;
		state->load = {
			.sfseVersion = SFSE::PackVersion(0, 2, 17),
			.runtimeVersion = SFSE::PackVersion(1, 8, 86),
			.editorVersion = 0,
			.isEditor = 0,
			.QueryInterface = QueryInterface,
			.GetPluginHandle = GetPluginHandle,
			.GetPluginInfo = GetPluginInfo,
		};
		state->messaging = {
			.interfaceVersion = 1,
			.RegisterListener = RegisterListener,
			.Dispatch = Dispatch,
		};
		g_current = state;
	}

	Sfse::~Sfse()
	{
		delete g_current;
		g_current = nullptr;
	}

	const SFSE::LoadInterface* Sfse::Interface() const noexcept
	{
		return &g_current->load;
	}

	void Sfse::RefuseListeners(bool a_refuse) noexcept
	{
		g_current->refuseListeners = a_refuse;
	}

	void Sfse::Send(std::uint32_t a_type)
	{
		// A listener may register further listeners while it runs; those hear the next message.
		const std::vector<Listener> listeners = g_current->listeners;
		for (const auto& listener : listeners) {
			if (listener.sender != kSfseSender) {
				continue;
			}
			SFSE::MessagingInterface::Message message{ kSfseSender, a_type, 0, nullptr };
			listener.callback(&message);
		}
	}

	std::size_t Sfse::ListenerCount() const noexcept
	{
		return g_current->listeners.size();
	}
} // namespace sim
