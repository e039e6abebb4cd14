#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "contest/process_host.h"

namespace contest {
namespace {

// Reads the parent's id from /proc/<pid>/stat; the command name before it may hold any bytes,
// so the fields are counted from its closing parenthesis.
pid_t ParentOf(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos || name_end + 4 >= text.size()) return 0;
  // ") S 1234 ...": state, then the parent.
  return static_cast<pid_t>(std::strtol(text.c_str() + name_end + 4, nullptr, 10));
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return children;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    if (ParentOf(entry->d_name) == parent) {
      children.push_back(static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10)));
    }
  }
  ::closedir(proc);
  return children;
}

// Runs in the child between fork and exec. The step dies with the driver, so that a driver that
// crashes leaves no runner behind to write into a pair's folder while the next run uses it.
[[noreturn]] void BecomeStep(const StepCommand& step, char* const* argv, pid_t parent, int report) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  ::setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  for (int number : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(number, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int input = ::open("/dev/null", O_RDONLY);
  const int output = ::open(step.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input >= 0 && output >= 0 && ::chdir(step.directory.c_str()) == 0 && ::dup2(input, 0) == 0 &&
      ::dup2(output, 1) == 1 && ::dup2(output, 2) == 2) {
    if (input > 2) ::close(input);
    if (output > 2) ::close(output);
    ::execv(argv[0], argv);
  }
  const int error = errno;
  [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
  ::_exit(127);
}

StepEnd EndOf(int status) {
  StepEnd end;
  end.started = true;
  if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

class PosixProcessHost : public ProcessHost {
 public:
  PosixProcessHost() {
    sigemptyset(&held_);
    for (int number : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&held_, number);
    sigprocmask(SIG_BLOCK, &held_, &caller_mask_);
    // Orphans of the steps (a contestant's program whose runner was killed) come to this
    // process instead of init, so that EndEverything finds them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }

  ~PosixProcessHost() override { sigprocmask(SIG_SETMASK, &caller_mask_, nullptr); }

  long Start(const StepCommand& step, std::string& failure) override {
    std::vector<char*> argv;
    for (const std::string& argument : step.argv)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child reports a failed exec through this pipe; a successful exec closes it empty.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
      failure = std::string("no pipe: ") + std::strerror(errno);
      return 0;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) BecomeStep(step, argv.data(), parent, report[1]);
    const int fork_error = errno;
    ::close(report[1]);
    int child_error = 0;
    const bool exec_failed =
        pid > 0 && ::read(report[0], &child_error, sizeof child_error) == sizeof child_error;
    ::close(report[0]);
    if (pid < 0 || exec_failed) {
      if (exec_failed) ::waitpid(pid, nullptr, 0);
      failure = step.argv[0] + ": " + std::strerror(pid < 0 ? fork_error : child_error);
      return 0;
    }
    running_.insert(pid);
    return pid;
  }

  WaitEvent Wait(std::chrono::milliseconds timeout) override {
    const auto deadline = Now() + timeout;
    for (;;) {
      int status = 0;
      pid_t pid = 0;
      while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
        // Orphans that came to this process end here too; only the steps are reported.
        if (running_.erase(pid) != 0) return {WaitResult::kStepEnded, pid, EndOf(status)};
      }
      const auto left = deadline - Now();
      if (left <= std::chrono::steady_clock::duration::zero()) return {};
      const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      const timespec wait_time{static_cast<time_t>(nanoseconds / 1'000'000'000),
                               static_cast<long>(nanoseconds % 1'000'000'000)};
      const int signal = ::sigtimedwait(&held_, nullptr, &wait_time);
      if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP) {
        return {WaitResult::kStopAsked, 0, {}};
      }
    }
  }

  void AskToEnd(long id) override { ::kill(-static_cast<pid_t>(id), SIGTERM); }

  void EndEverything() override {
    for (pid_t pid : running_) ::kill(-pid, SIGKILL);
    running_.clear();
    for (;;) {
      int status = 0;
      const pid_t ended = ::waitpid(-1, &status, WNOHANG);
      if (ended > 0) continue;
      if (ended < 0 && errno == ECHILD) return;
      // Some child still lives: kill each with its group, then wait for one to end, which may
      // hand this process the orphans it leaves.
      for (pid_t child : ChildrenOf(::getpid())) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
      }
      ::waitpid(-1, &status, 0);
    }
  }

  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }

 private:
  sigset_t held_{};
  sigset_t caller_mask_{};
  std::set<pid_t> running_;
};

}  // namespace

std::unique_ptr<ProcessHost> MakePosixProcessHost() { return std::make_unique<PosixProcessHost>(); }

}  // namespace contest
