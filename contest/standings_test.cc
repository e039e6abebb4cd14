// Ranking and the standings' table and CSV file; the web page is checked rendered, end to end.
#include "contest/standings.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

PairResult Points(int first, int second) {
  PairResult result;
  for (int n = 0; n < std::max(first, second); ++n) {
    result.tests.push_back({n < first ? 1 : 0, n < second ? 1 : 0, "ok", 0, true});
  }
  return result;
}

Contest TwoTasks() {
  Contest contest;
  contest.tasks.resize(2);
  contest.tasks[0].name = "KELPA";
  contest.tasks[1].name = "RUX";
  return contest;
}

std::vector<StandingsRow> Example() {
  return RankContestants({"zoe", "b,\"q\"", "adam", "cecil"},
                         {{Points(3, 2), Points(1, 0)},
                          {Points(2, 2), Points(1, 0)},
                          {Points(1, 0), PairResult{PairKind::kNoProgram, {}, {}}},
                          {std::nullopt, Points(3, 2)}});
}

TEST(StandingsTest, TiesShareARankAndAreListedByName) {
  const std::vector<StandingsRow> rows = Example();
  std::vector<std::pair<int, std::string>> ranked;
  for (const StandingsRow& row : rows) ranked.emplace_back(row.rank, row.contestant);
  EXPECT_EQ(ranked, (std::vector<std::pair<int, std::string>>{
                        {1, "zoe"}, {2, "b,\"q\""}, {2, "cecil"}, {4, "adam"}}));
}

TEST(StandingsTest, TableAndCsv) {
  const std::vector<StandingsRow> rows = Example();
  EXPECT_EQ(StandingsTable(TwoTasks(), rows),
            "rank  contestant  KELPA    RUX         total\n"
            "   1  zoe         5 (3+2)  1 (1+0)         6\n"
            "   2  b,\"q\"       4 (2+2)  1 (1+0)         5\n"
            "   2  cecil       -        5 (3+2)         5\n"
            "   4  adam        1 (1+0)  no program      1\n");
  EXPECT_EQ(StandingsCsv(TwoTasks(), rows),
            "rank,contestant,KELPA,RUX,total\r\n"
            "1,zoe,5,1,6\r\n"
            "2,\"b,\"\"q\"\"\",4,1,5\r\n"
            "2,cecil,,5,5\r\n"
            "4,adam,1,0,1\r\n");
}

}  // namespace
}  // namespace contest
