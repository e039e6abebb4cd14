#include "bench/machine_capacity.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/comparison.h"

namespace bench {
namespace {

// About a fifth of a second on one core of these machines: long enough to outlast starting the
// processes, short enough to repeat.
constexpr std::uint64_t kLoopSteps = 300'000'000;

[[noreturn]] void Compute() {
  volatile std::uint64_t sum = 0;
  for (std::uint64_t step = 0; step < kLoopSteps; ++step) sum = sum + step * step;
  _exit(0);
}

// The seconds that `copies` loops take when they start together.
double LoopsTogether(int copies) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (int n = 0; n < copies; ++n) {
    const pid_t child = fork();
    if (child == 0) Compute();
    if (child > 0) children.push_back(child);
  }
  for (const pid_t child : children) waitpid(child, nullptr, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

double ComputeSpeedUp(int cores, int rounds) {
  std::vector<double> alone;
  std::vector<double> together;
  for (int round = 0; round < rounds; ++round) {
    alone.push_back(LoopsTogether(1));
    together.push_back(LoopsTogether(cores));
  }
  return cores * Median(alone) / Median(together);
}

}  // namespace bench
