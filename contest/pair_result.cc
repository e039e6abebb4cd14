/*
 * Turns what the runner and the grader leave in a pair's folder into one PairResult, and keeps it
 * as a text file that a later run can read back. Collecting starts with the score table, then
 * takes each test's run record, the check's reason and whether an answer file exists; a missing or
 * malformed table or run record ends it, with the cause in `failure`. ResultText and
 * ReadResultFile are the two halves of one format (header, status line, notes, one line per test),
 * so a change to one needs the same change to the other. Older headers are still read, but only
 * the newest is written.
 */
#include "contest/pair_result.h"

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
#include "textio/host.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

constexpr int kFieldWidth = 3;  // a score table's field: "  1"
// Version 3 adds what the result was made from and why a pair failed or has no program; version 2
// each test's memory and reason. A version 1 result reads with none of them; a result without
// fingerprints is never taken for what things are now.
// Version 4 adds the pair's accounting line, version 5 its memory-accounting line; version 3
// reads the same without them.
constexpr const char* kResultHeader = "contest_runner result 5";
// These four are only read. When the format changes, the header it had until then must join them
// and the check in ReadResultFile, or results kept under it are read as no result at all.
constexpr const char* kFourthResultHeader = "contest_runner result 4";
constexpr const char* kThirdResultHeader = "contest_runner result 3";
constexpr const char* kSecondResultHeader = "contest_runner result 2";
constexpr const char* kFirstResultHeader = "contest_runner result 1";
constexpr const char* kGraded = "graded";
// Failed and stopped are states of a result, not values of PairKind: KindOfWord does not know
// them, and ReadResultFile tests for them separately.
constexpr const char* kFailed = "failed";
constexpr const char* kStopped = "stopped";

std::optional<std::string> ReadWhole(const fs::path& path) {
  return textio::ReadFileWhole(path.string());
}

// The file of test `index` (from 0) as the runner and the grader name it in the pair's folder.
std::string TestFile(const TaskSpec& task, int index, const char* extension) {
  // File names count tests from 1, while the loops here count from 0: index 0 is the file of test
  // 1.
  return test_files::TestFileName("", task.name, index + 1, extension);
}

// A score table's line: one 3-character field per test, CR LF at its end.
std::optional<std::vector<int>> ScoreLine(std::istream& in, int count) {
  // Reads from where the stream stands, so two calls in a row give the table's two lines. For
  // three tests, "  1  0  1" and CR LF is nine characters once the line end is off, and gives {1,
  // 0, 1}. A line of another length, one without its CR, or a field other than "  0" and "  1"
  // gives nothing.
  std::string line;
  if (!std::getline(in, line) || !line.ends_with('\r')) return std::nullopt;
  line.pop_back();
  if (line.size() != static_cast<std::size_t>(count * kFieldWidth)) return std::nullopt;
  std::vector<int> points;
  for (int n = 0; n < count; ++n) {
    const std::string field = line.substr(static_cast<std::size_t>(n * kFieldWidth), kFieldWidth);
    if (field != "  0" && field != "  1") return std::nullopt;
    // The comparison above has fixed the field's form, so its digit stands at index 2.
    points.push_back(field[2] - '0');
  }
  return points;
}

// The run of one test: from the runner's details file, or, for a runner that writes none, from
// the stopwatch record alone.
std::optional<run_record::RunRecord> TestRun(const fs::path& folder, const TaskSpec& task, int test,
                                             std::string& failure) {
  // A details file that exists but cannot be parsed is a failure; the stopwatch record is not
  // tried in its place, which would hide the fault in the report.
  const std::string details_name = TestFile(task, test, ".RUN");
  if (const std::optional<std::string> details = ReadWhole(folder / details_name)) {
    std::string fault;
    std::optional<run_record::RunRecord> record = run_record::ParseRecord(*details, fault);
    if (!record) failure = "the runner's report " + details_name + " has " + fault;
    return record;
  }
  const std::optional<std::string> bytes = ReadWhole(folder / TestFile(task, test, ".STP"));
  // A shorter file would not fill the fixed-size span built below. Bytes beyond kRecordBytes are
  // ignored.
  if (!bytes || bytes->size() < stopwatch::kRecordBytes) {
    failure = "the runner left no stopwatch record " + TestFile(task, test, ".STP");
    return std::nullopt;
  }
  return run_record::RecordOfStopwatch(
      stopwatch::RecordOf(std::span<const std::uint8_t, stopwatch::kRecordBytes>(
          reinterpret_cast<const std::uint8_t*>(bytes->data()), stopwatch::kRecordBytes)));
}

}  // namespace

