// The route checker's parts on the benchmark's large KELPA test, read from an in-memory host:
// reading the test input, the edge test on the adjacency rows, and the whole check of an answer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "bench/kelpa_test_writer.h"
#include "frame/grading_run.h"
#include "route/graph_store.h"
#include "route/graph_test_reader.h"
#include "route/route_checker.h"
#include "testing/memory_host.h"
#include "textio/io_error.h"
#include "textio/text_file.h"

namespace {

constexpr std::int64_t kPathVertices = 2'500'000;
constexpr int kEdgeTests = 1 << 20;
/// The prefix under which the memory host holds the jury's files.
constexpr const char* kTestPrefix = "mem\\";

route::AdjacencyRow HeapRow(std::size_t bytes) {
  return route::AdjacencyRow(new std::uint8_t[bytes]);
}

// The store and the host's files, built once: the rows are obtained once per run in the kit too.
struct KelpaFixture {
  kit_testing::MemoryHost host;
  route::GraphStore graph;
  std::string answer;

  KelpaFixture() {
    route::AllocateAdjacencyRows(graph, HeapRow);
    host.AddFile(std::string(kTestPrefix) + "KELPA1.BE", bench::KelpaTestInput());
    host.AddFile(std::string(kTestPrefix) + "KELPA1.KI", bench::KelpaJuryAnswer());
    std::ostringstream text;
    bench::WriteKelpaAnswer(text, kPathVertices, 7);
    answer = text.str();
    host.AddFile("KELPA1.KI", answer);
  }
};

KelpaFixture& Kelpa() {
  static KelpaFixture fixture;
  return fixture;
}

class UseHost {
 public:
  explicit UseHost(textio::Host& host) { textio::SetHost(&host); }
  ~UseHost() { textio::SetHost(nullptr); }
  UseHost(const UseHost&) = delete;
  UseHost& operator=(const UseHost&) = delete;
};

void BM_ReadGraphTest(benchmark::State& state) {
  KelpaFixture& kelpa = Kelpa();
  const UseHost use(kelpa.host);
  for (auto _ : state) route::ReadGraphTest(kTestPrefix, 1, kelpa.graph);
  state.SetItemsProcessed(state.iterations() * bench::kKelpaEdges);
}
BENCHMARK(BM_ReadGraphTest);

// The step test of the walk, on random pairs of vertices: about one pair in eight is an edge.
void BM_EdgeTest(benchmark::State& state) {
  KelpaFixture& kelpa = Kelpa();
  {
    const UseHost use(kelpa.host);
    route::ReadGraphTest(kTestPrefix, 1, kelpa.graph);
  }
  std::vector<std::uint16_t> vertices(2 * kEdgeTests);
  std::uint64_t random = 1;
  for (std::uint16_t& vertex : vertices) {
    random = random * 6364136223846793005ULL + 1442695040888963407ULL;
    vertex = static_cast<std::uint16_t>(1 + (random >> 33) % route::MaxVertices);
  }
  for (auto _ : state) {
    int edges = 0;
    for (std::size_t i = 0; i < vertices.size(); i += 2) {
      const unsigned p = vertices[i], v = vertices[i + 1];
      edges += route::RowHasVertex(kelpa.graph, p, v) || route::RowHasVertex(kelpa.graph, v, p);
    }
    benchmark::DoNotOptimize(edges);
  }
  state.SetItemsProcessed(state.iterations() * kEdgeTests);
}
BENCHMARK(BM_EdgeTest);

// The whole check of one test as the grading run calls it: the count, the test input and the
// walk over a path of 2.5 million vertices, with both points awarded.
void BM_CheckRouteAnswer(benchmark::State& state) {
  KelpaFixture& kelpa = Kelpa();
  const UseHost use(kelpa.host);
  for (auto _ : state) {
    frame::GradingRun run;
    run.test_prefix = kTestPrefix;
    textio::TextFile console;
    textio::OpenForWriting(console, "console");
    textio::OpenForReading(run.contestant_answer, "KELPA1.KI");
    textio::OpenForReading(run.jury_answer, std::string(kTestPrefix) + "KELPA1.KI");
    route::CheckRouteAnswerOn(run, 1, kelpa.graph, console);
    textio::CloseFile(run.contestant_answer);
    textio::CloseFile(run.jury_answer);
    textio::CloseFile(console);
    const frame::TestPoints points = run.scores.PointsOf(1);
    if (textio::TakeIoError() != textio::kNoError || points.first != 1 || points.second != 1) {
      state.SkipWithError("the valid path did not earn both points");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kelpa.answer.size()));
  state.SetItemsProcessed(state.iterations() * kPathVertices);
}
BENCHMARK(BM_CheckRouteAnswer);

}  // namespace
