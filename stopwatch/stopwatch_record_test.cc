// The stopwatch record's bytes, a record read back as it was written, and record files that
// cannot be written or read.
#include "stopwatch/stopwatch_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace stopwatch {
namespace {

using namespace std::string_literals;

// The time 0x1234 must come out as 34 12 00 00, and the marker 128 + 11 = 139 as 8B 00 00 00.
TEST(StopwatchRecord, TwoValuesLeastSignificantByteFirst) {
  struct Case {
    StopwatchRecord record;
    std::string bytes;
  };
  // The s suffix makes each literal a std::string that keeps its zero bytes; read as a C string,
  // the first one would be empty.
  const Case cases[] = {
      {{0, 0}, "\0\0\0\0\0\0\0\0"s},
      {{3, kStoppedAtLimit}, "\x03\0\0\0\xFF\xFF\xFF\xFF"s},
      {{0x1234, kSignalMarkerBase + 11}, "\x34\x12\0\0\x8B\0\0\0"s},
      {{0x7FFFFFFF, 127}, "\xFF\xFF\xFF\x7F\x7F\0\0\0"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordBytes(c.record), c.bytes) << c.record.time_tenths << " " << c.record.marker;
  }
  static_assert(kRecordBytes == 8);
}

TEST(StopwatchRecord, ReadsBackWhatWasWritten) {
  // The values reach both ends of the 32-bit range in the time. The marker 0x0000FFFF is there
  // because a reader that took just 16 bits of it would see -1, the mark of a run stopped at the
  // limit.
  const StopwatchRecord records[] = {{0, 0},
                                     {12, kStoppedAtLimit},
                                     {50, 0x0000FFFF},
                                     {-5, kSignalMarkerBase + 9},
                                     {std::numeric_limits<std::int32_t>::min(), 7},
                                     {std::numeric_limits<std::int32_t>::max(), 255}};
  const kit_testing::ScratchDirectory scratch;
  for (const StopwatchRecord& written : records) {
    // Each round writes over the same name, so a record left from the round before would show up
    // as a mismatch.
    WriteStopwatchRecord("KELPA1.STP", written);
    const StopwatchRecord read = ReadStopwatchRecord("KELPA1.STP");
    EXPECT_EQ(read.time_tenths, written.time_tenths);
    EXPECT_EQ(read.marker, written.marker) << written.time_tenths;
  }
}

TEST(StopwatchRecord, WritesTheFileAnewAndReadsOnlyItsFirstEightBytes) {
  const kit_testing::ScratchDirectory scratch;
  // The old content is 26 bytes long; a write that did not empty the file first would leave 18 of
  // them after the new record.
  kit_testing::WriteBytes("KELPA1.STP", "an older and longer record");
  WriteStopwatchRecord("KELPA1.STP", {12, kStoppedAtLimit});
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.STP"), "\x0C\0\0\0\xFF\xFF\xFF\xFF"s);
  // The space after the last FF also ends the hex escape: the a of "and" is a hex digit and would
  // otherwise be taken into it.
  kit_testing::WriteBytes("KELPA2.STP", "\x0C\0\0\0\xFF\xFF\xFF\xFF and more"s);
  EXPECT_EQ(ReadStopwatchRecord("KELPA2.STP").marker, kStoppedAtLimit);
}

TEST(StopwatchRecord, AMissingOrShortRecordIsAFatalStop) {
  struct Case {
    const char* bytes;  // nullptr: no file
    std::size_t size;
    textio::IoCode code;
  };
  // Sizes 0 and 3 run out within the time, size 7 within the marker, so both of the reader's steps
  // are seen to fail. The size stands beside the bytes because they contain zeros, at which a
  // length count would end.
  const Case cases[] = {{nullptr, 0, textio::kFileNotFound},
                        {"", 0, textio::kDiskReadError},
                        {"\x0C\0\0", 3, textio::kDiskReadError},
                        {"\x0C\0\0\0\xFF\xFF\xFF", 7, textio::kDiskReadError}};
  for (const Case& c : cases) {
    // A new directory for each case keeps the file of one case from being found by another.
    const kit_testing::ScratchDirectory scratch;
    if (c.bytes != nullptr) kit_testing::WriteBytes("RUX1.STP", std::string(c.bytes, c.size));
    EXPECT_EQ(kit_testing::StopCode([] { static_cast<void>(ReadStopwatchRecord("RUX1.STP")); }),
              c.code)
        << c.size << " bytes";
  }
}

TEST(StopwatchRecord, AFileThatCannotBeWrittenIsAFatalStop) {
  struct Case {
    const char* setup;
    textio::IoCode code;
  };
  const Case cases[] = {{"full disk", textio::kDiskWriteError},
                        {"read-only file", textio::kAccessDenied},
                        {"directory", textio::kAccessDenied}};
  for (const Case& c : cases) {
    const kit_testing::ScratchDirectory scratch;
    const std::string setup = c.setup;
    // /dev/full opens normally and refuses the data, so this case tests the error after a
    // successful open, while the other two have a target that does not accept writing at all.
    if (setup == "full disk") std::filesystem::create_symlink("/dev/full", "RUX1.STP");
    if (setup == "read-only file") {
      kit_testing::WriteBytes("RUX1.STP", "old");
      std::filesystem::permissions(
          "RUX1.STP", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    }
    if (setup == "directory") std::filesystem::create_directory("RUX1.STP");
    EXPECT_EQ(kit_testing::StopCode([] {
                WriteStopwatchRecord("RUX1.STP", {0, 0});
              }),
              c.code)
        << c.setup;
  }
}

}  // namespace
}  // namespace stopwatch
