/*
 * Supplies the task-specific steps of checking one test, built on the graders' readers and checks
 * and on the solvers' own code. One object serves one test and carries state from call to call:
 * ReadInput fills the graph or the stick, Solve turns it into a best answer or a recorded stop,
 * and Disagreement compares that answer with the jury's value. Solve needs a ReadInput that made
 * no stop, and WriteAnswer needs a Solve that returned true, because it dereferences the best
 * answer unchecked.
 */
#include "test_checker/task_checks.h"

#include <algorithm>
#include <vector>

#include "cut/cut_checker.h"
#include "cut/stick_test_reader.h"
#include "route/graph_store.h"
#include "route/graph_test_reader.h"
#include "route/route_checker.h"
#include "route_solver/route_answer.h"
#include "route_solver/route_search.h"
#include "solver/cut_answer.h"
#include "solver/cut_problem.h"
#include "solver/cut_solver.h"
#include "test_checker/observed_stop.h"
#include "test_files/test_files.h"
#include "textio/fatal_stop.h"
#include "textio/host.h"

namespace test_checker {
namespace {

class KelpaCheck final : public TaskCheck {
 public:
  std::string_view Grader() const override { return "route_grader"; }
  std::string_view Solver() const override { return "route_solver"; }

  std::optional<ReaderStop> ScanInput(TextScan& scan) override { return ScanGraphTest(scan); }

  std::optional<textio::IoCode> ReadInput(const CheckedTest& test) override {
    // The rows are allocated before the reader fills them, and outside StopOf, so the code
    // returned is that of a stop in reading the file.
    graph_ = std::make_unique<route::GraphStore>();
    route::AllocateAdjacencyRows(*graph_, route::ZeroedRow);
    return StopOf([&] { route::ReadGraphFile(test.input_name, *graph_); });
  }

  bool Solve(const CheckedTest&) override {
    // The ends are checked before the search, which runs only when they pass. An unreachable T is
    // still an answer, with kNoPath as its count, so a jury's -1 can be compared like any other
    // value.
    solver_stop_ = StopOf([&] { route_solver::CheckEnds(*graph_); });
    if (!solver_stop_) best_ = route_solver::SolveRoute(*graph_);
    return best_.has_value();
  }

  void WriteAnswer(const CheckedTest& test) override {
    route_solver::WriteRouteAnswer(test.answer_name, *best_);
  }

  AnswerLayout ScanAnswer(TextScan& scan, bool) override { return ScanRouteAnswer(scan); }

  std::optional<std::string> Disagreement(std::int32_t expected, bool) override {
    if (solver_stop_) {
      return "no least count to check: route_solver stops with " + ErrorText(*solver_stop_) +
             " on this test (S or T outside 1..N)";
    }
    // No answer and no solver stop means Solve was not run because the input could not be read;
    // ReadInput has already returned that stop, so nothing is added here.
    if (!best_ || best_->changes == expected) return std::nullopt;
    return "the expected count is " + std::to_string(expected) +
           (best_->changes == route_solver::kNoPath
                ? ", but T cannot be reached from S (-1)"
                : ", but the least number of group changes from S to T is " +
                      std::to_string(best_->changes));
  }

  void Grade(frame::GradingRun& run, const CheckedTest& test, textio::TextFile& console) override {
    route::CheckRouteAnswerOn(run, static_cast<std::uint8_t>(test.number), *graph_, console);
  }

 private:
  std::unique_ptr<route::GraphStore> graph_;
  std::optional<route_solver::RouteAnswer> best_;
  std::optional<textio::IoCode> solver_stop_;
};

class RuxCheck final : public TaskCheck {
 public:
  explicit RuxCheck(const std::string& test_prefix) : prefix_(test_prefix) {}

  std::string_view Grader() const override { return "cut_grader"; }
  std::string_view Solver() const override { return "cut_solver"; }

  std::optional<ReaderStop> ScanInput(TextScan& scan) override { return ScanStickTest(scan).stop; }

  std::optional<textio::IoCode> ReadInput(const CheckedTest& test) override {
    const auto test_number = static_cast<std::uint8_t>(test.number);
    return StopOf([&] { cut::ReadStickTest(prefix_, test_number, stick_); });
  }

