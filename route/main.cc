// route_grader: grades the contestants' answers of task KELPA.
#include "frame/grading_run.h"
#include "route/graph_store.h"
#include "route/graph_test_reader.h"
#include "route/route_checker.h"
#include "textio/arguments.h"

namespace {

constexpr frame::Task kKelpaTask{route::kTaskName, route::AllocateAdjacencyRows,
                                 route::CheckRouteAnswer};

}  // namespace

int main(int argc, char** argv) {
  textio::SetArguments(argc, argv);
  return frame::RunGrading(kKelpaTask);
}
