#include "testing/box_probe.h"

#include <map>

#include "testing/child_run.h"
#include "testing/scratch_directory.h"

namespace kit_testing {
namespace {

constexpr int kNoBox = 69;

}  // namespace

bool CanMakeBoxes(const std::string& timing_runner) {
  static std::map<std::string, bool>* const known = new std::map<std::string, bool>;
  const auto found = known->find(timing_runner);
  if (found != known->end()) return found->second;
  const ScratchDirectory scratch;
  // No test, from a test folder that is not the working directory (which the runner refuses
  // before it looks for a box).
  const ConsoleRun run = RunForConsole({timing_runner, "KELPA", "no_tests", "0", "0", "/bin/true"},
                                       "probe.out", "probe.err");
  return (*known)[timing_runner] = run.status != kNoBox;
}

}  // namespace kit_testing
