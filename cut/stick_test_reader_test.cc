// Reading a RUX test input: the stick's length, the count and the positions into the tables,
// the file name of each test number, and the jury's faults that stop the run with their codes.
#include "cut/stick_test_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/error_codes.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace cut {
namespace {

namespace fs = std::filesystem;

// A fresh test directory per test; the reader finds it through a prefix ending in "\".
class StickTestReaderTest : public ::testing::Test {
 protected:
  // A pending I/O error is state shared by the whole process; left in place, it would stop the
  // next test at its first CheckIo.
  void TearDown() override { static_cast<void>(textio::TakeIoError()); }

  // The reader joins the prefix and the file name as they are, so the separator must be part of
  // the prefix.
  std::string Prefix() const { return directory_.string() + "\\"; }

  // Reads into a record whose every entry holds a mark, to show which entries were written.
  StickTest Read(std::uint8_t test = 1) const {
    StickTest stick;
    // Replaces the table's initial zeros, so that a missing position read as 0 differs from an
    // entry never written.
    stick.Positions.fill(kUntouched);
    ReadStickTest(Prefix(), test, stick);
    return stick;
  }

  // The code of the fatal stop that reading test 1 behind `prefix` makes, or 0.
  static textio::IoCode StopCode(const std::string& prefix) {
    StickTest stick;
    // The error behind a stop may still be pending afterwards, so callers take it before the next
    // read.
    return kit_testing::StopCode([&] { ReadStickTest(prefix, 1, stick); });
  }

