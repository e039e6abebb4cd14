/*
 * Checks a jury's tests one by one. For each test it scans the input and answer for doubtful text,
 * runs the grader's own reader on them, solves the test afresh, compares the expected value with
 * the solver's, and grades the jury's answer as a contestant's. The scans only warn and explain;
 * whether a file can be read is settled by the readers, whose stops come back as codes. Findings
 * gather in the two files of a Test, and CheckTestSet prints them and turns their counts into the
 * result.
 */
#include "test_checker/test_set.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/counted.h"
#include "cut/cut_checker.h"
#include "cut/stick_test_reader.h"
#include "frame/grading_run.h"
#include "route/graph_store.h"
#include "route/graph_test_reader.h"
#include "route/route_checker.h"
#include "route_solver/route_answer.h"
#include "route_solver/route_search.h"
#include "solver/cut_answer.h"
#include "solver/cut_problem.h"
#include "solver/cut_solver.h"
#include "test_checker/findings.h"
#include "test_checker/layouts.h"
#include "test_checker/observed_stop.h"
#include "test_checker/text_scan.h"
#include "test_files/test_files.h"
#include "textio/fatal_stop.h"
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
  // The scan runs apart from the reader and may have halted over something else, so its place and
  // reason are used only when both name the same code. Otherwise the finding carries no place
  // rather than a misleading one.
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
  textio::TextFile answer;
  textio::OpenForReading(answer, answer_name);
  // Checked before the read, so that a file that does not open stops with the code of the open,
  // which ReportStop can then explain.
  textio::CheckIo();
  const std::int32_t value = textio::ReadNumber(answer);
  textio::SkipLine(answer);
  textio::CheckIo();
  textio::CloseFile(answer);
  textio::CheckIo();
  return value;
}

// True only for the code "file not found". A file that fails to open for another reason counts as
// present, so WriteMissingAnswer leaves it alone.
bool AnswerMissing(const std::string& answer_name) {
  textio::TextFile answer;
  textio::OpenForReading(answer, answer_name);
  const bool missing = textio::TakeIoError() == textio::kFileNotFound;
  if (answer.IsOpen()) textio::CloseFile(answer);
  // Takes whatever error the close left, so that it does not surface at a later check of another
  // file.
  static_cast<void>(textio::TakeIoError());
  return missing;
}

// The trailing "()" sets the bytes to zero; without it the row would start with indeterminate
// values.
route::AdjacencyRow ZeroedRow(std::size_t bytes) {
  return route::AdjacencyRow(new std::uint8_t[bytes]());
}

// One test's file names and the findings on both files. The names must stay declared before the
// findings: members are initialized in order of declaration, and the findings are built from the
// names.
struct Test {
  int number = 0;
  std::string input_name;
  std::string answer_name;
  FileFindings input;
  FileFindings answer;

  Test(const std::string& prefix, std::string_view task, int test)
      : number(test),
        input_name(test_files::TestFileName(prefix, task, test, ".BE")),
        answer_name(test_files::TestFileName(prefix, task, test, ".KI")),
        input(textio::HostSpelling(input_name)),
        answer(textio::HostSpelling(answer_name)) {}
};

class TestSetCheck {
 public:
  explicit TestSetCheck(const CheckOptions& options)
      : options_(options), prefix_(test_files::TestDirectoryPrefix(options.test_directory)) {
    // The graders' checks write their console marks; here nobody reads them.
    textio::OpenForWriting(console_, "/dev/null");
    // An error from this open is dropped here, so that it is not blamed on the first test's files.
    static_cast<void>(textio::TakeIoError());
  }

  // Every task other than kKelpa is checked as RUX. CheckTestSet chooses the task name in the
  // files by the same rule, so the two must change together.
  void Check(Test& test) {
    if (options_.task == Task::kKelpa) {
      CheckKelpa(test);
    } else {
      CheckRux(test);
    }
  }

