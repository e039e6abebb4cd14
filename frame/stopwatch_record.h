// The stopwatch record that the timing runner leaves for each test: two 32-bit signed values,
// least significant byte first, the run's time in tenths of a second and a marker that is -1
// when the run was stopped at the time limit. Bytes after the eighth are ignored.
#pragma once

#include <cstdint>
#include <string_view>

namespace frame {

inline constexpr std::int32_t kStoppedAtLimit = -1;

struct StopwatchRecord {
  std::int32_t time_tenths = 0;
  std::int32_t marker = 0;
};

/// Reads the record in checked mode: a missing file is a fatal stop with 2, one shorter than
/// 8 bytes with 100.
StopwatchRecord ReadStopwatchRecord(std::string_view file_name);

}  // namespace frame
