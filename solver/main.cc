// cut_solver, the reference solution of task RUX: reads the test "rux.be" and writes the least
// total cost of its cuts and an order of cuts that attains it to "rux.ki", both in the current
// directory. It takes no arguments and writes to the console only a run-time error report.
#include <string>

#include "solver/cut_answer.h"
#include "solver/cut_problem.h"
#include "solver/cut_solver.h"
#include "textio/arguments.h"
#include "textio/program_start.h"
#include "textio/stop_reason.h"
#include "version/kit_version.h"

namespace {

std::string Usage() {
  return "Usage: cut_solver\n"
         "The reference solution of task RUX: reads the test rux.be in the current directory\n"
         "and writes rux.ki there: the least total cost of the cuts, then an order of cuts\n"
         "that attains it.\n"
         "\n"
         "rux.be: the stick's length L (1 to 10000) on the first line, the number of cuts N\n"
         "(0 to 100) on the next, then the N positions, distinct and strictly between 0 and L,\n"
         "in any order and over any lines.\n"
         "A fault in rux.be stops the run with \"Runtime error NNN\" on standard output and its\n"
         "reason on standard error; the exit status is the code, and rux.ki is not written.\n"
         "\n"
         "Example: printf '10\\r\\n3\\r\\n2 4 7\\r\\n' > rux.be && cut_solver && cat rux.ki\n"
         "\n"
         "  --help     show this text\n"
         "  --version  show the version\n";
}

}  // namespace

int main(int argc, char** argv) {
  textio::StartProgram(argc, argv, {.name = "cut_solver", .usage = Usage, .version_line = [] {
                                      return version::VersionLine("cut_solver");
                                    }});
  if (textio::ArgumentCount() > 0) {
    textio::Warn("cut_solver takes no arguments: '" + textio::ArgumentText(1) +
                 "' and any after it are ignored");
  }
  solver::CutProblem problem;
  solver::ReadCutInput(problem);
  solver::CutSolution solution;
  solver::SolveCutCosts(problem, solution);
  solver::WriteCutAnswer(problem, solution);
  return 0;
}