 private:
  // The jury's answer graded by the grader's own check as if a contestant had written it.
  template <typename Checker>
  void GradeWitness(Test& test, Place place, const std::string& grader, Checker check) {
    // A fresh run and log for each call, so the points and the reason read below come from this
    // answer alone.
    frame::GradingRun run;
    frame::ReasonLog reasons;
    run.reasons = &reasons;
    run.test_prefix = prefix_;
    const auto stop = StopOf([&] {
      // The same file is opened twice, once in each role, so that reading it as the jury's does
      // not move the position of the contestant's.
      textio::OpenForReading(run.jury_answer, test.answer_name);
      textio::OpenForReading(run.contestant_answer, test.answer_name);
      textio::CheckIo();
      check(run);
    });
    // The number fits a byte, since building the file names has already held it to 1..15.
    const auto test_number = static_cast<std::uint8_t>(test.number);
    if (stop) {
      test.answer.Error(place, grader + " stops with " + ErrorText(*stop) +
                                   " grading the jury's answer as a contestant's");
      return;
    }
    const frame::TestPoints points = run.scores.PointsOf(test_number);
    // Only 1 and 1 pass in silence. Points of 1 and 0, for example, give a message with "1 0 and
    // not both points".
    if (points.first == 1 && points.second == 1) return;
    std::string message = grader + " gives the jury's answer, graded as a contestant's, " +
                          std::to_string(points.first) + " " + std::to_string(points.second) +
                          " and not both points";
    // When the log holds a reason, its text is added, and a place found for it replaces the
    // caller's, so the finding points at the cause rather than at the expected value.
    if (const auto& reason = reasons.Of(test_number)) {
      const frame::DescribedReason described =
          frame::DescribeReason(*reason, ReadWholeFile(test.answer_name).value_or(""));
      message += ": " + described.text;
      if (described.place) place = {described.place->line, described.place->column};
    }
    test.answer.Error(place, message);
  }

  // Returns nothing once the stop is reported. The callers then leave the test, as there is no
  // value to compare and the answer cannot be graded.
  std::optional<std::int32_t> ExpectedValue(Test& test, const AnswerLayout& layout,
                                            const std::string& grader) {
    std::int32_t expected = 0;
    if (const auto stop = StopOf([&] { expected = ReadJuryValue(test.answer_name); })) {
      ReportStop(test.answer, grader, *stop, layout.stop);
      return std::nullopt;
    }
    return expected;
  }

  // The order of steps matters: a missing answer is written before the answer is scanned and read,
  // so a newly written file passes through the same checks as the jury's own.
  void CheckKelpa(Test& test) {
    std::optional<ReaderStop> scanned;
    // When the file cannot be read there is simply no scan; the reader's stop below is what gets
    // reported.
    if (const auto bytes = ReadWholeFile(test.input_name)) {
      TextScan scan(*bytes, test.input);
      scanned = ScanGraphTest(scan);
    }
    auto graph = std::make_unique<route::GraphStore>();
    route::AllocateAdjacencyRows(*graph, ZeroedRow);
    const auto read_stop = StopOf([&] { route::ReadGraphFile(test.input_name, *graph); });
    if (read_stop) ReportStop(test.input, "route_grader", *read_stop, scanned);

    std::optional<route_solver::RouteAnswer> best;
    std::optional<textio::IoCode> solver_stop;
    if (!read_stop) {
      // The ends are checked under StopOf first, because SolveRoute is called outside it and must
      // get only a graph whose ends passed.
      solver_stop = StopOf([&] { route_solver::CheckEnds(*graph); });
      if (!solver_stop) best = route_solver::SolveRoute(*graph);
    }
    if (best)
      WriteMissingAnswer(test, [&] { route_solver::WriteRouteAnswer(test.answer_name, *best); });

    AnswerLayout layout;
    if (const auto bytes = ReadWholeFile(test.answer_name)) {
      TextScan scan(*bytes, test.answer);
      layout = ScanRouteAnswer(scan);
    }
    const std::optional<std::int32_t> expected = ExpectedValue(test, layout, "route_grader");
    if (!expected) return;
    // solver_stop is set only after a good read. When the read failed, both it and best are empty,
    // so the fault already reported on the input brings no second finding here.
    if (solver_stop) {
      test.answer.Error(layout.value_place, "no least count to check: route_solver stops with " +
                                                ErrorText(*solver_stop) +
                                                " on this test (S or T outside 1..N)");
    } else if (best && best->changes != *expected) {
      test.answer.Error(layout.value_place,
                        "the expected count is " + std::to_string(*expected) +
                            (best->changes == route_solver::kNoPath
                                 ? ", but T cannot be reached from S (-1)"
                                 : ", but the least number of group changes from S to T is " +
                                       std::to_string(best->changes)));
    }
    // A wrong value does not prevent grading, so one answer can collect both findings. Without a
    // readable input there is no whole graph to grade against.
    if (read_stop || !layout.has_witness) return;
    GradeWitness(test, layout.value_place, "route_grader", [&](frame::GradingRun& run) {
      route::CheckRouteAnswerOn(run, static_cast<std::uint8_t>(test.number), *graph, console_);
    });
  }

