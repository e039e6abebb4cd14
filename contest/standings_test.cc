// Ranking and the standings' table and CSV file; the web page is checked rendered, end to end.
#include "contest/standings.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

// A result with the wanted sums, spread over as few tests as possible: Points(3, 2) makes three
// tests with points 1+1, 1+1 and 1+0, so 5 in all. Points(0, 0) would hold no tests.
PairResult Points(int first, int second) {
  PairResult result;
  for (int n = 0; n < std::max(first, second); ++n) {
    // Filled by position, so a field added or moved in TestResult ahead of these shifts the
    // values.
    result.tests.push_back({n < first ? 1 : 0, n < second ? 1 : 0, "ok", 0, true});
  }
  return result;
}

// Sets only the names, which is all that the table, the CSV and the page read from a task.
Contest TwoTasks() {
  Contest contest;
  contest.tasks.resize(2);
  contest.tasks[0].name = "KELPA";
  contest.tasks[1].name = "RUX";
  return contest;
}

// Holds no tests, so it adds nothing to a total, yet it is a result and not an absent one: the CSV
// shows 0 for it where a pair not graded stays empty.
PairResult NoProgram() {
  PairResult none;
  none.has_program = false;
  none.why_no_program = "no file named rux or rux.py";
  return none;
}

// The totals are 6, 5, 1 and 5 in the order given, so ranking must both move a row and settle a
// tie. The other special cases are here too: a name with a comma and quotes, a pair without a
// program and a pair never graded.
std::vector<StandingsRow> Example() {
  return RankContestants({"zoe", "b,\"q\"", "adam", "cecil"},
                         {{Points(3, 2), Points(1, 0)},
                          {Points(2, 2), Points(1, 0)},
                          {Points(1, 0), NoProgram()},
                          {std::nullopt, Points(3, 2)}});
}

TEST(StandingsTest, TiesShareARankAndAreListedByName) {
  const std::vector<StandingsRow> rows = Example();
  std::vector<std::pair<int, std::string>> ranked;
  for (const StandingsRow& row : rows) ranked.emplace_back(row.rank, row.contestant);
  // The two with 5 points share rank 2 with "b" before "cecil", and "adam" gets 4 because three
  // rows stand above.
  EXPECT_EQ(ranked, (std::vector<std::pair<int, std::string>>{
                        {1, "zoe"}, {2, "b,\"q\""}, {2, "cecil"}, {4, "adam"}}));
}

TEST(StandingsTest, TableAndCsv) {
  const std::vector<StandingsRow> rows = Example();
  // The reason for the missing program is the widest RUX cell and sets that column's width for all
  // rows. Ranks and totals are padded on the left.
  EXPECT_EQ(StandingsTable(TwoTasks(), rows),
            "rank  contestant  KELPA    RUX                          total\n"
            "   1  zoe         5 (3+2)  1 (1+0)                          6\n"
            "   2  b,\"q\"       4 (2+2)  1 (1+0)                          5\n"
            "   2  cecil       -        5 (3+2)                          5\n"
            "   4  adam        1 (1+0)  no file named rux or rux.py      1\n");
  // Two cells to compare: cecil's KELPA is empty as not graded, while adam's RUX is 0 for want of
  // a program. The quoted name has its inner quotes doubled.
  EXPECT_EQ(StandingsCsv(TwoTasks(), rows),
            "rank,contestant,KELPA,RUX,total\r\n"
            "1,zoe,5,1,6\r\n"
            "2,\"b,\"\"q\"\"\",4,1,5\r\n"
            "2,cecil,,5,5\r\n"
            "4,adam,1,0,1\r\n");
}

// A failed pair earns nothing, shows as failed, and the table and the page say that the
// standings are incomplete and why the pair failed; its CSV cell is empty, as a pair not graded.
TEST(StandingsTest, AFailedPairLeavesTheStandingsIncompleteAndSaysWhy) {
  // Setting the failure text alone is enough for the pair to count as failed in all three outputs.
  PairResult failed;
  failed.failure = "route_grader stopped with exit status 2: route_grader: cannot open <x>";
  // The failed pair adds 0, so anna has 0 + 2 = 2 points against bela's 1 + 2 = 3 and falls behind
  // although her name comes first.
  const std::vector<StandingsRow> rows =
      RankContestants({"anna", "bela"}, {{failed, Points(1, 1)}, {Points(1, 0), Points(1, 1)}});
  // The console note prints the failure as it is, with <x> unescaped.
  EXPECT_EQ(StandingsTable(TwoTasks(), rows),
            "rank  contestant  KELPA    RUX      total\n"
            "   1  bela        1 (1+0)  2 (1+1)      3\n"
            "   2  anna        failed   2 (1+1)      2\n"
            "\n"
            "The standings are incomplete: 1 pair failed and earn nothing until they run again:\n"
            "  anna KELPA: route_grader stopped with exit status 2: route_grader: cannot open <x>\n");
  EXPECT_EQ(StandingsCsv(TwoTasks(), rows),
            "rank,contestant,KELPA,RUX,total\r\n"
            "1,bela,1,2,3\r\n"
            "2,anna,,2,2\r\n");
  const std::string page = StandingsHtml(TwoTasks(), rows);
  EXPECT_NE(page.find("<p class=\"incomplete\">The standings are incomplete: 1 pair failed"),
            std::string::npos);
  // The page must show <x> as text, so its brackets are expected escaped. The leading <li> ties
  // the match to the list, since the cell's hover text holds the failure too.
  EXPECT_NE(page.find("<li>anna KELPA: route_grader stopped with exit status 2: route_grader: "
                      "cannot open &lt;x&gt;</li>"),
            std::string::npos);
  // With no failed pair the paragraph and list must be missing. The search includes the closing
  // quote and bracket because the bare word is always found in the style sheet.
  EXPECT_EQ(StandingsHtml(TwoTasks(), Example()).find("incomplete\">"), std::string::npos);
}

}  // namespace
}  // namespace contest
