#pragma once

#include <filesystem>

namespace INI
{
	// The four on/off settings; they hold their defaults until the settings file is read.
	inline bool bDebugMode = false;
	inline bool bShowLoadedMessage = true;
	inline bool bShowWarningsAsMessageBox = true;
	inline bool bShowWarningsIfFormNotBuilt = false;

	inline const std::filesystem::path FilePath{ "Data/SFSE/Plugins/Vessmark.ini" };

	// Reads the settings file once at start-up and writes it back when it is missing or holds a
	// missing or unreadable value.
	void ProcessINIFile();
} // namespace INI
