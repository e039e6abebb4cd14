// The graph store of the KELPA task: the group of every vertex and the adjacency bit matrix of
// the current test, with its start and goal. It lives for the whole run; its 1000 rows are
// obtained once at start-up and every test overwrites only what it uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace route {

inline constexpr int MaxVertices = 1000;
/// One bit per vertex number 0..1007: 1000 vertices rounded up to whole bytes.
inline constexpr int RowBytes = 126;
static_assert(RowBytes == MaxVertices / 8 + 1, "a row must hold the bit of every vertex 1..1000");

using AdjacencyRow = std::unique_ptr<std::uint8_t[]>;

struct GraphStore {
  std::uint16_t VertexCount = 0;  // N: the vertices are 1..N, N <= MaxVertices
  std::uint16_t GroupCount = 0;   // G: groups 1..G in file order
  /// Indexed by vertex 1..1000 (entry 0 is never used); a stored group is always 1..1000.
  std::array<std::uint16_t, MaxVertices + 1> GroupOf{};
  /// Row a holds the neighbours of vertex a at index a - 1; RowBytes bytes each.
  std::array<AdjacencyRow, MaxVertices> AdjacencyRows;
  std::uint16_t StartVertex = 0;  // S
  std::uint16_t GoalVertex = 0;   // T
};

/// The run's one graph store, all 0 and without rows until AllocateAdjacencyRows.
GraphStore& Graph();

/// Obtains one row of RowBytes bytes, or nullptr when the heap cannot supply it.
using RowAllocator = AdjacencyRow (*)(std::size_t bytes);

/// A row of zeros, for a store that the kit's own programs read tests into, or nullptr when the
/// heap cannot supply it.
AdjacencyRow ZeroedRow(std::size_t bytes);

/// The task's start-up step: obtains the 1000 rows of the run's store, row 1 first. A row the
/// heap cannot supply is a fatal stop with code 203.
void AllocateAdjacencyRows();
/// The same for any store and allocator, so a test can make the n-th row fail.
void AllocateAdjacencyRows(GraphStore& graph, RowAllocator allocate);

/// Vertex b's bit in a row: bit b mod 8 of byte b div 8, counted from the least significant.
inline constexpr std::uint8_t VertexBitMask(unsigned vertex) {
  return static_cast<std::uint8_t>(1U << (vertex % 8));
}
inline constexpr std::size_t VertexByte(unsigned vertex) { return vertex / 8; }

/// The same, looked up for every vertex number of a row: the edge test of a walk then costs two
/// small table loads and one test of a row byte, with no shifts.
struct VertexBits {
  std::array<std::uint8_t, RowBytes * 8> byte;
  std::array<std::uint8_t, RowBytes * 8> mask;
};
inline constexpr VertexBits kVertexBits = [] {
  VertexBits bits{};
  for (unsigned vertex = 0; vertex < RowBytes * 8; ++vertex) {
    bits.byte[vertex] = static_cast<std::uint8_t>(VertexByte(vertex));
    bits.mask[vertex] = VertexBitMask(vertex);
  }
  return bits;
}();

/// Row a of 1..1000 (a range check error for any other a).
std::uint8_t* AdjacencyRowOf(GraphStore& graph, std::int64_t vertex);

/// Stores the edge a-b in both directions; a and b must be 1..1000 (else code 201).
void StoreEdge(GraphStore& graph, std::int64_t a, std::int64_t b);

/// Whether bit b of row a is set; a and b must already be known to be 1..1000.
inline bool RowHasVertex(const GraphStore& graph, unsigned a, unsigned b) {
  return (graph.AdjacencyRows[a - 1][kVertexBits.byte[b]] & kVertexBits.mask[b]) != 0;
}

/// Clears bytes 0..N div 8 of rows 1..N and nothing else: the area a test with N vertices
/// reads. N above MaxVertices is a range check error.
void ClearRowsInUse(GraphStore& graph, std::int64_t vertex_count);

}  // namespace route
