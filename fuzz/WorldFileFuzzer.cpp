// Fuzz target for the world file of the simulated game. Every input is read as a world file; the reader
// gives a game, or a refusal that names the file, the place and the reason. A game is written out, the
// text written is read back, and written again: the reader takes what the writer wrote, and the second
// text equals the first, so nothing of a world is lost or changed on its way through the file.
// Besides crashes and sanitizer reports, an input that breaks one of these stops the fuzzer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <sim/Game.h>

namespace
{
	constexpr const char* kFileName = "world.json";

	[[noreturn]] void Finding(const std::string& a_what)
	{
		std::fprintf(stderr, "==vessmark-fuzz== %s\n", a_what.c_str());
		std::fflush(stderr);
		std::abort();
	}

	// The world as the writer gives it; nothing when the reader refused the text.
	std::unique_ptr<std::string> Written(std::string_view a_text, bool a_refusalIsFinding)
	{
		sim::WorldError error;
		const auto      game = sim::Game::FromJson(a_text, error, kFileName);
		if (!game) {
			const std::string message = error.ToString();
			if (a_refusalIsFinding) {
				Finding("the reader refuses what the writer wrote: " + message + "\n" + std::string(a_text.substr(0, 4000)));
			}
			if (!message.starts_with(kFileName)) {
				Finding("a refusal that does not name the file: " + message);
			}
			return nullptr;
		}
		return std::make_unique<std::string>(game->ToJson());
	}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size)
{
	const auto first = Written({ reinterpret_cast<const char*>(a_data), a_size }, false);
	if (!first) {
		return 0;
	}
	const auto second = Written(*first, true);
	if (*second != *first) {
		std::size_t at = 0;
		while (at < first->size() && at < second->size() && (*first)[at] == (*second)[at]) {
			++at;
		}
		const std::size_t from = at > 200 ? at - 200 : 0;
		Finding("the world read back is written differently, from byte " + std::to_string(at) + ":\n" + first->substr(from, 600) +
				"\n---- read back and written:\n" + second->substr(from, 600));
	}
	return 0;
}
