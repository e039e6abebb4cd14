/*
 * Runs a program as a child process with redirected streams and optional limits, and measures it.
 * RunChild prepares the argument array and forks; the child sets up its handles, directory and
 * limits and then becomes the program, while the parent waits and fills the result from the wait
 * status and resource usage. A failed open, dup2, chdir, limit or exec in the child shows up as
 * exit status 127, just as if the program had returned it.
 */
#include "textio/child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace textio {
namespace {

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

double Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void BecomeProgram(char* const* argv, const std::string& directory,
                                const std::string& output_path, const std::string& error_path,
                                const ChildLimits& limits) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC;
  // "-": the handle is closed when the program starts.
  const bool close_output = output_path == "-";
  const bool close_error = error_path == "-";
  const int input = ::open("/dev/null", O_RDONLY);
  // Opened before the chdir below, so relative output and error paths start from the caller's
  // directory, while a relative argv[0] is looked up in the new one.
  const int output =
      close_output ? ::open("/dev/null", O_WRONLY) : ::open(output_path.c_str(), kFlags, 0644);
  const int error =
      error_path.empty() || close_error ? STDERR_FILENO : ::open(error_path.c_str(), kFlags, 0644);
  if (input < 0 || output < 0 || error < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
      ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(error, STDERR_FILENO) < 0 ||
      ::chdir(directory.c_str()) != 0) {
    ::_exit(127);
  }
  if (close_output) ::close(STDOUT_FILENO);
  if (close_error) ::close(STDERR_FILENO);
  // Only 0, 1 and 2 go on: a limit on open files then counts the program's own files alone.
  ::close_range(STDERR_FILENO + 1, UINT_MAX, 0);
  if (limits.open_files > 0) {
    const rlimit files{static_cast<rlim_t>(limits.open_files),
                       static_cast<rlim_t>(limits.open_files)};
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(127);
  }
  // Soft and hard limit are equal, so an unprivileged program cannot raise its own bound; 0 leaves
  // the inherited limit.
  if (limits.address_space_bytes > 0) {
    const rlimit space{static_cast<rlim_t>(limits.address_space_bytes),
                       static_cast<rlim_t>(limits.address_space_bytes)};
    if (::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(127);
  }
  ::execv(argv[0], argv);
  ::_exit(127);
}

// Blocks when there is no time limit, so that a measured wall time is not rounded up to a
// polling step.
pid_t WaitForChild(pid_t child, int& status, rusage& usage, const ChildLimits& limits,
                   bool& timed_out) {
  if (limits.wall_seconds <= 0) {
    pid_t waited;
    do {
      waited = ::wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    return waited;
  }
  const double deadline = Now() + limits.wall_seconds;
  const timespec pause{0, 1'000'000};  // 1 ms
  for (;;) {
    const pid_t waited = ::wait4(child, &status, WNOHANG, &usage);
    // 0 means the child still runs and an interrupted call is retried; anything else, the child's
    // id or a failure, ends the wait.
    if (waited != 0 && !(waited < 0 && errno == EINTR)) return waited;
    if (Now() > deadline) {
      ::kill(child, SIGKILL);
      timed_out = true;
      // The killed child must still be reaped, which also fills status and usage. One that ended
      // between the last poll and the kill counts as timed out all the same.
      return WaitForChild(child, status, usage, ChildLimits{}, timed_out);
    }
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& directory,
                  const std::string& output_path, const ChildLimits& limits,
                  const std::string& error_path) {
  // execv takes writable char pointers, hence the copy. It is made before the fork because
  // allocating in the child would not be async-signal-safe, and words must stay unchanged while
  // pointers refers into it.
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);

  ChildRun run;
  const double start = Now();
  const pid_t child = ::fork();
  if (child < 0) return run;
  if (child == 0) BecomeProgram(pointers.data(), directory, output_path, error_path, limits);
  int status = 0;
  rusage usage{};
  const pid_t waited = WaitForChild(child, status, usage, limits, run.timed_out);
  run.wall_seconds = Now() - start;
  // When the wait fails, status and usage hold nothing usable, so only the wall time and the
  // time-out mark are reported.
  if (waited != child) return run;
  run.exited = WIFEXITED(status);
  if (run.exited) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.cpu_seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

}  // namespace textio
