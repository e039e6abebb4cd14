// What a finished pair earned, test by test, and the small result file that marks it finished.
// The result file is the last thing a pair writes, and it is written whole or not at all (write,
// then rename), so a pair without a readable one has not finished and runs again. It records
// what the result was made from, so that no result is reused for anything else, and why a pair
// has no program or failed, so that the standings can say it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contest/contest_file.h"
#include "contest/fingerprint.h"
#include "run_record/run_record.h"
#include "textio/durable_renames.h"

namespace contest {

struct TestResult {
  int first = 0;   // the value point
  int second = 0;  // the witness point
  // How the run ended, in one word of the run record (run_record::RunWord).
  std::string run{run_record::StatusWord(run_record::RunStatus::kOk)};
  int cpu_ms = 0;
  bool answered = false;        // the program left an answer
  std::int64_t memory_kib = 0;  // the most resident memory the runner saw
  // Why the test lost points, in plain words; empty when it lost none that anything can tell.
  std::string reason{};

  bool operator==(const TestResult&) const = default;
};

/// What became of a pair: graded test by test, or none of its tests ran, for the reason given.
enum class PairKind {
  kGraded,
  kNoProgram,      // the contestant's folder holds no program and no source for the task
  kCompileError,   // the source did not compile
  kTwoCandidates,  // two sources (or more) for one task: which one counts is not the jury's guess
};

struct PairResult {
  PairKind kind = PairKind::kGraded;
  std::vector<TestResult> tests;        // kGraded only
  std::vector<std::string> candidates;  // kTwoCandidates: the sources' file names
  std::string why_no_program;           // "kelpa is not executable (chmod +x)"
  /// Not empty: the pair failed (the runner or the grader did), earns nothing and runs again on
  /// the next run of the contest; the first line of the reason.
  std::string failure;
  /// Not empty: the pair was stopped while it ran, by a request to stop (Ctrl-C, a termination
  /// request, a hang-up) that reached the run or one of its steps. Like a failure it earns nothing
  /// and runs again on the next run, but it is no fault of the jury's; the first line of why.
  std::string stopped;
  Fingerprint run_from;    // what its runs were made from
  Fingerprint grade_from;  // what its grading was made from
  /// How the runner counted the pair's tests: processes when any test was counted without a
  /// control group (CPU of children nobody waits for may be missed), control-group when every
  /// test that says was counted in one; nothing when no test's record says.
  std::optional<run_record::Accounting> accounting;
  /// How the runner counted the memory of the pair's tests: estimate when any test's memory was
  /// the runner's estimate, memory-controller when every test that says was counted by the
  /// kernel's memory controller; nothing when no test's record says.
  std::optional<run_record::MemoryAccounting> memory_accounting;

  bool Failed() const { return !failure.empty(); }
  bool Stopped() const { return !stopped.empty(); }
  /// Failed or stopped: the pair has no points to count and runs again.
  bool Unfinished() const { return Failed() || Stopped(); }
  /// Whether any test's CPU time or memory was counted by the runner rather than by the kernel
  /// (accounting processes, memory-accounting estimate), as the standings mark it.
  bool CountedOutsideTheKernel() const {
    return accounting == run_record::Accounting::kProcesses ||
           memory_accounting == run_record::MemoryAccounting::kEstimate;
  }
  bool Graded() const { return kind == PairKind::kGraded; }
  int First() const;
  int Second() const;
  int Total() const { return First() + Second(); }
  bool operator==(const PairResult&) const = default;
};

/// The kind's word in the result file: "graded", "no-program", "compile-error", "two-candidates".
std::string_view KindWord(PairKind kind);
/// The pair's word in the results: its kind's, or "failed" or "stopped" for a pair that did not
/// finish.
std::string_view StatusWord(const PairResult& result);

/// The file in a pair's folder that marks it finished.
inline constexpr const char* kResultFileName = "result";
/// The file in a pair's folder with the messages of its source's compile.
inline constexpr const char* kCompileMessagesFile = "compile.log";
/// What test_checker --explain says of the pair's answers: "N: reason" lines.
inline constexpr const char* kReasonsFileName = "reasons.txt";

/// The grader's score table: the value point and the witness point of each test.
struct ScoreTable {
  std::vector<int> first;
  std::vector<int> second;
};

/// Reads the score table the grader left in the pair's folder; on a fault (missing, or not two
/// lines of COUNT points) returns nothing and says why in `failure`.
std::optional<ScoreTable> ReadScoreTable(const std::filesystem::path& folder, const TaskSpec& task,
                                         std::string& failure);

/// Whether any test earned less than `most` (one entry per test) says it can give.
bool LostPoints(const ScoreTable& table, const std::vector<int>& most);

/// Reads what the runner, the grader and the explaining check left in the pair's folder; on a fault
/// (a file missing or malformed) returns nothing and says why in `failure`.
std::optional<PairResult> CollectPairFiles(const std::filesystem::path& folder,
                                           const TaskSpec& task, std::string& failure);

/// Writes the result file whole or not at all, its bytes on the disk before it takes its name;
/// false when it could not be written.
bool WriteResultFile(const std::filesystem::path& folder, const PairResult& result);

/// The same, without waiting for the disk: the result is written whole beside the result file
/// and handed to `renames`, which takes it to the disk and then to the result file's name while
/// the caller goes on; a failure there comes back from `renames` with `tag`. False when it could
/// not be written at all.
bool WriteResultFileLater(const std::filesystem::path& folder, const PairResult& result,
                          textio::DurableRenames& renames, std::size_t tag);

/// Writes `bytes` to `path` whole or not at all: a reader never sees half a page.
bool WriteWhole(const std::filesystem::path& path, const std::string& bytes);

/// The pair's result; nothing when it has none or the file is not one the driver wrote.
std::optional<PairResult> ReadResultFile(const std::filesystem::path& folder);

/// "10 tests: 9 ok, 1 time limit", "no program: kelpa is not executable (chmod +x)", "compile
/// error", "two candidates: kelpa.c, kelpa.cpp", "failed: ..." or "stopped: ...".
std::string RunSummary(const PairResult& result);

}  // namespace contest
