// The adjacency bit layout, the area a test clears, and how the rows are obtained.
#include "route/graph_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"

namespace route {
namespace {

// Rows counted and handed out by a test allocator; the row numbered `fail_at` is refused.
struct AllocationLog {
  int fail_at = 0;  // 0: every row is supplied
  // Counts the refused request too, while sizes and rows record only what was supplied.
  int requests = 0;
  std::vector<std::size_t> sizes;
  // Addresses for comparison only; the store owns the rows.
  std::vector<const std::uint8_t*> rows;
};

// A RowAllocator is a plain function pointer and cannot carry state, so LoggedRow reaches its log
// here. The log outlives each test, and a test must reset it first.
AllocationLog& Log() {
  static AllocationLog log;
  return log;
}

AdjacencyRow LoggedRow(std::size_t bytes) {
  AllocationLog& log = Log();
  ++log.requests;
  // The count is raised before this comparison and is at least 1, so a fail_at of 0 matches no
  // request.
  if (log.requests == log.fail_at) return nullptr;
  AdjacencyRow row(new std::uint8_t[bytes]);
  log.sizes.push_back(bytes);
  log.rows.push_back(row.get());
  return row;
}

// Leaves the bytes indeterminate; a test calls FillRows before it looks at them.
AdjacencyRow PlainRow(std::size_t bytes) { return AdjacencyRow(new std::uint8_t[bytes]); }

class GraphStoreTest : public ::testing::Test {
 protected:
  GraphStoreTest() { AllocateAdjacencyRows(graph_, PlainRow); }

  void FillRows(std::uint8_t value) {
    for (AdjacencyRow& row : graph_.AdjacencyRows) std::fill_n(row.get(), RowBytes, value);
  }

  // Every byte of every row: the set of (row, byte) pairs that differ from `value`.
  std::vector<std::pair<int, int>> BytesOtherThan(std::uint8_t value) const {
    // Pairs come in ascending row, then byte order, with rows counted from 1 and bytes from 0, so
    // a test can compare the whole list with one built in the same order.
    std::vector<std::pair<int, int>> found;
    for (int a = 1; a <= MaxVertices; ++a) {
      for (int i = 0; i < RowBytes; ++i) {
        if (graph_.AdjacencyRows[a - 1][i] != value) found.emplace_back(a, i);
      }
    }
    return found;
  }

  GraphStore graph_;
};

TEST_F(GraphStoreTest, VertexBitIsBitVModEightOfByteVDivEight) {
  struct Row {
    unsigned vertex;
    int byte;
    std::uint8_t value;
  };
  // The last two cases end the row: 999 = 124 * 8 + 7 gives byte 124 and mask 128, and 1000 = 125
  // * 8 gives byte 125 and mask 1.
  const Row rows[] = {{1, 0, 2}, {7, 0, 128},     {8, 1, 1},
                      {9, 1, 2}, {999, 124, 128}, {1000, 125, 1}};
  for (const Row& row : rows) {
    // StoreEdge only sets bits, so the edges of earlier cases would otherwise still be counted.
    FillRows(0);
    StoreEdge(graph_, 1, row.vertex);
    EXPECT_EQ(graph_.AdjacencyRows[0][row.byte], row.value) << "vertex " << row.vertex;
    EXPECT_TRUE(RowHasVertex(graph_, 1, row.vertex)) << "vertex " << row.vertex;
    EXPECT_TRUE(RowHasVertex(graph_, row.vertex, 1)) << "vertex " << row.vertex;
    // The edge sets exactly one bit in each of its two rows, and nothing anywhere else.
    const auto set_bytes = BytesOtherThan(0);
    // With vertex 1 the edge is 1-1, and both writes hit the same bit.
    const std::size_t expected = row.vertex == 1 ? 1 : 2;
    EXPECT_EQ(set_bytes.size(), expected) << "vertex " << row.vertex;
  }
}

TEST_F(GraphStoreTest, SelfEdgeAndRepeatedEdgesSetOneBitPerRow) {
  FillRows(0);
  StoreEdge(graph_, 3, 3);
  EXPECT_EQ(graph_.AdjacencyRows[2][0], 8);
  StoreEdge(graph_, 4, 9);
  StoreEdge(graph_, 9, 4);
  StoreEdge(graph_, 4, 9);
  EXPECT_EQ(graph_.AdjacencyRows[3][1], 2);
  EXPECT_EQ(graph_.AdjacencyRows[8][0], 16);
  // One byte each in rows 3, 4 and 9; the repeats of 4-9 add none.
  EXPECT_EQ(BytesOtherThan(0).size(), 3U);
}

TEST_F(GraphStoreTest, EndpointOutsideTheRowsIsARangeCheckError) {
  // Vertex 5 is valid, so the stop must come from the other endpoint; 0 and 1001 lie just outside
  // the range.
  for (const std::int64_t endpoint : {0, 1001, -1, 65536}) {
    EXPECT_EQ(kit_testing::StopCode([&] { StoreEdge(graph_, 5, endpoint); }), textio::kRangeCheck)
        << "endpoint " << endpoint;
  }
}

TEST_F(GraphStoreTest, ClearingTouchesBytesZeroToNDivEightOfRowsOneToNOnly) {
  // The counts sit on both sides of byte borders: 7 clears one byte per row, 8 and 15 two, 16
  // three. For 0 no row is touched.
  for (const int vertex_count : {0, 1, 7, 8, 15, 16, 999, 1000}) {
    FillRows(0xFF);
    ClearRowsInUse(graph_, vertex_count);
    std::vector<std::pair<int, int>> expected;
    for (int a = 1; a <= vertex_count; ++a) {
      for (int i = 0; i <= vertex_count / 8; ++i) expected.emplace_back(a, i);
    }
    EXPECT_EQ(BytesOtherThan(0xFF), expected) << "N = " << vertex_count;
  }
}

TEST_F(GraphStoreTest, ClearingMoreThanMaxVerticesIsARangeCheckError) {
  EXPECT_EQ(kit_testing::StopCode([&] { ClearRowsInUse(graph_, MaxVertices + 1); }),
            textio::kRangeCheck)
      << "N = 1001 was cleared";
}

TEST(AllocateAdjacencyRows, ObtainsThousandRowsOfRowBytesInRowOrder) {
  Log() = AllocationLog{};
  GraphStore graph;
  AllocateAdjacencyRows(graph, LoggedRow);
  // Stops the test on a wrong count, since the loop below indexes the log by row.
  ASSERT_EQ(Log().requests, MaxVertices);
  EXPECT_EQ(Log().sizes, std::vector<std::size_t>(MaxVertices, RowBytes));
  for (int a = 1; a <= MaxVertices; ++a) {
    EXPECT_EQ(graph.AdjacencyRows[a - 1].get(), Log().rows[a - 1]) << "row " << a;
  }
}

TEST(AllocateAdjacencyRows, RowTheHeapCannotSupplyIsHeapOverflow) {
  for (const int fail_at : {1, 500, 1000}) {
    Log() = AllocationLog{};
    Log().fail_at = fail_at;
    // Each round needs a fresh store: rows supplied before the refusal stay in it, and allocation
    // asserts that row 1 is still empty.
    GraphStore graph;
    EXPECT_EQ(kit_testing::StopCode([&] { AllocateAdjacencyRows(graph, LoggedRow); }),
              textio::kHeapOverflow)
        << "row " << fail_at;
    // Nothing is asked for after the refused row.
    EXPECT_EQ(Log().requests, fail_at);
  }
}

}  // namespace
}  // namespace route
