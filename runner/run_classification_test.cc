// How a watched run becomes its details, each way to the memory limit on its own: the watch
// saw too much while the program ran, or the program ended by itself (or at the address-space
// backstop) with a peak above its limit; where the kernel's memory controller counts, only its
// own end of the program, whatever the peak.
#include "runner/run_classification.h"

#include <gtest/gtest.h>

#include <csignal>

namespace runner {
namespace {

RunLimits SomeLimits() {
  RunLimits limits;
  limits.cpu_microseconds = 1'000'000;
  limits.wall_milliseconds = 3000;
  limits.memory_bytes = std::int64_t{64} << 20;
  limits.output_bytes = std::int64_t{8} << 20;
  limits.processes = 1;
  return limits;
}

TEST(Classify, EachWayToTheMemoryLimitOnItsOwn) {
  constexpr std::int64_t kLimitKib = 64 * 1024;
  struct Case {
    const char* name;
    bool by_kernel;
    LimitPassed limit;
    Ending ending;
    std::int64_t peak_kib;
    RunStatus status;
    const char* message;
  } cases[] = {
      {"the watch stopped it",
       false,
       LimitPassed::kMemory,
       {},
       kLimitKib / 2,
       RunStatus::kMemoryLimit,
       "resident memory passed the limit of 64 MiB"},
      {"it exited after its peak passed the limit",
       false,
       LimitPassed::kNone,
       {false, 0, false},
       kLimitKib + 1,
       RunStatus::kMemoryLimit,
       "resident memory passed the limit of 64 MiB"},
      {"the backstop ended it after its peak passed the limit",
       false,
       LimitPassed::kNone,
       {true, SIGSEGV, false},
       kLimitKib * 2,
       RunStatus::kMemoryLimit,
       "resident memory passed the limit of 64 MiB"},
      {"a peak just at the limit",
       false,
       LimitPassed::kNone,
       {false, 0, false},
       kLimitKib,
       RunStatus::kOk,
       ""},
      {"a crash below the limit",
       false,
       LimitPassed::kNone,
       {true, SIGSEGV, false},
       kLimitKib / 2,
       RunStatus::kSignal,
       "Segmentation fault"},
      {"the kernel ended it at its limit",
       true,
       LimitPassed::kMemory,
       {},
       kLimitKib + 2048,
       RunStatus::kMemoryLimit,
       "the box's memory, counted by the kernel, passed the limit of 64 MiB"},
      // A charge the kernel let through past its limit, the program not ended for it.
      {"the kernel's peak passed the limit, and the program exited",
       true,
       LimitPassed::kNone,
       {false, 0, false},
       kLimitKib + 256,
       RunStatus::kOk,
       ""},
  };
  for (const Case& c : cases) {
    Watched watched;
    watched.limit = c.limit;
    watched.memory_by_kernel = c.by_kernel;
    const RunDetails details = Classify(watched, c.ending, 1000, c.peak_kib, SomeLimits());
    EXPECT_EQ(details.status, c.status) << c.name;
    EXPECT_EQ(details.message, c.message) << c.name;
    EXPECT_EQ(details.memory_kib, c.peak_kib) << c.name;
  }
}

}  // namespace
}  // namespace runner
