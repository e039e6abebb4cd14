/*
 * Assembles the commands that the runner comparison times, each with the files it leaves and the
 * check that its result must pass. TestName gives inputs, outputs, expected answers and records
 * their names, so all of them agree on a test's digit. WriteRunnerTests has to fill a directory
 * before a contender runs there, because the commands name `tests` relative to it.
 * RecordedWallSeconds makes sense only after such a run, as it reads the records left behind.
 */
#include "bench/runner_cost.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "bench/run_records.h"
#include "testing/child_run.h"

namespace bench {
namespace {

constexpr const char* kTask = "RUX";
constexpr const char* kDigits = "123456789abcdef";  // the graders' test digits
constexpr const char* kLimitTenths = "10";
/// sysexits.h's "service unavailable": the runner's status for a machine without boxes.
constexpr int kNoBox = 69;
/// The answer of the program that does nothing else, and the record of a quick, clean run.
constexpr const char* kAnswer = "  1\r\n";
constexpr char kQuickRecord[4 + 4] = {};  // 0 tenths, exit status 0

// `test` runs from 1 to 15, and the digits start at 1, hence the subtraction: test 11 with ".BE"
// gives RUXb.BE.
std::string TestName(int test, const char* extension) {
  return std::string(kTask) + kDigits[test - 1] + extension;
}

// The program every runner starts: it reads the input and writes a one-line answer.
void AppendProgram(std::vector<std::string>& argv, const std::string& bin_dir) {
  argv.insert(argv.end(), {bin_dir + "/bench_open_read_create", "rux.be", "--", "rux.ki"});
}

std::vector<std::string> Outputs(int count) {
  std::vector<std::string> outputs;
  for (int test = 1; test <= count; ++test) {
    for (const char* extension : {".KI", ".STP", ".RUN", ".ERR"}) {
      outputs.push_back(TestName(test, extension));
    }
  }
  return outputs;
}

// Only the answers and stopwatch records are compared. The .RUN files hold wall-clock
// milliseconds, which differ from run to run.
std::vector<std::pair<std::string, std::string>> Answers(int count) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int test = 1; test <= count; ++test) {
    files.emplace_back(TestName(test, ".KI"), kAnswer);
    // The size is passed because the record's bytes are zeros: taken as a C string it would be
    // empty.
    files.emplace_back(TestName(test, ".STP"), std::string(kQuickRecord, sizeof kQuickRecord));
  }
  return files;
}

std::string ProgressLines(int count) {
  std::string lines;
  for (int test = 1; test <= count; ++test) {
    // Numbers are padded to two places, as in "test  9:" and "test 10:". The time is part of the
    // expected text, so a run reported as 0.1 s does not match.
    lines +=
        std::string(test < 10 ? "test  " : "test ") + std::to_string(test) + ":   0.0 s  ok\r\n";
  }
  return lines;
}

}  // namespace

void WriteRunnerTests(const std::string& directory, const std::string& input, int count) {
  const std::filesystem::path tests = std::filesystem::path(directory) / "tests";
  std::filesystem::create_directories(tests);
  for (int test = 1; test <= count; ++test) {
    // Binary mode keeps the input's line ends as they are; every test gets the same bytes.
    std::ofstream(tests / TestName(test, ".BE"), std::ios::binary)
        .write(input.data(), static_cast<std::streamsize>(input.size()));
  }
}

Contender TimingRunner(const std::string& bin_dir, const std::string& directory,
                       const std::string& label, const std::vector<std::string>& options,
                       int count) {
  std::vector<std::string> argv{bin_dir + "/timing_runner"};
  argv.insert(argv.end(), options.begin(), options.end());
  // The runner's own options come before these four arguments, and the program with its arguments
  // comes last.
  argv.insert(argv.end(), {kTask, "tests", std::to_string(count), kLimitTenths});
  AppendProgram(argv, bin_dir);
  return {label, argv, directory, Outputs(count),
          ExpectExactly(directory, ProgressLines(count), Answers(count))};
}

Contender TimingRunnerWithoutGroup(const std::string& bin_dir, const std::string& directory,
                                   unsigned user, int count) {
  Contender contender = TimingRunner(bin_dir, directory, "timing_runner, no group", {}, count);
  const std::string id = std::to_string(user);
  // Put in front, so that setpriv changes user and group and then executes the rest of the line.
  // The expected files and console text stay those of TimingRunner.
  contender.argv.insert(contender.argv.begin(),
                        {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  return contender;
}

Contender PlainRunner(const std::string& bin_dir, const std::string& directory, int count) {
  std::vector<std::string> argv{bin_dir + "/bench_plain_runner", kTask, "tests",
                                std::to_string(count)};
  AppendProgram(argv, bin_dir);
  // The plain loop must print nothing, while its answers and stopwatch records must equal the
  // timing runner's.
  return {"baseline: fork, exec, wait", argv, directory, Outputs(count),
          ExpectExactly(directory, "", Answers(count))};
}

Contender StoppedRunner(const std::string& bin_dir, const std::string& directory,
                        const std::string& label, const std::string& kind,
                        const std::vector<std::string>& options, const std::string& limit_tenths,
                        const std::string& outcome, int count) {
  std::vector<std::string> argv{bin_dir + "/timing_runner"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(),
              {kTask, "tests", std::to_string(count), limit_tenths, bin_dir + "/" + kind});
  // The check starts empty because no answer is expected from a stopped program; the function
  // below takes its place.
  Contender contender{label, argv, directory, Outputs(count), {}};
  // Captures by value, since the contender outlives this call. An empty string means a right
  // result.
  contender.verdict = [count, outcome](const kit_testing::ChildRun& run,
                                       const std::string& console) -> std::string {
    if (!run.exited || run.status != 0) return "timing_runner did not end with exit status 0";
    std::istringstream lines(console);
    int stopped = 0;
    for (std::string line; std::getline(lines, line);) {
      // Searches within the line, as each one also holds the test's number and time, and getline
      // leaves the CR at its end.
      if (line.find(outcome) == std::string::npos) return "a test ended otherwise: " + line;
      ++stopped;
    }
    // Catches a console with too few or too many lines: 14 matching lines for 15 tests are still a
    // wrong result.
    return stopped == count ? "" : "not every test ran";
  };
  return contender;
}

double RecordedWallSeconds(const std::string& directory, int count) {
  double sum = 0;
  for (int test = 1; test <= count; ++test) {
    const std::optional<run_record::RunRecord> record =
        ReadRunRecord(std::filesystem::path(directory) / TestName(test, ".RUN"));
    if (record) sum += static_cast<double>(record->wall_milliseconds) / 1000;
  }
  // Records of 500 and 700 ms give 0.6; a count of 0 gives 0 instead of dividing by it.
  return count > 0 ? sum / count : 0;
}

bool RunnerCanMakeBox(const std::string& bin_dir, const std::string& directory) {
  // No test: the runner makes sure of the box before the first one and touches no file.
  std::vector<std::string> argv{bin_dir + "/timing_runner", kTask, "tests", "0", kLimitTenths};
  AppendProgram(argv, bin_dir);
  const kit_testing::ChildRun run =
      kit_testing::RunChild(argv, directory, directory + "/console.out");
  // Only an exit with that one status means no. Any other ending, even a signal, gives true, so
  // other failures are left to show in the timed runs.
  return !(run.exited && run.status == kNoBox);
}

}  // namespace bench
