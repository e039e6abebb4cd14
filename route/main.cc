// route_grader: grades the contestants' answers of task KELPA.
#include "frame/grader_usage.h"
#include "frame/grading_run.h"
#include "route/graph_store.h"
#include "route/graph_test_reader.h"
#include "route/route_checker.h"
#include "textio/program_start.h"
#include "version/kit_version.h"

namespace {

// AllocateAdjacencyRows has two overloads; the type of the field it initialises picks the one
// meant.
constexpr frame::Task kKelpaTask{route::kTaskName, route::AllocateAdjacencyRows,
                                 route::CheckRouteAnswer};

}  // namespace

int main(int argc, char** argv) {
  // Start-up comes before any grading. The usage and version texts are built only if their lambdas
  // are called.
  textio::StartProgram(
      argc, argv,
      {.name = "route_grader",
       .usage = [] { return frame::GraderUsage("route_grader", route::kTaskName, "a path"); },
       .version_line = [] { return version::VersionLine("route_grader"); },
       .usage_when_bare = true});
  // The result becomes the exit status.
  return frame::RunGrading(kKelpaTask);
}
