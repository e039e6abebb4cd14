// What contest_runner --help says beyond its options and its contest file argument: the usage,
// an example and the exit statuses.
#pragma once

#include "cli/help_text.h"

namespace contest {

cli::HelpText ContestHelp();

}  // namespace contest
