// The stopwatch record that the timing runner leaves for each test and the graders read: two
// 32-bit signed values, least significant byte first, the run's CPU time in tenths of a second
// and then a marker, 8 bytes. The marker is -1 for a run stopped at its limit; otherwise the
// runner writes how the run ended. A reader ignores the bytes after the eighth.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace stopwatch {

inline constexpr std::size_t kValueBytes = 4;
inline constexpr std::size_t kRecordBytes = kValueBytes + kValueBytes;  // time, marker

/// The marker of a run stopped at the time limit; a grader reports such a run as aborted,
/// whatever its time.
inline constexpr std::int32_t kStoppedAtLimit = -1;
/// The marker of a run that signal n ended is 128 + n, as shells report it; that of a run that
/// exited is its exit status.
inline constexpr std::int32_t kSignalMarkerBase = 128;

struct StopwatchRecord {
  std::int32_t time_tenths = 0;
  std::int32_t marker = 0;
};

/// The record's exact bytes. Inline, like RecordOf: a program that only writes or reads the bytes
/// itself needs none of the file steps below.
inline std::string RecordBytes(const StopwatchRecord& record) {
  std::string bytes;
  for (const std::int32_t value : {record.time_tenths, record.marker}) {
    for (std::size_t byte = 0; byte < kValueBytes; ++byte) {
      bytes += static_cast<char>((static_cast<std::uint32_t>(value) >> (CHAR_BIT * byte)) & 0xFF);
    }
  }
  return bytes;
}

/// The record that its first 8 bytes hold.
inline StopwatchRecord RecordOf(std::span<const std::uint8_t, kRecordBytes> bytes) {
  std::uint32_t values[2] = {0, 0};
  for (std::size_t byte = 0; byte < kRecordBytes; ++byte) {
    values[byte / kValueBytes] |= std::uint32_t{bytes[byte]} << (CHAR_BIT * (byte % kValueBytes));
  }
  return {static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1])};
}

/// Reads the record in checked mode: a missing file is a fatal stop with 2, one shorter than
/// 8 bytes with 100.
StopwatchRecord ReadStopwatchRecord(std::string_view file_name);

/// Creates (or empties) the file and writes the record; a failure is a fatal stop.
void WriteStopwatchRecord(std::string_view file_name, const StopwatchRecord& record);

}  // namespace stopwatch
