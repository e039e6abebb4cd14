#include "contest/pair_result.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/counted.h"
#include "contest/run_reason.h"
#include "run_record/run_record.h"
#include "stopwatch/stopwatch_record.h"
#include "test_files/test_files.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

constexpr int kFieldWidth = 3;  // a score table's field: "  1"
// Version 3 adds what the result was made from and why a pair failed or has no program; version 2
// each test's memory and reason. A version 1 result reads with none of them; a result without
// fingerprints is never taken for what things are now.
constexpr const char* kResultHeader = "contest_runner result 3";
constexpr const char* kSecondResultHeader = "contest_runner result 2";
constexpr const char* kFirstResultHeader = "contest_runner result 1";
constexpr const char* kGraded = "graded";
constexpr const char* kFailed = "failed";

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

// The run of one test: from the runner's details file, or, for a runner that writes none, from
// the stopwatch record alone.
std::optional<run_record::RunRecord> TestRun(const fs::path& folder, const TaskSpec& task, int test,
                                             std::string& failure) {
  const std::string details_name = TestFile(task, test, ".RUN");
  if (const std::optional<std::string> details = ReadWhole(folder / details_name)) {
    std::string fault;
    std::optional<run_record::RunRecord> record = run_record::ParseRecord(*details, fault);
    if (!record) failure = "the runner's report " + details_name + " has " + fault;
    return record;
  }
  const std::optional<std::string> bytes = ReadWhole(folder / TestFile(task, test, ".STP"));
  if (!bytes || bytes->size() < stopwatch::kRecordBytes) {
    failure = "the runner left no stopwatch record " + TestFile(task, test, ".STP");
    return std::nullopt;
  }
  return run_record::RecordOfStopwatch(
      stopwatch::RecordOf(std::span<const std::uint8_t, stopwatch::kRecordBytes>(
          reinterpret_cast<const std::uint8_t*>(bytes->data()), stopwatch::kRecordBytes)));
}

// The check's reason for each test, by number; a line that is no "N: reason" is passed over.
std::map<int, std::string> AnswerReasons(const fs::path& folder) {
  std::map<int, std::string> reasons;
  std::ifstream in(folder / kReasonsFileName);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(": ");
    if (colon == 0 || colon == std::string::npos || colon > 2) continue;
    const std::string number = line.substr(0, colon);
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    reasons.emplace(std::stoi(number), line.substr(colon + 2));
  }
  return reasons;
}

// One line in the result file: control bytes would break it.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

}  // namespace

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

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
              cli::Counted(task.count, "point");
    return std::nullopt;
  }
  const std::map<int, std::string> reasons = AnswerReasons(folder);
  PairResult result;
  for (int n = 0; n < task.count; ++n) {
    TestResult test;
    test.first = (*first)[static_cast<std::size_t>(n)];
    test.second = (*second)[static_cast<std::size_t>(n)];
    const std::optional<run_record::RunRecord> run = TestRun(folder, task, n, failure);
    if (!run) return std::nullopt;
    test.run = run_record::RunWord(*run);
    test.cpu_ms = static_cast<int>(std::min<std::int64_t>(run->cpu_microseconds / 1000, INT_MAX));
    test.memory_kib = run->memory_kib;
    std::error_code error;
    test.answered = fs::is_regular_file(folder / TestFile(task, n, ".KI"), error);
    const auto reason = reasons.find(n + 1);
    test.reason =
        OneLine(TestReason(*run, task, test.answered,
                           reason == reasons.end() ? std::nullopt : std::optional(reason->second)));
    result.tests.push_back(test);
  }
  return result;
}

