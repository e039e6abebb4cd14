// What test_checker --help says beyond its options and arguments: the usage, an example and
// the exit statuses.
#pragma once

#include "cli/help_text.h"

namespace test_checker {

cli::HelpText CheckerHelp();

}  // namespace test_checker
