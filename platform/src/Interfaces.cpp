/*
 * Keeps what SFSE hands the plugin at load and gives it to the rest of the code. Init has to run
 * first: until then the getters return null or the invalid handle, and RegisterListener returns
 * false.
 */
#include "SFSE/Interfaces.h"

#include "SFSE/Fatal.h"

namespace SFSE
{
	namespace
	{
		const LoadInterface*      g_loadInterface = nullptr;
		const MessagingInterface* g_messagingInterface = nullptr;
		PluginHandle              g_pluginHandle = kInvalidPluginHandle;
	} // namespace

	void Init(const LoadInterface* a_interface)
	{
		if (!a_interface) {
			Fatal("The plugin was started without SFSE's load interface; start the game through SFSE to use it.");
		}
		// Only the pointer is stored, so the interface must outlive its users.
		g_loadInterface = a_interface;
		g_pluginHandle = a_interface->GetPluginHandle ? a_interface->GetPluginHandle() : kInvalidPluginHandle;
		// A missing QueryInterface is not fatal; messaging stays null and RegisterListener reports
		// false.
		g_messagingInterface = a_interface->QueryInterface ? static_cast<const MessagingInterface*>(a_interface->QueryInterface(LoadInterface::kMessaging)) : nullptr;
		InitLogging();
	}

	const LoadInterface* GetLoadInterface() noexcept
	{
		return g_loadInterface;
	}

	const MessagingInterface* GetMessagingInterface() noexcept
	{
		return g_messagingInterface;
	}

	PluginHandle GetPluginHandle() noexcept
	{
		return g_pluginHandle;
	}

	bool RegisterListener(const char* a_sender, MessagingInterface::EventCallback a_callback)
	{
		if (!g_messagingInterface || !g_messagingInterface->RegisterListener) {
			return false;
		}
		return g_messagingInterface->RegisterListener(g_pluginHandle, a_sender, a_callback);
	}
} // namespace SFSE
