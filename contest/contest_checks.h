// The checks before the first box: every mistake of the contest file, the test sets and the
// contestants' folders that can be known before any program runs is found then, each told in
// one line, so that a jury never learns of it pair by pair after every program has run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "contest/contest_file.h"
#include "contest/process_host.h"

namespace contest {

struct CheckReport {
  std::vector<std::string> mistakes;  // each stops the contest
  std::vector<std::string> warnings;  // told, and the contest goes on
};

/// No test, contestants' or results folder inside a folder that every box sees: every program
/// would read what is there.
void CheckFolders(const Contest& contest, CheckReport& report);

/// Each task's grader is the kit's grader of that task, by its file name (route_grader grades
/// KELPA, cut_grader RUX); a grader of any other name is taken as named, with a warning.
void CheckGraders(const Contest& contest, CheckReport& report);

/// Every test input and expected answer of tests 1..count is a file in the task's test folder.
void CheckTestFiles(const Contest& contest, CheckReport& report);

/// At least one contestant, and for every task at least one of them with a program for it.
void CheckPrograms(const Contest& contest, const std::vector<std::string>& contestants,
                   CheckReport& report);

/// Runs `test_checker` on the test set of every task it knows (KELPA, RUX); its errors are
/// mistakes, each of its error lines told. False when a stop was asked for meanwhile.
bool CheckTestSets(const Contest& contest, const std::filesystem::path& test_checker,
                   ProcessHost& host, CheckReport& report);

}  // namespace contest
