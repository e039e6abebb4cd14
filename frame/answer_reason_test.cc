// Reasons told by the checkers, described for a person: the place of the faulty token counted
// in lines and columns of the answer's bytes, the end of the answer, and a line that runs on past
// an LF alone.
#include "frame/answer_reason.h"

#include <gtest/gtest.h>

#include <string>

namespace frame {
namespace {

TEST(DescribeReasonTest, PlacesAndWordsFromTheAnswersBytes) {
  struct Row {
    const char* what;
    std::string answer;
    Reason reason;
    std::string described;
  };
  const Row rows[] = {
      {"no place", "1\r\n", PlainReason("the cuts cost 21"), "the cuts cost 21"},
      {"blanks before the token are passed", "\r\n  \t7\r\n", ReasonAt("v", AnswerPlace{0, 0}),
       "v (line 2, column 4)"},
      {"tokens after the offset", "1\r\n1 22 333 4\r\n", ReasonAt("v", AnswerPlace{3, 3}),
       "v (line 2, column 10)"},
      {"LF alone ends a line for a person", "1\n2\n3", ReasonAt("v", AnswerPlace{4, 0}),
       "v (line 3, column 1)"},
      {"so does a CR alone", "1\r2\r3", ReasonAt("v", AnswerPlace{4, 0}), "v (line 3, column 1)"},
      {"a token longer than 32 bytes reads as two", "1\r\n" + std::string(40, '9') + " 5\r\n",
       ReasonAt("v", AnswerPlace{3, 1}), "v (line 2, column 33)"},
      {"the end of the answer says so", "1\r\n", ReasonAt("v", AnswerPlace{1, 0}, "none"),
       "none (line 2, column 1)"},
      {"the end mark ends the answer", "1\r\n\x1A 5", ReasonAt("v", AnswerPlace{1, 0}, "none"),
       "none (line 2, column 1)"},
      {"an offset beyond the end", "1", ReasonAt("v", AnswerPlace{9, 0}, "none"),
       "none (line 1, column 2)"},
      {"a line that runs on past an LF alone", "20\n4 2 7\n", LineRunsOn("more", AnswerPlace{2, 0}),
       "line 1 ends with LF, not CR LF"},
      {"a line that runs on with blanks only", "20 \t4 2 7\r\n",
       LineRunsOn("more", AnswerPlace{2, 0}), "more (line 1, column 5)"},
      {"an LF after the CR is no fault", "\r\n20\r\n4\n", LineRunsOn("more", AnswerPlace{0, 0}),
       "more (line 2, column 1)"},
  };
  for (const Row& row : rows) {
    // EXPECT_EQ does not stop the test, so the remaining rows still run, and the row's name tells
    // which one failed.
    EXPECT_EQ(DescribeReason(row.reason, row.answer).WithPlace(), row.described) << row.what;
  }
}

TEST(ReasonLogTest, KeepsTheFirstReasonOfEachTest) {
  ReasonLog log;
  log.Tell(3, PlainReason("first"));
  log.Tell(3, PlainReason("second"));
  // Test 15 uses the last slot, index 14, so an index that is off by one would throw here.
  log.Tell(15, PlainReason("last test"));
  EXPECT_EQ(log.Of(3)->text, "first");
  EXPECT_EQ(log.Of(15)->text, "last test");
  // A test that was never told stays empty, even though others around it hold reasons.
  EXPECT_FALSE(log.Of(1).has_value());
}

}  // namespace
}  // namespace frame
