// A pair's tests.csv: one row per test, quoted where RFC 4180 wants it, and a row per test that
// says why for a pair that never ran.
#include "published/tests_csv.h"

#include <gtest/gtest.h>

namespace published {
namespace {

TEST(TestsCsvTest, OneRowPerTestWithItsReasonQuotedWhereItMustBe) {
  contest::PairResult graded;
  graded.tests = {{1, 1, "ok", 10, true, 2048, ""},
                  {1, 0, "ok", 20, true, 1024, "cut at 5 is not a position (line 2, column 3)"},
                  {0, 0, "time-limit", 1010, false, 512, "time limit: 1.01 s of 1.00 s"}};
  EXPECT_EQ(TestsCsv(graded, 3),
            "test,points,value_point,witness_point,status,cpu_ms,memory_kib,reason\r\n"
            "1,2,1,1,ok,10,2048,\r\n"
            "2,1,1,0,ok,20,1024,\"cut at 5 is not a position (line 2, column 3)\"\r\n"
            "3,0,0,0,time-limit,1010,512,time limit: 1.01 s of 1.00 s\r\n");
  // A pair that never ran: every test says why, in the status's word and the summary's words.
  contest::PairResult none;
  none.kind = contest::PairKind::kNoProgram;
  contest::PairResult compile_error;
  compile_error.kind = contest::PairKind::kCompileError;
  contest::PairResult two;
  two.kind = contest::PairKind::kTwoCandidates;
  two.candidates = {"rux.c", "rux.py"};
  const struct {
    contest::PairResult result;
    const char* row;  // after the test's number
  } unrun[] = {
      {none, ",0,0,0,no-program,0,0,no program\r\n"},
      {compile_error, ",0,0,0,compile-error,0,0,compile error\r\n"},
      {two, ",0,0,0,two-candidates,0,0,\"two candidates: rux.c, rux.py\"\r\n"},
  };
  for (const auto& pair : unrun) {
    EXPECT_EQ(TestsCsv(pair.result, 2),
              "test,points,value_point,witness_point,status,cpu_ms,memory_kib,reason\r\n1" +
                  std::string(pair.row) + "2" + pair.row);
  }
}

}  // namespace
}  // namespace published
