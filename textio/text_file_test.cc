// Opening and closing text files: the pending code on failure, re-opening, and closing a file
// that is not open.
#include "textio/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_directory.h"
#include "textio/io_error.h"
#include "textio/number_token.h"

namespace textio {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // GoogleTest builds a fresh fixture for each test, so no two tests share this object.
  kit_testing::ScratchDirectory scratch_;
};

TEST_F(TextFileTest, AFailedOpenLeavesTheFileClosedAndSetsTheCode) {
  TextFile file;
  OpenForReading(file, "missing");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(TakeIoError(), kFileNotFound);
  // Closing reports kFileNotOpen here because the failed open left nothing to close.
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), kFileNotOpen);
}

TEST_F(TextFileTest, ClosingAFileThatIsNotOpenReplacesAPendingCode) {
  TextFile file;
  SetIoError(kInvalidNumber);
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), kFileNotOpen);
}

TEST_F(TextFileTest, ASuccessfulOpenKeepsAPendingCode) {
  kit_testing::WriteBytes("in", "1");
  TextFile file;
  SetIoError(kInvalidNumber);
  OpenForReading(file, "in");
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(TakeIoError(), kInvalidNumber);
  // The take above has emptied the pending code, so the 0 expected next can only mean that the
  // close itself went well.
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(TextFileTest, OpeningAnOpenFileClosesItFirst) {
  kit_testing::WriteBytes("a", "1");
  kit_testing::WriteBytes("b", "2");
  TextFile file;
  OpenForReading(file, "a");
  EXPECT_EQ(ReadNumber(file), 1);
  // No CloseFile comes between: the open drops what is held of "a" and must not set a code while
  // closing it.
  OpenForReading(file, "b");
  EXPECT_EQ(ReadNumber(file), 2);
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(TextFileTest, TheReadOffsetCountsEveryBlockAndStartsAgainAtAnOpen) {
  // The second number stands across the first block's end.
  const std::string padding(kTextBufferBytes - 2, ' ');
  // The 65534 blanks leave room for "12" in the first 65536-byte block, so "34 5" falls into the
  // second.
  kit_testing::WriteBytes("long", padding + "1234 5");
  kit_testing::WriteBytes("short", "7");
  TextFile file;
  OpenForReading(file, "long");
  EXPECT_EQ(file.ReadOffset(), 0U);
  EXPECT_EQ(ReadNumber(file), 1234);
  // 65534 + 4 = 65538: read_before_ carries the first block and the pointer adds two bytes of the
  // second. The reader stops right after the last digit, so the blank is not counted yet.
  EXPECT_EQ(file.ReadOffset(), padding.size() + 4);
  EXPECT_EQ(ReadNumber(file), 5);
  EXPECT_EQ(file.ReadOffset(), padding.size() + 6);
  OpenForReading(file, "short");
  // The offset was 65540 a moment ago; a count carried over from "long" would show here.
  EXPECT_EQ(file.ReadOffset(), 0U);
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(TextFileTest, OpeningForWritingEmptiesTheFile) {
  kit_testing::WriteBytes("out", "old contents");
  TextFile file;
  OpenForWriting(file, "out");
  // Nothing was put, so the old bytes can only have gone through the open itself.
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(kit_testing::ReadBytes("out"), "");
}

}  // namespace
}  // namespace textio
