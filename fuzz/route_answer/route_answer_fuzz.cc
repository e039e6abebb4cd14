// The KELPA checker on a fixed small graph with an arbitrary contestant answer, against a second,
// plain reading of the checker's rules: the same console marks, the same points, the same bytes
// left unread wherever the rules fix them, no fatal stop and no error left pending.
//
// Input: byte 0 picks the jury's least number of changes (-1 to 3: byte 0 mod 5, less 1) and
// how the host cuts reads (byte 0 div 5 mod 8: whole blocks, or 1, 2, 3, 7, 31, 32, 33 bytes);
// the rest is the contestant's answer. The same answer is checked again with a sink for its
// reasons, which must change nothing and name every lost point.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_setup.h"
#include "fuzz/support/graded_answer.h"
#include "fuzz/support/reference_reader.h"
#include "route/graph_store.h"
#include "route/route_checker.h"

namespace {

// Groups {1, 2, 3}, {4, 5}, {6}; a loop at 5; start 1, goal 5. The fewest changes are 1
// (1 2 3 4 5); 1 2 6 5 makes 2.
constexpr std::string_view kGraphTest =
    "6 3\r\n1 2 3 0\r\n4 5 0\r\n6 0\r\n7\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n5 5\r\n2 6\r\n6 5\r\n1 "
    "5\r\n";
constexpr int kVertexCount = 6;
constexpr std::array<int, kVertexCount + 1> kGroupOf = {0, 1, 1, 1, 2, 2, 3};
constexpr std::array<std::array<int, 2>, 7> kEdges = {
    {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 5}, {2, 6}, {6, 5}}};
constexpr int kStart = 1;
constexpr int kGoal = 5;

constexpr int kJuryAnswers = 5;  // the least numbers -1, 0, 1, 2 and 3

kit_testing::MemoryHost* host = nullptr;
constexpr const char* kAnswerName = "KELPA1.KI";

// One test directory for each jury answer, all with the same graph.
std::string TestPrefix(int answer) { return "jury" + std::to_string(answer) + "\\"; }

bool IsEdge(std::int32_t a, std::int32_t b) {
  for (const auto& edge : kEdges) {
    if ((edge[0] == a && edge[1] == b) || (edge[0] == b && edge[1] == a)) return true;
  }
  return false;
}

struct Verdict {
  std::string console;
  int first_point = 0;
  int second_point = 0;
  // False once a later vertex of the path is rejected: the checker may have read the rest of
  // that line ahead, which nobody sees, since the answer is closed after the check.
  bool position_fixed = true;
};

// The checker's rules, one after the other, on the reference reading of the answer.
Verdict ExpectedVerdict(fuzzing::ReferenceReader& answer, std::int32_t expected_changes) {
  Verdict verdict{"1 "};
  const std::int32_t claimed = answer.ReadNumber();
  if (answer.TakeIoError() != 0 || claimed != expected_changes) return verdict;
  if (!answer.SeekLineEnd()) return verdict;
  answer.SkipLine();
  verdict.first_point = 1;
  if (expected_changes == -1) return verdict;

  std::int32_t previous = answer.ReadNumber();
  if (answer.TakeIoError() != 0 || previous != kStart) return verdict;
  long long changes = 0;
  while (!answer.SeekLineEnd()) {
    const std::int32_t vertex = answer.ReadNumber();
    verdict.position_fixed = false;
    if (answer.TakeIoError() != 0 || vertex < 1 || vertex > kVertexCount) return verdict;
    if (!IsEdge(previous, vertex)) {
      verdict.console += "nemel \r\n";
      return verdict;
    }
    verdict.position_fixed = true;
    if (kGroupOf[static_cast<std::size_t>(vertex)] != kGroupOf[static_cast<std::size_t>(previous)])
      ++changes;
    previous = vertex;
  }
  verdict.console += ".";
  if (previous == kGoal && changes == expected_changes) verdict.second_point = 1;
  return verdict;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host = &fuzzing::SetUpFuzzTarget();
  for (int answer = 0; answer < kJuryAnswers; ++answer) {
    host->AddFile(TestPrefix(answer) + "KELPA1.BE", std::string(kGraphTest));
    host->AddFile(TestPrefix(answer) + "KELPA1.KI", std::to_string(answer - 1) + "\r\n");
  }
  // The start-up step of route_grader: the rows live for the whole run.
  route::AllocateAdjacencyRows();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int jury_answer = data[0] % kJuryAnswers;
  const std::int32_t expected_changes = jury_answer - 1;
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
  host->AddFile(kAnswerName, answer);
  host->SetReadChunk(fuzzing::ReadChunkOf(static_cast<std::uint8_t>(data[0] / kJuryAnswers)));

  const fuzzing::GradedAnswer graded = fuzzing::GradeAnswer(
      route::CheckRouteAnswer, TestPrefix(jury_answer), kAnswerName, "KELPA1.KI");
  host->SetReadChunk(0);

  fuzzing::ReferenceReader reference(answer);
  const Verdict expected = ExpectedVerdict(reference, expected_changes);
  const std::string console = host->TakeConsole();
  fuzzing::RequireEqual(console, expected.console, "console marks");
  // A right "no path" earns the value point, all that such a test gives.
  host->SetReadChunk(fuzzing::ReadChunkOf(static_cast<std::uint8_t>(data[0] / kJuryAnswers)));
  fuzzing::RequireSameWithReasons(
      route::CheckRouteAnswer, TestPrefix(jury_answer), kAnswerName, "KELPA1.KI", graded, console,
      [] { return host->TakeConsole(); }, answer, expected_changes == -1 ? 1 : 2);
  host->SetReadChunk(0);
  fuzzing::RequireEqual(graded.points.first, expected.first_point, "first point");
  fuzzing::RequireEqual(graded.points.second, expected.second_point, "second point");
  if (expected.position_fixed)
    fuzzing::RequireEqual(graded.unread, reference.Rest(), "answer left unread");
  return 0;
}
