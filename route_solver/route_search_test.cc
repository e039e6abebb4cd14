// The search against trying every path on small random graphs, and the rules that make its
// answer the same everywhere.
#include "route_solver/route_search.h"

#include <gtest/gtest.h>

#include <random>

#include "route/graph_test_reader.h"
#include "route_solver/random_graph_testing.h"
#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"

namespace route_solver {
namespace {

// The adjacency rows are allocated once for each fixture object, before anything is read. All
// graphs of one test body then go through the same store, so anything an earlier graph left behind
// would show as a wrong answer for a later one.
class RouteSearchTest : public ::testing::Test {
 protected:
  RouteSearchTest() { route::AllocateAdjacencyRows(graph_, route::ZeroedRow); }

  RouteAnswer Solve(const std::string& test) {
    kit_testing::WriteBytes("kelpa.be", test);
    route::ReadGraphFile("kelpa.be", graph_);
    return SolveRoute(graph_);
  }

  kit_testing::ScratchDirectory scratch_;
  route::GraphStore graph_;
};

TEST_F(RouteSearchTest, EqualsTheBestOfEveryPathOnRandomGraphs) {
  // The fixed seed starts the engine at the same state on every run.
  std::mt19937 random(13);
  for (int round = 0; round < 400; ++round) {
    const SmallGraph graph = RandomGraph(random);
    const BestPath best = BestPathByTryingAll(graph);
    const RouteAnswer answer = Solve(GraphTestText(graph));
    SCOPED_TRACE(GraphTestText(graph));
    ASSERT_EQ(answer.changes, best.changes);
    // The path holds 16-bit vertices, so it is widened to int before it is compared. When there is
    // no path the answer must be empty, whatever the brute-force search holds.
    ASSERT_EQ(std::vector<int>(answer.path.begin(), answer.path.end()),
              best.changes < 0 ? std::vector<int>{} : best.path);
  }
}

TEST_F(RouteSearchTest, PrefersFewerChangesThenFewerStepsThenTheLeastSequence) {
  struct Case {
    const char* what;
    const char* test;
    std::int32_t changes;
    std::vector<std::uint16_t> path;
  };
  // In the second case 1 5 4 takes two steps but leaves its group and comes back, which is two
  // changes, so 1 2 3 4 wins with none. In the fourth the edges of 1 3 4 stand first in the file,
  // yet 1 2 4 wins.
  const Case cases[] = {
      {"the example",
       "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n",
       1,
       {1, 2, 3, 4, 5}},
      {"a longer walk inside a group beats a change",
       "5 2\r\n1 2 3 4 0\r\n5 0\r\n5\r\n1 2\r\n2 3\r\n3 4\r\n1 5\r\n5 4\r\n1 4\r\n",
       0,
       {1, 2, 3, 4}},
      {"of two paths with equal changes, the shorter",
       "4 1\r\n1 2 3 4 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n1 4\r\n1 4\r\n",
       0,
       {1, 4}},
      {"of two equal paths, the least sequence",
       "4 1\r\n1 2 3 4 0\r\n4\r\n1 3\r\n3 4\r\n1 2\r\n2 4\r\n1 4\r\n",
       0,
       {1, 2, 4}},
      {"the start is the goal", "2 1\r\n1 2 0\r\n1\r\n1 2\r\n2 2\r\n", 0, {2}},
      {"no path", "3 1\r\n1 2 3 0\r\n1\r\n1 2\r\n1 3\r\n", kNoPath, {}},
      {"an edge to a vertex above N is not taken",
       "2 1\r\n1 2 0\r\n2\r\n1 3\r\n3 2\r\n1 2\r\n",
       kNoPath,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RouteAnswer answer = Solve(c.test);
    EXPECT_EQ(answer.changes, c.changes);
    EXPECT_EQ(answer.path, c.path);
  }
}

TEST_F(RouteSearchTest, AStartOrGoalOutsideTheVerticesIsTheJurysFault) {
  // With N = 2, each pair spoils one end by 0 or 3, the values just outside the range.
  for (const char* ends : {"0 2", "1 3", "3 1", "1 0"}) {
    SCOPED_TRACE(ends);
    kit_testing::WriteBytes("kelpa.be",
                            std::string("2 1\r\n1 2 0\r\n1\r\n1 2\r\n") + ends + "\r\n");
    route::ReadGraphFile("kelpa.be", graph_);
    EXPECT_EQ(kit_testing::StopCode([&] { CheckEnds(graph_); }), textio::kRangeCheck);
  }
}

}  // namespace
}  // namespace route_solver
