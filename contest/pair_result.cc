#include "contest/pair_result.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "stopwatch/stopwatch_record.h"
#include "test_files/test_files.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

constexpr int kFieldWidth = 3;  // a score table's field: "  1"
constexpr int kMsPerTenth = 100;
constexpr const char* kResultHeader = "contest_runner result 1";

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string TestFile(const TaskSpec& task, int test, const char* extension) {
  return task.name + test_files::kTestDigits[static_cast<std::size_t>(test)] + extension;
}

// A score table's line: one 3-character field per test, CR LF at its end.
std::optional<std::vector<int>> ScoreLine(std::istream& in, int count) {
  std::string line;
  if (!std::getline(in, line) || !line.ends_with('\r')) return std::nullopt;
  line.pop_back();
  if (line.size() != static_cast<std::size_t>(count * kFieldWidth)) return std::nullopt;
  std::vector<int> points;
  for (int n = 0; n < count; ++n) {
    const std::string field = line.substr(static_cast<std::size_t>(n * kFieldWidth), kFieldWidth);
    if (field != "  0" && field != "  1") return std::nullopt;
    points.push_back(field[2] - '0');
  }
  return points;
}

// The runner's own report of a test, when it writes one: LF lines "key: value".
std::map<std::string, std::string> RunReport(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) keys[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return keys;
}

std::string RunFromReport(const std::map<std::string, std::string>& report) {
  const auto status = report.find("status");
  if (status == report.end()) return "";
  if (status->second == "exit") {
    const auto code = report.find("exit-code");
    return "exit-" + (code == report.end() ? std::string("?") : code->second);
  }
  if (status->second == "signal") {
    const auto signal = report.find("signal");
    return "signal-" + (signal == report.end() ? std::string("?") : signal->second);
  }
  return status->second;
}

std::string RunFromMarker(std::int32_t marker) {
  using stopwatch::kSignalMarkerBase;
  if (marker == stopwatch::kStoppedAtLimit) return "time-limit";
  if (marker == 0) return "ok";
  if (marker > kSignalMarkerBase && marker < kSignalMarkerBase + 65) {
    return "signal-" + std::to_string(marker - kSignalMarkerBase);
  }
  return "exit-" + std::to_string(marker);
}

bool IsRunWord(const std::string& word) {
  for (const char* plain :
       {"ok", "time-limit", "wall-limit", "memory-limit", "output-limit", "cannot-start"}) {
    if (word == plain) return true;
  }
  return word.starts_with("exit-") || word.starts_with("signal-");
}

}  // namespace

int PairResult::First() const {
  int sum = 0;
  for (const TestResult& test : tests) sum += test.first;
  return sum;
}

int PairResult::Second() const {
  int sum = 0;
  for (const TestResult& test : tests) sum += test.second;
  return sum;
}

std::optional<PairResult> CollectPairFiles(const fs::path& folder, const TaskSpec& task,
                                           std::string& failure) {
  const std::optional<std::string> table = ReadWhole(folder / (task.name + ".ERT"));
  if (!table) {
    failure = "the grader left no score table " + task.name + ".ERT";
    return std::nullopt;
  }
  std::istringstream lines(*table);
  const auto first = ScoreLine(lines, task.count);
  const auto second = ScoreLine(lines, task.count);
  if (!first || !second) {
    failure = "the score table " + task.name + ".ERT is not two lines of " +
              std::to_string(task.count) + " points";
    return std::nullopt;
  }
  PairResult result;
  for (int n = 0; n < task.count; ++n) {
    TestResult test;
    test.first = (*first)[static_cast<std::size_t>(n)];
    test.second = (*second)[static_cast<std::size_t>(n)];
    const auto report = RunReport(folder / TestFile(task, n, ".RUN"));
    if (!report.empty()) {
      test.run = RunFromReport(report);
      const auto cpu = report.find("cpu-ms");
      if (cpu != report.end()) test.cpu_ms = std::atoi(cpu->second.c_str());
    } else {
      // A runner that writes no report of its own leaves the stopwatch record only.
      const std::optional<std::string> bytes = ReadWhole(folder / TestFile(task, n, ".STP"));
      if (!bytes || bytes->size() < stopwatch::kRecordBytes) {
        failure = "the runner left no stopwatch record " + TestFile(task, n, ".STP");
        return std::nullopt;
      }
      const stopwatch::StopwatchRecord record =
          stopwatch::RecordOf(std::span<const std::uint8_t, stopwatch::kRecordBytes>(
              reinterpret_cast<const std::uint8_t*>(bytes->data()), stopwatch::kRecordBytes));
      test.cpu_ms = record.time_tenths * kMsPerTenth;
      test.run = RunFromMarker(record.marker);
    }
    if (!IsRunWord(test.run)) {
      failure = "the runner's report " + TestFile(task, n, ".RUN") + " has no known status";
      return std::nullopt;
    }
    std::error_code error;
    test.answered = fs::is_regular_file(folder / TestFile(task, n, ".KI"), error);
    result.tests.push_back(test);
  }
  return result;
}

bool WriteResultFile(const fs::path& folder, const PairResult& result) {
  std::ostringstream text;
  text << kResultHeader << "\n" << (result.has_program ? "graded" : "no-program") << "\n";
  for (const TestResult& test : result.tests) {
    text << test.first << ' ' << test.second << ' ' << test.run << ' ' << test.cpu_ms << ' '
         << (test.answered ? "answer" : "none") << "\n";
  }
  const std::string bytes = text.str();
  const fs::path temporary = folder / (std::string(kResultFileName) + ".new");
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return false;
  const bool written =
      ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // On the disk before its name is: a power cut leaves the old state or the whole new file.
  const bool synced = written && ::fsync(file) == 0;
  const bool closed = ::close(file) == 0;
  if (!synced || !closed) return false;
  return std::rename(temporary.c_str(), (folder / kResultFileName).c_str()) == 0;
}

std::optional<PairResult> ReadResultFile(const fs::path& folder) {
  const std::optional<std::string> bytes = ReadWhole(folder / kResultFileName);
  if (!bytes) return std::nullopt;
  std::istringstream lines(*bytes);
  std::string header;
  std::string kind;
  if (!std::getline(lines, header) || header != kResultHeader || !std::getline(lines, kind) ||
      (kind != "graded" && kind != "no-program")) {
    return std::nullopt;
  }
  PairResult result;
  result.has_program = kind == "graded";
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    TestResult test;
    std::string answer;
    std::string rest;
    if (!(fields >> test.first >> test.second >> test.run >> test.cpu_ms >> answer) ||
        (fields >> rest) || test.first < 0 || test.first > 1 || test.second < 0 ||
        test.second > 1 || !IsRunWord(test.run) || (answer != "answer" && answer != "none")) {
      return std::nullopt;
    }
    test.answered = answer == "answer";
    result.tests.push_back(test);
  }
  return result;
}

std::string RunSummary(const PairResult& result) {
  if (!result.has_program) return "no program";
  std::vector<std::pair<std::string, int>> counts;
  for (const TestResult& test : result.tests) {
    auto known = std::find_if(counts.begin(), counts.end(),
                              [&](const auto& count) { return count.first == test.run; });
    if (known == counts.end()) {
      counts.emplace_back(test.run, 1);
    } else {
      ++known->second;
    }
  }
  std::string text = std::to_string(result.tests.size()) + " tests";
  const char* separator = ": ";
  for (auto [run, count] : counts) {
    std::replace(run.begin(), run.end(), '-', ' ');  // "time limit", as the runner prints it
    text += separator + std::to_string(count) + " " + run;
    separator = ", ";
  }
  return text;
}

}  // namespace contest
