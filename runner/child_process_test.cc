// Starting a program: its own process group, null standard handles, and exit status 127 for a
// program that cannot be started.
#include "runner/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "textio/scratch_directory.h"

namespace runner {
namespace {

// The exit status of `command`, or -1 when it was not started or did not exit.
int ExitStatusOf(const std::vector<std::string>& command) {
  sigset_t mask;
  sigemptyset(&mask);
  const pid_t child = StartInOwnGroup(command, mask);
  if (child < 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StartInOwnGroup, TheProgramGetsNullHandlesAndAGroupOfItsOwn) {
  const textio::ScratchDirectory scratch;
  // Each mode exits with 0 only when what it checks holds.
  EXPECT_EQ(ExitStatusOf({RUNNER_TEST_PROGRAM, "check-handles"}), 0)
      << "standard input, output and error are /dev/null, and nothing else is open";
  EXPECT_EQ(ExitStatusOf({RUNNER_TEST_PROGRAM, "check-group"}), 0)
      << "the program leads its own group";
  EXPECT_EQ(ExitStatusOf({RUNNER_TEST_PROGRAM, "exit", "42"}), 42);
}

TEST(StartInOwnGroup, AProgramThatCannotBeStartedEndsWith127) {
  const textio::ScratchDirectory scratch;
  textio::WriteBytes("not_executable", "#!/bin/sh\nexit 0\n");
  const std::vector<std::string> names = {"no_such_program_anywhere", "./no_such_program", "",
                                          "./not_executable", "."};
  for (const std::string& name : names) EXPECT_EQ(ExitStatusOf({name}), kCannotStart) << name;
  EXPECT_EQ(ExitStatusOf({}), -1) << "no program at all starts no process";
}

}  // namespace
}  // namespace runner
