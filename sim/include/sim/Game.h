#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <RE/TESForm.h>

#include "sim/AddressLibrary.h"

// The simulated game process: the world of records read from a world file, and the game's side of
// every service the plugin calls through the address library. One game exists at a time, because the
// address table points at its globals.
namespace sim
{
	// A world file that cannot be used: which file, where in it, and why.
	struct WorldError
	{
		std::string file;
		std::string where; // e.g. "forms[3].id"
		std::string reason;

		[[nodiscard]] std::string ToString() const; // "world.json: forms[3].id: not a hexadecimal form id"
	};

	// How large a world file Game::Load reads; a larger one is refused before it is read whole.
	struct WorldFileLimit
	{
		static constexpr std::uintmax_t kDefaultBytes = std::uintmax_t{ 256 } * 1024 * 1024;

		std::uintmax_t bytes{ kDefaultBytes };
		std::string    raisedBy; // what the refusal tells the user raises the limit, e.g. an option
	};

	struct MessageBoxRecord
	{
		std::string title;
		std::string body;
	};

	// Counters of the game heap, for tests that check what the plugin gave back.
	struct HeapStats
	{
		std::size_t liveBlocks;
		std::size_t allocations;
		std::size_t frees;
		std::size_t badFrees; // double frees and frees of blocks the heap never gave out
		std::size_t refused;  // allocations refused on purpose (see Game::RefuseAllocations)
	};

	enum class CallSite
	{
		BeforeDataReset,
		AfterDataReset,
		DataLoaded,
	};

	class Game
	{
	public:
		// Builds the game from a world file or text. Fails with the file, the place and the reason.
		static std::unique_ptr<Game> Load(const std::filesystem::path& a_worldFile, WorldError& a_error, const WorldFileLimit& a_limit = {});
		static std::unique_ptr<Game> FromJson(std::string_view a_json, WorldError& a_error, std::string a_fileName = "world.json");
		~Game();
		Game(const Game&) = delete;
		Game& operator=(const Game&) = delete;

		// The running game, if any.
		static Game* Current() noexcept;

		// Writes the address-library file under a_gameDir, so a plugin loaded after it resolves its
		// identifiers to this game's functions and globals. The players' file is packed; the indexed
		// layout is there for tests that check a plugin reads both.
		void PublishAddressTable(const std::filesystem::path& a_gameDir, AddressLibraryFormat a_format = AddressLibraryFormat::Packed) const;

		// The world in the world-file format, with every change the plugin made.
		[[nodiscard]] std::string ToJson() const;
		bool                      WriteJson(const std::filesystem::path& a_file, std::string& a_error) const;

		// The game's paths that go through the hooked call sites, decoded from the site bytes the way
		// the processor would.
		std::int64_t RunDataLoaded(std::int64_t a_argument);
		struct ResetResult
		{
			bool         before;
			std::int64_t after;
		};
		ResetResult RunDataReset(std::int64_t a_argument);

		// What the game's own functions behind the call sites saw (argument of their last call and how
		// often they ran), so tests can check that hooks pass calls through unchanged.
		struct CallRecord
		{
			std::int64_t lastArgument{ 0 };
			int          calls{ 0 };
		};
		[[nodiscard]] CallRecord Called(CallSite a_site) const;
		// Runs a_work inside the game's own function behind a site each time the game's code gets
		// there, to see what another plugin would see at that moment of a reset.
		void DuringGameCall(CallSite a_site, std::function<void()> a_work);
		// The five bytes at a call site; tests may change them to simulate another game build.
		[[nodiscard]] std::uint8_t* CallSiteBytes(CallSite a_site) noexcept;
		// Where the call at a site currently goes.
		[[nodiscard]] std::uintptr_t CallTarget(CallSite a_site) const noexcept;

		// Console lines and message boxes, recorded in order; observers see them as they happen.
		[[nodiscard]] const std::vector<std::string>&      ConsoleLines() const noexcept;
		[[nodiscard]] const std::vector<MessageBoxRecord>& MessageBoxes() const noexcept;
		void                                               OnConsoleLine(std::function<void(const std::string&)> a_observer);
		void                                               OnMessageBox(std::function<void(const MessageBoxRecord&)> a_observer);
		// Forgets the console lines recorded so far (the observer stays), so that a long run keeps its
		// memory flat.
		void ForgetConsoleLines();
		// Message-box data built and not destroyed yet.
		[[nodiscard]] std::size_t OpenMessageBoxData() const;

		[[nodiscard]] HeapStats Heap() const noexcept;
		// The next a_count allocations from the game heap fail.
		void RefuseAllocations(std::size_t a_count) noexcept;
		// Whether a block is one the heap gave out and has not taken back.
		[[nodiscard]] bool IsLiveHeapBlock(const void* a_block) const;
		// References held on a pooled string's text (0 when it is not in the pool).
		[[nodiscard]] std::size_t StringReferences(std::string_view a_text) const;

		// Forms of the world.
		[[nodiscard]] RE::TESForm* FindByEditorID(std::string_view a_editorID) const;
		[[nodiscard]] RE::TESForm* FindByFormID(std::uint32_t a_formID) const;
		// How often the plugin asked the game for a form (by editor ID, by form ID).
		[[nodiscard]] std::size_t EditorIDLookups() const noexcept;
		[[nodiscard]] std::size_t FormIDLookups() const noexcept;
		// How deep the form array of a type is locked now (0 when it is free).
		[[nodiscard]] int FormArrayLockDepth(RE::FormType a_type) const;

		// Game settings by name: numbers and bools as the world file writes them, a string setting's
		// text as it stands (without quotes).
		[[nodiscard]] std::optional<std::string> SettingAsText(std::string_view a_name) const;
		// How often the game was told that a setting changed, and how often its value-changed virtual
		// function ran.
		[[nodiscard]] int SettingChangedCount(std::string_view a_name) const;
		[[nodiscard]] int SettingValueCallbackCount(std::string_view a_name) const;

		// What the plugin did that the real game would not have survived or would have leaked: bad frees,
		// releases of strings it does not hold, unbalanced unlocks, misused message boxes, a call site
		// that holds no CALL. The game records each and carries on.
		[[nodiscard]] std::vector<std::string> Faults() const;

		struct Impl;

	private:
		explicit Game(std::unique_ptr<Impl> a_impl);
		std::unique_ptr<Impl> _impl;
	};
} // namespace sim
