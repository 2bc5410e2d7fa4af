// vessmark-sim's help with world files: the members each form type takes (--list-members), the
// refusal of a member no row has, a world file it cannot read and a --world-out it could not write.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sim/FormLayouts.h>

#include "support/Harness.h"
#include "support/Os.h"
#include "support/Text.h"

namespace
{
	using vtest::Contains;
	using vtest::GameFolder;

	// Runs the host as its own process and returns its exit code and output. An empty list leaves
	// the bare --list-members, which prints every type; a name limits the output to that type.
	vtest::os::ProcessRun ListMembers(const std::vector<std::string>& a_type)
	{
		std::vector<std::string> commandLine{ VESSMARK_HOST_PATH, "--list-members" };
		commandLine.insert(commandLine.end(), a_type.begin(), a_type.end());
		return vtest::os::RunProcess(commandLine);
	}

	// The list is made from the rows the world reader uses: every type and every member of it.
	TEST(HostListMembers, ListsEveryTypeWithItsMembersAndTheirKinds)
	{
		const auto run = ListMembers({});
		// ASSERT stops here on a failed run; otherwise the loops below would add a failure for
		// each type and member.
		ASSERT_EQ(run.exitCode, 0) << run.output;
		for (const auto& layout : sim::FormLayouts()) {
			const std::string heading = std::string(layout.name) + " (" + std::string(layout.signature) + ", form type " +
										std::to_string(static_cast<int>(layout.type)) + ")";
			// A heading has to begin a line. The first one has no newline before it, so
			// starts_with covers that case.
			EXPECT_TRUE(Contains(run.output, "\n" + heading) || run.output.starts_with(heading)) << heading;
			for (const auto& member : layout.members) {
				// The space after the name makes it match whole: "value" is not satisfied by a
				// longer name that starts with it.
				EXPECT_TRUE(Contains(run.output, "\n  " + std::string(member.name) + " ")) << layout.name << "." << member.name;
			}
		}
	}

	TEST(HostListMembers, OneTypeShowsNestedRecordsAndKinds)
	{
		const auto run = ListMembers({ "Weapon" });
		ASSERT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(run.output.starts_with("Weapon (WEAP, form type 48)")) << run.output;
		// The indent shows the depth: two spaces for a member of Weapon, four for a record inside
		// weaponData, six for a member of that record.
		for (const char* line : { "\n  keywords ", "array of forms (Keyword)", "\n  weaponData ", "weapon data, null for none",
								  "\n    WeaponDamage ", "\n      attackDamage " }) {
			EXPECT_TRUE(Contains(run.output, line)) << line << "\n"
													<< run.output;
		}
		EXPECT_FALSE(Contains(run.output, "Armor (")) << run.output;

		const auto conditions = ListMembers({ "LVLLItem" });
		EXPECT_TRUE(Contains(conditions.output, "functionIndex") && Contains(conditions.output, "script function: name or row number")) << conditions.output;
	}

	TEST(HostListMembers, UnknownTypeIsAUsageErrorThatNamesTheTypes)
	{
		const auto run = ListMembers({ "Wepon" });
		// A bad command line exits with 2, while the refused worlds and paths in the tests below
		// exit with 1.
		EXPECT_EQ(run.exitCode, 2) << run.output;
		EXPECT_TRUE(Contains(run.output, "--list-members: no form type Wepon (the types: Keyword, Global,")) << run.output;
	}

	TEST(HostWorldFile, UnknownMemberIsRefusedWithTheTypesMembers)
	{
		GameFolder folder;
		const auto run = vtest::RunHost(folder, R"({"plugins": ["Starfield.esm"], "forms": [{"type": "Armor", "plugin": "Starfield.esm", "id": "1", "wieght": 2}]})");
		EXPECT_EQ(run.exitCode, 1) << run.output;
		// The path counts forms from 0. The member list is matched in full, so a member added to
		// Armor's row changes this text too; type, plugin and id are accepted in the form but not
		// listed.
		EXPECT_TRUE(Contains(run.output, "forms[0].wieght: unknown member of Armor (its members: fullName, keywords, weight, value, attachParents; "
										 "vessmark-sim --list-members Armor shows their kinds)"))
			<< run.output;
	}

	TEST(HostWorldFile, MissingWorldFileSaysWhy)
	{
		GameFolder folder;
		const auto missing = (folder.root() / "no-such-world.json").string();
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld, { "--world", missing });
		EXPECT_EQ(run.exitCode, 1) << run.output;
		EXPECT_TRUE(Contains(run.output, missing + ": cannot read the world file: ")) << run.output;
		EXPECT_FALSE(Contains(run.output, "cannot read the world file\n")) << "the reason is missing: " << run.output;
	}

	// Found before the run, so no pass is wasted on a world that could not be written.
	TEST(HostWorldOut, FolderThatIsNotThereIsRefusedBeforeThePluginLoads)
	{
		GameFolder folder;
		// The parent folder is what is missing here, not just the output file.
		const auto target = (folder.root() / "no-such-folder" / "world.json").string();
		const auto run = vtest::RunHost(folder, vtest::kMinimalWorld, { "--world-out", target });
		EXPECT_EQ(run.exitCode, 1) << run.output;
		EXPECT_TRUE(Contains(run.output, "--world-out " + target + ": the folder " + (folder.root() / "no-such-folder").string() + " does not exist"))
			<< run.output;
		// This shows the order: the exit code and message alone would also fit a refusal after
		// loading.
		EXPECT_FALSE(Contains(run.output, "Loading ")) << run.output;
	}
} // namespace
