// The grading run shared by both graders: command line, the loop over the tests, stopwatch
// records, timing reports, the contestant's answer and the score table. A task binds it to
// its name, an optional start-up step and its checker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "frame/answer_reason.h"
#include "frame/score_table.h"
#include "textio/text_file.h"

namespace frame {

/// What a task checker reaches: both answer files, open for reading at their beginnings when
/// the checker is called, the test directory prefix for the test reader, and the score table.
struct GradingRun {
  std::string test_prefix;  // argument 1 and "\", at most 255 characters
  textio::TextFile contestant_answer{"the contestant's answer"};
  textio::TextFile jury_answer{"the jury's answer"};
  ScoreTable scores;
  /// Where the checkers say why a point was not earned; the graders leave it empty.
  ReasonSink* reasons = nullptr;

  /// Tells the sink, if there is one, why `test` lost its first point not earned.
  void Explain(std::uint8_t test, Reason reason) const {
    if (reasons != nullptr) reasons->Tell(test, std::move(reason));
  }
  bool Explaining() const { return reasons != nullptr; }
};

/// Reads both answers, writes the test's console marks and awards points. Never closes the
/// answer files; a contestant's fault only costs points.
using TaskChecker = void (*)(GradingRun& run, std::uint8_t test);

struct Task {
  std::string_view name;         // "KELPA", "RUX": the first part of every file name
  void (*start_up)() = nullptr;  // runs once, before the first test
  TaskChecker check = nullptr;
};

/// Runs the whole grading from the program's arguments and returns the exit status of a
/// complete run (0). Every failure on the kit's own files is a fatal stop.
int RunGrading(const Task& task);

}  // namespace frame
