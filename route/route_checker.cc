#include "route/route_checker.h"

#include <optional>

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

// The count must equal the jury's and stand alone on its line; the line is then passed.
bool ReadRightCount(textio::TextFile& answer, std::int32_t ExpectedChanges) {
  const std::optional<std::int32_t> ClaimedChanges = ReadAnswerNumber(answer);
  if (ClaimedChanges != ExpectedChanges) return false;
  if (!AtLineEnd(answer)) return false;
  textio::SkipLine(answer);
  textio::CheckIo();
  return true;
}

bool IsEdge(const GraphStore& graph, unsigned p, unsigned v) {
  return RowHasVertex(graph, p, v) || RowHasVertex(graph, v, p);
}

enum class WalkEnd { kRejected, kMissingEdge, kLineEnd };

struct Walk {
  WalkEnd end = WalkEnd::kRejected;
  unsigned last_vertex = 0;
  // 64 bits: no path that fits on a disk can make it wrap.
  std::int64_t ChangeCount = 0;
};

// Reads the path one vertex at a time and tests each step as it arrives; only the last vertex
// and the count of group changes are kept.
Walk WalkPath(textio::TextFile& answer, const GraphStore& graph) {
  Walk walk;
  // Compared in 32 bits before it is taken as a vertex: 65536 must not pass as 0.
  const std::optional<std::int32_t> first = ReadAnswerNumber(answer);
  if (first != std::int32_t{graph.StartVertex}) return walk;
  auto PrevVertex = static_cast<unsigned>(*first);
  for (;;) {
    if (AtLineEnd(answer)) {
      walk.end = WalkEnd::kLineEnd;
      walk.last_vertex = PrevVertex;
      return walk;
    }
    const std::optional<std::int32_t> next_number = ReadAnswerNumber(answer);
    if (!next_number || *next_number < 1 || *next_number > graph.VertexCount) return walk;
    const auto CurVertex = static_cast<unsigned>(*next_number);
    // Only the start vertex, the jury's, can lie outside the rows.
    textio::RangeCheck(PrevVertex, 1, MaxVertices);
    if (!IsEdge(graph, PrevVertex, CurVertex)) {
      walk.end = WalkEnd::kMissingEdge;
      return walk;
    }
    if (graph.GroupOf[CurVertex] != graph.GroupOf[PrevVertex]) ++walk.ChangeCount;
    PrevVertex = CurVertex;
  }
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

  if (!ReadRightCount(run.contestant_answer, ExpectedChanges)) return;
  run.scores.AwardFirstPoint(test);
  if (ExpectedChanges == kNoPath) return;

  ReadGraphTest(run.test_prefix, test, graph);
  const Walk walk = WalkPath(run.contestant_answer, graph);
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
