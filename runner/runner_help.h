// What timing_runner --help says beyond its options: the usage, the run's arguments, an
// example and the exit statuses.
#pragma once

#include "cli/help_text.h"

namespace runner {

cli::HelpText RunnerHelp();

}  // namespace runner
