// The contestants of the realistic contest who do not answer well, one program per kind, chosen
// by CONTESTANT_KIND when built: these are the programs that decide how long a real contest takes
// to judge, since each holds its slot up to a limit.
//   spin     spins on every test: stopped at the CPU limit
//   sleep    sleeps on every test: stopped at the wall-clock limit, holding a slot but no core
//   memory   takes 512 MiB a page at a time: stopped at the memory limit
//   crash    dies of signal 11 at once
//   partial  answers a test whose input has an even number of bytes (with a value no test
//            expects) and spins on the others
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

[[noreturn]] void Spin() {
  volatile unsigned long turns = 0;
  for (;;) turns = turns + 1;
}

[[noreturn]] void Sleep() {
  for (;;) pause();
}

[[noreturn]] void TakeMemory() {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  constexpr std::size_t kMost = 512;
  // Each block is kept where the compiler must assume it is read: clang drops a block that is
  // filled and never used, and the program would take nothing.
  static std::vector<char*> kept;
  for (std::size_t taken = 0; taken < kMost; ++taken) {
    auto* block = static_cast<char*>(std::malloc(kMebibyte));
    if (block == nullptr) break;
    std::memset(block, 1, kMebibyte);
    kept.push_back(block);
  }
  Sleep();
}

[[noreturn]] void Crash() {
  signal(SIGSEGV, SIG_DFL);
  raise(SIGSEGV);
  _exit(1);
}

// The input's size, whichever task's it is; -1 when there is none.
long InputBytes(const char* input) {
  const int handle = open(input, O_RDONLY);
  if (handle < 0) return -1;
  const long bytes = lseek(handle, 0, SEEK_END);
  close(handle);
  return bytes;
}

int AnswerSomeAndSpinOnOthers() {
  for (const char* task : {"kelpa", "rux"}) {
    const char* input = std::strcmp(task, "kelpa") == 0 ? "kelpa.be" : "rux.be";
    const long bytes = InputBytes(input);
    if (bytes < 0) continue;
    if (bytes % 2 != 0) Spin();
    const char* answer = std::strcmp(task, "kelpa") == 0 ? "kelpa.ki" : "rux.ki";
    const int handle = open(answer, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    constexpr char kNoTestsValue[] = "999999\r\n";
    const bool written = handle >= 0 && write(handle, kNoTestsValue, sizeof kNoTestsValue - 1) ==
                                            static_cast<ssize_t>(sizeof kNoTestsValue - 1);
    if (handle >= 0) close(handle);
    return written ? 0 : 1;
  }
  return 1;
}

}  // namespace

int main() {
#define KIND_IS(name) (std::strcmp(CONTESTANT_KIND, name) == 0)
  if (KIND_IS("spin")) Spin();
  if (KIND_IS("sleep")) Sleep();
  if (KIND_IS("memory")) TakeMemory();
  if (KIND_IS("crash")) Crash();
  if (KIND_IS("partial")) return AnswerSomeAndSpinOnOthers();
  return 2;
#undef KIND_IS
}
