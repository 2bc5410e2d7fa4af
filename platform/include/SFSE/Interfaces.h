#pragma once

#include <cstdint>

namespace SFSE
{
	using PluginHandle = std::uint32_t;
	inline constexpr PluginHandle kInvalidPluginHandle = 0xFFFFFFFF;

	// What SFSE hands a plugin's SFSEPlugin_Load.
	struct LoadInterface
	{
		enum : std::uint32_t
		{
			kInvalid = 0,
			kMessaging = 1,
			kTrampoline = 2,
		};

		std::uint32_t sfseVersion;                        // 00
		std::uint32_t runtimeVersion;                     // 04
		std::uint32_t editorVersion;                      // 08
		std::uint32_t isEditor;                           // 0C
		void* (*QueryInterface)(std::uint32_t a_id);      // 10
		PluginHandle (*GetPluginHandle)();                // 18
		const void* (*GetPluginInfo)(const char* a_name); // 20
	};

	// SFSE's message bus between SFSE and the plugins.
	struct MessagingInterface
	{
		enum : std::uint32_t
		{
			kPostLoad = 0,
			kPostPostLoad = 1,
			kPostDataLoad = 2, // the game has loaded its data
		};

		struct Message
		{
			const char*   sender;  // 00
			std::uint32_t type;    // 08
			std::uint32_t dataLen; // 0C
			void*         data;    // 10
		};

		using EventCallback = void (*)(Message* a_message);

		std::uint32_t interfaceVersion;                                                                                           // 00
		bool (*RegisterListener)(PluginHandle a_listener, const char* a_sender, EventCallback a_handler);                         // 08
		bool (*Dispatch)(PluginHandle a_sender, std::uint32_t a_type, void* a_data, std::uint32_t a_len, const char* a_receiver); // 10
	};

	// The kit's start-up for a plugin loaded by SFSE: keeps the interfaces and the plugin's handle and
	// sets up the log. A null interface is fatal.
	void Init(const LoadInterface* a_interface);

	// The kit's log set-up: the default logger writes "{plugin name}.log" in SFSE's log folder (plus the
	// debugger output where the platform has one) and flushes every line.
	void InitLogging();

	[[nodiscard]] const LoadInterface*      GetLoadInterface() noexcept;
	[[nodiscard]] const MessagingInterface* GetMessagingInterface() noexcept;
	[[nodiscard]] PluginHandle              GetPluginHandle() noexcept;

	// Registers a_callback for the messages of a_sender; false when SFSE refuses.
	[[nodiscard]] bool RegisterListener(const char* a_sender, MessagingInterface::EventCallback a_callback);
} // namespace SFSE
