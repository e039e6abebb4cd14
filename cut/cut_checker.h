// The RUX task checker. The contestant's claimed cost earns the first point when it equals the
// jury's least cost; a replay of the contestant's cuts on the stick earns the second when every
// cut is sound and the cuts cost exactly that much. A fault in the contestant's answer only
// withholds points; a fault in the jury's files is a fatal stop.
#pragma once

#include <array>
#include <cstdint>

#include "cut/stick_test_reader.h"
#include "frame/grading_run.h"
#include "textio/text_file.h"

namespace cut {

/// The contestant's cuts in cutting order: entry i (1..N) is Cuts[i - 1].
using CutList = std::array<std::int32_t, MaxPositions>;

enum class ReplayVerdict {
  kAllCutsPassed,
  kNoUnusedPosition,  // a cut equals none of the positions not yet used
  kInsideNoPiece,     // a cut lies strictly inside none of the current pieces
};

struct ReplayResult {
  ReplayVerdict verdict = ReplayVerdict::kAllCutsPassed;
  std::int32_t cut_number = 0;  // the rejected cut's number in the cut list, from 1
  std::int32_t cut_value = 0;   // the rejected cut
  // Sum of the accepted cuts' costs. 199 cuts of up to 2^31 - 1 each need 39 bits: a 32-bit
  // sum could wrap onto the jury's cost and pass a wasteful order.
  std::int64_t TotalCost = 0;
};

/// Replays the first stick.PositionCount cuts on the stick. A cut must equal a position not yet
/// used (the first such entry in table order, which is then overwritten with 0) and lie
/// strictly inside a current piece (the first in table order); it costs that piece's length.
/// Stops at the first rejected cut.
ReplayResult ReplayCuts(StickTest& stick, const CutList& cuts);

/// Checks test `test`, whose answer files `run` holds open at their beginnings.
void CheckCutAnswer(frame::GradingRun& run, std::uint8_t test);

/// The same check with its console lines written to `console`.
void CheckCutAnswerOn(frame::GradingRun& run, std::uint8_t test, textio::TextFile& console);

}  // namespace cut
