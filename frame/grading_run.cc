#include "frame/grading_run.h"

#include "frame/grader_usage.h"
#include "frame/timing_report.h"
#include "stopwatch/stopwatch_record.h"
#include "test_files/test_files.h"
#include "textio/arguments.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"
#include "textio/text_writer.h"

namespace frame {
namespace {

// "állomány nem található!" with á and ó as the code page 437 bytes 0xA0 and 0xA2.
constexpr std::string_view kAnswerMissing = " \xA0llom\xA0ny nem tal\xA0lhat\xA2!";

// Checked before any file is opened: the test digits name no more tests, and the score table has
// room for no more.
int TestCountArgument() {
  const std::string argument = textio::ArgumentText(kTestCountArgument);
  const std::int32_t count = textio::ParseNumber(argument);
  if (count < 0 || count > test_files::kMaxTests) {
    textio::FatalStopBecause(textio::kRangeCheck, "COUNT '" + argument + "' is outside 0.." +
                                                      std::to_string(test_files::kMaxTests));
  }
  return count;
}

void WriteMissingAnswerLine(const std::string& answer_name) {
  textio::TextFile& console = textio::StandardOutput();
  textio::WriteText(console, answer_name, 0);
  textio::WriteText(console, kAnswerMissing, 0);
  textio::WriteLineEnd(console);
  textio::CheckIo();
}

void GradeAnswer(const Task& task, GradingRun& run, int test) {
  const std::string answer_name = test_files::TestFileName("", task.name, test, ".KI");
  // Whatever stops the answer from opening, the contestant simply left no answer.
  textio::OpenForReading(run.contestant_answer, answer_name);
  if (textio::TakeIoError() != textio::kNoError) {
    WriteMissingAnswerLine(answer_name);
    return;
  }
  textio::OpenForReading(run.jury_answer, run.test_prefix + answer_name);
  textio::CheckIo();
  task.check(run, static_cast<std::uint8_t>(test));
  textio::CloseFile(run.contestant_answer);
  textio::CheckIo();
  textio::CloseFile(run.jury_answer);
  textio::CheckIo();
}

void GradeTest(const Task& task, GradingRun& run, int test, std::int32_t time_limit_tenths) {
  const stopwatch::StopwatchRecord record =
      stopwatch::ReadStopwatchRecord(test_files::TestFileName("", task.name, test, ".STP"));
  textio::TextFile report("the timing report");
  textio::OpenForWriting(report, test_files::TestFileName("", task.name, test, ".IDO"));
  textio::CheckIo();
  const TimingVerdict verdict = JudgeRun(record, time_limit_tenths);
  WriteTimingReport(report, verdict, record.time_tenths);
  if (verdict == TimingVerdict::kWithinLimit) GradeAnswer(task, run, test);
  textio::CloseFile(report);
  textio::CheckIo();
}

}  // namespace

int RunGrading(const Task& task) {
  GradingRun run;
  run.test_prefix = test_files::TestDirectoryPrefix(textio::ArgumentText(kTestDirectoryArgument));
  const int test_count = TestCountArgument();
  WarnAboutArguments(test_count);
  const std::int32_t time_limit_tenths =
      textio::ParseNumber(textio::ArgumentText(kTimeLimitArgument));
  if (task.start_up != nullptr) task.start_up();
  for (int test = 1; test <= test_count; ++test) GradeTest(task, run, test, time_limit_tenths);
  WriteScoreTable(run.scores, test_count, std::string(task.name) + ".ERT");
  // On a terminal the marks of the last test must not run into the shell's prompt.
  textio::EndConsoleLine();
  return 0;
}

}  // namespace frame
