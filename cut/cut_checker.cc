#include "cut/cut_checker.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace cut {

namespace {

struct Piece {
  std::int32_t Left = 0;
  std::int32_t Right = 0;
};

// N cuts leave N + 1 pieces: the piece table has room for the most cuts a test may hold.
static_assert(MaxPositionCount + 1 <= MaxPositions);

std::size_t Entry(std::int32_t number) { return static_cast<std::size_t>(number - 1); }

// Index of the first entry 1..count equal to c, or 0.
std::int32_t FindPosition(const StickTest& stick, std::int32_t c) {
  for (std::int32_t j = 1; j <= stick.PositionCount; ++j) {
    if (stick.Positions[Entry(j)] == c) return j;
  }
  return 0;
}

// Index of the first piece 1..count that holds c strictly inside, or 0.
std::int32_t FindPiece(const std::array<Piece, MaxPositions>& Pieces, std::int32_t count,
                       std::int32_t c) {
  for (std::int32_t k = 1; k <= count; ++k) {
    const Piece& piece = Pieces[Entry(k)];
    if (piece.Left < c && c < piece.Right) return k;
  }
  return 0;
}

// The jury's least cost: the first token, and the rest of its line skipped.
std::int32_t ReadExpectedCost(textio::TextFile& jury_answer) {
  const std::int32_t cost = textio::ReadNumber(jury_answer);
  textio::SkipLine(jury_answer);
  textio::CheckIo();
  return cost;
}

// True when the contestant's first token is the expected cost and nothing but blanks follows
// it on its line; the line is then skipped. When it is not, `run` hears why.
bool ClaimsCost(const frame::GradingRun& run, std::uint8_t test, textio::TextFile& answer,
                std::int32_t ExpectedCost) {
  const frame::AnswerPlace place{answer.ReadOffset(), 0};
  const std::int32_t ClaimedCost = textio::ReadNumber(answer);
  if (textio::TakeIoError() != textio::kNoError) {
    run.Explain(test, frame::ReasonAt("the value is not a number", place));
    return false;
  }
  if (ClaimedCost != ExpectedCost) {
    run.Explain(test, frame::ReasonAt("value " + std::to_string(ClaimedCost) + ", expected " +
                                          std::to_string(ExpectedCost),
                                      place, "no value: the answer is empty"));
    return false;
  }
  // An LF alone ends no line, so a cost line ended by LF meets the first cut here and fails:
  // an answer written with other line ends must not pass as one line.
  const frame::AnswerPlace after_cost{answer.ReadOffset(), 0};
  const bool line_ends = textio::SeekLineEnd(answer);
  textio::CheckIo();
  if (!line_ends) {
    run.Explain(test, frame::LineRunsOn("more follows the value on its line", after_cost));
    return false;
  }
  textio::SkipLine(answer);
  textio::CheckIo();
  return true;
}

/// Where each cut of the list stood in the answer, for the reasons: entry i - 1 for cut i.
using CutPlaces = std::array<std::uint64_t, MaxPositions>;

// Exactly `count` cuts; false when one of them is no number (or the answer cannot be read), and
// `run` hears which. Once the answer has ended, each missing cut reads as 0.
bool ReadCuts(const frame::GradingRun& run, std::uint8_t test, textio::TextFile& answer,
              std::int32_t count, CutList& Cuts, CutPlaces& places) {
  for (std::int32_t i = 1; i <= count; ++i) {
    places[Entry(i)] = answer.ReadOffset();
    Cuts[Entry(i)] = textio::ReadNumber(answer);
    if (textio::TakeIoError() != textio::kNoError) {
      run.Explain(test, frame::ReasonAt("cut " + std::to_string(i) + " is not a number",
                                        {places[Entry(i)], 0}));
      return false;
    }
  }
  return true;
}

// Why the replay earned no witness point, in the words of the one fault it found.
frame::Reason ReplayReason(const ReplayResult& replay, const StickTest& before_replay,
                           std::int32_t ExpectedCost, const CutPlaces& places) {
  const std::string number = std::to_string(replay.cut_number);
  const std::string value = std::to_string(replay.cut_value);
  const std::string missing =
      "the answer ends before cut " + number + " of " + std::to_string(before_replay.PositionCount);
  const frame::AnswerPlace place{places[Entry(std::max(replay.cut_number, 1))], 0};
  switch (replay.verdict) {
    case ReplayVerdict::kNoUnusedPosition:
      return frame::ReasonAt(FindPosition(before_replay, replay.cut_value) != 0
                                 ? "cut " + number + " at " + value + " cuts a position already cut"
                                 : "cut at " + value + " is not a position",
                             place, missing);
    case ReplayVerdict::kInsideNoPiece:
      return frame::ReasonAt("cut " + number + " at " + value + " lies inside no piece", place,
                             missing);
    case ReplayVerdict::kAllCutsPassed:
      break;
  }
  return frame::PlainReason("the cuts cost " + std::to_string(replay.TotalCost) +
                            ", the value says " + std::to_string(ExpectedCost));
}

void WriteConsoleLine(textio::TextFile& console, std::string_view text) {
  textio::WriteText(console, text, 0);
  textio::WriteLineEnd(console);
  textio::CheckIo();
}

// "nem benne 3 57": the rejected cut's number in the list, then its value.
void WriteInsideNoPiece(textio::TextFile& console, std::int32_t cut_number,
                        std::int32_t cut_value) {
  textio::WriteText(console, "nem benne ", 0);
  textio::WriteNumber(console, cut_number, 1);
  textio::WriteChar(console, ' ', 0);
  textio::WriteNumber(console, cut_value, 0);
  textio::WriteLineEnd(console);
  textio::CheckIo();
}

}  // namespace

