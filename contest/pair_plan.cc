#include "contest/pair_plan.h"

#include "test_files/test_files.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> TestFiles(const TaskSpec& task, const char* extension) {
  std::vector<fs::path> files;
  for (int test = 1; test <= task.count; ++test) {
    files.push_back(task.tests / test_files::TestFileName("", task.name, test, extension));
  }
  return files;
}

}  // namespace

void TakeFingerprints(const Contest& contest, const PlanTools& tools, FileDigests& digests,
                      PairPlan& plan) {
  const std::size_t t = static_cast<std::size_t>(plan.pair->task);
  const TaskSpec& task = contest.tasks[t];
  const std::string limit = Sha256(std::to_string(task.limit));
  const std::string count = Sha256(std::to_string(task.count));
  // A folder without a program has its reason for a program: a change of the reason, or a
  // program appearing, is a change of what the pair's result is made from.
  const std::string program = plan.program.program ? digests.Of(*plan.program.program)
                                                   : Sha256("no program: " + plan.program.why_none);
  plan.run_from = {{"tests", digests.OfAll(TestFiles(task, ".BE"))},
                   {"program", program},
                   {"timing_runner", digests.Of(tools.runner)},
                   {"limit", limit},
                   {"memory", Sha256(std::to_string(task.memory_mib))},
                   {"processes", Sha256(std::to_string(task.processes))},
                   {"count", count}};
  // A source's bytes are its program's; how it is compiled and run is its language's.
  if (plan.language != nullptr) {
    std::string commands;
    for (const auto* words :
         {&plan.language->compile, &plan.language->run, &plan.language->binds}) {
      for (const std::string& word : *words) commands.append(word).append(1, '\0');
      commands += '\n';
    }
    plan.run_from.push_back({"language", Sha256(commands)});
  }
  plan.grade_from = {{"answers", digests.OfAll(TestFiles(task, ".KI"))},
                     {"grader", digests.Of(tools.graders[t])},
                     {"limit", limit},
                     {"count", count}};
}

void ChooseAction(const std::optional<PairResult>& kept, bool rerun_asked, bool regrade_asked,
                  PairPlan& plan) {
  plan.why.clear();
  plan.action = PairAction::kRun;
  if (!kept) return;
  if (kept->Unfinished()) {
    plan.why = kept->Failed() ? "failed before" : "stopped before";
    return;
  }
  if (rerun_asked) {
    plan.why = "asked for by --rerun";
    return;
  }
  // An earlier kit's result says nothing of what made it: it cannot be taken for what is now.
  if (kept->run_from.empty()) {
    plan.why = "recorded without fingerprints";
    return;
  }
  plan.why = WhatChanged(kept->run_from, plan.run_from);
  if (!plan.why.empty()) return;
  // Without a program nothing is graded: the same reason keeps the same outcome.
  plan.action = PairAction::kKeep;
  if (!kept->Graded()) return;
  if (regrade_asked) {
    plan.action = PairAction::kRegrade;
    plan.why = "asked for by --regrade";
    return;
  }
  plan.why = WhatChanged(kept->grade_from, plan.grade_from);
  if (!plan.why.empty()) plan.action = PairAction::kRegrade;
}

}  // namespace contest