// The switch has no default, so a compiler that checks switches over enums can point out a kind
// without a word. The word becomes the first one of the result file's status line and is read back
// up to the next blank, so it must not contain one.
std::string_view KindWord(PairKind kind) {
  switch (kind) {
    case PairKind::kNoProgram:
      return run_record::kNoProgram;
    case PairKind::kCompileError:
      return run_record::kCompileError;
    case PairKind::kTwoCandidates:
      return run_record::kTwoCandidates;
    case PairKind::kGraded:
      break;
  }
  return kGraded;
}

// Failure is asked about first, so a result marked both failed and stopped counts as failed.
// ResultText picks its reason in the same order, which keeps word and reason together.
std::string_view StatusWord(const PairResult& result) {
  if (result.Failed()) return kFailed;
  if (result.Stopped()) return kStopped;
  return KindWord(result.kind);
}

namespace {

std::optional<PairKind> KindOfWord(std::string_view word) {
  // Goes through KindWord, so writing and reading cannot disagree on a word. A new kind must be
  // added to this list too, or the results written with it cannot be read back.
  for (const PairKind kind : {PairKind::kGraded, PairKind::kNoProgram, PairKind::kCompileError,
                              PairKind::kTwoCandidates}) {
    if (word == KindWord(kind)) return kind;
  }
  return std::nullopt;
}

// The check's reason for each test, by number; a line that is no "N: reason" is passed over.
std::map<int, std::string> AnswerReasons(const fs::path& folder) {
  std::map<int, std::string> reasons;
  // A missing file is no error: the stream yields no lines, the map stays empty and each test is
  // explained from its run alone.
  std::ifstream in(folder / kReasonsFileName);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(": ");
    // The number may have one or two digits, so "7: wrong" and "12: wrong" are read and "123:
    // wrong" is passed over. The limit also keeps std::stoi below from overflowing.
    if (colon == 0 || colon == std::string::npos || colon > 2) continue;
    const std::string number = line.substr(0, colon);
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    // emplace leaves an entry that is already there, so the first of two reasons for the same test
    // counts.
    reasons.emplace(std::stoi(number), line.substr(colon + 2));
  }
  return reasons;
}

