/*
 * Splits one runner command into commands over ranges of tests, tells from their logs how far each
 * has got, and joins those logs under the names the whole command uses. The log files are the only
 * link between the steps: RangeCommand chooses their paths, TestsDone reads them, and
 * JoinRangeLogs merges and removes them, so it belongs after the runners have ended.
 */
#include "contest/shared_runs.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "contest/pair_result.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, so a runner without a log yet counts as no
// progress.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The test number of a progress line, which starts "test NN:"; 0 for another line.
int ProgressTest(std::string_view line) {
  constexpr std::string_view kStart = "test ";
  if (!line.starts_with(kStart)) return 0;
  line.remove_prefix(kStart.size());
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  int test = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), test);
  // The colon must follow the digits: a half-written "test 1" of "test 12:" gives 0, not 1. The
  // end is compared before it is read, since the view may stop there.
  return error == std::errc() && end != line.data() + line.size() && *end == ':' ? test : 0;
}

}  // namespace

StepCommand RangeCommand(const StepCommand& whole, int first, int last, int count) {
  StepCommand range = whole;
  range.yields = true;
  // The full range keeps the whole command's log paths, which JoinRangeLogs recognises. Tests 4 to
  // 6 of 10 get "--tests=4-6" and runner-4.log, so ranges side by side need different first tests.
  if (first == 1 && last == count) return range;
  range.argv.insert(range.argv.begin() + 1,
                    "--tests=" + std::to_string(first) + "-" + std::to_string(last));
  const std::string stem = "runner-" + std::to_string(first);
  range.output = whole.output.parent_path() / (stem + ".log");
  range.error = whole.error.parent_path() / (stem + ".err");
  return range;
}

// Gives a test number, not a count: for tests 4 to 6, an empty log gives 3 and "test 5:" gives 5.
int TestsDone(const RangeRun& range) {
  std::istringstream lines(ReadAll(range.command.output));
  int done = range.first - 1;
  for (std::string line; std::getline(lines, line);) done = std::max(done, ProgressTest(line));
  return std::min(done, range.last);
}

StepEnd JoinRangeLogs(const std::vector<RangeRun>& ranges, const StepCommand& whole) {
  // One runner over every test wrote the logs themselves: nothing to join.
  if (ranges.size() == 1 && ranges[0].command.output == whole.output &&
      ranges[0].command.error == whole.error) {
    return StepEnd{true, 0, 0, ""};
  }
  std::string output;
  std::string error;
  std::set<std::string> said;
  for (const RangeRun& range : ranges) {
    output += ReadAll(range.command.output);
    std::istringstream lines(ReadAll(range.command.error));
    for (std::string line; std::getline(lines, line);) {
      // A message that several runners repeat is kept once, where it first appeared.
      if (said.insert(line).second) error += line + "\n";
    }
  }
  StepEnd end{true, 0, 0, ""};
  for (const auto& [path, bytes] : {std::pair{whole.output, output}, {whole.error, error}}) {
    if (!WriteWhole(path, bytes)) {
      end = StepEnd{false, -1, 0, "cannot write " + path.string()};
      return end;
    }
  }
  // Removal waits until both joined logs are written, so a failed write leaves the ranges' logs in
  // place.
  std::error_code ignored;
  for (const RangeRun& range : ranges) {
    if (range.command.output != whole.output) fs::remove(range.command.output, ignored);
    if (range.command.error != whole.error) fs::remove(range.command.error, ignored);
  }
  return end;
}

}  // namespace contest
