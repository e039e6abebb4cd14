// Reading numbers, line ends and the end mark from text files, as bytes in and values, pending
// codes and unconsumed bytes out.
#include "textio/number_token.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "textio/io_error.h"
#include "textio/number_syntax.h"
#include "textio/scratch_directory.h"

namespace textio {
namespace {

// One step on the file and what it must give. 'N' ReadNumber (value), 'E' SeekLineEnd (1/0),
// 'S' SkipLine (nothing), 'T' TakeIoError (code).
struct Step {
  char op;
  std::int64_t expected = 0;
};

struct TokenCase {
  const char* name;
  std::string bytes;
  std::vector<Step> steps;
  std::string rest;  // bytes still unconsumed afterwards
};

// Test listings show the case by its name, not by its bytes.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

std::int64_t Perform(TextFile& file, char op) {
  switch (op) {
    case 'N':
      return ReadNumber(file);
    case 'E':
      return SeekLineEnd(file) ? 1 : 0;
    case 'S':
      SkipLine(file);
      return 0;
    case 'T':
      return TakeIoError();
  }
  ADD_FAILURE() << "unknown step " << op;
  return 0;
}

std::string Unconsumed(TextFile& file) {
  std::string rest;
  while (file.Refill()) {
    rest.append(reinterpret_cast<const char*>(file.next()),
                static_cast<std::size_t>(file.end() - file.next()));
    file.ConsumeTo(file.end());
  }
  return rest;
}

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

const std::string kEnd(1, '\x1A');

std::vector<TokenCase> TokenCases() {
  return {
      {"empty file", "", {{'N', 0}, {'N', 0}, {'E', 1}, {'T', 0}}, ""},
      {"blanks only, no token", " \t\r\n ", {{'N', 0}, {'E', 1}, {'T', 0}}, ""},
      {"number, CR LF, number", "  -17\r\n8", {{'N', -17}, {'E', 1}, {'S'}, {'N', 8}}, ""},
      {"number left CR LF unread", "  -17\r\n8", {{'N', -17}}, "\r\n8"},
      {"bad token then a good one", "12abc 5", {{'N', 0}, {'N', 0}, {'T', 106}, {'N', 5}}, ""},
      {"pending error consumes nothing", "x 5", {{'N', 0}, {'N', 0}, {'E', 1}, {'S'}}, " 5"},
      {"token of 40 bytes reads as two", std::string(39, '0') + "7", {{'N', 0}, {'N', 7}}, ""},
      {"33 token bytes: the 33rd starts the next token",
       std::string(32, '1') + "2 3",
       {{'N', 0}, {'T', 106}, {'N', 2}, {'N', 3}},
       ""},
      {"end mark stops everything",
       "7" + kEnd + " 8",
       {{'N', 7}, {'N', 0}, {'T', 0}, {'E', 1}, {'S'}, {'N', 0}},
       kEnd + " 8"},
      {"end mark inside a token ends it", "12" + kEnd + "3", {{'N', 12}, {'N', 0}}, kEnd + "3"},
      {"LF alone is a blank for SeekLineEnd", "3\n4", {{'N', 3}, {'E', 0}, {'N', 4}}, ""},
      {"SkipLine passes LF-only lines", "3\n4\n", {{'N', 3}, {'S'}, {'N', 0}}, ""},
      {"CR without LF ends a line", "1\r2", {{'N', 1}, {'S'}, {'N', 2}}, ""},
      {"SkipLine takes one LF after CR only", "1\r\n\n2", {{'N', 1}, {'S'}}, "\n2"},
      {"SkipLine stops at the end mark", "1 x" + kEnd + "\r\n", {{'N', 1}, {'S'}}, kEnd + "\r\n"},
      {"blanks then CR LF", "5 \t \r\n", {{'N', 5}, {'E', 1}}, "\r\n"},
      {"blank then a token byte", "5 x", {{'N', 5}, {'E', 0}}, "x"},
      {"SeekLineEnd at the end mark", "5 " + kEnd, {{'N', 5}, {'E', 1}}, kEnd},
      {"SeekLineEnd at the end of the file", "5  ", {{'N', 5}, {'E', 1}}, ""},
      {"NUL bytes are blanks", std::string("1\0\0002", 4), {{'N', 1}, {'N', 2}}, ""},
      {"bytes above 0x7F are token bytes", "1\xA0 2", {{'N', 0}, {'T', 106}, {'N', 2}}, ""},
      {"token across a block boundary",
       Blanks(kTextBufferBytes - 3) + "123456 7",
       {{'N', 123456}, {'N', 7}},
       ""},
      {"long run across a block boundary",
       Blanks(kTextBufferBytes - 20) + std::string(39, '0') + "7",
       {{'N', 0}, {'N', 7}},
       ""},
      {"CR LF split by a block boundary",
       "1" + Blanks(kTextBufferBytes - 2) + "\r\n2",
       {{'N', 1}, {'S'}, {'N', 2}},
       ""},
  };
}

class TokenTest : public ::testing::TestWithParam<TokenCase> {
 protected:
  ScratchDirectory scratch_;
};

TEST_P(TokenTest, StepsGiveTheirResults) {
  const TokenCase& c = GetParam();
  WriteBytes("in.txt", c.bytes);
  TextFile file;
  OpenForReading(file, "in.txt");
  ASSERT_EQ(TakeIoError(), 0);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    EXPECT_EQ(Perform(file, c.steps[i].op), c.steps[i].expected)
        << "step " << i << " (" << c.steps[i].op << ")";
  }
  static_cast<void>(TakeIoError());
  EXPECT_EQ(Unconsumed(file), c.rest);
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bytes, TokenTest, ::testing::ValuesIn(TokenCases()),
                         [](const auto& test_info) {
                           std::string name = test_info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

struct SpellingCase {
  const char* text;
  std::optional<std::int32_t> value;
};

TEST(NumberSyntax, SpellsExactlyTheNumbersOfTheSyntax) {
  const SpellingCase cases[] = {
      {"+0042", 42},
      {"-0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"$ffffffff", -1},
      {"-$1", -1},
      {"$80000000", INT32_MIN},
      {"-$80000000", INT32_MIN},
      {"$000000001", 1},
      {"$100000000", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"0000000000000000000000000000042", 42},
      {"1e3", std::nullopt},
      {"1.0", std::nullopt},
      {"0x10", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      {"", std::nullopt},
      {"1,000", std::nullopt},
      {"$G", std::nullopt},
      {"5-", std::nullopt},
  };
  for (const SpellingCase& c : cases) EXPECT_EQ(SpellNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace textio
