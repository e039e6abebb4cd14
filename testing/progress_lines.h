// The runner's lines of progress without their CPU times, for tests whose point is the outcomes:
// "test  1:   0.0 s  ok\r\n" becomes "test  1: ok\r\n". A busy machine, or a guest under software
// emulation whose host takes its processors away, can give a program that does nothing a tenth
// of a second or more.
#pragma once

#include <string>
#include <string_view>

namespace kit_testing {

/// Each line "test NN: T.T s  OUTCOME" as "test NN: OUTCOME"; other lines stay as they are.
std::string OutcomesOf(std::string_view progress);

}  // namespace kit_testing
