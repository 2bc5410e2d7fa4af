// The settings file on Windows: a save the system refuses is reported with the system's own text for
// the reason.

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "support/Harness.h"
#include "support/Text.h"

namespace
{
	using vtest::Contains;

	// The system's message for a_code, as FormatMessage gives it, without its line break.
	std::string SystemMessage(DWORD a_code)
	{
		char        text[512]{};
		const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, a_code, 0, text, sizeof(text), nullptr);
		std::string message(text, length);
		while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
			message.pop_back();
		}
		return message;
	}

	// Like an editor that keeps the file open for reading and lets nobody write to it meanwhile.
	class HeldForReading
	{
	public:
		explicit HeldForReading(const std::filesystem::path& a_file) :
			_handle(CreateFileW(a_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
		{}
		~HeldForReading()
		{
			if (held()) {
				CloseHandle(_handle);
			}
		}
		HeldForReading(const HeldForReading&) = delete;
		HeldForReading& operator=(const HeldForReading&) = delete;

		[[nodiscard]] bool held() const noexcept { return _handle != INVALID_HANDLE_VALUE; }

	private:
		HANDLE _handle;
	};

	TEST(SettingsFileOnWindows, FailedSaveIsReportedWithTheSystemsReason)
	{
		vtest::GameFolder folder;
		const std::string ini = "[Settings]\nbDebugMode=true\n"; // a value to repair, so the file is written back
		folder.WriteIni(ini);

		vtest::HostRun run;
		{
			const HeldForReading editor(folder.iniFile());
			ASSERT_TRUE(editor.held());
			run = vtest::RunHost(folder, vtest::kMinimalWorld);
		}

		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(Contains(run.log, "ERROR:File Data/SFSE/Plugins/Vessmark.ini is not saved, Error is>>-3\n")) << run.log;
		EXPECT_TRUE(Contains(run.log, "LAST WINDOWS ERROR>>" + SystemMessage(ERROR_SHARING_VIOLATION) + "\n")) << run.log;
		EXPECT_TRUE(Contains(run.log, "setting yourself as the <<owner> of the file.")) << run.log;
		EXPECT_TRUE(Contains(run.log, "Vessmark has finished loading.")) << run.log;
		EXPECT_EQ(folder.ReadIni(), ini) << "the file is left as it was";
	}
} // namespace
