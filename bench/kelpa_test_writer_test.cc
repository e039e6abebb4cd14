// The KELPA generator writes valid paths of exactly the asked length with the right count, and
// route_grader awards both points to them.
#include "bench/kelpa_test_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "testing/child_run.h"
#include "testing/scratch_directory.h"

namespace {

// Compares the returned byte count with what reached the stream, so each test that asks for an
// answer checks it too.
std::string Answer(std::int64_t path_vertices, std::uint64_t seed) {
  std::ostringstream text;
  const std::int64_t bytes = bench::WriteKelpaAnswer(text, path_vertices, seed);
  EXPECT_EQ(bytes, static_cast<std::int64_t>(text.str().size()));
  return text.str();
}

// The path line of an answer, which must be "1" CR LF, the path, CR LF, and nothing else.
std::vector<int> PathOf(const std::string& answer) {
  EXPECT_EQ(answer.substr(0, 3), "1\r\n");
  EXPECT_EQ(answer.substr(answer.size() - 2), "\r\n");
  // The 5 bytes left out are the 3 of the first line and the 2 of the closing CR LF.
  const std::string line = answer.substr(3, answer.size() - 5);
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  // Checked on the raw text, because the extraction below skips blanks of any number and would
  // hide a doubled one.
  EXPECT_EQ(line.find("  "), std::string::npos);
  std::vector<int> path;
  std::istringstream numbers(line);
  for (int vertex; numbers >> vertex;) path.push_back(vertex);
  return path;
}

// Length 17 leaves no room for a random step, 18 leaves exactly one, and 5000 is nearly all random
// walk.
TEST(WriteKelpaAnswer, WalksInsideGroupOneAndStepsOntoTheGoalLast) {
  for (const std::int64_t length :
       {bench::kShortestKelpaPath, std::int64_t{18}, std::int64_t{5000}}) {
    const std::vector<int> path = PathOf(Answer(length, 9));
    // Stops the test on a wrong length, so that front() and back() are not called on an empty
    // path.
    ASSERT_EQ(static_cast<std::int64_t>(path.size()), length);
    EXPECT_EQ(path.front(), 1);
    EXPECT_EQ(path.back(), bench::kKelpaVertices);
    for (std::size_t i = 1; i < path.size(); ++i) {
      const int step = std::abs(path[i] - path[i - 1]);
      EXPECT_TRUE(step >= 1 && step <= bench::kEdgeSpan) << "step " << i << " of " << length;
      // The last vertex is exempt since it is the goal; reaching 1000 any earlier would leave
      // group 1 too soon.
      if (i + 1 < path.size()) {
        EXPECT_LT(path[i], bench::kKelpaVertices) << "step " << i;
      }
    }
  }
}

// The second comparison is needed because a writer that ignored its seed would pass the first.
TEST(WriteKelpaAnswer, TheSameSeedGivesTheSameBytes) {
  EXPECT_EQ(Answer(1000, 4), Answer(1000, 4));
  EXPECT_NE(Answer(1000, 4), Answer(1000, 5));
}

TEST(KelpaTestInput, ListsEveryEdgeOfTheBandOnItsOwnLine) {
  const std::string input = bench::KelpaTestInput();
  std::istringstream lines(input);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) ++count;
  // N G, two group lists, M, the edges, S T.
  EXPECT_EQ(count, 1 + 2 + 1 + bench::kKelpaEdges + 1);
  // The edge count is spelt out as digits, 64 * 936 + 2016 = 61920, to check the constant
  // independently.
  EXPECT_NE(input.find("\r\n61920\r\n1 2\r\n"), std::string::npos);
  EXPECT_EQ(input.substr(input.size() - 18), "999 1000\r\n1 1000\r\n");
}

TEST(KelpaCases, RouteGraderAwardsBothPointsToTheGeneratedAnswer) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/KELPA1.BE", bench::KelpaTestInput());
  kit_testing::WriteBytes("tests/KELPA1.KI", bench::KelpaJuryAnswer());
  kit_testing::WriteBytes("KELPA1.STP", std::string(8, '\0'));
  // At two bytes or more a vertex this is at least 400000 bytes, so the writer has to empty its 64
  // KiB chunk several times.
  kit_testing::WriteBytes("KELPA1.KI", Answer(200000, 1));
  const kit_testing::ChildRun run =
      kit_testing::RunChild({KIT_BIN_DIR "/route_grader", "tests", "1", "10"}, ".", "console.out");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_GT(run.peak_kib, 0);
  EXPECT_EQ(kit_testing::ReadBytes("console.out"), "1 .");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA.ERT"), "  1\r\n  1\r\n");
}

}  // namespace
