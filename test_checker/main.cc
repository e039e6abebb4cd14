// test_checker: checks a jury's test set of KELPA or RUX before the contest and says everything
// it finds at once, one line per finding and a summary line.
#include <iostream>
#include <string>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "test_checker/answer_reasons.h"
#include "test_checker/checker_help.h"
#include "test_checker/set_check.h"
#include "test_files/test_files.h"
#include "textio/host.h"
#include "textio/stop_reason.h"

int main(int argc, char** argv) {
  textio::StartHost();
  textio::SetProgramName("test_checker");
  CLI::App app;
  cli::SetUpApp(app, "test_checker");
  cli::UseHelpText(app, test_checker::CheckerHelp());
  test_checker::CheckOptions options;
  std::string task;
  // Stored as spelt in capitals, as the task names start the file names.
  app.add_option("TASK", task, "KELPA or RUX, in any letter case")
      ->required()
      ->transform(CLI::IsMember({"KELPA", "RUX"}, CLI::ignore_case));
  app.add_option("TESTDIR", options.test_directory,
                 "the test directory, holding the test inputs TASKd.BE and the expected answers "
                 "TASKd.KI")
      ->required();
  static_assert(test_files::kMaxTests == 15, "the option's text names the most tests");
  app.add_option("COUNT", options.test_count, "the number of tests, 0 to 15")
      ->required()
      ->check(CLI::Range(0, test_files::kMaxTests));
  app.add_flag("--write-answers", options.write_answers,
               "first write every missing expected answer from the reference solution; an "
               "existing one is never overwritten");
  app.add_flag("--warnings-are-errors", options.warnings_are_errors,
               "count every warning as an error");
  app.add_flag("--explain", options.explain,
               "grade the contestant's answers in the current directory as the grader does, and "
               "say for each test why it lost points");
  if (const auto status = cli::ParseCommandLine(app, argc, argv)) return *status;
  // A folder named on the command line that is not there is no finding of the test set.
  if (!textio::CurrentHost().IsDirectory(options.test_directory)) {
    std::cerr << "test_checker: TESTDIR " << options.test_directory << " is no directory\n";
    return exit_status::kNoInput;
  }
  options.task = task == "KELPA" ? test_checker::Task::kKelpa : test_checker::Task::kRux;
  if (options.explain) return test_checker::ExplainAnswers(options, std::cout);
  return test_checker::CheckTestSet(options, std::cout);
}
