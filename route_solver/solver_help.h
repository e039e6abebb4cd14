// What route_solver --help says: the files it reads and writes, an example and the exit
// statuses.
#pragma once

#include "cli/help_text.h"

namespace route_solver {

cli::HelpText SolverHelp();

}  // namespace route_solver
