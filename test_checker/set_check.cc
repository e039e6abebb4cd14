#include "test_checker/set_check.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/counted.h"
#include "frame/grading_run.h"
#include "test_checker/findings.h"
#include "test_checker/layouts.h"
#include "test_checker/observed_stop.h"
#include "test_checker/task_checks.h"
#include "test_checker/text_scan.h"
#include "test_files/test_files.h"
#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/text_file.h"

namespace test_checker {
namespace {

// A reader's stop, at the place and with the reason the scan found when it agrees on the code.
void ReportStop(FileFindings& findings, const std::string& program, textio::IoCode code,
                const std::optional<ReaderStop>& scanned) {
  std::string message = program + " stops with " + ErrorText(code);
  // The scan and the reader are separate code, so the scan's place and reason are used only when
  // both give the same code; otherwise the line would explain a different stop.
  if (scanned && scanned->code == code) {
    findings.Error(scanned->place, message + ": " + scanned->reason);
  } else if (code == textio::kFileNotFound || code == textio::kPathNotFound) {
    findings.Error({}, message + ": the file does not exist");
  } else {
    findings.Error({}, message);
  }
}

// The jury's expected value as both graders read it: the first number, the rest of its line
// skipped, every step checked.
std::int32_t ReadJuryValue(const std::string& answer_name) {
  // Runs inside StopOf: a CheckIo that meets an error ends the function there, and the caller gets
  // its code instead of a value.
  textio::TextFile answer;
  textio::OpenForReading(answer, answer_name);
  textio::CheckIo();
  const std::int32_t value = textio::ReadNumber(answer);
  textio::SkipLine(answer);
  textio::CheckIo();
  textio::CloseFile(answer);
  textio::CheckIo();
  return value;
}

bool AnswerMissing(const std::string& answer_name) {
  textio::TextFile answer;
  textio::OpenForReading(answer, answer_name);
  // Only this one code counts as missing. An answer that fails to open for another reason gives
  // false, so nothing is written in its place.
  const bool missing = textio::TakeIoError() == textio::kFileNotFound;
  if (answer.IsOpen()) textio::CloseFile(answer);
  // Closing can leave an error of its own, which would otherwise show up in a later, unrelated
  // CheckIo.
  static_cast<void>(textio::TakeIoError());
  return missing;
}

class TestSetCheck {
 public:
  explicit TestSetCheck(const CheckOptions& options)
      : options_(options), prefix_(test_files::TestDirectoryPrefix(options.test_directory)) {
    // The graders' checks write their console marks; here nobody reads them.
    textio::OpenForWriting(console_, "/dev/null");
    static_cast<void>(textio::TakeIoError());
  }

  // The same steps for every task, each taken as the task takes it.
  void Check(CheckedTest& test) {
    const std::unique_ptr<TaskCheck> task = MakeTaskCheck(options_.task, prefix_);
    const std::string grader(task->Grader());
    std::optional<ReaderStop> scanned;
    if (const auto bytes = ReadWholeFile(test.input_name)) {
      TextScan scan(*bytes, test.input);
      scanned = task->ScanInput(scan);
    }
    const std::optional<textio::IoCode> read_stop = task->ReadInput(test);
    if (read_stop) ReportStop(test.input, grader, *read_stop, scanned);
    const bool solved = !read_stop && task->Solve(test);
    std::string unwritten;  // why a missing answer that was to be written was not
    if (options_.write_answers && AnswerMissing(test.answer_name)) {
      ++missing_;
      const bool no_input =
          read_stop && (*read_stop == textio::kFileNotFound || *read_stop == textio::kPathNotFound);
      if (solved) {
        WriteMissingAnswer(test, *task);
      } else if (!no_input) {  // a missing input is said as such, of both files
        unwritten = std::string(read_stop ? grader + " cannot read the test input"
                                          : std::string(task->Solver()) +
                                                " finds no answer to the test input") +
                    ", so no expected answer was written: mend " + test.input.FileName() +
                    " (its findings above) and check again";
      }
    }

    AnswerLayout layout;
    if (const auto bytes = ReadWholeFile(test.answer_name)) {
      TextScan scan(*bytes, test.answer);
      layout = task->ScanAnswer(scan, !read_stop);
    }
    if (!unwritten.empty()) {
      test.answer.Error({}, unwritten);
      return;
    }
    const std::optional<std::int32_t> expected = ExpectedValue(test, layout, grader);
    if (!expected) return;
    if (const auto disagreement = task->Disagreement(*expected, !read_stop)) {
      // A value the reference solution disagrees with is most often an answer left from an
      // earlier version of the input.
      const std::string fix = solved ? "; if the test input is right, remove " +
                                           test.answer.FileName() +
                                           " and run test_checker --write-answers to write it anew"
                                     : "";
      test.answer.Error(layout.value_place, *disagreement + fix);
    }
    if (read_stop || !layout.has_witness) return;
    GradeWitness(test, layout.value_place, grader,
                 [&](frame::GradingRun& run) { task->Grade(run, test, console_); });
  }

  const std::vector<std::string>& Written() const { return written_; }
  int Missing() const { return missing_; }

