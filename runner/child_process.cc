#include "runner/child_process.h"

#include <fcntl.h>
#include <unistd.h>

namespace runner {
namespace {

// Runs in the child between fork and exec, so it calls only async-signal-safe functions.
[[noreturn]] void BecomeProgram(char* const* argv, const sigset_t& signal_mask) {
  setpgid(0, 0);
  // Opening the null device is part of setting up the child's process, not a file of the kit.
  const int null_device = open("/dev/null", O_RDWR);
  if (null_device < 0) _exit(kCannotStart);
  dup2(null_device, STDIN_FILENO);
  dup2(null_device, STDOUT_FILENO);
  dup2(null_device, STDERR_FILENO);
  if (null_device > STDERR_FILENO) close(null_device);
  // Nothing of the runner but the three standard handles reaches the program.
  close_range(STDERR_FILENO + 1, ~0U, 0);
  sigprocmask(SIG_SETMASK, &signal_mask, nullptr);
  execvp(argv[0], argv);
  _exit(kCannotStart);
}

}  // namespace

pid_t StartInOwnGroup(const std::vector<std::string>& command, const sigset_t& child_signal_mask) {
  if (command.empty()) return -1;
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) BecomeProgram(argv.data(), child_signal_mask);
  // Both sides set the group, so that it exists before either of them goes on.
  if (child > 0) setpgid(child, child);
  return child;
}

}  // namespace runner
