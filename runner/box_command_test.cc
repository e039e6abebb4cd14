// The box's command line: what is bound, copied and hidden.
#include "runner/box_command.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace runner {
namespace {

// True when `words` appear one after the other in `command`.
bool Holds(const std::vector<std::string>& command, const std::vector<std::string>& words) {
  return std::search(command.begin(), command.end(), words.begin(), words.end()) != command.end();
}

TEST(BoxCommand, BindsOnlyWhatTheProgramNeedsAndEndsWithTheKeeper) {
  BoxLayout layout;
  layout.program_handle = 6;
  layout.keeper_handle = 7;
  layout.status_handle = 9;
  layout.file_system_bytes = 4096;
  layout.top_directories = {{"/bin", "usr/bin"}, {"/lib64", ""}};
  layout.inner_command = {"/box/keeper", "--keep-box", "x"};
  const std::vector<std::string> command = BoxCommand(layout);
  ASSERT_FALSE(command.empty());
  EXPECT_EQ(command.front(), "bwrap");
  EXPECT_TRUE(Holds(command, {"--", "/box/keeper", "--keep-box", "x"}));
  EXPECT_TRUE(Holds(command, {"--unshare-all", "--unshare-user", "--disable-userns"}));
  EXPECT_TRUE(Holds(command, {"--ro-bind", "/usr", "/usr"}));
  EXPECT_TRUE(Holds(command, {"--symlink", "usr/bin", "/bin"}));
  EXPECT_TRUE(Holds(command, {"--ro-bind", "/lib64", "/lib64"}));
  EXPECT_TRUE(Holds(command, {"--size", "4096", "--tmpfs", "/box"}));
  // No input is in the box when it is made: the keeper places each test's.
  EXPECT_FALSE(Holds(command, {"--file"}));
  EXPECT_TRUE(Holds(command, {"--perms", "0555", "--ro-bind-data", "6", "/box/program"}));
  EXPECT_TRUE(Holds(command, {"--perms", "0555", "--ro-bind-data", "7", "/box/keeper"}));
  layout.keeper_path = "/usr/bin/timing_runner";
  EXPECT_TRUE(Holds(BoxCommand(layout), {"--ro-bind", "/usr/bin/timing_runner", "/box/keeper"}));
  // The keeper filters the program's calls itself; its own would be refused.
  EXPECT_FALSE(Holds(command, {"--seccomp"}));
  EXPECT_TRUE(Holds(command, {"--cap-add", "CAP_SYS_ADMIN"}));
  // /box itself stays writable only where no test gets a room of its own.
  EXPECT_FALSE(Holds(command, {"--remount-ro", "/box"}));
  layout.room_per_test = true;
  EXPECT_TRUE(Holds(BoxCommand(layout), {"--remount-ro", "/box"}));
  EXPECT_TRUE(Holds(command, {"--chdir", "/box/work"}));
  // Nothing of the host's own places but the system's directories.
  for (const char* hidden : {"/home", "/root", "/tmp", "/etc", "/work"}) {
    EXPECT_FALSE(Holds(command, {"--bind", hidden})) << hidden;
    EXPECT_FALSE(Holds(command, {"--ro-bind", hidden})) << hidden;
  }
}

TEST(BoxCommand, AProgramFoundInThePathIsNotBound) {
  BoxLayout layout;
  layout.inner_command = {"/box/keeper"};
  const std::vector<std::string> command = BoxCommand(layout);
  EXPECT_EQ(std::find(command.begin(), command.end(), "/box/program"), command.end());
}

}  // namespace
}  // namespace runner
