// The stopwatch record that the graders read for each test: two 32-bit signed values, least
// significant byte first, the CPU time in tenths of a second and then the marker, 8 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runner {

inline constexpr std::size_t kStopwatchRecordBytes = 4 + 4;  // time, marker

/// The record's exact bytes.
std::string StopwatchRecordBytes(std::int32_t tenths, std::int32_t marker);

/// Creates (or empties) the file `name` and writes the record; a failure is a fatal stop.
void WriteStopwatchRecord(std::string_view name, std::int32_t tenths, std::int32_t marker);

}  // namespace runner
