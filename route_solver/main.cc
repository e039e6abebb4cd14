// route_solver, the reference solution of task KELPA: reads the test "kelpa.be" and writes the
// least number of group changes from S to T and a path that attains it to "kelpa.ki", both in
// the current directory. Faults in the test are the jury's: fatal stops, with "kelpa.ki" left
// as it was.
#include "cli/command_line.h"
#include "route/graph_store.h"
#include "route/graph_test_reader.h"
#include "route_solver/route_answer.h"
#include "route_solver/route_search.h"
#include "route_solver/solver_help.h"
#include "textio/host.h"
#include "textio/stop_reason.h"

int main(int argc, char** argv) {
  textio::StartHost();
  textio::SetProgramName("route_solver");
  CLI::App app;
  cli::SetUpApp(app, "route_solver");
  cli::UseHelpText(app, route_solver::SolverHelp());
  if (const auto status = cli::ParseCommandLine(app, argc, argv)) return *status;

  route::GraphStore& graph = route::Graph();
  route::AllocateAdjacencyRows();
  route::ReadGraphFile(route_solver::kInputName, graph);
  route_solver::CheckEnds(graph);
  const route_solver::RouteAnswer answer = route_solver::SolveRoute(graph);
  route_solver::WriteRouteAnswer(route_solver::kAnswerName, answer);
  return 0;
}