bool WriteResultFile(const fs::path& folder, const PairResult& result) {
  std::ostringstream text;
  text << kResultHeader << "\n"
       << (result.Failed()         ? kFailed
           : result.has_program ? kGraded
                                : run_record::kNoProgram)
       << "\n";
  if (result.Failed()) text << "reason " << OneLine(result.failure) << "\n";
  if (!result.has_program) text << "reason " << OneLine(result.why_no_program) << "\n";
  for (const Component& component : result.run_from) {
    text << "run " << component.name << ' ' << component.digest << "\n";
  }
  for (const Component& component : result.grade_from) {
    text << "grade " << component.name << ' ' << component.digest << "\n";
  }
  for (const TestResult& test : result.tests) {
    text << test.first << ' ' << test.second << ' ' << test.run << ' ' << test.cpu_ms << ' '
         << test.memory_kib << ' ' << (test.answered ? "answer" : "none") << ' '
         << OneLine(test.reason) << "\n";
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

// A line of the result file that says what the result was made from or why it has no points;
// false when the line is none of those.
bool ReadNote(const std::string& line, PairResult& result, bool& malformed) {
  const std::size_t space = line.find(' ');
  const std::string key = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (key == "reason") {
    if (result.Failed()) {
      result.failure = rest;
    } else if (!result.has_program) {
      result.why_no_program = rest;
    } else {
      malformed = true;  // a graded pair has points, not a reason
    }
    return true;
  }
  if (key != "run" && key != "grade") return false;
  std::istringstream fields(rest);
  Component component;
  std::string extra;
  if (!(fields >> component.name >> component.digest) || (fields >> extra)) malformed = true;
  (key == "run" ? result.run_from : result.grade_from).push_back(component);
  return true;
}

std::optional<PairResult> ReadResultFile(const fs::path& folder) {
  const std::optional<std::string> bytes = ReadWhole(folder / kResultFileName);
  if (!bytes) return std::nullopt;
  std::istringstream lines(*bytes);
  std::string header;
  std::string kind;
  if (!std::getline(lines, header) ||
      (header != kResultHeader && header != kSecondResultHeader &&
       header != kFirstResultHeader) ||
      !std::getline(lines, kind) ||
      (kind != kGraded && kind != kFailed && kind != run_record::kNoProgram)) {
    return std::nullopt;
  }
  const bool first_version = header == kFirstResultHeader;
  PairResult result;
  result.has_program = kind != run_record::kNoProgram;
  // A failed pair's reason is its failure: marked before the reason line is read.
  if (kind == kFailed) result.failure = "?";
  bool malformed = false;
  for (std::string line; std::getline(lines, line);) {
    if (ReadNote(line, result, malformed)) continue;
    std::istringstream fields(line);
    TestResult test;
    std::string answer;
    std::string rest;
    const bool read = first_version
                          ? static_cast<bool>(fields >> test.first >> test.second >> test.run >>
                                              test.cpu_ms >> answer) &&
                                !(fields >> rest)
                          : static_cast<bool>(fields >> test.first >> test.second >> test.run >>
                                              test.cpu_ms >> test.memory_kib >> answer);
    if (!read || test.first < 0 || test.first > 1 || test.second < 0 || test.second > 1 ||
        !run_record::IsRunWord(test.run) || (answer != "answer" && answer != "none")) {
      return std::nullopt;
    }
    test.answered = answer == "answer";
    if (!first_version) {
      // The reason is the rest of the line, after the one blank that separates it.
      std::getline(fields, test.reason);
      if (!test.reason.empty()) test.reason.erase(0, 1);
    }
    result.tests.push_back(test);
  }
  if (malformed) return std::nullopt;
  return result;
}

std::string RunSummary(const PairResult& result) {
  if (result.Failed()) return "failed: " + result.failure;
  if (!result.has_program) return "no program: " + result.why_no_program;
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
  std::string text = cli::Counted(static_cast<std::int64_t>(result.tests.size()), "test");
  const char* separator = ": ";
  for (const auto& [run, count] : counts) {
    // "time limit", as the runner prints it
    text += separator + std::to_string(count) + " " + run_record::OutcomeTextOfWord(run);
    separator = ", ";
  }
  return text;
}

}  // namespace contest
