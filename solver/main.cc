// cut_solver, the reference solution of task RUX: reads the test "rux.be" and writes the least
// total cost of its cuts and an order of cuts that attains it to "rux.ki", both in the current
// directory. It takes no arguments and writes to the console only a run-time error report.
#include "solver/cut_answer.h"
#include "solver/cut_problem.h"
#include "solver/cut_solver.h"

int main() {
  solver::CutProblem problem;
  solver::ReadCutInput(problem);
  solver::CutSolution solution;
  solver::SolveCutCosts(problem, solution);
  solver::WriteCutAnswer(problem, solution);
  return 0;
}