 private:
  // The jury's answer graded by the grader's own check as if a contestant had written it.
  template <typename Checker>
  void GradeWitness(CheckedTest& test, Place place, const std::string& grader, Checker check) {
    frame::GradingRun run;
    frame::ReasonLog reasons;
    run.reasons = &reasons;
    run.test_prefix = prefix_;
    const auto stop = StopOf([&] {
      textio::OpenForReading(run.jury_answer, test.answer_name);
      // The same file is opened a second time as the contestant's, so each of the two readings
      // keeps its own position in it.
      textio::OpenForReading(run.contestant_answer, test.answer_name);
      textio::CheckIo();
      check(run);
    });
    const auto test_number = static_cast<std::uint8_t>(test.number);
    if (stop) {
      test.answer.Error(place, grader + " stops with " + ErrorText(*stop) +
                                   " grading the jury's answer as a contestant's");
      return;
    }
    const frame::TestPoints points = run.scores.PointsOf(test_number);
    if (points.first == 1 && points.second == 1) return;
    std::string message = grader + " gives the jury's answer, graded as a contestant's, " +
                          std::to_string(points.first) + " " + std::to_string(points.second) +
                          " and not both points";
    if (const auto& reason = reasons.Of(test_number)) {
      const frame::DescribedReason described =
          frame::DescribeReason(*reason, ReadWholeFile(test.answer_name).value_or(""));
      message += ": " + described.text;
      // The reason's own place replaces the value's: for the path "1 3 4 5" without an edge 1-3
      // the error moves from 1:1 to 2:3.
      if (described.place) place = {described.place->line, described.place->column};
    }
    test.answer.Error(place, message);
  }

  std::optional<std::int32_t> ExpectedValue(CheckedTest& test, const AnswerLayout& layout,
                                            const std::string& grader) {
    std::int32_t expected = 0;
    if (const auto stop = StopOf([&] { expected = ReadJuryValue(test.answer_name); })) {
      ReportStop(test.answer, grader, *stop, layout.stop);
      return std::nullopt;
    }
    return expected;
  }

  // Writes the reference solution's answer where the jury has none; an existing one stays.
  void WriteMissingAnswer(CheckedTest& test, TaskCheck& task) {
    if (const auto stop = StopOf([&] { task.WriteAnswer(test); })) {
      test.answer.Error({},
                        "the reference solution's answer cannot be written: " + ErrorText(*stop));
      return;
    }
    written_.push_back(test.answer.FileName());
  }

  const CheckOptions& options_;
  std::string prefix_;
  textio::TextFile console_;
  std::vector<std::string> written_;  // the expected answers written, in the order of the tests
  int missing_ = 0;                   // the expected answers there were not, to be written
};

// What --write-answers did, in one line: a jury should not have to count the files.
void TellWritten(const std::vector<std::string>& written, int missing, std::ostream& out) {
  if (written.empty()) {
    out << "no expected answer written" << (missing == 0 ? ": every test has one" : "") << '\n';
    return;
  }
  out << cli::Counted(static_cast<std::int64_t>(written.size()), "expected answer") << " written:";
  for (const std::string& name : written) out << ' ' << name;
  out << '\n';
}

// A test after 9 is named by a letter: a file named by its number is never read, and says so.
int WarnOfNumberedNames(const std::string& prefix, std::string_view task, bool as_errors,
                        std::ostream& out) {
  int warnings = 0;
  for (int number = 10; number <= test_files::kMaxTests; ++number) {
    for (const char* extension : {".BE", ".KI"}) {
      const std::string numbered = prefix + std::string(task) + std::to_string(number) + extension;
      const textio::HostEntry entry =
          textio::CurrentHost().Inspect(textio::UsedFileName(numbered), textio::HostLinks::kFollow);
      if (entry.kind == textio::HostKind::kMissing) continue;
      out << textio::HostSpelling(numbered) << ":1:1: " << (as_errors ? "error" : "warning")
          << ": never read: test " << number << "'s file is "
          << test_files::TestFileName("", task, number, extension)
          << " (tests 10 to 15 are named a to f)\n";
      ++warnings;
    }
  }
  return warnings;
}

}  // namespace

int CheckTestSet(const CheckOptions& options, std::ostream& out) {
  TestSetCheck check(options);
  const std::string prefix = test_files::TestDirectoryPrefix(options.test_directory);
  const std::string_view task = options.task == Task::kKelpa ? "KELPA" : "RUX";
  int errors = 0;
  int warnings = 0;
  for (int number = 1; number <= options.test_count; ++number) {
    CheckedTest test(prefix, task, number);
    check.Check(test);
    for (const FileFindings* findings : {&test.input, &test.answer}) {
      findings->WriteTo(out, options.warnings_are_errors);
      errors += findings->Count(Severity::kError);
      warnings += findings->Count(Severity::kWarning);
    }
  }
  warnings += WarnOfNumberedNames(prefix, task, options.warnings_are_errors, out);
  if (options.write_answers) TellWritten(check.Written(), check.Missing(), out);
  if (options.warnings_are_errors) {
    errors += warnings;
    warnings = 0;
  }
  out << cli::Counted(options.test_count, "test") << " checked: " << cli::Counted(errors, "error")
      << ", " << cli::Counted(warnings, "warning") << "\n";
  return errors == 0 ? kClean : kErrorsFound;
}

}  // namespace test_checker
