// Test support for readers: what a reader has left of a file, to compare with what the rules
// say it must leave.
#pragma once

#include <string>

#include "textio/text_file.h"

namespace textio {

/// Every byte of `file` not consumed yet, read out through its buffer to the end.
std::string Unconsumed(TextFile& file);

}  // namespace textio
