// The KELPA task checker. The first point is for the jury's least number of group changes, alone
// on its line; the second for a walk from the start to the goal over the test's edges with exactly
// that many changes. The path is walked while it is read, so its length costs no memory. Faults in
// the contestant's answer only end the check; faults in the jury's files are fatal stops.
#pragma once

#include <cstdint>

#include "frame/grading_run.h"
#include "route/graph_store.h"
#include "textio/text_file.h"

namespace route {

/// The task checker of route_grader: reads the test into the run's graph store and writes its
/// marks on standard output.
void CheckRouteAnswer(frame::GradingRun& run, std::uint8_t test);

/// The same check on a given store, with the marks written to `console`, for tests.
void CheckRouteAnswerOn(frame::GradingRun& run, std::uint8_t test, GraphStore& graph,
                        textio::TextFile& console);

}  // namespace route
