#pragma once

#include <filesystem>
#include <string>

#include <SFSE/Interfaces.h>
#include <SFSE/Version.h>

// Loads a built plugin library the way SFSE or an ASI loader does and finds its exports by name.
namespace sim
{
	class PluginLibrary
	{
	public:
		// Loads a_path; with a_private the library is first copied under a unique name, so that each
		// load gets fresh globals even within one process (used by the tests).
		PluginLibrary(const std::filesystem::path& a_path, bool a_private = false);
		~PluginLibrary();
		PluginLibrary(const PluginLibrary&) = delete;
		PluginLibrary& operator=(const PluginLibrary&) = delete;

		[[nodiscard]] bool               loaded() const noexcept { return _handle != nullptr; }
		[[nodiscard]] const std::string& error() const noexcept { return _error; }

		[[nodiscard]] void* Symbol(const char* a_name) const;
		template <class T>
		[[nodiscard]] T Function(const char* a_name) const
		{
			return reinterpret_cast<T>(Symbol(a_name));
		}

		[[nodiscard]] const SFSE::PluginVersionData* VersionData() const;
		bool                                         SFSEPluginLoad(const SFSE::LoadInterface* a_interface) const;
		bool                                         InitializeASI() const;

	private:
		void*                 _handle{ nullptr };
		std::filesystem::path _loadedPath;
		bool                  _private{ false };
		std::string           _error;
	};
} // namespace sim
