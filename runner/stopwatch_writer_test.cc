// The stopwatch record's bytes, and a record file that cannot be written.
#include "runner/stopwatch_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace runner {
namespace {

using namespace std::string_literals;

TEST(StopwatchRecord, TwoValuesLeastSignificantByteFirst) {
  struct Case {
    std::int32_t tenths;
    std::int32_t marker;
    std::string bytes;
  };
  // The s suffix keeps the zero bytes, at which a plain C string would end. The rows cover a
  // negative marker, a value that shows the byte order, and the largest time, whose top byte is
  // 7F.
  const Case cases[] = {
      {0, 0, "\0\0\0\0\0\0\0\0"s},
      {3, -1, "\x03\0\0\0\xFF\xFF\xFF\xFF"s},
      {0x1234, 139, "\x34\x12\0\0\x8B\0\0\0"s},
      {0x7FFFFFFF, 127, "\xFF\xFF\xFF\x7F\x7F\0\0\0"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StopwatchRecordBytes(c.tenths, c.marker), c.bytes) << c.tenths << " " << c.marker;
  }
  static_assert(kStopwatchRecordBytes == 8);
}

TEST(StopwatchRecord, WritesTheFileAnew) {
  const kit_testing::ScratchDirectory scratch;
  // Longer than the 8 bytes of a record, so a file that was not emptied first would show a
  // leftover tail.
  kit_testing::WriteBytes("KELPA1.STP", "an older and longer record");
  WriteStopwatchRecord("KELPA1.STP", 12, -1);
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.STP"), "\x0C\0\0\0\xFF\xFF\xFF\xFF"s);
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
    // A new directory for each case, since all three put something different at the same name.
    const kit_testing::ScratchDirectory scratch;
    const std::string setup = c.setup;
    // /dev/full opens normally but refuses written bytes for lack of space, so this case gets past
    // the opening and fails later than the other two.
    if (setup == "full disk") std::filesystem::create_symlink("/dev/full", "RUX1.STP");
    if (setup == "read-only file") {
      kit_testing::WriteBytes("RUX1.STP", "old");
      std::filesystem::permissions(
          "RUX1.STP", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    }
    if (setup == "directory") std::filesystem::create_directory("RUX1.STP");
    EXPECT_EQ(kit_testing::StopCode([] { WriteStopwatchRecord("RUX1.STP", 0, 0); }), c.code)
        << c.setup;
  }
}

}  // namespace
}  // namespace runner
