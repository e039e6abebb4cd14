/*
 * Keeps the adjacency bit matrix in rows obtained one by one and held by the store. Rows must be
 * allocated before edges are stored or cleared, and a test's area is cleared before its edges,
 * because storing only sets bits. Both go through AdjacencyRowOf, which checks the vertex and
 * turns it into an index.
 */
#include "route/graph_store.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "textio/fatal_stop.h"

namespace route {
namespace {

// The bytes start indeterminate, unlike those of ZeroedRow, whose trailing () zeroes them.
AdjacencyRow HeapRow(std::size_t bytes) {
  return AdjacencyRow(new (std::nothrow) std::uint8_t[bytes]);
}

}  // namespace

AdjacencyRow ZeroedRow(std::size_t bytes) {
  return AdjacencyRow(new (std::nothrow) std::uint8_t[bytes]());
}

GraphStore& Graph() {
  static GraphStore graph;
  return graph;
}

void AllocateAdjacencyRows() { AllocateAdjacencyRows(Graph(), HeapRow); }

void AllocateAdjacencyRows(GraphStore& graph, RowAllocator allocate) {
  assert(graph.AdjacencyRows[0] == nullptr && "the rows are obtained once and never released");
  for (AdjacencyRow& row : graph.AdjacencyRows) {
    row = allocate(RowBytes);
    if (row == nullptr) textio::FatalStop(textio::kHeapOverflow);
  }
}

std::uint8_t* AdjacencyRowOf(GraphStore& graph, std::int64_t vertex) {
  textio::RangeCheck("the vertex", vertex, 1, MaxVertices);
  return graph.AdjacencyRows[static_cast<std::size_t>(vertex - 1)].get();
}

void StoreEdge(GraphStore& graph, std::int64_t a, std::int64_t b) {
  // Both endpoints are checked before either row changes. Edge 4-9 sets mask 2 in byte 1 of row 4
  // and mask 16 in byte 0 of row 9.
  std::uint8_t* const row_a = AdjacencyRowOf(graph, a);
  std::uint8_t* const row_b = AdjacencyRowOf(graph, b);
  const auto vertex_a = static_cast<unsigned>(a);
  const auto vertex_b = static_cast<unsigned>(b);
  row_a[VertexByte(vertex_b)] |= VertexBitMask(vertex_b);
  row_b[VertexByte(vertex_a)] |= VertexBitMask(vertex_a);
}

void ClearRowsInUse(GraphStore& graph, std::int64_t vertex_count) {
  textio::RangeCheck("the number of vertices", vertex_count, 0, MaxVertices);
  // The + 1 takes in the byte holding bit N: N = 8 needs bytes 0 and 1, and N = 1000 needs all
  // 126.
  const std::size_t bytes_in_use = static_cast<std::size_t>(vertex_count) / 8 + 1;
  for (std::int64_t a = 1; a <= vertex_count; ++a) {
    std::fill_n(AdjacencyRowOf(graph, a), bytes_in_use, std::uint8_t{0});
  }
}

}  // namespace route
