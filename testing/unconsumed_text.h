// Test support for readers: what a reader has left of a file, to compare with what the rules
// say it must leave.
#pragma once

#include <string>

#include "textio/text_file.h"

namespace kit_testing {

/// Every byte of `file` not consumed yet, read out through its buffer to the end.
std::string Unconsumed(textio::TextFile& file);

}  // namespace kit_testing
