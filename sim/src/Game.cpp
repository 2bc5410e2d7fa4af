#include "sim/Game.h"

#include <fstream>
#include <sstream>

#include "GameImpl.h"
#include "JsonValues.h"

namespace sim
{
	namespace
	{
		Game::Impl* g_current{ nullptr };

		constexpr std::string_view kPluginsField = "plugins";
		constexpr std::string_view kSettingsField = "settings";
		constexpr std::string_view kFormsField = "forms";

		// "line 3, column 7" for the byte the JSON reader stopped at.
		std::string PositionOf(std::string_view a_text, std::size_t a_byte)
		{
			const std::size_t end = std::min(a_byte, a_text.size());
			std::size_t       line = 1;
			std::size_t       lineStart = 0;
			for (std::size_t i = 0; i + 1 < end; ++i) {
				if (a_text[i] == '\n') {
					++line;
					lineStart = i + 1;
				}
			}
			return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart);
		}

		// The reader's message without its own prefix and position.
		std::string ParseProblem(const std::string& a_message)
		{
			const auto column = a_message.find("column ");
			const auto colon = column == std::string::npos ? a_message.find(": ") : a_message.find(": ", column);
			return colon == std::string::npos ? a_message : a_message.substr(colon + 2);
		}

		void LoadWorld(Game::Impl& a_game, const detail::Json& a_root)
		{
			if (!a_root.is_object()) {
				detail::RefuseKind("", "an object", a_root);
			}
			for (const auto& [key, value] : a_root.items()) {
				if (key != kPluginsField && key != kSettingsField && key != kFormsField) {
					detail::Refuse(key, "unknown field of the world");
				}
			}
			const auto plugins = a_root.find(kPluginsField);
			if (plugins == a_root.end()) {
				detail::Refuse(std::string(kPluginsField), "missing field");
			}
			const auto settings = a_root.find(kSettingsField);
			a_game.settings.Load(settings != a_root.end() ? *settings : detail::Json::object());
			const auto forms = a_root.find(kFormsField);
			a_game.world.Load(*plugins, forms != a_root.end() ? *forms : detail::Json::array());
		}
	} // namespace

	std::string WorldError::ToString() const
	{
		return where.empty() ? file + ": " + reason : file + ": " + where + ": " + reason;
	}

	Game::Impl::Impl()
	{
		g_current = this;
	}

	Game::Impl::~Impl()
	{
		detail::PublishGlobals(nullptr);
		g_current = nullptr;
	}

	Game::Impl* detail::CurrentGame() noexcept
	{
		return g_current;
	}

	Game::Game(std::unique_ptr<Impl> a_impl) :
		_impl(std::move(a_impl))
	{
		_impl->owner = this;
		detail::PublishGlobals(_impl.get());
	}

	Game::~Game() = default;

	Game* Game::Current() noexcept
	{
		return g_current ? g_current->owner : nullptr;
	}

	std::unique_ptr<Game> Game::Load(const std::filesystem::path& a_worldFile, WorldError& a_error)
	{
		std::ifstream      in(a_worldFile, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		if (!in) {
			a_error = { a_worldFile.string(), "", "cannot read the world file" };
			return nullptr;
		}
		return FromJson(text.str(), a_error, a_worldFile.string());
	}

	std::unique_ptr<Game> Game::FromJson(std::string_view a_json, WorldError& a_error, std::string a_fileName)
	{
		if (g_current) {
			// The call sites and the globals belong to the running game.
			a_error = { std::move(a_fileName), "", "another game is running; only one game exists at a time" };
			return nullptr;
		}
		auto impl = std::make_unique<Impl>();
		impl->fileName = a_fileName;
		try {
			const auto root = detail::Json::parse(a_json.begin(), a_json.end());
			LoadWorld(*impl, root);
		} catch (const detail::Json::parse_error& e) {
			a_error = { std::move(a_fileName), PositionOf(a_json, e.byte), "not valid JSON: " + ParseProblem(e.what()) };
			return nullptr;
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
		return root.dump(2);
	}

	bool Game::WriteJson(const std::filesystem::path& a_file, std::string& a_error) const
	{
		std::ofstream out(a_file, std::ios::binary | std::ios::trunc);
		out << ToJson() << '\n';
		out.flush();
		if (!out) {
			a_error = "cannot write " + a_file.string();
			return false;
		}
		return true;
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

	std::vector<std::string> Game::Faults() const
	{
		return _impl->faults.Lines();
	}
} // namespace sim
