// Test support: a box number of the test process's own, for tests that must name the box a
// runner takes. Runners that name none take the lowest free numbers, which many runners of
// parallel tests at once push up from 0; the numbers here lie far above those. Test processes
// running side by side never share one: each holds the number by a lock of the machine for as
// long as it lives.
#pragma once

namespace kit_testing {

inline constexpr int kFirstOwnBox = 500;
inline constexpr int kOwnBoxes = 400;  // 500 to 899; 900 to 999 are the confinement tests'
inline constexpr int kFirstLeftBox = 900;
inline constexpr int kLeftBoxes = 90;  // 900 to 989, for boxes that tests leave to be found

/// A number in [first, first + count) that no other test process holds while this one lives:
/// the first free one from where this process's pid points. When no lock can be had (a machine
/// without a writable temporary folder), the pid's own number.
int OwnNumberIn(int first, int count);

/// The same number throughout the process, never another live test process's.
inline int OwnBoxNumber() {
  static const int number = OwnNumberIn(kFirstOwnBox, kOwnBoxes);
  return number;
}

/// A box number for a box that the test plants as a killed runner would leave it; the same
/// throughout the process, never another live test process's.
inline int OwnLeftBoxNumber() {
  static const int number = OwnNumberIn(kFirstLeftBox, kLeftBoxes);
  return number;
}

}  // namespace kit_testing
