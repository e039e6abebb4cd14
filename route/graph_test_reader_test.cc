// Reading KELPA test inputs: the sections and their line rules, the limits and the jury's faults
// as fatal stops, and what a test leaves of the one before it.
#include "route/graph_test_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace route {
namespace {

AdjacencyRow PlainRow(std::size_t bytes) { return AdjacencyRow(new std::uint8_t[bytes]()); }

// The jury's line ends.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The five vertices {1, 2, 3} {4, 5} on the path 1-2-3-4-5, from 1 to 5.
const char kExample[] = "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n";

class GraphTestReaderTest : public ::testing::Test {
 protected:
  GraphTestReaderTest() {
    std::filesystem::create_directory("tests");
    AllocateAdjacencyRows(graph_, PlainRow);
  }
  ~GraphTestReaderTest() override { static_cast<void>(textio::TakeIoError()); }

  void Read(const std::string& content, std::uint8_t test = 1) {
    kit_testing::WriteBytes("tests/KELPA" + std::string(1, "123456789abcdef"[test - 1]) + ".BE",
                            content);
    ReadGraphTest("tests\\", test, graph_);
  }

  // The code of the fatal stop that reading `content` makes; 0 when it reads.
  textio::IoCode StopCode(const std::string& content, std::uint8_t test = 1) {
    return kit_testing::StopCode([&] { Read(content, test); });
  }

  bool HasEdge(unsigned a, unsigned b) const {
    return RowHasVertex(graph_, a, b) && RowHasVertex(graph_, b, a);
  }

