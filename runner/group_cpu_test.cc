// Reading a process's group and CPU time from the kernel's process table.
#include "runner/group_cpu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>

namespace runner {
namespace {

TEST(ParseProcessTimes, TakesTheGroupAndTheFourTimes) {
  struct Case {
    const char* line;
    bool parsed;
    pid_t group;
    std::int64_t ticks;
  };
  const Case cases[] = {
      {"4242 (solver) R 4241 4242 4200 0 -1 4194560 100 0 0 0 7 3 20 5 20 0 1 0 123 4096 75\n",
       true, 4242, 35},
      // The command name may hold blanks and parentheses; only the last ")" ends it.
      {"17 (a) b) (c) S 1 16 16 0 -1 0 0 0 0 0 1 2 3 4 20 0 1 0\n", true, 16, 10},
      {"17 (x) Z 1 16 16 0 -1 0 0 0 0 0 1 2 3", false, 0, 0},  // cut before cstime
      {"17 (x) S 1 sixteen 16 0 -1 0 0 0 0 0 1 2 3 4", false, 0, 0},
      {"no parenthesis here", false, 0, 0},
      {"17 (x)", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<ProcessTimes> times = ParseProcessTimes(c.line);
    ASSERT_EQ(times.has_value(), c.parsed) << c.line;
    if (!times) continue;
    EXPECT_EQ(times->group, c.group) << c.line;
    EXPECT_EQ(times->ticks, c.ticks) << c.line;
  }
}

TEST(LiveGroupMicroseconds, CountsTheTimeOfALivingMember) {
  // This test process is a living member of its own group: the CPU time it burns shows.
  const auto cpu_seconds = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  const double until = cpu_seconds() + 0.3;
  while (cpu_seconds() < until) {
  }
  GroupTimes own_group(getpgrp());
  EXPECT_GE(own_group.LiveMicroseconds(), 250'000);
  EXPECT_GE(own_group.LiveMicroseconds(), 250'000) << "a second look finds the member again";
  EXPECT_EQ(GroupTimes(-1).LiveMicroseconds(), 0) << "no process is in group -1";
}

}  // namespace
}  // namespace runner
