#include "FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace sim::detail
{
	namespace
	{
		namespace fs = std::filesystem;

		std::string SystemReason()
		{
			return std::strerror(errno);
		}

		// Beside the file, so the rename stays on one file system; named for the file it stands in for.
		fs::path TemporaryFor(const fs::path& a_file)
		{
			fs::path temporary = a_file;
			temporary += ".writing";
			return temporary;
		}

		// a_created tells whether the file was made, so that a failure removes only what this write made.
		bool WriteWhole(const fs::path& a_file, std::string_view a_text, std::string& a_error, bool& a_created)
		{
			std::FILE* out = std::fopen(a_file.string().c_str(), "wb");
			a_created = out != nullptr;
			if (!out) {
				a_error = "cannot create " + a_file.string() + ": " + SystemReason();
				return false;
			}
			const bool        written = std::fwrite(a_text.data(), 1, a_text.size(), out) == a_text.size() && std::fflush(out) == 0;
			const std::string reason = written ? std::string() : SystemReason();
			if (std::fclose(out) != 0 || !written) {
				a_error = "cannot write " + a_file.string() + ": " + (written ? SystemReason() : reason);
				return false;
			}
			return true;
		}
	} // namespace

	bool ReplaceFile(const fs::path& a_file, std::string_view a_text, std::string& a_error)
	{
		const fs::path  temporary = TemporaryFor(a_file);
		std::error_code error;
		bool            created = false;
		if (!WriteWhole(temporary, a_text, a_error, created)) {
			if (created) {
				fs::remove(temporary, error);
			}
			return false;
		}
		fs::rename(temporary, a_file, error);
		if (error) {
			a_error = "cannot replace " + a_file.string() + " with " + temporary.string() + ": " + error.message();
			fs::remove(temporary, error);
			return false;
		}
		return true;
	}
} // namespace sim::detail
