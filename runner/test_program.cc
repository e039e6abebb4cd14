// A stand-in for contestants' programs in the runner's tests: each mode shows one way a program
// can end, use time or leave processes behind. Usage: runner_test_program MODE [ARG...].
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Uses `milliseconds` of CPU time; a negative value spins for ever.
void Burn(long milliseconds) {
  const double until = CpuSeconds() + static_cast<double>(milliseconds) / 1000;
  volatile unsigned long work = 0;
  while (milliseconds < 0 || CpuSeconds() < until) work = work + 1;
}

[[noreturn]] void SleepForEver() {
  for (;;) pause();
}

void WritePid(const char* name) {
  FILE* file = std::fopen(name, "w");
  if (file == nullptr) std::_Exit(3);
  std::fprintf(file, "%d\n", static_cast<int>(getpid()));
  std::fclose(file);
}

void WaitForFile(const char* name) {
  struct stat info {};
  while (stat(name, &info) != 0) usleep(1000);
}

bool IsNullDevice(int handle) {
  struct stat null_device {};
  struct stat opened {};
  return stat("/dev/null", &null_device) == 0 && fstat(handle, &opened) == 0 &&
         S_ISCHR(opened.st_mode) && opened.st_rdev == null_device.st_rdev;
}

int CheckStandardHandles() {
  const bool all_null = IsNullDevice(0) && IsNullDevice(1) && IsNullDevice(2);
  const bool nothing_else = fcntl(3, F_GETFD) == -1;
  char byte = 0;
  const bool input_empty = read(0, &byte, 1) == 0;
  return all_null && nothing_else && input_empty ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const char* arg = argc > 2 ? argv[2] : "0";
  if (mode == "exit") return std::atoi(arg);
  if (mode == "signal") {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // The default action, even where a sanitizer has put in its own handler.
    const int signal_number = std::atoi(arg);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    return 2;
  }
  if (mode == "burn") {
    Burn(std::atol(arg));
    return 0;
  }
  if (mode == "sleep") SleepForEver();
  if (mode == "check-handles") return CheckStandardHandles();
  if (mode == "check-group") return getpgrp() == getpid() ? 0 : 1;
  if (mode == "fork-spin") {
    // The child spins while the program itself only waits: all the time is the child's.
    if (fork() == 0) {
      WritePid(arg);
      Burn(-1);
    }
    SleepForEver();
  }
  if (mode == "fork-leave") {
    // The program ends and leaves a child that would run for ever.
    if (fork() == 0) {
      WritePid(arg);
      SleepForEver();
    }
    WaitForFile(arg);
    return 0;
  }
  if (mode == "fork-burn") {
    // A child that the program waits for: its time reaches the runner with the program's.
    const pid_t child = fork();
    if (child == 0) {
      Burn(std::atol(arg));
      std::_Exit(0);
    }
    waitpid(child, nullptr, 0);
    return 0;
  }
  if (mode == "orphan-burn") {
    // A grandchild whose parent ends at once, so nobody in the group reaps it.
    if (fork() == 0) {
      if (fork() == 0) {
        Burn(std::atol(arg));
        WritePid("orphan.done");
        std::_Exit(0);
      }
      std::_Exit(0);
    }
    WaitForFile("orphan.done");
    // The grandchild has written its mark; let it end before the program does.
    usleep(100'000);
    return 0;
  }
  return 2;
}