ReplayResult ReplayCuts(StickTest& stick, const CutList& Cuts) {
  assert(stick.PositionCount >= 0 && stick.PositionCount <= MaxPositionCount &&
         "the test reader admits at most MaxPositionCount positions");
  std::array<Piece, MaxPositions> Pieces{};
  std::uint16_t PieceCount = 1;
  Pieces[0] = Piece{0, stick.StickLength};

  ReplayResult result;
  for (std::int32_t i = 1; i <= stick.PositionCount; ++i) {
    const std::int32_t c = Cuts[Entry(i)];
    const std::int32_t j = FindPosition(stick, c);
    if (j == 0) return {ReplayVerdict::kNoUnusedPosition, i, c, result.TotalCost};
    // A used position reads as 0, which no piece holds strictly inside (every piece ends at 0,
    // L or an earlier cut), so a later cut of 0 is rejected as lying inside no piece.
    stick.Positions[Entry(j)] = 0;
    const std::int32_t k = FindPiece(Pieces, PieceCount, c);
    if (k == 0) return {ReplayVerdict::kInsideNoPiece, i, c, result.TotalCost};

    Piece& piece = Pieces[Entry(k)];
    result.TotalCost += std::int64_t{piece.Right} - piece.Left;
    // The left part keeps the place of the piece that was cut; the right part goes last.
    Pieces[PieceCount] = Piece{c, piece.Right};
    ++PieceCount;
    piece.Right = c;
  }
  return result;
}

void CheckCutAnswer(frame::GradingRun& run, std::uint8_t test) {
  CheckCutAnswerOn(run, test, textio::StandardOutput());
}

void CheckCutAnswerOn(frame::GradingRun& run, std::uint8_t test, textio::TextFile& console) {
  const std::int32_t ExpectedCost = ReadExpectedCost(run.jury_answer);
  if (!ClaimsCost(run, test, run.contestant_answer, ExpectedCost)) return;
  // The first point stands whatever the replay finds.
  run.scores.AwardFirstPoint(test);

  StickTest stick;
  ReadStickTest(run.test_prefix, test, stick);
  CutList Cuts{};
  CutPlaces places{};
  if (!ReadCuts(run, test, run.contestant_answer, stick.PositionCount, Cuts, places)) return;

  // The replay uses the positions up; the reasons need them as the test gave them.
  const StickTest before_replay = stick;
  const ReplayResult replay = ReplayCuts(stick, Cuts);
  if (replay.verdict != ReplayVerdict::kAllCutsPassed || replay.TotalCost != ExpectedCost) {
    run.Explain(test, ReplayReason(replay, before_replay, ExpectedCost, places));
  }
  switch (replay.verdict) {
    case ReplayVerdict::kNoUnusedPosition:
      WriteConsoleLine(console, "<>");
      return;
    case ReplayVerdict::kInsideNoPiece:
      WriteInsideNoPiece(console, replay.cut_number, replay.cut_value);
      return;
    case ReplayVerdict::kAllCutsPassed:
      if (replay.TotalCost == ExpectedCost) {
        run.scores.AwardSecondPoint(test);
      } else {
        WriteConsoleLine(console, "Vt<>EN");
      }
      return;
  }
}

}  // namespace cut
