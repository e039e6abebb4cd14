#include "solver/cut_problem.h"

#include <algorithm>
#include <cassert>
#include <string>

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

void ReadLength(textio::TextFile& input, CutProblem& problem) {
  const std::int32_t length = textio::ReadNumber(input);
  // Before CheckIo: a token that is no number reads as 0 and fails here with 201, not 106.
  textio::RangeCheck("the length", length, 1, kMaxLength);
  problem.Length = static_cast<std::int16_t>(length);
  textio::SkipLine(input);
  textio::CheckIo();
}

void ReadCount(textio::TextFile& input, CutProblem& problem) {
  const std::int32_t count = textio::ReadNumber(input);
  // 0 passes: a count that is no number comes to light as 106 at CheckIo.
  textio::RangeCheck("the number of cuts", count, 0, kMaxCountRead);
  problem.CutCount = static_cast<std::uint8_t>(count);
  textio::SkipLine(input);
  textio::CheckIo();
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
  ReadLength(input, problem);
  ReadCount(input, problem);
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