  // Must differ from every position in the cases, or an overwritten entry could pass for an
  // untouched one.
  static constexpr std::int32_t kUntouched = -777;
  const kit_testing::ScratchDirectory scratch_;
  // Members are initialised in declaration order, so scratch_ has to stand above this one.
  const fs::path directory_ = scratch_.path();
};

// The size of positions doubles as the expected count N.
struct ReadCase {
  const char* name;
  std::string_view bytes;
  std::int32_t length;
  std::vector<std::int32_t> positions;
};

TEST_F(StickTestReaderTest, ReadsLengthCountAndPositions) {
  // With LF alone, the skip after L = 10 finds no CR and runs to the end of the file; N then reads
  // as 0, which gives an empty list and no error. Reading a number at the end gives 0 in the same
  // way, hence 2, 0, 0 for a count of 3 with one position. A leading $ marks a hexadecimal number,
  // so $A is 10.
  const ReadCase cases[] = {
      {"three lines", "10\r\n3\r\n2 4 7\r\n", 10, {2, 4, 7}},
      {"rest of L's line skipped", "10 3\r\n2\r\n4 7\r\n", 10, {4, 7}},
      {"rest of N's line skipped", "10\r\n2 2 4\r\n6 8\r\n", 10, {6, 8}},
      {"one position per line", "10\r\n3\r\n2\r\n4\r\n7\r\n", 10, {2, 4, 7}},
      {"positions over lines, no last line end", "10\r\n3\r\n2\r\n4 \t7", 10, {2, 4, 7}},
      {"blank lines skipped", "\r\n \r\n10\r\n\r\n\r\n3\r\n\r\n2\r\n\r\n4 7\r\n", 10, {2, 4, 7}},
      {"tokens after the last position unread", "10\r\n2\r\n2 4 7.5 x\r\n", 10, {2, 4}},
      {"no positions: nothing after N's line read", "10\r\n0\r\nno numbers\r\n", 10, {}},
      {"LF alone ends no line: the skip after L eats the file", "10\n3\n2 4 7\n", 10, {}},
      {"skip after L runs on to the next CR", "10\n99\r\n2\r\n4 7\r\n", 10, {4, 7}},
      {"missing positions read as 0", "10\r\n3\r\n2\r\n", 10, {2, 0, 0}},
      {"the end mark ends the file", "10\r\n2\r\n5\x1A 6\r\n", 10, {5, 0}},
      {"no order or bound", "$A\r\n+3\r\n7 -1 $7FFFFFFF\r\n", 10, {7, -1, 2147483647}},
      {"an empty file", "", 0, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit_testing::WriteBytes("RUX1.BE", c.bytes);
    const StickTest stick = Read();
    EXPECT_FALSE(textio::IoErrorPending());
    EXPECT_EQ(stick.StickLength, c.length);
    // Cut off at the count that was read, so a wrong N shows as a list of another length.
    const std::vector<std::int32_t> read(stick.Positions.begin(),
                                         stick.Positions.begin() + stick.PositionCount);
    EXPECT_EQ(read, c.positions);
    // The entry just after the last expected position must keep its mark, which shows that the
    // loop stopped at N.
    EXPECT_EQ(stick.Positions[c.positions.size()], kUntouched);
  }
}

TEST_F(StickTestReaderTest, TakesTheMostPositionsTheTablesHold) {
  std::string bytes = "100000\r\n199\r\n";
  // Position p is 3p, with a line end after every tenth, so the list spans 20 lines and ends with
  // 597 and a blank instead of a line end.
  for (int p = 1; p <= 199; ++p) bytes += std::to_string(p * 3) + (p % 10 == 0 ? "\r\n" : " ");
  kit_testing::WriteBytes("RUX1.BE", bytes);
  const StickTest stick = Read();
  ASSERT_EQ(stick.PositionCount, 199);
  EXPECT_EQ(stick.Positions[0], 3);
  EXPECT_EQ(stick.Positions[198], 597);
  // The table has 200 entries and N is at most 199, so the last entry stays unwritten even here.
  EXPECT_EQ(stick.Positions[199], kUntouched);
}

TEST_F(StickTestReaderTest, TestsTenToFifteenUseTheLettersAToF) {
  // Decoys that differ only in letter case: the exact name must win.
  for (int test = 10; test <= 15; ++test) {
    const char lower = static_cast<char>('a' + test - 10);
    const char upper = static_cast<char>('A' + test - 10);
    // The lower-case file gives the test number as its stick length and the upper-case one gives
    // -1, so the length alone tells which file was opened.
    kit_testing::WriteBytes(std::string("RUX") + lower + ".BE", std::to_string(test) + "\r\n0\r\n");
    kit_testing::WriteBytes(std::string("RUX") + upper + ".BE", "-1\r\n0\r\n");
  }
  // Reads only after all the files exist, so each lookup has both spellings to choose from.
  for (int test = 10; test <= 15; ++test) {
    EXPECT_EQ(Read(static_cast<std::uint8_t>(test)).StickLength, test) << "test " << test;
  }
}

struct StopCase {
  const char* name;
  std::string_view bytes;
  textio::IoCode code;
};

TEST_F(StickTestReaderTest, JuryFaultsAreFatalStopsWithTheirCodes) {
  // N = 200 is one above MaxPositionCount, and that file holds only three positions, so the stop
  // has to come from the count itself. A count that is no number reads as 0, passes the range
  // check and stops with the other code.
  const StopCase cases[] = {
      {"L is no number", "1O\r\n3\r\n2 4 7\r\n", textio::kInvalidNumber},
      {"N is no number", "10\r\nthree\r\n2 4 7\r\n", textio::kInvalidNumber},
      {"a position is no number", "10\r\n3\r\n2 4.0 7\r\n", textio::kInvalidNumber},
      {"N one above what the tables hold", "10\r\n200\r\n1 2 3\r\n", textio::kRangeCheck},
      {"N negative", "10\r\n-1\r\n", textio::kRangeCheck},
      {"N at the top of 32 bits", "10\r\n2147483647\r\n", textio::kRangeCheck},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit_testing::WriteBytes("RUX1.BE", c.bytes);
    EXPECT_EQ(StopCode(Prefix()), c.code);
    (void)textio::TakeIoError();
  }
}

TEST_F(StickTestReaderTest, MissingTestInputIsAFatalStop) {
  // The directory exists but this test has written no file into it, so only the file is missing.
  EXPECT_EQ(StopCode(Prefix()), textio::kFileNotFound);
  (void)textio::TakeIoError();
  // Here the directory itself is missing, which has a code of its own; TearDown takes the error
  // this leaves.
  EXPECT_EQ(StopCode((directory_ / "no_such_directory").string() + "\\"), textio::kPathNotFound);
}

}  // namespace
}  // namespace cut