  // The solver's own reading and recurrence when the test lies within its limits; above them
  // the same recurrence for up to the grader's 199 positions.
  bool Solve(const CheckedTest& test) override {
    solver::CutProblem problem;
    // A stop here is not final, as the test may merely exceed the solver's limits. It stays for
    // Disagreement if StickPoints rejects the positions; otherwise the outcome of the second
    // attempt replaces it.
    solver_stop_ = StopOf([&] { solver::ReadCutInput(problem, test.input_name); });
    if (!solver_stop_) {
      solver::CutSolution solution;
      solver::SolveCutCosts(problem, solution);
      // Copies just the points in use, both ends included: 3 cuts make 5 points. AnswerOf takes
      // the last index as the right end, so a longer copy would give it a wrong one.
      best_ = AnswerOf(
          solution, std::vector<std::int32_t>(problem.StickPoints.begin(),
                                              problem.StickPoints.begin() + problem.CutCount + 2));
      return true;
    }
    const auto points = StickPoints(stick_);
    if (!points) return false;
    auto solution = std::make_unique<solver::GradedCutSolution>();
    solver_stop_ =
        StopOf([&] { solver::SolveStickPoints<solver::kMaxGradedCuts>(*points, *solution); });
    if (!solver_stop_) best_ = AnswerOf(*solution, *points);
    return best_.has_value();
  }

  void WriteAnswer(const CheckedTest& test) override {
    solver::WriteCutAnswerFile(test.answer_name, best_->cost, best_->cuts_in_order);
  }

  AnswerLayout ScanAnswer(TextScan& scan, bool input_read) override {
    // The count is passed on only after a complete reading, since a stopped one need not have left
    // a usable count in the stick.
    return ScanCutAnswer(
        scan, input_read ? std::optional<std::int32_t>(stick_.PositionCount) : std::nullopt);
  }

  std::optional<std::string> Disagreement(std::int32_t expected, bool input_read) override {
    if (!best_) {
      if (!input_read) return std::nullopt;
      return "no least cost to check: cut_solver stops with " +
             ErrorText(solver_stop_.value_or(textio::kRangeCheck)) +
             " on this test (a position outside (0, L) or listed twice)";
    }
    if (best_->cost == expected) return std::nullopt;
    return "the expected cost is " + std::to_string(expected) + ", but the least cost is " +
           std::to_string(best_->cost);
  }

  void Grade(frame::GradingRun& run, const CheckedTest& test, textio::TextFile& console) override {
    cut::CheckCutAnswerOn(run, static_cast<std::uint8_t>(test.number), console);
  }

 private:
  struct CutAnswer {
    std::int32_t cost = 0;
    std::vector<std::int32_t> cuts_in_order;
  };

  template <int MaxCuts>
  static CutAnswer AnswerOf(const solver::CutSolutionFor<MaxCuts>& solution,
                            const std::vector<std::int32_t>& points) {
    solver::CutOrderFor<MaxCuts> order;
    // The order is listed as indices into points, from 0 to the last. With the grader's 199
    // positions there are 201 points, so the last index, 200, still fits in 8 bits.
    solver::ListCutOrder(solution, 0, static_cast<std::uint8_t>(points.size() - 1), order);
    CutAnswer answer{solution.LeastCost, {}};
    // Indices become positions: with points 0 2 4 7 10, the order 2, 1, 3 gives the cuts 4, 2, 7.
    for (int t = 0; t < order.length; ++t) answer.cuts_in_order.push_back(points[order.cuts[t]]);
    return answer;
  }

  // 0, the positions and L when the positions lie strictly inside the stick and differ: the
  // only tests for which an order of cuts passes the grader.
  static std::optional<std::vector<std::int32_t>> StickPoints(const cut::StickTest& stick) {
    std::vector<std::int32_t> points{0};
    points.insert(points.end(), stick.Positions.begin(),
                  stick.Positions.begin() + stick.PositionCount);
    // Sorting leaves out the leading 0, and L is appended afterwards, so both ends keep their
    // places. One test for strict increase then finds every bad position: for L = 10, positions 4
    // and 12 give 0 4 12 10, which fails at 12 >= 10, and a repeated 4 fails against itself.
    std::sort(points.begin() + 1, points.end());
    points.push_back(stick.StickLength);
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (points[i - 1] >= points[i]) return std::nullopt;
    }
    return points;
  }

  // A reference, not a copy: the string given to MakeTaskCheck must outlive this object.
  const std::string& prefix_;
  cut::StickTest stick_;
  std::optional<CutAnswer> best_;
  std::optional<textio::IoCode> solver_stop_;
};

}  // namespace

// The findings take their file names from input_name and answer_name, so the class must declare
// those two before input and answer, as members are initialised in declaration order.
CheckedTest::CheckedTest(const std::string& prefix, std::string_view task, int test)
    : number(test),
      input_name(test_files::TestFileName(prefix, task, test, ".BE")),
      answer_name(test_files::TestFileName(prefix, task, test, ".KI")),
      input(textio::HostSpelling(input_name)),
      answer(textio::HostSpelling(answer_name)) {}

std::unique_ptr<TaskCheck> MakeTaskCheck(Task task, const std::string& test_prefix) {
  if (task == Task::kKelpa) return std::make_unique<KelpaCheck>();
  return std::make_unique<RuxCheck>(test_prefix);
}

}  // namespace test_checker
