#pragma once

#include <cstdint>
#include <string>

namespace Input
{
	// Where the text being processed stands, for reports: the name of the file being run (null when none
	// runs) and the line, as the file was written (a removed settings line counts as line 1).
	inline const std::string* CurrentFileName = nullptr;
	inline std::int32_t       CurrentLine = 0;
	// A number of its own for every line processed in this run of the plugin: while it stays the same,
	// the text of the line being processed has not moved or changed.
	inline std::uint64_t CurrentLineSerial = 0;

	// Makes a file the current one for its run, then gives the run around it (if any) its file and line
	// back, however the run ends.
	class ReportContextScope
	{
	public:
		explicit ReportContextScope(const std::string& a_fileName) noexcept :
			_outerFile(CurrentFileName),
			_outerLine(CurrentLine)
		{
			CurrentFileName = &a_fileName;
		}
		~ReportContextScope()
		{
			CurrentFileName = _outerFile;
			CurrentLine = _outerLine;
		}
		ReportContextScope(const ReportContextScope&) = delete;
		ReportContextScope& operator=(const ReportContextScope&) = delete;

	private:
		const std::string* _outerFile;
		std::int32_t       _outerLine;
	};
} // namespace Input
