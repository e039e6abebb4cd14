// The limits of one run, the one set that every part of a run takes its own from: the watch its
// time and memory, the box its file system's size, each process its kernel limits.
#pragma once

#include <cstdint>

namespace runner {

struct RunLimits {
  std::int64_t cpu_microseconds = 0;
  std::int64_t wall_milliseconds = 0;
  std::int64_t memory_bytes = 0;
  std::int64_t output_bytes = 0;
  std::int64_t processes = 0;  // tasks of the program at once, itself included
};

}  // namespace runner