  kit_testing::ScratchDirectory scratch_;
  GraphStore graph_;
};

TEST_F(GraphTestReaderTest, ReadsTheFiveVertexExample) {
  Read(kExample);
  EXPECT_EQ(graph_.VertexCount, 5);
  EXPECT_EQ(graph_.GroupCount, 2);
  EXPECT_EQ(graph_.StartVertex, 1);
  EXPECT_EQ(graph_.GoalVertex, 5);
  const std::uint16_t groups[] = {0, 1, 1, 1, 2, 2};
  for (unsigned v = 1; v <= 5; ++v) EXPECT_EQ(graph_.GroupOf[v], groups[v]) << "vertex " << v;
  for (unsigned a = 1; a <= 5; ++a) {
    for (unsigned b = 1; b <= 5; ++b) {
      const bool listed = a + 1 == b || b + 1 == a;
      EXPECT_EQ(RowHasVertex(graph_, a, b), listed) << a << "-" << b;
    }
  }
}

TEST_F(GraphTestReaderTest, SectionsFollowTheirLineRules) {
  // A list over several lines ends at its 0 and drops the rest of that line; text after N G,
  // after M and after an edge is ignored; nothing after T is read, not even a bad token.
  Read(Lines({"6 2 extra", "1", "2", "", "3 0 4 5 6 0", "4 5 6 0 junk", "2 more", "1 2 x", "5\t6",
              "1 6 $$$"}));
  EXPECT_EQ(graph_.GroupCount, 2);
  const std::uint16_t groups[] = {0, 1, 1, 1, 2, 2, 2};
  for (unsigned v = 1; v <= 6; ++v) EXPECT_EQ(graph_.GroupOf[v], groups[v]) << "vertex " << v;
  EXPECT_TRUE(HasEdge(1, 2));
  EXPECT_TRUE(HasEdge(5, 6));
  EXPECT_EQ(graph_.StartVertex, 1);
  EXPECT_EQ(graph_.GoalVertex, 6);
}

TEST_F(GraphTestReaderTest, GroupListsNumberInFileOrderAndLaterListsOverwrite) {
  // List 1 is empty but still takes number 1; vertex 2 is listed in groups 2 and 4.
  Read(Lines({"4 4", "0", "1 2 0", "3 0", "2 4 0", "0", "1 1"}));
  const std::uint16_t groups[] = {0, 2, 4, 3, 4};
  for (unsigned v = 1; v <= 4; ++v) EXPECT_EQ(graph_.GroupOf[v], groups[v]) << "vertex " << v;
}

TEST_F(GraphTestReaderTest, SelfEdgeAndEndpointsAboveNAreStored) {
  Read(Lines({"3 1", "1 2 3 0", "2", "3 3", "2 1000", "1 3"}));
  EXPECT_TRUE(RowHasVertex(graph_, 3, 3));
  EXPECT_TRUE(HasEdge(2, 1000));
}

TEST_F(GraphTestReaderTest, StartAndGoalAreStoredAsReadEvenOutsideTheVertices) {
  Read(Lines({"2 1", "1 2 0", "0", "0 65535"}));
  EXPECT_EQ(graph_.StartVertex, 0);
  EXPECT_EQ(graph_.GoalVertex, 65535);
}

TEST_F(GraphTestReaderTest, ShortFileReadsMissingNumbersAsZero) {
  // No edges and no S T: the missing numbers are 0 and no error is raised.
  Read(Lines({"2 1", "1 2 0", "0"}));
  EXPECT_EQ(graph_.StartVertex, 0);
  EXPECT_EQ(graph_.GoalVertex, 0);
  // A group list cut off by the end of the file ends there.
  Read("3 2\r\n0\r\n1 2");
  EXPECT_EQ(graph_.GroupOf[2], 2);
}

TEST_F(GraphTestReaderTest, TestDigitNamesTheFile) {
  Read(Lines({"1 1", "1 0", "0", "1 1"}), 10);
  EXPECT_TRUE(kit_testing::FileExists("tests/KELPAa.BE"));
  EXPECT_EQ(graph_.VertexCount, 1);
}

TEST_F(GraphTestReaderTest, JuryFaultsAreFatalStops) {
  const std::string empty_lists = Repeated("0\r\n", 1000);
  struct Row {
    const char* what;
    std::string content;
    textio::IoCode code;
  };
  const Row rows[] = {
      {"N is no number", Lines({"5x 2"}), 106},
      {"a member is no number", Lines({"5 1", "1 2 three 0"}), 106},
      {"an endpoint is no number", Lines({"2 1", "1 2 0", "1", "1 two"}), 106},
      {"S is no number", Lines({"2 1", "1 2 0", "0", "one 2"}), 106},
      {"a number above 65535", Lines({"65536 1"}), 201},
      {"a negative number", Lines({"5 2", "1 2 3 0", "4 5 0", "-1"}), 201},
      {"a number above 65535 ahead of a bad token", Lines({"70000 x"}), 201},
      {"T above 65535", Lines({"2 1", "1 2 0", "0", "1 65536"}), 201},
      {"N above 1000", Lines({"1001 1", "1 0", "0", "1 1"}), 201},
      {"a member above 1000", Lines({"5 1", "1 1001 0"}), 201},
      {"a member in group 1001", Lines({"5 1001"}) + empty_lists + Lines({"1 0"}), 201},
      {"an endpoint of 0", Lines({"2 1", "1 2 0", "1", "0 1"}), 201},
      {"an endpoint above 1000", Lines({"2 1", "1 2 0", "1", "1 1001"}), 201},
      {"a missing edge record", Lines({"2 1", "1 2 0", "2", "1 2"}), 201},
      // The index limits come after the step's CheckIo: the bad token is reported first.
      {"N above 1000, then a bad member", Lines({"1001 1", "1 x 0"}), 106},
      {"endpoint 0, then a bad token", Lines({"2 1", "1 2 0", "1", "0 x"}), 106},
  };
  for (const Row& row : rows) EXPECT_EQ(StopCode(row.content), row.code) << row.what;
}

TEST_F(GraphTestReaderTest, GroupNumberAbove1000IsFineForAnEmptyList) {
  Read(Lines({"5 1001"}) + Repeated("0\r\n", 1001) + Lines({"0", "1 5"}));
  EXPECT_EQ(graph_.GroupCount, 1001);
  EXPECT_EQ(graph_.GoalVertex, 5);
}

TEST_F(GraphTestReaderTest, MissingTestInputStopsWithTheHostsCode) {
  EXPECT_EQ(kit_testing::StopCode([&] { ReadGraphTest("tests\\", 3, graph_); }),
            textio::kFileNotFound);
  EXPECT_EQ(kit_testing::StopCode([&] { ReadGraphTest("nowhere\\", 1, graph_); }),
            textio::kPathNotFound);
}

TEST_F(GraphTestReaderTest, TestNumberOutsideOneToFifteenIsARangeCheckError) {
  for (const std::uint8_t test : {0, 16, 255}) {
    EXPECT_EQ(kit_testing::StopCode([&] { ReadGraphTest("tests\\", test, graph_); }),
              textio::kRangeCheck)
        << "test " << int{test};
  }
}

TEST_F(GraphTestReaderTest, LaterTestReplacesOnlyWhatItUses) {
  // Test 1: 900 vertices in group 1, edges 1-900 and 150-151.
  std::string members;
  for (int v = 1; v <= 900; ++v) members += std::to_string(v) + " ";
  Read(Lines({"900 1", members + "0", "2", "1 900", "150 151", "1 900"}), 1);
  // Test 2: 100 vertices in group 2, the path 1-2.
  members.clear();
  for (int v = 1; v <= 100; ++v) members += std::to_string(v) + " ";
  Read(Lines({"100 2", "0", members + "0", "1", "1 2", "1 2"}), 2);

  EXPECT_EQ(graph_.VertexCount, 100);
  EXPECT_EQ(graph_.GroupOf[100], 2);
  EXPECT_EQ(graph_.GroupOf[101], 1) << "an unlisted vertex keeps its earlier group";
  EXPECT_TRUE(HasEdge(1, 2));
  EXPECT_TRUE(RowHasVertex(graph_, 1, 900)) << "row 1 beyond byte 100 div 8 is not cleared";
  EXPECT_TRUE(RowHasVertex(graph_, 900, 1)) << "row 900 is not cleared";
  EXPECT_TRUE(HasEdge(150, 151)) << "rows above N are not cleared";
}

TEST_F(GraphTestReaderTest, ClearingRemovesEarlierEdgesAmongTheVertices) {
  Read(Lines({"8 1", "1 2 3 4 5 6 7 8 0", "2", "1 8", "3 7", "1 8"}), 1);
  Read(Lines({"8 1", "1 2 3 4 5 6 7 8 0", "1", "2 3", "2 3"}), 2);
  EXPECT_FALSE(RowHasVertex(graph_, 1, 8));
  EXPECT_FALSE(RowHasVertex(graph_, 8, 1));
  EXPECT_FALSE(RowHasVertex(graph_, 3, 7));
  EXPECT_TRUE(HasEdge(2, 3));
}

}  // namespace
}  // namespace route
