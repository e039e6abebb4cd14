#include "solver/cut_problem.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <string_view>

#include "solver/checked_arithmetic.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/stop_reason.h"
#include "textio/text_file.h"

namespace solver {
namespace {

static_assert(kMaxLength <= INT16_MAX, "lengths and positions are stored in 16 bits");
static_assert(kMaxCountRead <= UINT8_MAX, "the count is stored in 8 bits");
static_assert(kMaxCuts <= kMaxCountRead, "every count a run completes can be stored");

// The number that opens a line, the rest of which is skipped. Its range is checked before
// CheckIo, and at the caller's place, so that each value stops at a place of its own: a token
// that is no number reads as 0, so it fails with 201 where 0 is out of range (the length) and
// comes to light as 106 at CheckIo where 0 passes (the count).
std::int32_t ReadLineValue(textio::TextFile& input, std::string_view what, std::int32_t low,
                           std::int32_t high, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) {
  const std::int32_t value = textio::ReadNumber(input);
  textio::RangeCheck(what, value, low, high, file, line);
  textio::SkipLine(input);
  textio::CheckIo();
  return value;
}

std::string TooManyCuts(const CutProblem& problem) {
  return std::to_string(problem.CutCount) + " cuts are more than the " + std::to_string(kMaxCuts) +
         " the solver takes";
}

// A count from 102 to 255 passes its own check and stops here, at the 102nd position: the
// table has no entry for it.
void ReadPositions(textio::TextFile& input, CutProblem& problem) {
  for (int i = 1; i <= problem.CutCount; ++i) {
    const std::int32_t position = textio::ReadNumber(input);
    textio::RangeCheck("the position", position, 0, kMaxLength);
    if (i > kMaxPointIndex) textio::FatalStopBecause(textio::kRangeCheck, TooManyCuts(problem));
    problem.StickPoints[i] = static_cast<std::int16_t>(position);
    textio::CheckIo();
  }
}

// A count of 101 fills every position entry and stops here, where L has no entry left.
void AddStickEnds(CutProblem& problem) {
  problem.StickPoints[0] = 0;
  const std::int32_t right_end = CheckedAdd(problem.CutCount, 1);
  if (right_end > kMaxPointIndex) {
    textio::FatalStopBecause(textio::kRangeCheck, TooManyCuts(problem));
  }
  problem.StickPoints[right_end] = problem.Length;
}

// Why the sorted points fail to rise at point i: a position at or beyond an end of the stick,
// or one that repeats.
std::string PositionFault(const CutProblem& problem, int i) {
  const int before = problem.StickPoints[i - 1];
  if (i == 1) return "the position " + std::to_string(problem.StickPoints[1]) + " is not above 0";
  if (i == problem.CutCount + 1) {
    return "the position " + std::to_string(before) + " is not below the length " +
           std::to_string(problem.Length);
  }
  return "the position " + std::to_string(before) + " appears twice";
}

}  // namespace

void ReadCutInput(CutProblem& problem, std::string_view file_name) {
  textio::TextFile input("the test");
  textio::OpenForReading(input, file_name);
  textio::CheckIo();
  // A value out of range, here or in the order of the positions, names the test it came from.
  const textio::Activity reading("read", input);
  problem.Length = static_cast<std::int16_t>(ReadLineValue(input, "the length", 1, kMaxLength));
  problem.CutCount =
      static_cast<std::uint8_t>(ReadLineValue(input, "the number of cuts", 0, kMaxCountRead));
  ReadPositions(input, problem);
  textio::CloseFile(input);
  textio::CheckIo();
  AddStickEnds(problem);
  SortCutPositions(problem);
}

void SortCutPositions(CutProblem& problem) {
  assert(problem.CutCount <= kMaxCuts && "the reader admits at most 100 positions");
  const int right_end = CheckedAdd(problem.CutCount, 1);
  assert(problem.StickPoints[0] == 0 && problem.StickPoints[right_end] == problem.Length &&
         "the stick's ends are in place");
  auto* const first = problem.StickPoints.begin() + 1;
  std::sort(first, first + problem.CutCount);
  // With the ends 0 and L around the sorted positions, strictly increasing points say it all:
  // every position lies strictly inside the stick and no two are equal.
  for (int i = 1; i <= right_end; ++i) {
    if (problem.StickPoints[CheckedSubtract(i, 1)] >= problem.StickPoints[i]) {
      textio::FatalStopBecause(textio::kRangeCheck, PositionFault(problem, i));
    }
  }
}

}  // namespace solver
