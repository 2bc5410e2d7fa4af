/*
 * Turns a JSON world into the one running game, writes it back as JSON, and lets the caller watch
 * and steer the game's parts. Load reads the file and passes its text to FromJson, which creates
 * the Impl, fills its settings and world, and only then wraps it in a Game. The Impl makes itself
 * current as soon as it is constructed, because loading already needs the current game's heap; the
 * globals follow once the load has succeeded. Destruction undoes both, which frees the place for
 * another game. The remaining methods forward to parts of the Impl.
 */
#include "sim/Game.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "FileReplace.h"
#include "GameImpl.h"
#include "JsonDocument.h"

namespace sim
{
	namespace
	{
		Game::Impl* g_current{ nullptr };

		// Shared by LoadWorld and ToJson, so a written world has exactly the fields that reading
		// accepts.
		constexpr std::string_view kPluginsField = "plugins";
		constexpr std::string_view kSettingsField = "settings";
		constexpr std::string_view kFormsField = "forms";

		constexpr std::uintmax_t kMiB = 1024 * 1024;

		// Whole multiples read as MiB, the rest as plain bytes so that nothing is rounded: 2097152
		// gives "2 MiB", 1500000 gives "1500000 bytes".
		std::string LimitText(std::uintmax_t a_bytes)
		{
			return a_bytes % kMiB == 0 ? fmt::format("{} MiB", a_bytes / kMiB) : fmt::format("{} bytes", a_bytes);
		}

		// Where in the written world the first value lies that has no JSON text ("forms[3].fullName",
		// with the form's own text), found once writing the whole has failed.
		std::string UnwritablePlace(const detail::Json& a_value, const std::string& a_where)
		{
			if (!a_value.is_structured()) {
				return a_where;
			}
			std::size_t index = 0;
			for (const auto& [key, value] : a_value.items()) {
				try {
					static_cast<void>(value.dump());
				} catch (const detail::Json::exception&) {
					// Keys of the root take no dot before them: "" becomes "forms", then
					// "forms[3]", then "forms[3].fullName".
					std::string place = a_value.is_array() ? fmt::format("{}[{}]", a_where, index) : (a_where.empty() ? key : a_where + "." + key);
					// Matches just the direct elements of the form array, as deeper paths are
					// longer than "forms"; the three fields must be strings there, or get would
					// throw.
					if (a_where == kFormsField) {
						place += fmt::format(" ({} {}~{})", value["type"].get<std::string>(), value["plugin"].get<std::string>(), value["id"].get<std::string>());
					}
					return UnwritablePlace(value, place);
				}
				++index;
			}
			// Every child can be written by itself, so the fault lies in this value, as with an
			// object key that is not valid UTF-8.
			return a_where;
		}

		bool Fail(std::string& a_problem, std::string a_reason)
		{
			a_problem = std::move(a_reason);
			return false;
		}