  // The least cost and the cuts as positions on the stick, not as indexes, so that solutions of
  // either solver size end in the same type.
  struct CutAnswer {
    std::int32_t cost = 0;
    std::vector<std::int32_t> cuts_in_order;
  };

  template <int MaxCuts>
  static CutAnswer AnswerOf(const solver::CutSolutionFor<MaxCuts>& solution,
                            const std::vector<std::int32_t>& points) {
    solver::CutOrderFor<MaxCuts> order;
    // Lists the cuts between the first and last point, the two ends of the stick. With 199
    // positions there are 201 points, so the last index, 200, still fits a byte.
    solver::ListCutOrder(solution, 0, static_cast<std::uint8_t>(points.size() - 1), order);
    CutAnswer answer{solution.LeastCost, {}};
    // The order holds indexes into the points: for points 0, 3, 7, 10 the indexes 2, 1 become the
    // cuts 7, 3.
    for (int t = 0; t < order.length; ++t) answer.cuts_in_order.push_back(points[order.cuts[t]]);
    return answer;
  }

  // 0, the positions and L when the positions lie strictly inside the stick and differ: the
  // only tests for which an order of cuts passes the grader.
  static std::optional<std::vector<std::int32_t>> StickPoints(const cut::StickTest& stick) {
    std::vector<std::int32_t> points{0};
    points.insert(points.end(), stick.Positions.begin(),
                  stick.Positions.begin() + stick.PositionCount);
    // The sort leaves the leading 0 in place and L is added after it, so a position outside the
    // stick shows as a pair out of order. With L = 10, positions 7, 3 give 0, 3, 7, 10, while 3, 3
    // or 12 give nothing.
    std::sort(points.begin() + 1, points.end());
    points.push_back(stick.StickLength);
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (points[i - 1] >= points[i]) return std::nullopt;
    }
    return points;
  }

  // The solver's own reading and recurrence when the test lies within its limits; above them
  // the same recurrence for up to the grader's 199 positions.
  void SolveRux(const Test& test, const cut::StickTest& stick, std::optional<CutAnswer>& best,
                std::optional<textio::IoCode>& solver_stop) {
    solver::CutProblem problem;
    solver_stop = StopOf([&] { solver::ReadCutInput(problem, test.input_name); });
    if (!solver_stop) {
      solver::CutSolution solution;
      solver::SolveCutCosts(problem, solution);
      // The two ends stand beside the cuts, hence CutCount + 2 points: 3 cuts make 5.
      best = AnswerOf(
          solution, std::vector<std::int32_t>(problem.StickPoints.begin(),
                                              problem.StickPoints.begin() + problem.CutCount + 2));
      return;
    }
    // On this return solver_stop keeps the code from ReadCutInput, which CheckRux prints.
    // Otherwise the second StopOf below replaces it, with nothing if that solver succeeds.
    const auto points = StickPoints(stick);
    if (!points) return;
    auto solution = std::make_unique<solver::GradedCutSolution>();
    solver_stop =
        StopOf([&] { solver::SolveStickPoints<solver::kMaxGradedCuts>(*points, *solution); });
    if (!solver_stop) best = AnswerOf(*solution, *points);
  }

  void CheckRux(Test& test) {
    StickLayout scanned;
    if (const auto bytes = ReadWholeFile(test.input_name)) {
      TextScan scan(*bytes, test.input);
      scanned = ScanStickTest(scan);
    }
    cut::StickTest stick;
    const auto test_number = static_cast<std::uint8_t>(test.number);
    const auto read_stop = StopOf([&] { cut::ReadStickTest(prefix_, test_number, stick); });
    if (read_stop) ReportStop(test.input, "cut_grader", *read_stop, scanned.stop);

    std::optional<CutAnswer> best;
    std::optional<textio::IoCode> solver_stop;
    // Only a stick the grader's reader accepted is solved. Afterwards either best holds an answer
    // or solver_stop says why not.
    if (!read_stop) SolveRux(test, stick, best, solver_stop);
    if (best) {
      WriteMissingAnswer(test, [&] {
        solver::WriteCutAnswerFile(test.answer_name, best->cost, best->cuts_in_order);
      });
    }

    AnswerLayout layout;
    if (const auto bytes = ReadWholeFile(test.answer_name)) {
      TextScan scan(*bytes, test.answer);
      // The number of positions is passed on only after a good read; a failed one may have left
      // the count unset or partial.
      layout = ScanCutAnswer(
          scan, read_stop ? std::nullopt : std::optional<std::int32_t>(stick.PositionCount));
    }
    const std::optional<std::int32_t> expected = ExpectedValue(test, layout, "cut_grader");
    if (!expected) return;
    // After a good read, no best means that the solver stopped. After a failed read the input
    // already carries the finding.
    if (!best) {
      if (!read_stop) {
        test.answer.Error(layout.value_place,
                          "no least cost to check: cut_solver stops with " +
                              ErrorText(solver_stop.value_or(textio::kRangeCheck)) +
                              " on this test (a position outside (0, L) or listed twice)");
      }
    } else if (best->cost != *expected) {
      test.answer.Error(layout.value_place, "the expected cost is " + std::to_string(*expected) +
                                                ", but the least cost is " +
                                                std::to_string(best->cost));
    }
    if (read_stop || !layout.has_witness) return;
    // Unlike the route check, this one is handed no test data already read, only the run with its
    // prefix and the test number.
    GradeWitness(test, layout.value_place, "cut_grader", [&](frame::GradingRun& run) {
      cut::CheckCutAnswerOn(run, test_number, console_);
    });
  }

  // Writes the reference solution's answer where the jury has none; an existing one stays.
  template <typename Write>
  void WriteMissingAnswer(Test& test, Write write) {
    // The option is tested first, so the answer file is not even opened when writing is off.
    if (!options_.write_answers || !AnswerMissing(test.answer_name)) return;
    if (const auto stop = StopOf(write)) {
      test.answer.Error({},
                        "the reference solution's answer cannot be written: " + ErrorText(*stop));
    }
  }

  // Held by reference, so the options must outlive this object.
  const CheckOptions& options_;
  std::string prefix_;
  textio::TextFile console_;
};

}  // namespace

// Reports in test order, the input's findings before the answer's. The count must not exceed
// kMaxTests, since naming a later test is a fatal stop.
int CheckTestSet(const CheckOptions& options, std::ostream& out) {
  TestSetCheck check(options);
  const std::string prefix = test_files::TestDirectoryPrefix(options.test_directory);
  const std::string_view task = options.task == Task::kKelpa ? "KELPA" : "RUX";
  int errors = 0;
  int warnings = 0;
  for (int number = 1; number <= options.test_count; ++number) {
    Test test(prefix, task, number);
    check.Check(test);
    for (const FileFindings* findings : {&test.input, &test.answer}) {
      findings->WriteTo(out, options.warnings_are_errors);
      errors += findings->Count(Severity::kError);
      warnings += findings->Count(Severity::kWarning);
    }
  }
  // One error and two warnings become three errors and no warnings, so warnings alone are then
  // enough to return kErrorsFound.
  if (options.warnings_are_errors) {
    errors += warnings;
    warnings = 0;
  }
  out << cli::Counted(options.test_count, "test") << " checked: " << cli::Counted(errors, "error")
      << ", " << cli::Counted(warnings, "warning") << "\n";
  return errors == 0 ? kClean : kErrorsFound;
}

}  // namespace test_checker
