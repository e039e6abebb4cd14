// The reason line of a fatal stop: it names what the program was doing, the file as the host
// looked it up and the host's reason; without a host's note (a test double), the kit's own name
// of the file and what the code means; for a range check, the activity and the value.
#include "textio/stop_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "testing/failing_host.h"
#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"
#include "textio/text_file.h"

namespace textio {
namespace {

std::string ReasonOf(const std::function<void()>& stop) {
  SetProgramName("kit");
  const std::optional<FatalStopped> stopped = kit_testing::StopOf(stop);
  if (stopped) return stopped->reason;
  ADD_FAILURE() << "no fatal stop";
  return {};
}

TEST(StopReason, NamesTheFileAsTheHostLookedItUpAndTheHostsReason) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/kelpa1.ki", "1\r\n");
  const struct {
    const char* name;
    std::string reason;
  } cases[] = {
      {"nowhere\\KELPA1.KI",
       "kit: cannot open the jury's answer nowhere/KELPA1.KI: no such directory (run-time error "
       "3)\n"},
      {"tests\\KELPA2.KI",
       "kit: cannot open the jury's answer tests/KELPA2.KI: no such file (run-time error 2)\n"},
      {"tests",
       "kit: cannot open the jury's answer tests: it is a directory, not a regular file "
       "(run-time error 5)\n"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ReasonOf([&] {
                TextFile answer("the jury's answer");
                OpenForReading(answer, row.name);
                CheckIo();
              }),
              row.reason);
  }
  // The letter case is resolved: the name is the one the host found.
  TextFile answer("the jury's answer");
  OpenForReading(answer, "tests\\KELPA1.KI");
  EXPECT_EQ(TakeIoError(), kNoError);
  CloseFile(answer);
  EXPECT_EQ(ReasonOf([] {
              TextFile report("the timing report");
              kit_testing::WriteBytes("KELPA1.IDO", "");
              std::filesystem::permissions("KELPA1.IDO", std::filesystem::perms::owner_read);
              OpenForWriting(report, "KELPA1.IDO");
              CheckIo();
            }),
            "kit: cannot create the timing report KELPA1.IDO: it is read-only: no one has "
            "write permission (run-time error 5)\n");
}

TEST(StopReason, WithoutANoteOfTheHostTellsWhatTheCodeMeans) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("KELPA1.BE", "5 2\r\n");
  kit_testing::ScopedFailingHost host;
  host->FailCall(kit_testing::HostCall::kRead, EIO);
  EXPECT_EQ(ReasonOf([] {
              TextFile input("the test input");
              OpenForReading(input, "KELPA1.BE");
              static_cast<void>(input.Refill());
              CheckIo();
            }),
            "kit: cannot read the test input KELPA1.BE: a device error while reading (run-time "
            "error 161)\n");
}

TEST(StopReason, ARangeCheckNamesTheActivityAndTheValue) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("KELPA1.BE", "1001\r\n");
  EXPECT_EQ(ReasonOf([] {
              TextFile input("the test input");
              OpenForReading(input, "tests\\..\\KELPA1.BE");
              const Activity reading("read", input);
              RangeCheck("the member", 1001, 1, 1000);
            }),
            "kit: cannot read the test input tests/../KELPA1.BE: the member 1001 is outside "
            "1..1000 (run-time error 201)\n");
  EXPECT_EQ(ReasonOf([] { RangeCheck(16, 0, 15); }),
            "kit: 16 is outside 0..15 (run-time error 201)\n");
}

// A contestant's answer that did not open costs only the test: its note must not explain a
// later stop of another kind.
TEST(StopReason, ATakenFailureExplainsNoLaterStop) {
  const kit_testing::ScratchDirectory scratch;
  EXPECT_EQ(ReasonOf([] {
              TextFile answer("the contestant's answer");
              OpenForReading(answer, "KELPA1.KI");
              EXPECT_EQ(TakeIoError(), kFileNotFound);
              SetIoError(kInvalidNumber);
              CheckIo();
            }),
            "kit: a token that is not a number (run-time error 106)\n");
}

TEST(StopReason, PrintableShowsControlBytesAsHex) {
  char into[4 * 8 + 1];
  EXPECT_EQ(Printable(std::string_view("a b\t\xA0", 5), into, 8), "a b\\x09\\xA0");
  EXPECT_EQ(Printable("abcdefghij", into, 8), "abcdefgh");
}

}  // namespace
}  // namespace textio