		// The file's text in a_text, or false and why not in a_problem: only a regular file is read, and
		// only up to the limit. The status is asked first, because opening a pipe waits for a writer and
		// a device may never end; the read stops at the limit too, as a file can grow, or call itself
		// empty, while it is read.
		bool ReadWorldFile(const std::filesystem::path& a_file, const WorldFileLimit& a_limit, std::string& a_text, std::string& a_problem)
		{
			namespace fs = std::filesystem;
			std::error_code error;
			const auto      status = fs::status(a_file, error);
			if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none) {
				return Fail(a_problem, "cannot read the world file: " + (error ? error.message() : std::string("it does not exist")));
			}
			if (status.type() == fs::file_type::directory) {
				return Fail(a_problem, "cannot read the world file: it is a folder");
			}
			if (status.type() != fs::file_type::regular) {
				return Fail(a_problem, "cannot read the world file: it is not a regular file (a pipe, a device or a socket)");
			}
			const std::string overLimit = fmt::format("cannot read the world file: it is larger than the size limit of {}", LimitText(a_limit.bytes)) +
										  (a_limit.raisedBy.empty() ? "" : " (" + a_limit.raisedBy + ")");
			// A size that cannot be had is no failure, since the loop below counts for itself. A
			// file of exactly the limit passes.
			const auto size = fs::file_size(a_file, error);
			if (!error && size > a_limit.bytes) {
				return Fail(a_problem, overLimit);
			}
			// A value left by some earlier call would otherwise be reported as the reason.
			errno = 0;
			std::ifstream in(a_file, std::ios::binary);
			if (!in) {
				// The stream keeps no reason; the system's is in errno (permission denied, mostly).
				const int reason = errno;
				return Fail(a_problem, "cannot read the world file" + (reason ? ": " + std::generic_category().message(reason) : std::string()));
			}
			a_text.clear();
			// On an error file_size returns the largest uintmax_t, which must not reach reserve.
			a_text.reserve(error ? 0 : static_cast<std::size_t>(size));
			char chunk[64 * 1024];
			// The last read usually comes up short and fails, yet gcount still holds its bytes:
			// 100000 bytes arrive as 65536 and then 34464.
			while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
				if (a_text.size() + static_cast<std::size_t>(in.gcount()) > a_limit.bytes) {
					return Fail(a_problem, overLimit);
				}
				a_text.append(chunk, static_cast<std::size_t>(in.gcount()));
			}
			// Reaching the end also sets the fail bit, so only bad tells a broken read from a
			// finished one.
			if (in.bad()) {
				return Fail(a_problem, "cannot read the world file: the read failed");
			}
			return true;
		}

		// Fills a_game, which must already be current; the first fault is thrown and leaves it
		// half filled, for the caller to discard.
		void LoadWorld(Game::Impl& a_game, const detail::Json& a_root)
		{
			if (!a_root.is_object()) {
				detail::RefuseKind("", "an object", a_root);
			}
			for (const auto& [key, value] : a_root.items()) {
				// Refusing unknown names keeps a misspelt optional field from passing as an absent
				// one.
				if (key != kPluginsField && key != kSettingsField && key != kFormsField) {
					detail::Refuse(detail::Excerpt(key), "unknown field of the world");
				}
			}
			const auto plugins = a_root.find(kPluginsField);
			if (plugins == a_root.end()) {
				detail::Refuse(std::string(kPluginsField), "missing field");
			}
			// The defaults by reference too: a conditional with a temporary would copy the file's value.
			static const detail::Json noSettings = detail::Json::object();
			static const detail::Json noForms = detail::Json::array();
			const auto                settings = a_root.find(kSettingsField);
			a_game.settings.Load(settings != a_root.end() ? *settings : noSettings);
			const auto forms = a_root.find(kFormsField);
			a_game.world.Load(*plugins, forms != a_root.end() ? *forms : noForms);
		}
	} // namespace

	// A fault of the whole file has no place; otherwise the result reads like "world.json:
	// plugins: missing field".
	std::string WorldError::ToString() const
	{
		return where.empty() ? file + ": " + reason : file + ": " + where + ": " + reason;
	}

	// Takes the place without asking whether it is free; FromJson has to check that first.
	Game::Impl::Impl()
	{
		g_current = this;
	}

	// Members are destroyed after this body, when CurrentGame() already gives null, so
	// GameHeapAllocator::deallocate passes over arrays that go with them. It also runs for a game
	// whose load failed.
	Game::Impl::~Impl()
	{
		detail::PublishGlobals(nullptr);
		g_current = nullptr;
	}

	Game::Impl* detail::CurrentGame() noexcept
	{
		return g_current;
	}

	// FromJson comes here only after a complete load, so the globals never point into a half-built
	// world.
	Game::Game(std::unique_ptr<Impl> a_impl) :
		_impl(std::move(a_impl))
	{
		_impl->owner = this;
		detail::PublishGlobals(_impl.get());
	}

	// Defined here because deleting the Impl needs its full type.
	Game::~Game() = default;

	Game* Game::Current() noexcept
	{
		return g_current ? g_current->owner : nullptr;
	}

	std::unique_ptr<Game> Game::Load(const std::filesystem::path& a_worldFile, WorldError& a_error, const WorldFileLimit& a_limit)
	{
		std::string text;
		std::string problem;
		if (!ReadWorldFile(a_worldFile, a_limit, text, problem)) {
			a_error = { a_worldFile.string(), "", std::move(problem) };
			return nullptr;
		}
		return FromJson(text, a_error, a_worldFile.string());
	}

	std::unique_ptr<Game> Game::FromJson(std::string_view a_json, WorldError& a_error, std::string a_fileName)
	{
		// Must come before the Impl is made: its constructor would replace g_current and its
		// destructor would clear it, cutting off the running game.
		if (g_current) {
			// The call sites and the globals belong to the running game.
			a_error = { std::move(a_fileName), "", "another game is running; only one game exists at a time" };
			return nullptr;
		}
		auto impl = std::make_unique<Impl>();
		impl->fileName = a_fileName;
		try {
			LoadWorld(*impl, detail::ReadJsonDocument(a_json));
		} catch (const detail::WorldFault& fault) {
			a_error = { std::move(a_fileName), fault.where, fault.reason };
			return nullptr;
		} catch (const std::exception& e) {
			a_error = { std::move(a_fileName), "", e.what() };
			return nullptr;
		}
		return std::unique_ptr<Game>(new Game(std::move(impl)));
	}

	std::string Game::ToJson() const
	{
		detail::Json root = detail::Json::object();
		root[std::string(kPluginsField)] = _impl->world.PluginsToJson();
		root[std::string(kSettingsField)] = _impl->settings.ToJson();
		root[std::string(kFormsField)] = _impl->world.FormsToJson();
		try {
			return root.dump(2);
		} catch (const detail::Json::exception& e) {
			// The exception does not give a path, so the tree is searched again, at a cost paid
			// only on failure.
			throw std::runtime_error(UnwritablePlace(root, "") + ": " + e.what());
		}
	}

	// The world is turned into text first and the file replaced only by the whole text, so that no
	// failure leaves the file (which may be the world read at the start) empty or cut short.
	bool Game::WriteJson(const std::filesystem::path& a_file, std::string& a_error) const
	{
		std::string text;
		try {
			text = ToJson() + '\n';
		} catch (const std::exception& e) {
			a_error = std::string("the world cannot be written as JSON: ") + e.what();
			return false;
		}
		return detail::ReplaceFile(a_file, text, a_error);
	}

	std::int64_t Game::RunDataLoaded(std::int64_t a_argument)
	{
		return _impl->callSites.RunDataLoaded(a_argument);
	}

	Game::ResetResult Game::RunDataReset(std::int64_t a_argument)
	{
		return _impl->callSites.RunDataReset(a_argument);
	}

	Game::CallRecord Game::Called(CallSite a_site) const
	{
		return _impl->callSites.Called(a_site);
	}
	void Game::DuringGameCall(CallSite a_site, std::function<void()> a_work)
	{
		_impl->callSites.DuringCall(a_site, std::move(a_work));
	}
	std::uint8_t* Game::CallSiteBytes(CallSite a_site) noexcept
	{
		return _impl->callSites.Bytes(a_site);
	}
	std::uintptr_t Game::CallTarget(CallSite a_site) const noexcept
	{
		return _impl->callSites.Target(a_site);
	}

	const std::vector<std::string>& Game::ConsoleLines() const noexcept
	{
		return _impl->console.Lines();
	}
	const std::vector<MessageBoxRecord>& Game::MessageBoxes() const noexcept
	{
		return _impl->messageBoxes.Shown();
	}
	void Game::OnConsoleLine(std::function<void(const std::string&)> a_observer)
	{
		_impl->console.Observe(std::move(a_observer));
	}
	void Game::ForgetConsoleLines()
	{
		_impl->console.Forget();
	}
	void Game::OnMessageBox(std::function<void(const MessageBoxRecord&)> a_observer)
	{
		_impl->messageBoxes.Observe(std::move(a_observer));
	}
	std::size_t Game::OpenMessageBoxData() const
	{
		return _impl->messageBoxes.Open();
	}

	HeapStats Game::Heap() const noexcept
	{
		return _impl->heap.Stats();
	}
	void Game::RefuseAllocations(std::size_t a_count) noexcept
	{
		_impl->heap.RefuseNext(a_count);
	}
	bool Game::IsLiveHeapBlock(const void* a_block) const
	{
		return _impl->heap.IsLive(a_block);
	}
	std::size_t Game::StringReferences(std::string_view a_text) const
	{
		return _impl->strings.References(a_text);
	}

	RE::TESForm* Game::FindByEditorID(std::string_view a_editorID) const
	{
		return _impl->world.ByEditorID(a_editorID);
	}
	RE::TESForm* Game::FindByFormID(std::uint32_t a_formID) const
	{
		return _impl->world.ByFormID(a_formID);
	}
	std::size_t Game::EditorIDLookups() const noexcept
	{
		return _impl->world.EditorIDLookups();
	}
	std::size_t Game::FormIDLookups() const noexcept
	{
		return _impl->world.FormIDLookups();
	}
	int Game::FormArrayLockDepth(RE::FormType a_type) const
	{
		return _impl->world.LockDepth(static_cast<std::uint8_t>(a_type));
	}

	std::optional<std::string> Game::SettingAsText(std::string_view a_name) const
	{
		return _impl->settings.AsText(a_name);
	}

	// Zero also stands for a name that is not found, so it does not prove that the setting exists.
	int Game::SettingChangedCount(std::string_view a_name) const
	{
		const auto* setting = _impl->settings.Find(a_name);
		return setting ? setting->changedNotifications : 0;
	}

	int Game::SettingValueCallbackCount(std::string_view a_name) const
	{
		const auto* setting = _impl->settings.Find(a_name);
		return setting ? setting->valueCallbacks : 0;
	}

	// Holds the misuse that the published functions record instead of crashing; a copy, so it can
	// outlive the game.
	std::vector<std::string> Game::Faults() const
	{
		return _impl->faults.Lines();
	}
} // namespace sim
