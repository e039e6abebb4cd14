// Test support: a box number of the test process's own, for tests that must name the box a
// runner takes. Runners that name none take the lowest free numbers, which many runners of
// parallel tests at once push up from 0; the numbers here lie far above those.
#pragma once

#include <unistd.h>

namespace kit_testing {

inline constexpr int kFirstOwnBox = 500;
inline constexpr int kOwnBoxes = 400;  // 500 to 899; 900 to 999 are the confinement tests'

/// The same number throughout the process, other numbers for other processes but by chance.
inline int OwnBoxNumber() { return kFirstOwnBox + static_cast<int>(getpid() % kOwnBoxes); }

}  // namespace kit_testing
