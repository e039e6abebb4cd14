// Starting programs through the process seam: their directory and standard handles, a start
// that fails, ending every child with its group, and a stop asked for while signals are held.
#include "process/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace process {
namespace {

using namespace std::chrono_literals;

// Runs `script` with /bin/sh in `directory`, its standard output to the file "out" and its
// standard error as given; the exit status.
int RunScript(const std::string& script, const std::string& directory, int error) {
  StartRequest request;
  request.command = {"/bin/sh", "-c", script};
  request.directory = directory;
  request.output = OpenOutputFile("out");
  request.error = error;
  EXPECT_GE(request.output, 0);
  const Started started = Start(request);
  CloseHandle(request.output);
  EXPECT_GT(started.pid, 0);
  const std::optional<Ended> ended = WaitToEnd(started.pid);
  return ended && !ended->signalled ? ended->code : -1;
}

TEST(Start, RunsTheProgramInItsDirectoryWithTheGivenHandles) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("inner");
  kit_testing::WriteBytes("out", "an older output, longer than the new one");
  EXPECT_EQ(RunScript("pwd; read line || echo no input", "inner", -1), 0);
  EXPECT_EQ(kit_testing::ReadBytes("out"), scratch.path() + "/inner\nno input\n");
  // A closed standard error takes no bytes: the write to it fails.
  EXPECT_EQ(RunScript("echo lost >&2 || echo closed", "", kClosedHandle), 0);
  EXPECT_EQ(kit_testing::ReadBytes("out"), "closed\n");
}

TEST(Start, ReportsAProgramThatCannotStart) {
  const kit_testing::ScratchDirectory scratch;
  for (const char* directory : {".", "no_such_directory"}) {
    StartRequest request;
    request.command = {std::string(directory) == "." ? "./no_such_program" : "/bin/true"};
    request.directory = directory;
    const Started started = Start(request);
    EXPECT_EQ(started.pid, -1) << directory;
    EXPECT_EQ(started.exec_error, ENOENT) << directory;
    EXPECT_FALSE(WaitToEnd().has_value()) << directory << ": the failed child was reaped";
  }
}

TEST(EndAllChildren, KillsEachRunningChildWithItsGroupAndReapsThemAll) {
  // The shell's own child comes back here when the shell ends, and is reaped too.
  BecomeReaperOfDescendants();
  StartRequest request;
  request.command = {"/bin/sh", "-c", "sleep 60 & sleep 60"};
  request.own_group = true;
  const Started running = Start(request);
  ASSERT_GT(running.pid, 0);
  EXPECT_TRUE(EndAllChildren());
  EXPECT_FALSE(EndAllChildren()) << "nothing was left running";
  EXPECT_FALSE(Exists(running.pid, true)) << "the group's other sleeper ended too";
  EXPECT_FALSE(WaitToEnd()) << "no child is left";
}

// What another process's children and the users of running processes are, as the runner asks of
// a box's keeper and of what killed runners left: a child is found by its parent's id, a process
// of a user by that user's id (root started it as that user), and neither once it has ended.
TEST(OtherProcesses, ChildrenAndUsersOfRunningProcessesAreFound) {
  StartRequest request;
  request.command = {"/bin/sleep", "60"};
  constexpr uid_t kUser = 59990;  // no box's user, which a runner might end
  const bool as_user = getuid() == 0;
  if (as_user) request.identity = Identity{kUser, kUser};
  const Started sleeper = Start(request);
  ASSERT_GT(sleeper.pid, 0);
  const std::vector<pid_t> children = ChildrenOf(getpid());
  EXPECT_NE(std::find(children.begin(), children.end(), sleeper.pid), children.end());
  const uid_t user = as_user ? kUser : getuid();
  EXPECT_EQ(UsersWithProcesses(user, user), std::vector<uid_t>{user});
  Kill(sleeper.pid);
  WaitToEnd(sleeper.pid);
  const std::vector<pid_t> after = ChildrenOf(getpid());
  EXPECT_EQ(std::find(after.begin(), after.end(), sleeper.pid), after.end());
  if (as_user) {
    EXPECT_TRUE(UsersWithProcesses(kUser, kUser).empty());
  }
  EXPECT_TRUE(ChildrenOf(sleeper.pid).empty()) << "an ended process has no children";
}

TEST(HeldStopSignals, HoldARequestToEndUntilTheWait) {
  HeldStopSignals held;
  AskToEnd(getpid());
  EXPECT_TRUE(held.WaitForStop(5s));
  EXPECT_FALSE(held.WaitForStop(1ms)) << "the request is taken once";
}

}  // namespace
}  // namespace process
