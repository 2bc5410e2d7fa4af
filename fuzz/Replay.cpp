// Runs the fuzz target on files, and on the files of folders, one input each, the way the fuzzer replays
// an input: builds without libFuzzer use it to run the seeds and every input that once found a fault.
// Files whose names start with a dot are skipped.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* a_argc, char*** a_argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size);

namespace
{
	namespace fs = std::filesystem;

	std::string ReadInput(const fs::path& a_file)
	{
		std::ifstream in(a_file, std::ios::binary);
		return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
	}

	// The inputs an argument names, a folder's in name order.
	std::vector<fs::path> Inputs(const fs::path& a_argument)
	{
		if (!fs::is_directory(a_argument)) {
			return { a_argument };
		}
		std::vector<fs::path> files;
		for (const auto& entry : fs::directory_iterator(a_argument)) {
			if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) {
				files.push_back(entry.path());
			}
		}
		std::ranges::sort(files);
		return files;
	}
} // namespace

int main(int a_argc, char** a_argv)
{
	LLVMFuzzerInitialize(&a_argc, &a_argv);
	std::size_t ran = 0;
	for (int i = 1; i < a_argc; ++i) {
		for (const auto& file : Inputs(fs::absolute(a_argv[i]))) {
			if (!fs::is_regular_file(file)) {
				std::fprintf(stderr, "no such input: %s\n", file.string().c_str());
				return 1;
			}
			std::printf("%s\n", file.string().c_str());
			std::fflush(stdout);
			const std::string input = ReadInput(file);
			LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
			++ran;
		}
	}
	std::printf("%zu inputs ran without a finding\n", ran);
	return ran > 0 ? 0 : 1;
}
