// Reading numbers, line ends and the end mark from text files, as bytes in and values, pending
// codes and unconsumed bytes out.
#include "textio/number_token.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "testing/memory_host.h"
#include "testing/scratch_directory.h"
#include "testing/unconsumed_text.h"
#include "textio/io_error.h"
#include "textio/number_syntax.h"

namespace textio {
namespace {

// One step on the file and what it must give. 'N' ReadNumber (value), 'E' SeekLineEnd (1/0),
// 'S' SkipLine (nothing), 'T' TakeIoError (code).
struct Step {
  char op;
  // SkipLine has no result, so {'S'} can leave this out: Perform returns 0 for it.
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

// Maps the operations to one integer type, so that a table of steps can check them all.
// TakeIoError also clears the code: for "12abc 5" the steps give 0, 0 (still pending), 106, then
// 5.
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

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

// Kept apart from the text around it because a hexadecimal escape has no length limit: "\x1A3"
// would be one escape, not the end mark and a 3.
const std::string kEnd(1, '\x1A');

// A case's rest shows how far its steps got. The 40-byte token reads as 32 zeros, giving 0, then
// seven zeros and a 7, giving 7. The block cases are sized by hand: kTextBufferBytes - 3 blanks
// leave room for 123 in the first block, and a 1, kTextBufferBytes - 2 blanks and CR fill it
// exactly, so LF opens the next.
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
      // After the first block is fetched, with room to spare, as most tokens are: read in place.
      {"eight digits in place", "1 12345678" + Blanks(16), {{'N', 1}, {'N', 12345678}}, Blanks(16)},
      {"nine digits in place",
       "1 123456789" + Blanks(16),
       {{'N', 1}, {'N', 123456789}},
       Blanks(16)},
      {"digits then a sign in place",
       "1 12-" + Blanks(16),
       {{'N', 1}, {'N', 0}, {'T', 106}},
       Blanks(16)},
      {"digits then the end mark in place",
       "1 42" + kEnd + Blanks(16),
       {{'N', 1}, {'N', 42}, {'N', 0}},
       kEnd + Blanks(16)},
      {"CR before a token ends the line in place",
       "1 2\r3" + Blanks(16),
       {{'N', 1}, {'N', 2}, {'E', 1}},
       "\r3" + Blanks(16)},
      {"a line end after one blank in place",
       "1 \r\n" + Blanks(16),
       {{'N', 1}, {'E', 1}},
       "\r\n" + Blanks(16)},
      {"token across a block boundary",
       Blanks(kTextBufferBytes - 3) + "123456 7",
       {{'N', 123456}, {'N', 7}},
       ""},
      {"long run across a block boundary",
       Blanks(kTextBufferBytes - 20) + std::string(39, '0') + "7",
       {{'N', 0}, {'N', 7}},
       ""},
      {"CR LF split by a block boundary",
       std::string("1") + Blanks(kTextBufferBytes - 2) + "\r\n2",
       {{'N', 1}, {'S'}, {'N', 2}},
       ""},
  };
}

class TokenTest : public ::testing::TestWithParam<TokenCase> {
 protected:
  kit_testing::ScratchDirectory scratch_;
};

TEST_P(TokenTest, StepsGiveTheirResults) {
  const TokenCase& c = GetParam();
  kit_testing::WriteBytes("in.txt", c.bytes);
  TextFile file;
  OpenForReading(file, "in.txt");
  // Without an open file no step means anything, so this stops the test, while a wrong step below
  // lets the later ones run.
  ASSERT_EQ(TakeIoError(), 0);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    EXPECT_EQ(Perform(file, c.steps[i].op), c.steps[i].expected)
        << "step " << i << " (" << c.steps[i].op << ")";
  }
  // Some cases end with a code pending, such as "x 5" with 106; left there, it would keep the
  // remaining bytes from being read and fail the last check.
  static_cast<void>(TakeIoError());
  EXPECT_EQ(kit_testing::Unconsumed(file), c.rest);
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bytes, TokenTest, ::testing::ValuesIn(TokenCases()),
                         [](const auto& test_info) {
                           std::string name = test_info.param.name;
                           for (char& c : name) {
                             // GoogleTest needs these names unique and without spaces or
                             // punctuation, so two cases must differ in more than that. The cast
                             // keeps std::isalnum defined for bytes that are negative as char.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// What reading the numbers of a line gives: the values, whether the line ended, the code left
// pending, and the bytes not consumed.
struct LineRead {
  std::vector<std::int32_t> values;
  bool line_ended = false;
  IoCode code = kNoError;
  std::string rest;
  bool operator==(const LineRead&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LineRead& read) {
  // Sizes only: GoogleTest prints both sides of a failed comparison, and a line may hold 30,000
  // numbers.
  out << read.values.size() << " values, line " << (read.line_ended ? "ended" : "open") << ", code "
      << read.code << ", rest " << read.rest.size() << " bytes";
  return out;
}

// The reference: one SeekLineEnd and one ReadNumber per number, as a caller would make them.
LineRead ReadNumbersOneByOne(TextFile& file) {
  LineRead read;
  for (;;) {
    if (SeekLineEnd(file)) {
      read.line_ended = true;
      break;
    }
    const std::int32_t value = ReadNumber(file);
    // SeekLineEnd was false, so a token stands here and a 0 without a code is a real zero; with a
    // code it is no value and is not kept.
    if (IoErrorPending()) break;
    read.values.push_back(value);
  }
  // Taking the code also clears it, so that the caller can read the unconsumed bytes and open the
  // file again without a leftover error.
  read.code = TakeIoError();
  return read;
}

// Calls ReadLineNumbers until the line ends or a number fails. A full batch says nothing about the
// line: " 1 2 3" in batches of 3 gives three numbers with the line open, then an empty batch with
// line_ended.
LineRead ReadNumbersInBatches(TextFile& file, std::size_t batch_size) {
  LineRead read;
  std::vector<std::int32_t> batch(batch_size);
  for (;;) {
    const LineNumbers got = ReadLineNumbers(file, batch);
    EXPECT_LE(got.count, batch_size);
    // Only the first got.count entries are new; those behind them may be left from the batch
    // before.
    read.values.insert(read.values.end(), batch.begin(), batch.begin() + got.count);
    if (got.line_ended) {
      read.line_ended = true;
      break;
    }
    if (got.count < batch_size) {
      EXPECT_TRUE(IoErrorPending()) << "a short batch ends the line or at a failed number";
      break;
    }
  }
  read.code = TakeIoError();
  return read;
}

// Path-like text: mostly short decimals after one space, with every other form mixed in at a
// few places, so that the fast reading meets each one inside a block and on its edges.
std::string MixedLine(std::uint64_t seed, std::size_t numbers) {
  // "2147483648", "12a" and the forty fives leave code 106 pending, so both ways of reading must
  // stop at the same byte behind them.
  const std::vector<std::string> odd_tokens = {"+7",        "-3",        "$1F",
                                               "000000042", "123456789", "2147483648",
                                               "99999999",  "12a",       std::string(40, '5')};
  const std::vector<std::string> blanks = {"\t", "  ", "\n "};  // an LF alone is a blank
  std::string text;
  for (std::size_t i = 0; i < numbers; ++i) {
    // Unsigned arithmetic wraps, so a seed gives the same text on every run. The low bits of such
    // a generator repeat soon, so the pick below takes the upper 31.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto pick = static_cast<unsigned>(seed >> 33);
    // Remainders 0, 1 and 2 index the three odd blanks; the other 94 give a single space.
    text.append(pick % 97 < blanks.size() ? blanks[pick % 97] : std::string(1, ' '));
    text.append(pick % 89 == 0 ? odd_tokens[(pick >> 8) % odd_tokens.size()]
                               : std::to_string(1 + (pick >> 7) % 999));
  }
  return text;
}

class LineNumbersTest : public ::testing::Test {
 protected:
  // Both ways of reading on the same bytes, with reads cut to `chunk` bytes (0: whole blocks).
  void ExpectSameReads(const std::string& bytes, std::size_t chunk) {
    // A batch of 1 fills at every number, one of 3 puts its edges in the middle of longer lines,
    // and 4096 takes a short line whole.
    for (const std::size_t batch_size : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      host_->AddFile("line", bytes);
      host_->SetReadChunk(chunk);
      TextFile one_by_one;
      OpenForReading(one_by_one, "line");
      LineRead expected = ReadNumbersOneByOne(one_by_one);
      expected.rest = kit_testing::Unconsumed(one_by_one);
      TextFile in_batches;
      OpenForReading(in_batches, "line");
      LineRead got = ReadNumbersInBatches(in_batches, batch_size);
      got.rest = kit_testing::Unconsumed(in_batches);
      ASSERT_EQ(got, expected) << "batches of " << batch_size << ", reads of " << chunk;
      ASSERT_EQ(got.values, expected.values);
    }
  }

  kit_testing::ScopedMemoryHost host_;
};

TEST_F(LineNumbersTest, ReadsWhatOneNumberAtATimeReads) {
  const std::string ending[] = {"\r\n7 8", "", "\x1A 9", " x", " 5 12b 6", "\n8\r\n"};
  // Each seed has its own ending, seed 1 taking ending[0], so the loop must not run past the six
  // endings.
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    // Longer than a block, so that numbers fall on its edge.
    const std::string line = MixedLine(seed, 30'000) + ending[seed - 1];
    // Reads of 7 bytes are shorter than the nine-digit tokens, so a token of that length is split
    // over at least two reads.
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{7}, std::size_t{4099}}) {
      ExpectSameReads(line, chunk);
    }
  }
}

TEST_F(LineNumbersTest, ShortLinesAndTheirEnds) {
  const std::string lines[] = {"",         " ",     "\r\n",    "5",           " 5",
                               " 5 ",      " 5\r",  " 1 2 3",  " 12345678 9", " 123456789 1",
                               " 1\x1A 2", " -1 2", " 1 $A 2", " 1\t2 3\r\n4"};
  for (const std::string& line : lines) {
    // With reads of one byte, even the blank and the digit of " 5" arrive separately.
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}}) ExpectSameReads(line, chunk);
  }
}

TEST_F(LineNumbersTest, PendingCodeReadsNothing) {
  host_->AddFile("line", " 1 2 3\r\n");
  TextFile file;
  OpenForReading(file, "line");
  // Set by hand on a readable file: nothing but the pending code can hold the reading back.
  SetIoError(kInvalidNumber);
  std::int32_t batch[4];
  const LineNumbers got = ReadLineNumbers(file, batch);
  EXPECT_EQ(got.count, 0U);
  // Numbers still follow, yet SeekLineEnd holds while a code is pending; a caller must look at the
  // code before relying on line_ended.
  EXPECT_TRUE(got.line_ended);
  EXPECT_EQ(TakeIoError(), kInvalidNumber);
  EXPECT_EQ(kit_testing::Unconsumed(file), " 1 2 3\r\n");
}

struct SpellingCase {
  const char* text;
  std::optional<std::int32_t> value;
};

TEST(NumberSyntax, SpellsExactlyTheNumbersOfTheSyntax) {
  // The limit is on the value, not the digit count: $000000001 passes, while $100000000 needs 33
  // bits. -$80000000 negates 0x80000000 modulo 2^32 and gets the same bits back, hence INT32_MIN.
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
