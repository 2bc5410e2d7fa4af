#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "support/Harness.h"
#include "support/Text.h"

// Shared by the end-to-end tests of the patch-file store, the line processor, the game-settings
// section and the exported functions: a game folder with patch files and the built plugin loaded in
// this process, plus the few text checks they all need.
namespace ptest
{
	namespace fs = std::filesystem;

	using vtest::At;
	using vtest::Contains;
	using vtest::Count;

	inline constexpr std::string_view kDebugIni = "[Settings]\nbDebugMode=1\nbShowWarningsIfFormNotBuilt=1\n";
	inline constexpr std::string_view kQuietIni = "[Settings]\nbDebugMode=0\n";

	// The console's error reports, without the lines that debug mode prints at every pass.
	inline std::vector<std::string> Reports(const std::vector<std::string>& a_console)
	{
		std::vector<std::string> reports;
		std::ranges::copy_if(a_console, std::back_inserter(reports), [](const std::string& a_line) { return a_line.starts_with("ERROR"); });
		return reports;
	}

	// The hash under which the plugin knows a section, modifier or filter name (the log prints it).
	constexpr std::uint32_t NameHash(std::string_view a_name) noexcept
	{
		std::uint32_t hash = 5381;
		for (const char c : a_name) {
			hash = (hash * 33) ^ static_cast<unsigned char>(c);
		}
		return hash;
	}
	static_assert(NameHash("Weapon") == 0xBE2C2007);

	// The shortest text of a float, as the simulated game writes float settings.
	inline std::string FloatText(float a_value)
	{
		char       text[32];
		const auto end = std::to_chars(text, text + sizeof(text), a_value).ptr;
		return { text, end };
	}

	// One form of a world file; a_members is extra JSON members, e.g. R"("value":5)".
	struct WorldForm
	{
		std::string   type;
		std::uint32_t localID;
		std::string   editorID;
		std::string   members;
	};

	// A world of one plugin, Starfield.esm (load index 0), so a form's ID is its local ID.
	inline std::string MakeWorld(const std::vector<WorldForm>& a_forms, std::string_view a_settings = "{}")
	{
		std::string forms;
		for (const auto& form : a_forms) {
			forms += forms.empty() ? "" : ",";
			forms += fmt::format(R"({{"type":"{}","plugin":"Starfield.esm","id":"{:06X}","editorID":"{}"{}{}}})", form.type, form.localID,
								 form.editorID, form.members.empty() ? "" : ",", form.members);
		}
		return fmt::format(R"({{"plugins":["Starfield.esm"],"settings":{},"forms":[{}]}})", a_settings, forms);
	}

	using ProcessFileByID = double (*)(unsigned int);
	using ProcessFileByName = double (*)(const char*);
	using IsFileLoaded = double (*)(const char*);
	using ExecuteLines = double (*)(const char*, unsigned int);
	struct PluginData
	{
		std::uint32_t reserved;
		std::uint32_t version;
		std::uint32_t build;
	};
	using GetPluginVersionData = const PluginData* (*)();

	// What a piece of work added to the log and the console.
	struct Output
	{
		std::string              log;
		std::vector<std::string> console;

		[[nodiscard]] bool HasConsoleLine(std::string_view a_line) const
		{
			return std::ranges::find(console, a_line) != console.end();
		}
	};

	// A console report without its "ERROR in file ..., line N - " head.
	[[nodiscard]] inline std::string ReportText(const std::string& a_line)
	{
		const auto head = a_line.find(" - ");
		return head == std::string::npos ? a_line : a_line.substr(head + 3);
	}

	// The console's reports without their heads.
	[[nodiscard]] inline std::vector<std::string> ReportTexts(const Output& a_out)
	{
		std::vector<std::string> texts;
		for (const auto& line : Reports(a_out.console)) {
			texts.push_back(ReportText(line));
		}
		return texts;
	}

	// The report of a modifier name that the form's type does not know (a_typeName: the game's name of
	// the type, the world's four letters): a line with a made-up modifier shows that it reached the
	// form's switch.
	inline std::string UnknownModifierReport(std::string_view a_typeName, std::uint32_t a_formID)
	{
		return fmt::format("Modifier is not valid for {}, formID>>{:08X}", a_typeName, a_formID);
	}

	// The report of a form found under a name whose type is not the one the value takes.
	inline std::string WrongType(std::string_view a_editorID, int a_type, int a_category)
	{
		return fmt::format("Found form <{}> type {} is not equal to category it should be in in>>{}", a_editorID, a_type, a_category);
	}

	// A game folder with a settings file and patch files, and the plugin loaded into a simulated game.
	class Session
	{
	public:
		explicit Session(std::string_view a_ini = kDebugIni)
		{
			if (!a_ini.empty()) {
				folder.WriteIni(a_ini);
			}
		}

		void Patch(std::string_view a_name, std::string_view a_text) const { folder.WritePatch(a_name, a_text); }

		// Loads the plugin (SFSE mode); the patch folder is read now.
		vtest::LoadedPlugin& Start(std::string_view a_world = vtest::kMinimalWorld)
		{
			plugin = std::make_unique<vtest::LoadedPlugin>(folder, a_world);
			EXPECT_TRUE(plugin->Load()) << Log();
			return *plugin;
		}
		// Loads and delivers the data-loaded message: start-up and the first pass.
		vtest::LoadedPlugin& StartAndPass(std::string_view a_world = vtest::kMinimalWorld)
		{
			Start(a_world);
			plugin->DataLoaded();
			return *plugin;
		}

		[[nodiscard]] sim::Game&  game() const { return plugin->game(); }
		[[nodiscard]] std::string Log() const { return folder.ReadLog(); }

		template <class F>
		[[nodiscard]] F Export(const char* a_name) const
		{
			return plugin->Export<F>(a_name);
		}

		// Runs a_work and returns what it added to the log and the console.
		template <class Work>
		Output Capture(Work&& a_work) const
		{
			const std::size_t logBefore = Log().size();
			const std::size_t consoleBefore = game().ConsoleLines().size();
			a_work();
			const auto& console = game().ConsoleLines();
			return { Log().substr(logBefore), { console.begin() + static_cast<std::ptrdiff_t>(consoleBefore), console.end() } };
		}

		// Runs patch text at once through fn_ext_ExecuteLines, as another plugin would.
		Output RunText(std::string_view a_text) const
		{
			const std::string text(a_text);
			return Capture([&] { EXPECT_EQ(Export<ExecuteLines>("fn_ext_ExecuteLines")(text.c_str(), 1), 1.0) << text; });
		}

		// Declared first, so the folder outlives the plugin loaded from it.
		vtest::GameFolder                    folder;
		std::unique_ptr<vtest::LoadedPlugin> plugin;
	};

	// Names each test of a table by its case's name.
	inline constexpr auto CaseName = [](const auto& a_info) { return std::string(a_info.param.name); };

	// One session on World for all the tests of a suite, whose tests share its world and its patch
	// state; Base is testing::Test or a parameterised test.
	template <std::string (*World)(), class Base = testing::Test>
	class SuiteSession : public Base
	{
	protected:
		static void SetUpTestSuite()
		{
			session = std::make_unique<Session>();
			session->StartAndPass(World());
		}
		static void TearDownTestSuite() { session.reset(); }

		static inline std::unique_ptr<Session> session;
	};
} // namespace ptest
