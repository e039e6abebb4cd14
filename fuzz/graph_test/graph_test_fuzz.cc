// ReadGraphTest on an arbitrary KELPA test input, against a second, plain reading of the
// reader's rules: the same fatal stop (106 for a token that is no number, 201 for a value out
// of range, each at the step where the rules raise it), or, when the file is read whole, the
// same store to the last bit, including what the test must leave as an earlier test left it.
//
// Input: the test input, byte for byte.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_setup.h"
#include "fuzz/support/reference_reader.h"
#include "route/graph_store.h"
#include "route/graph_test_reader.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace {

constexpr std::uint16_t kRangeCheck = 201;
constexpr std::int64_t kMaxNumber = 65535;
constexpr int kVertices = route::MaxVertices;
constexpr int kRowBytes = route::RowBytes;

// What an earlier test left: every group entry and every row byte holds something, so that a
// reader that clears or overwrites too much, or too little, shows.
constexpr std::uint16_t EarlierGroup(int vertex) { return static_cast<std::uint16_t>(vertex % 7); }
constexpr std::uint8_t EarlierRowByte(int row, int byte) {
  return static_cast<std::uint8_t>(row * 31 + byte * 7);
}
constexpr std::uint16_t kEarlierCount = 0x1234;

// The store as plain tables, rows indexed 1..1000.
struct PlainStore {
  std::uint16_t vertex_count = kEarlierCount;
  std::uint16_t group_count = kEarlierCount;
  std::uint16_t start = kEarlierCount;
  std::uint16_t goal = kEarlierCount;
  std::array<std::uint16_t, kVertices + 1> group_of{};
  std::array<std::array<std::uint8_t, kRowBytes>, kVertices + 1> rows{};
};

// Thrown by the reference reading where the rules stop the run.
struct Stop {
  std::uint16_t code;
};

class ReferenceGraphReading {
 public:
  ReferenceGraphReading(std::string bytes, PlainStore& store)
      : file_(std::move(bytes)), store_(store) {}

  void Read() {
    const std::uint16_t n = Number();
    store_.group_count = Number();
    file_.SkipLine();
    Check();
    for (long group = 1; group <= store_.group_count; ++group) {
      for (;;) {
        const std::uint16_t member = Number();
        Check();
        if (member == 0) break;
        Within(member, 1, kVertices);
        Within(group, 1, kVertices);
        store_.group_of[member] = static_cast<std::uint16_t>(group);
      }
      file_.SkipLine();
      Check();
    }
    const std::uint16_t m = Number();
    file_.SkipLine();
    Check();
    Within(n, 0, kVertices);
    for (int row = 1; row <= n; ++row) {
      for (int byte = 0; byte <= n / 8; ++byte) store_.rows[row][byte] = 0;
    }
    store_.vertex_count = n;
    for (long edge = 1; edge <= m; ++edge) {
      const std::uint16_t a = Number();
      const std::uint16_t b = Number();
      file_.SkipLine();
      Check();
      Within(a, 1, kVertices);
      Within(b, 1, kVertices);
      store_.rows[a][b / 8] |= static_cast<std::uint8_t>(1U << (b % 8));
      store_.rows[b][a / 8] |= static_cast<std::uint8_t>(1U << (a % 8));
    }
    store_.start = Number();
    store_.goal = Number();
    Check();
  }

 private:
  std::uint16_t Number() {
    const std::int32_t value = file_.ReadNumber();
    Within(value, 0, kMaxNumber);
    return static_cast<std::uint16_t>(value);
  }
  void Check() {
    if (file_.pending() != 0) throw Stop{file_.pending()};
  }
  static void Within(std::int64_t value, std::int64_t low, std::int64_t high) {
    if (value < low || value > high) throw Stop{kRangeCheck};
  }

  fuzzing::ReferenceReader file_;
  PlainStore& store_;
};

kit_testing::MemoryHost* host = nullptr;
route::GraphStore* store = nullptr;
constexpr const char* kTestPrefix = "jury\\";

PlainStore MakeEarlierTest() {
  PlainStore earlier;
  for (int vertex = 0; vertex <= kVertices; ++vertex)
    earlier.group_of[vertex] = EarlierGroup(vertex);
  for (int row = 1; row <= kVertices; ++row) {
    for (int byte = 0; byte < kRowBytes; ++byte)
      earlier.rows[row][byte] = EarlierRowByte(row, byte);
  }
  return earlier;
}

// Whole copies rather than loops: the target's own loops are traced for coverage, and over a
// million bytes per input that tracing would cost more than the reading under test.
void PlantEarlierTest(route::GraphStore& graph, PlainStore& plain) {
  static const PlainStore earlier = MakeEarlierTest();
  plain = earlier;
  graph.VertexCount = graph.GroupCount = graph.StartVertex = graph.GoalVertex = kEarlierCount;
  graph.GroupOf = earlier.group_of;
  for (int row = 1; row <= kVertices; ++row) {
    std::memcpy(graph.AdjacencyRows[static_cast<std::size_t>(row - 1)].get(),
                earlier.rows[row].data(), kRowBytes);
  }
}

void RequireSameStore(const route::GraphStore& graph, const PlainStore& plain) {
  fuzzing::RequireEqual(graph.VertexCount, plain.vertex_count, "VertexCount");
  fuzzing::RequireEqual(graph.GroupCount, plain.group_count, "GroupCount");
  fuzzing::RequireEqual(graph.StartVertex, plain.start, "StartVertex");
  fuzzing::RequireEqual(graph.GoalVertex, plain.goal, "GoalVertex");
  if (graph.GroupOf != plain.group_of) {
    for (int vertex = 0; vertex <= kVertices; ++vertex) {
      fuzzing::RequireEqual(graph.GroupOf[static_cast<std::size_t>(vertex)], plain.group_of[vertex],
                            "GroupOf[" + std::to_string(vertex) + "]");
    }
  }
  for (int row = 1; row <= kVertices; ++row) {
    const std::uint8_t* bytes = graph.AdjacencyRows[static_cast<std::size_t>(row - 1)].get();
    if (std::memcmp(bytes, plain.rows[row].data(), kRowBytes) == 0) continue;
    fuzzing::Require(false, "adjacency row " + std::to_string(row) + " differs");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host = &fuzzing::SetUpFuzzTarget();
  // A store of the target's own, so that every input starts from the same earlier test.
  static route::GraphStore graph;
  route::AllocateAdjacencyRows(
      graph, [](std::size_t bytes) { return route::AdjacencyRow(new std::uint8_t[bytes]); });
  store = &graph;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  host->AddFile(std::string(kTestPrefix) + "KELPA1.BE", input);

  static PlainStore plain;
  PlantEarlierTest(*store, plain);
  std::optional<std::uint16_t> stopped;
  const std::optional<textio::FatalStopped> stop =
      kit_testing::StopOf([] { route::ReadGraphTest(kTestPrefix, 1, *store); });
  if (stop) {
    fuzzing::RequireReportForm(*stop);
    stopped = stop->code;
  }
  // A complete read may leave a code pending for the frame.
  static_cast<void>(textio::TakeIoError());

  std::optional<std::uint16_t> expected_stop;
  try {
    ReferenceGraphReading(input, plain).Read();
  } catch (const Stop& stop) {
    expected_stop = stop.code;
  }
  fuzzing::RequireEqual(stopped.value_or(0), expected_stop.value_or(0), "fatal stop code");
  if (!stopped) RequireSameStore(*store, plain);
  return 0;
}
