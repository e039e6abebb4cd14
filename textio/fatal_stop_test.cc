// The fatal stop's report and the seam through which tests observe a stop.
#include "textio/fatal_stop.h"

#include <gtest/gtest.h>

#include "testing/stop_capture.h"
#include "textio/arguments.h"
#include "textio/io_error.h"

namespace textio {
namespace {

// Unwraps the captured stop. When the step did not stop, the test is marked failed but goes on
// with an empty record, whose code is 0.
FatalStopped StopOf(void (*stop)()) {
  const std::optional<FatalStopped> stopped = kit_testing::StopOf(stop);
  if (stopped) return *stopped;
  ADD_FAILURE() << "no fatal stop";
  return {};
}

TEST(FatalStop, ReportHasItsExactForm) {
  const std::string report = RunTimeErrorReport(2, "frame/grading_run.cc", 0x1234);
  // 17 for the words and code, 4 for " at ", 4 hex digits, 5 for ":1234", the full stop, CR and LF
  // make 33.
  ASSERT_EQ(report.size(), 33U) << report;
  EXPECT_EQ(report.substr(0, 17), "Runtime error 002");
  EXPECT_EQ(report.substr(17, 4), " at ");
  EXPECT_TRUE(report.substr(21, 4).find_first_not_of("0123456789ABCDEF") == std::string::npos)
      << report;
  EXPECT_EQ(report.substr(25), ":1234.\r\n");
  EXPECT_EQ(RunTimeErrorReport(201, "a.cc", 7).substr(0, 17), "Runtime error 201");
}

TEST(FatalStop, ThePlaceNamesTheStopSite) {
  // Only the base name is hashed, so both paths count as a.cc.
  EXPECT_EQ(RunTimeErrorReport(5, "x/route/a.cc", 10), RunTimeErrorReport(5, "y/route/a.cc", 10))
      << "the build directory does not change the place";
  EXPECT_NE(RunTimeErrorReport(5, "a.cc", 10), RunTimeErrorReport(5, "b.cc", 10));
  EXPECT_NE(RunTimeErrorReport(5, "a.cc", 10), RunTimeErrorReport(5, "a.cc", 11));
  // The two stops must stay on separate lines: the default arguments take file and line from each
  // call, and on one line both reports would be equal.
  const FatalStopped first = StopOf([] { FatalStop(kRangeCheck); });
  const FatalStopped second = StopOf([] { FatalStop(kRangeCheck); });
  EXPECT_EQ(first.code, kRangeCheck);
  EXPECT_NE(first.report, second.report) << "two call sites, two places";
}

TEST(FatalStop, CheckIoStopsOnlyOnAPendingCode) {
  EXPECT_NO_THROW(CheckIo());
  const FatalStopped stopped = StopOf([] {
    SetIoError(kDiskWriteError);
    CheckIo();
  });
  EXPECT_EQ(stopped.code, kDiskWriteError);
  // A stop through CheckIo leaves its code pending; taking it keeps it from later tests.
  static_cast<void>(TakeIoError());
}

TEST(FatalStop, RangeCheckIncludesBothBounds) {
  // Without a living observer, a failed check would end the whole test process instead of
  // throwing.
  FatalStopObserver observer;
  EXPECT_NO_THROW(RangeCheck(0, 0, 15));
  EXPECT_NO_THROW(RangeCheck(15, 0, 15));
  EXPECT_THROW(RangeCheck(-1, 0, 15), FatalStopped);
  EXPECT_THROW(RangeCheck(16, 0, 15), FatalStopped);
}

TEST(Arguments, ParseNumberSpellsTheWholeText) {
  // Text that is not wholly a number gives 0, as empty text does; "$" marks hexadecimal, and
  // leading spaces are skipped but not a tab or a trailing space.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"", 0}, {"15", 15}, {"1O", 0}, {"$10", 16}, {"  7", 7}, {"7 ", 0}, {"\t7", 0}, {"-1", -1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseNumber(text), value) << text;
}

TEST(Arguments, AMissingArgumentIsEmpty) {
  const char* argv[] = {"grader", "tests", "3"};
  SetArguments(3, argv);
  EXPECT_EQ(ArgumentText(1), "tests");
  EXPECT_EQ(ArgumentText(2), "3");
  EXPECT_EQ(ArgumentText(3), "");
  SetArguments(0, nullptr);
}

}  // namespace
}  // namespace textio
