// The reference reading is the fuzz targets' oracle, so it is held to the token rules here,
// case by case, without the kit's reader: a fault in it would pass the kit's faults unseen.
#include "fuzz/support/reference_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fuzzing {
namespace {

// The rows sit on both sides of each limit: "$000000001" has nine digits but only one that counts,
// while "$100000000" has nine that do. An empty value means that the text spells no number.
TEST(ReferenceSpell, SpellsExactlyTheNumbersOfTheTokenRules) {
  struct Row {
    const char* text;
    std::optional<std::int32_t> value;
  };
  const Row rows[] = {
      {"+0042", 42},
      {"-0", 0},
      {"$1F", 31},
      {"$ffffffff", -1},
      {"-$1", -1},
      {"$000000001", 1},
      {"$100000000", {}},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"2147483648", {}},
      {"-2147483649", {}},
      {"00000000002147483647", INT32_MAX},
      {"-$80000000", INT32_MIN},
      {"$7fffffff", INT32_MAX},
      {"1e3", {}},
      {"1.0", {}},
      {"0x10", {}},
      {"--5", {}},
      {"+", {}},
      {"$", {}},
      {"-$", {}},
      {"", {}},
      {"$g", {}},
      {"12abc", {}},
      {"$-1", {}},
      {"+-1", {}},
  };
  for (const Row& row : rows) EXPECT_EQ(ReferenceSpell(row.text), row.value) << row.text;
}

TEST(ReferenceParseNumber, SkipsSpacesOnlyAndSpellsTheRestWhole) {
  EXPECT_EQ(ReferenceParseNumber(""), 0);
  EXPECT_EQ(ReferenceParseNumber("  15"), 15);
  // Only leading spaces are dropped; a trailing one is a byte that is no digit, and so is the
  // leading tab below.
  EXPECT_EQ(ReferenceParseNumber("15 "), 0);
  EXPECT_EQ(ReferenceParseNumber("\t15"), 0);
  // The second character is the letter O, not a zero.
  EXPECT_EQ(ReferenceParseNumber("1O"), 0);
  EXPECT_EQ(ReferenceParseNumber("$10"), 16);
}

TEST(ReferenceReader, ReadsNumbersAndLineEndsByTheRules) {
  ReferenceReader reader(std::string("  -17\r\n8"));
  EXPECT_EQ(reader.ReadNumber(), -17);
  EXPECT_EQ(reader.Rest(), "\r\n8");
  EXPECT_TRUE(reader.SeekLineEnd());
  reader.SkipLine();
  EXPECT_EQ(reader.Rest(), "8");
  EXPECT_EQ(reader.ReadNumber(), 8);
  // At the end of the bytes a read gives 0 without raising a code, as the last line of this test
  // confirms.
  EXPECT_EQ(reader.ReadNumber(), 0);
  EXPECT_TRUE(reader.SeekLineEnd());
  EXPECT_EQ(reader.TakeIoError(), 0);
}

TEST(ReferenceReader, AfterABadTokenYieldsNothingUntilTheCodeIsTaken) {
  ReferenceReader reader(std::string("12abc 5\r\n"));
  EXPECT_EQ(reader.ReadNumber(), 0);
  // The whole of "12abc" is gone, not just its digits, and the blank after it is untouched.
  EXPECT_EQ(reader.Rest(), " 5\r\n");
  EXPECT_EQ(reader.ReadNumber(), 0);
  EXPECT_TRUE(reader.SeekLineEnd());
  reader.SkipLine();
  // Neither the second read nor SkipLine has moved the position while 106 was pending.
  EXPECT_EQ(reader.Rest(), " 5\r\n");
  EXPECT_EQ(reader.TakeIoError(), 106);
  EXPECT_EQ(reader.ReadNumber(), 5);
}

TEST(ReferenceReader, CutsLongTokensAfter32Bytes) {
  // Forty bytes without a blank: the first 32 are zeros and read as 0, then the remaining seven
  // zeros and the 7 read as 7. Neither part is an error.
  ReferenceReader reader(std::string(39, '0') + "7");
  EXPECT_EQ(reader.ReadNumber(), 0);
  EXPECT_EQ(reader.ReadNumber(), 7);
  EXPECT_EQ(reader.TakeIoError(), 0);
}

TEST(ReferenceReader, NeverPassesTheEndMark) {
  // The space after \x1A also ends the escape; an 8 directly behind it would be taken as a further
  // hexadecimal digit.
  ReferenceReader reader(std::string("7\x1A 8"));
  EXPECT_EQ(reader.ReadNumber(), 7);
  EXPECT_EQ(reader.ReadNumber(), 0);
  EXPECT_TRUE(reader.SeekLineEnd());
  reader.SkipLine();
  // The mark itself is still unread, so later reads stop at it again.
  EXPECT_EQ(reader.Rest(), "\x1A 8");
  EXPECT_EQ(reader.TakeIoError(), 0);
}

TEST(ReferenceReader, EndsALineOnlyAtCr) {
  ReferenceReader lf_lines(std::string("3\n4\n"));
  EXPECT_EQ(lf_lines.ReadNumber(), 3);
  // The LF counts as a blank, so the search runs on to the 4 and finds no line end.
  EXPECT_FALSE(lf_lines.SeekLineEnd());
  EXPECT_EQ(lf_lines.Rest(), "4\n");
  lf_lines.SkipLine();
  // With no CR in the text, SkipLine runs to the end of the bytes.
  EXPECT_EQ(lf_lines.Rest(), "");

  // A CR with no LF behind it ends the line by itself, and the 2 is not swallowed.
  ReferenceReader lone_cr(std::string("1\r2"));
  EXPECT_EQ(lone_cr.ReadNumber(), 1);
  lone_cr.SkipLine();
  EXPECT_EQ(lone_cr.ReadNumber(), 2);

  ReferenceReader blanks(std::string(" \t \r\n x"));
  EXPECT_TRUE(blanks.SeekLineEnd());
  blanks.SkipLine();
  // After the line end one blank is skipped and the x stops the search.
  EXPECT_FALSE(blanks.SeekLineEnd());
  EXPECT_EQ(blanks.Rest(), "x");
}

}  // namespace
}  // namespace fuzzing
