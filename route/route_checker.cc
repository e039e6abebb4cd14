#include "route/route_checker.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "route/graph_test_reader.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/text_writer.h"

namespace route {
namespace {

constexpr std::int32_t kNoPath = -1;

// A number of the contestant's answer; nothing when it cannot be read, whatever the cause. The
// error is taken at once so that none is left pending for the frame.
std::optional<std::int32_t> ReadAnswerNumber(textio::TextFile& answer) {
  const std::int32_t value = textio::ReadNumber(answer);
  if (textio::TakeIoError() != textio::kNoError) return std::nullopt;
  return value;
}

// Whether the line ends here. Checked: only a failing device makes it fail, and that is no
// fault of the contestant's.
bool AtLineEnd(textio::TextFile& answer) {
  const bool line_ends = textio::SeekLineEnd(answer);
  textio::CheckIo();
  return line_ends;
}

// The count must equal the jury's and stand alone on its line; the line is then passed. When it
// does not, `run` hears why.
bool ReadRightCount(const frame::GradingRun& run, std::uint8_t test, textio::TextFile& answer,
                    std::int32_t ExpectedChanges) {
  const frame::AnswerPlace place{answer.ReadOffset(), 0};
  const std::optional<std::int32_t> ClaimedChanges = ReadAnswerNumber(answer);
  if (!ClaimedChanges) {
    run.Explain(test, frame::ReasonAt("the value is not a number", place));
    return false;
  }
  if (*ClaimedChanges != ExpectedChanges) {
    run.Explain(test, frame::ReasonAt("value " + std::to_string(*ClaimedChanges) + ", expected " +
                                          std::to_string(ExpectedChanges),
                                      place, "no value: the answer is empty"));
    return false;
  }
  const frame::AnswerPlace after_count{answer.ReadOffset(), 0};
  if (!AtLineEnd(answer)) {
    run.Explain(test, frame::LineRunsOn("more follows the value on its line", after_count));
    return false;
  }
  textio::SkipLine(answer);
  textio::CheckIo();
  return true;
}

enum class WalkEnd { kRejected, kMissingEdge, kLineEnd, kMore };

struct Walk {
  WalkEnd end = WalkEnd::kRejected;
  unsigned last_vertex = 0;
  // 64 bits: no path that fits on a disk can make it wrap.
  std::int64_t ChangeCount = 0;
  // Where the walk ended early: the vertex that ended it, as the `stopped_at`-th token from
  // `batch_offset` in the answer; the vertices of the path read before it.
  std::uint64_t batch_offset = 0;
  std::uint32_t stopped_at = 0;
  std::int32_t stop_vertex = 0;
  bool stop_not_number = false;
  std::int64_t vertices_before = 0;
};

/// Vertices read ahead of the walk; a few kilobytes, so they stay in the nearest cache.
constexpr std::size_t kBatchVertices = 2048;

// Tests each step from walk.last_vertex through `vertices`, in order, as the vertices come. A
// vertex is compared in 32 bits before it is taken as one: 65536 must not pass as 0. Unsigned
// comparisons put a negative number above every vertex too.
WalkEnd WalkSteps(const GraphStore& graph, std::span<const std::int32_t> vertices, Walk& walk) {
  if (vertices.empty()) return WalkEnd::kMore;
  const auto VertexCount = static_cast<unsigned>(graph.VertexCount);
  unsigned PrevVertex = walk.last_vertex;
  // Only the start vertex, the jury's, can lie outside the rows; its first step tests it, after
  // the vertex that the step leads to.
  if (PrevVertex - 1 >= unsigned{MaxVertices}) {
    if (static_cast<unsigned>(vertices.front()) - 1 >= VertexCount) return WalkEnd::kRejected;
    textio::RangeCheck("the test input's start vertex", PrevVertex, 1, MaxVertices);
  }
  // The row and the group of the previous vertex are kept at hand: each step then loads one row
  // byte, and the other row only when that byte lacks the bit.
  const std::uint8_t* PrevRow = graph.AdjacencyRows[PrevVertex - 1].get();
  unsigned PrevGroup = graph.GroupOf[PrevVertex];
  std::uint32_t changes = 0;  // a batch is far shorter than 2^32 steps
  WalkEnd end = WalkEnd::kMore;
  const std::int32_t* next = vertices.data();
  const std::int32_t* const last = next + vertices.size();
#pragma GCC unroll 2
  for (; next != last; ++next) {
    const auto CurVertex = static_cast<unsigned>(*next);
    if (CurVertex - 1 >= VertexCount) {
      end = WalkEnd::kRejected;
      break;
    }
    if ((PrevRow[kVertexBits.byte[CurVertex]] & kVertexBits.mask[CurVertex]) == 0 &&
        !RowHasVertex(graph, CurVertex, PrevVertex)) {
      end = WalkEnd::kMissingEdge;
      break;
    }
    const unsigned CurGroup = graph.GroupOf[CurVertex];
    changes += CurGroup != PrevGroup ? 1 : 0;
    PrevGroup = CurGroup;
    PrevVertex = CurVertex;
    PrevRow = graph.AdjacencyRows[CurVertex - 1].get();
  }
  walk.last_vertex = PrevVertex;
  walk.ChangeCount += changes;
  walk.stopped_at = static_cast<std::uint32_t>(next - vertices.data());
  return end;
}

// Reads the path and tests each step in the order of the vertices; only the last vertex and the
// count of group changes are kept. The vertices are read a batch at a time, in place, and a
// batch ends at the first number that fails to read or at the line end: what ends the batch is
// acted on only after the steps before it, as if the vertices came one at a time.
Walk WalkPath(textio::TextFile& answer, const GraphStore& graph) {
  Walk walk;
  walk.batch_offset = answer.ReadOffset();
  const std::optional<std::int32_t> first = ReadAnswerNumber(answer);
  if (first != std::int32_t{graph.StartVertex}) {
    walk.stop_vertex = first.value_or(0);
    walk.stop_not_number = !first;
    return walk;
  }
  walk.last_vertex = static_cast<unsigned>(*first);
  walk.vertices_before = 1;
  std::array<std::int32_t, kBatchVertices> batch;
  for (;;) {
    walk.batch_offset = answer.ReadOffset();
    const textio::LineNumbers got = textio::ReadLineNumbers(answer, batch);
    // Taken at once, so that no code is left pending however the walk ends.
    const textio::IoCode code = textio::TakeIoError();
    walk.end = WalkSteps(graph, std::span(batch).first(got.count), walk);
    if (walk.end != WalkEnd::kMore) {
      walk.stop_vertex = batch[walk.stopped_at];
      walk.vertices_before += walk.stopped_at;
      return walk;
    }
    walk.vertices_before += static_cast<std::int64_t>(got.count);
    if (got.line_ended) {
      // Only a failing device makes seeking the line end fail, and that is no fault of the
      // contestant's.
      if (code != textio::kNoError) textio::FatalStop(code);
      walk.end = WalkEnd::kLineEnd;
      return walk;
    }
    if (code != textio::kNoError) {
      walk.end = WalkEnd::kRejected;  // a vertex that did not read
      walk.stopped_at = static_cast<std::uint32_t>(got.count);
      walk.stop_not_number = true;
      return walk;
    }
  }
}

// Why a walk that began earns no witness point; nothing when it earns it.
std::optional<frame::Reason> WalkReason(const Walk& walk, const GraphStore& graph,
                                        std::int32_t ExpectedChanges) {
  const frame::AnswerPlace place{walk.batch_offset, walk.stopped_at};
  const std::string number = std::to_string(walk.vertices_before + 1);
  if (walk.stop_not_number) {
    return frame::ReasonAt("vertex " + number + " of the path is not a number", place);
  }
  const std::string vertex = std::to_string(walk.stop_vertex);
  if (walk.vertices_before == 0) {
    return frame::ReasonAt(
        "the path starts at " + vertex + ", not at S = " + std::to_string(graph.StartVertex), place,
        "no path after the value");
  }
  switch (walk.end) {
    case WalkEnd::kRejected:
      return frame::ReasonAt(
          "vertex " + vertex + " is not in 1.." + std::to_string(graph.VertexCount), place);
    case WalkEnd::kMissingEdge:
      return frame::ReasonAt(
          "no edge between " + std::to_string(walk.last_vertex) + " and " + vertex, place);
    case WalkEnd::kLineEnd:
    case WalkEnd::kMore:
      break;
  }
  if (walk.last_vertex != graph.GoalVertex) {
    return frame::PlainReason("the path ends at " + std::to_string(walk.last_vertex) +
                              ", not at T = " + std::to_string(graph.GoalVertex));
  }
  if (walk.ChangeCount != ExpectedChanges) {
    const char* changes = walk.ChangeCount == 1 ? " group change" : " group changes";
    return frame::PlainReason(std::to_string(walk.ChangeCount) + changes + ", the value says " +
                              std::to_string(ExpectedChanges));
  }
  return std::nullopt;
}

}  // namespace

void CheckRouteAnswer(frame::GradingRun& run, std::uint8_t test) {
  CheckRouteAnswerOn(run, test, Graph(), textio::StandardOutput());
}

void CheckRouteAnswerOn(frame::GradingRun& run, std::uint8_t test, GraphStore& graph,
                        textio::TextFile& console) {
  textio::WriteNumber(console, test, 0);
  textio::WriteChar(console, ' ', 0);
  textio::CheckIo();

  // Only the jury's first number counts; a path written after it is not read.
  const std::int32_t ExpectedChanges = textio::ReadNumber(run.jury_answer);
  textio::SkipLine(run.jury_answer);
  textio::CheckIo();

  if (!ReadRightCount(run, test, run.contestant_answer, ExpectedChanges)) return;
  run.scores.AwardFirstPoint(test);
  // No witness exists, so the value point is all the test gives.
  if (ExpectedChanges == kNoPath) return;

  ReadGraphTest(run.test_prefix, test, graph);
  const Walk walk = WalkPath(run.contestant_answer, graph);
  if (run.Explaining()) {
    if (auto reason = WalkReason(walk, graph, ExpectedChanges)) run.Explain(test, *reason);
  }
  if (walk.end == WalkEnd::kRejected) return;
  if (walk.end == WalkEnd::kMissingEdge) {
    textio::WriteText(console, "nemel ", 0);
    textio::WriteLineEnd(console);
    textio::CheckIo();
    return;
  }
  textio::WriteChar(console, '.', 0);
  textio::CheckIo();
  if (walk.last_vertex == graph.GoalVertex && walk.ChangeCount == ExpectedChanges) {
    run.scores.AwardSecondPoint(test);
  }
}

}  // namespace route
