#include "route/graph_test_reader.h"

#include "test_files/test_files.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/stop_reason.h"
#include "textio/text_file.h"

namespace route {
namespace {

/// Every number of a test input is stored in 16 bits unsigned.
constexpr std::int64_t kMaxNumber = 65535;

// The bound is tested before the step's CheckIo: a number out of range is 201 even when a later
// read of the same step fails.
std::uint16_t ReadBoundedNumber(textio::TextFile& file) {
  const std::int32_t value = textio::ReadNumber(file);
  textio::RangeCheck(value, 0, kMaxNumber);
  return static_cast<std::uint16_t>(value);
}

// Group i is the i-th list; each list is its members up to a 0, and the rest of the line holding
// the 0 is discarded. A member is held against 1..1000 only after its read passed CheckIo, so a
// token that is no number is reported as 106.
void ReadGroupLists(textio::TextFile& file, GraphStore& graph) {
  // 32 bits: a 16-bit counter would wrap at G = 65535 and never end the loop.
  for (std::uint32_t group = 1; group <= graph.GroupCount; ++group) {
    for (;;) {
      const std::uint16_t member = ReadBoundedNumber(file);
      textio::CheckIo();
      if (member == 0) break;
      textio::RangeCheck("the member", member, 1, MaxVertices);
      // An empty list may carry any number; only a stored group must index like a vertex.
      textio::RangeCheck("the group", group, 1, MaxVertices);
      graph.GroupOf[member] = static_cast<std::uint16_t>(group);
    }
    textio::SkipLine(file);
    textio::CheckIo();
  }
}

void ReadEdges(textio::TextFile& file, GraphStore& graph, std::uint16_t edge_count) {
  for (std::uint32_t edge = 1; edge <= edge_count; ++edge) {
    const std::uint16_t a = ReadBoundedNumber(file);
    const std::uint16_t b = ReadBoundedNumber(file);
    textio::SkipLine(file);
    textio::CheckIo();
    // A missing record reads as 0 0 and stops here: it names no vertex.
    StoreEdge(graph, a, b);
  }
}

}  // namespace

void ReadGraphTest(std::string_view test_prefix, std::uint8_t test, GraphStore& graph) {
  ReadGraphFile(test_files::TestFileName(test_prefix, kTaskName, test, ".BE"), graph);
}

void ReadGraphFile(std::string_view file_name, GraphStore& graph) {
  textio::TextFile file("the test input");
  textio::OpenForReading(file, file_name);
  textio::CheckIo();
  // A value out of range names the test input it came from.
  const textio::Activity reading("read", file);

  const std::uint16_t vertex_count = ReadBoundedNumber(file);
  graph.GroupCount = ReadBoundedNumber(file);
  textio::SkipLine(file);
  textio::CheckIo();

  ReadGroupLists(file, graph);

  const std::uint16_t edge_count = ReadBoundedNumber(file);
  textio::SkipLine(file);
  textio::CheckIo();

  // Only after the groups and M: a fault there stops the run before N is held against 1000.
  ClearRowsInUse(graph, vertex_count);
  graph.VertexCount = vertex_count;
  ReadEdges(file, graph, edge_count);

  // Nothing after T is read, not even the rest of its line.
  graph.StartVertex = ReadBoundedNumber(file);
  graph.GoalVertex = ReadBoundedNumber(file);
  textio::CheckIo();

  textio::CloseFile(file);
  textio::CheckIo();
}

}  // namespace route
