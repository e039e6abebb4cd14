/*
 * Builds the solver's help text as a single value of named fields, from fixed words and with no
 * state.
 */
#include "route_solver/solver_help.h"

namespace route_solver {

// Fields set by name must follow the order in which the struct declares them. The doubled
// backslashes leave the escapes for the shell's printf to turn into CR LF; the example is two
// groups of one vertex each and one edge from 1 to 2.
cli::HelpText SolverHelp() {
  return {
      .usage = "route_solver",
      .summary = "Solves the KELPA test kelpa.be: the fewest group changes from S to T.",
      .files = {{"kelpa.be",
                 "the test, read from the current directory: N G, the G groups each ended by "
                 "0, M, the M edges, then S T; CR LF line ends"},
                {"kelpa.ki",
                 "the answer, written there: the least number of group changes (-1 when T "
                 "cannot be reached), then the path from S to T"}},
      .example =
          "printf '2 2\\r\\n1 0\\r\\n2 0\\r\\n1\\r\\n1 2\\r\\n1 2\\r\\n' >kelpa.be && route_solver",
      .exit_statuses = {{"0", "kelpa.ki written"},
                        {"64", "an argument: route_solver takes none"},
                        {"2, 106, 201, ...",
                         "a fault of kelpa.be, with the run-time error route_grader gives for it, "
                         "or S or T outside 1..N (201); kelpa.ki is left as it was"},
                        {"5, 101",
                         "kelpa.ki cannot be written: read-only, a directory, a full disk"}},
      .manual_page = "route_solver"};
}

}  // namespace route_solver