// One line in the result file: control bytes would break it.
std::string OneLine(std::string text) {
  for (char& c : text) {
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there,
    // fall below 0x20 and be blanked.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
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

std::optional<ScoreTable> ReadScoreTable(const fs::path& folder, const TaskSpec& task,
                                         std::string& failure) {
  const std::optional<std::string> table = ReadWhole(folder / (task.name + ".ERT"));
  if (!table) {
    failure = "the grader left no score table " + task.name + ".ERT";
    return std::nullopt;
  }
  std::istringstream lines(*table);
  // Both calls share one stream, so their order decides which line becomes `first`. Whatever
  // follows the second line is not looked at.
  std::optional<std::vector<int>> first = ScoreLine(lines, task.count);
  std::optional<std::vector<int>> second = ScoreLine(lines, task.count);
  if (!first || !second) {
    failure = "the score table " + task.name + ".ERT is not two lines of " +
              cli::Counted(task.count, "point");
    return std::nullopt;
  }
  return ScoreTable{std::move(*first), std::move(*second)};
}

// Tells whether some test got less than the most it can give. A test beyond the end of `most` can
// give 2, a point from each line: 1 and 0 is a loss there, but not where `most` says 1. `second`
// must be as long as `first`, which ReadScoreTable ensures.
bool LostPoints(const ScoreTable& table, const std::vector<int>& most) {
  for (std::size_t n = 0; n < table.first.size(); ++n) {
    const int test_most = n < most.size() ? most[n] : 2;
    if (table.first[n] + table.second[n] < test_most) return true;
  }
  return false;
}

std::optional<PairResult> CollectPairFiles(const fs::path& folder, const TaskSpec& task,
                                           std::string& failure) {
  const std::optional<ScoreTable> table = ReadScoreTable(folder, task, failure);
  if (!table) return std::nullopt;
  const std::map<int, std::string> reasons = AnswerReasons(folder);
  PairResult result;
  for (int n = 0; n < task.count; ++n) {
    TestResult test;
    test.first = table->first[static_cast<std::size_t>(n)];
    test.second = table->second[static_cast<std::size_t>(n)];
    const std::optional<run_record::RunRecord> run = TestRun(folder, task, n, failure);
    if (!run) return std::nullopt;
    test.run = run_record::RunWord(*run);
    // Whole milliseconds, rounded down: 1999 microseconds become 1. The cap is applied in 64 bits
    // before the cast, so a huge time becomes INT_MAX instead of wrapping.
    test.cpu_ms = static_cast<int>(std::min<std::int64_t>(run->cpu_microseconds / 1000, INT_MAX));
    test.memory_kib = run->memory_kib;
    test.answered =
        textio::CurrentHost()
            .Inspect((folder / TestFile(task, n, ".KI")).string(), textio::HostLinks::kFollow)
            .Is(textio::HostKind::kRegular);
    // The check numbers tests from 1, the loop from 0.
    const auto reason = reasons.find(n + 1);
    // Control bytes are blanked here already, so the result in memory has the same text that its
    // file gives back later.
    test.reason =
        OneLine(TestReason(*run, task, test.answered,
                           reason == reasons.end() ? std::nullopt : std::optional(reason->second)));
    result.tests.push_back(test);
    // One test counted without a group makes the pair's figures the weaker kind.
    if (run->accounting && result.accounting != run_record::Accounting::kProcesses) {
      result.accounting = run->accounting;
    }
    // As with the accounting above, the weaker kind sticks: once a test's memory is an estimate,
    // no later test changes the pair's kind back. A run that does not state its kind leaves it
    // alone.
    if (run->memory_accounting &&
        result.memory_accounting != run_record::MemoryAccounting::kEstimate) {
      result.memory_accounting = run->memory_accounting;
    }
  }
  return result;
}

namespace {

// Writes what ReadResultFile parses. The status line must come before the notes, because ReadNote
// decides by the status where a reason belongs.
std::string ResultText(const PairResult& result) {
  std::ostringstream text;
  text << kResultHeader << "\n";
  if (result.Unfinished()) {
    text << StatusWord(result) << "\n"
         << "reason " << OneLine(result.Failed() ? result.failure : result.stopped) << "\n";
  } else {
    text << KindWord(result.kind);
    for (const std::string& candidate : result.candidates) text << ' ' << candidate;
    text << "\n";
    if (result.kind == PairKind::kNoProgram) {
      text << "reason " << OneLine(result.why_no_program) << "\n";
    }
  }
  // The fingerprints are written for unfinished results as well. Name and digest are read back as
  // two words split at blanks, so neither may contain one.
  for (const Component& component : result.run_from) {
    text << "run " << component.name << ' ' << component.digest << "\n";
  }
  for (const Component& component : result.grade_from) {
    text << "grade " << component.name << ' ' << component.digest << "\n";
  }
  if (result.accounting)
    text << "accounting " << run_record::AccountingWord(*result.accounting) << "\n";
  if (result.memory_accounting) {
    text << "memory-accounting " << run_record::MemoryAccountingWord(*result.memory_accounting)
         << "\n";
  }
  // The test's reason comes last because it is the one field that may hold blanks; the reader
  // takes the rest of the line for it. An empty reason leaves a blank at the end of the line,
  // which the reader removes.
  for (const TestResult& test : result.tests) {
    text << test.first << ' ' << test.second << ' ' << test.run << ' ' << test.cpu_ms << ' '
         << test.memory_kib << ' ' << (test.answered ? "answer" : "none") << ' '
         << OneLine(test.reason) << "\n";
  }
  return text.str();
}

}  // namespace

bool WriteResultFile(const fs::path& folder, const PairResult& result) {
  // On the disk before its name is: a power cut leaves the old state or the whole new file.
  const textio::IoCode code = textio::WriteFileWhole(
      (folder / kResultFileName).string(), ResultText(result), textio::WholeWrite::kDurable);
  // The caller learns of a failure from the return value, so the host's own note of it is taken
  // and dropped.
  static_cast<void>(textio::TakeHostFailure());
  return code == textio::kNoError;
}

// Writes the same text as WriteResultFile, but hands the write `renames` and `tag`. True means
// only that this call met no error; the renames are the business of whoever holds `renames`.
bool WriteResultFileLater(const fs::path& folder, const PairResult& result,
                          textio::DurableRenames& renames, std::size_t tag) {
  const textio::IoCode code = textio::WriteFileWholeLater((folder / kResultFileName).string(),
                                                          ResultText(result), renames, tag);
  static_cast<void>(textio::TakeHostFailure());
  return code == textio::kNoError;
}

// A line of the result file that says what the result was made from or why it has no points;
// false when the line is none of those.
bool ReadNote(const std::string& line, PairResult& result, bool& malformed) {
  // The first word decides. A test's line starts with a digit, matches no key and returns false,
  // which sends it to the test parser. True means the line was a note, even a bad one: a fault is
  // reported through `malformed`, which is only ever set here, never cleared.
  const std::size_t space = line.find(' ');
  const std::string key = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (key == "reason") {
    if (result.Failed()) {
      result.failure = rest;
    } else if (result.Stopped()) {
      result.stopped = rest;
    } else if (result.kind == PairKind::kNoProgram) {
      result.why_no_program = rest;
    } else {
      malformed = true;  // a graded pair has points, not a reason
    }
    return true;
  }
  if (key == "accounting") {
    if (rest == run_record::AccountingWord(run_record::Accounting::kControlGroup)) {
      result.accounting = run_record::Accounting::kControlGroup;
    } else if (rest == run_record::AccountingWord(run_record::Accounting::kProcesses)) {
      result.accounting = run_record::Accounting::kProcesses;
    } else {
      malformed = true;
    }
    return true;
  }
  if (key == "memory-accounting") {
    // An unknown word leaves this empty, which the next line counts as a fault.
    result.memory_accounting = run_record::MemoryAccountingOfWord(rest);
    malformed = malformed || !result.memory_accounting;
    return true;
  }
  if (key != "run" && key != "grade") return false;
  std::istringstream fields(rest);
  Component component;
  std::string extra;
  // Exactly two words are wanted: a missing digest or a third word makes the whole result
  // malformed.
  if (!(fields >> component.name >> component.digest) || (fields >> extra)) malformed = true;
  (key == "run" ? result.run_from : result.grade_from).push_back(component);
  return true;
}

// Gives a whole result or none. A missing file, an unknown header and a single bad line all look
// the same to the caller, so a damaged result cannot be taken for a shorter good one.
std::optional<PairResult> ReadResultFile(const fs::path& folder) {
  const std::optional<std::string> bytes = ReadWhole(folder / kResultFileName);
  if (!bytes) return std::nullopt;
  std::istringstream lines(*bytes);
  std::string header;
  std::string kind_line;
  if (!std::getline(lines, header) ||
      (header != kResultHeader && header != kFourthResultHeader && header != kThirdResultHeader &&
       header != kSecondResultHeader && header != kFirstResultHeader) ||
      !std::getline(lines, kind_line)) {
    return std::nullopt;
  }
  const bool first_version = header == kFirstResultHeader;
  std::istringstream kind_words(kind_line);
  std::string word;
  kind_words >> word;
  const std::optional<PairKind> kind = KindOfWord(word);
  if (!kind && word != kFailed && word != kStopped) return std::nullopt;
  PairResult result;
  // A failed or stopped pair's reason says why: marked before the reason line is read.
  if (word == kFailed) {
    // The reason line replaces this mark. Without such a line the mark stays as the reason, and
    // the pair still counts as failed.
    result.failure = "?";
  } else if (word == kStopped) {
    result.stopped = "?";
  } else {
    result.kind = *kind;
  }
  while (kind_words >> word) result.candidates.push_back(word);
  // Candidates must be named when the kind is two candidates, and only then. A graded line with an
  // extra word is refused, and so is a two-candidates line without names.
  if ((result.kind == PairKind::kTwoCandidates) != !result.candidates.empty()) return std::nullopt;
  bool malformed = false;
  for (std::string line; std::getline(lines, line);) {
    if (ReadNote(line, result, malformed)) continue;
    std::istringstream fields(line);
    TestResult test;
    std::string answer;
    std::string rest;
    // A version 1 line has five fields and must end after the answer word. Later versions put the
    // memory before that word and may have a reason after it, so there the rest of the line is no
    // fault.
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
      // A line that ends right at the answer word leaves the reason empty, with no blank to erase.
      if (!test.reason.empty()) test.reason.erase(0, 1);
    }
    result.tests.push_back(test);
  }
  // Checked after the loop, since ReadNote only marks a bad note and lets the reading go on.
  if (malformed) return std::nullopt;
  return result;
}

std::string RunSummary(const PairResult& result) {
  if (result.Failed()) return "failed: " + result.failure;
  if (result.Stopped()) return "stopped: " + result.stopped;
  switch (result.kind) {
    case PairKind::kNoProgram:
      return "no program: " + result.why_no_program;
    case PairKind::kCompileError:
      return "compile error";
    case PairKind::kTwoCandidates: {
      std::string text = "two candidates";
      const char* separator = ": ";
      for (const std::string& candidate : result.candidates) {
        text += separator + candidate;
        separator = ", ";
      }
      return text;
    }
    case PairKind::kGraded:
      break;
  }
  // A vector and not a map, so the outcomes are listed in the order in which the tests first show
  // them. Runs X, Y, X give X with 2 and then Y with 1.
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
  // The colon comes before the first outcome only, then commas follow; a result without tests ends
  // after the count, with no colon.
  const char* separator = ": ";
  for (const auto& [run, count] : counts) {
    // "time limit", as the runner prints it
    text += separator + std::to_string(count) + " " + run_record::OutcomeTextOfWord(run);
    separator = ", ";
  }
  return text;
}

bool WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
  // Not synced: the pages are made again from the results at every run.
  const textio::IoCode code =
      textio::WriteFileWhole(path.string(), bytes, textio::WholeWrite::kAtomic);
  // The host's note of a failure is not wanted here: the caller names the file itself.
  static_cast<void>(textio::TakeHostFailure());
  return code == textio::kNoError;
}

}  // namespace contest
