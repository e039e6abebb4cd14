// What a run does with a pair, by its kept result and the command line: keep it, run it, or
// grade it again from its runs; and the fingerprints that tell them apart.
#include "contest/pair_plan.h"

#include <gtest/gtest.h>

#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// The order of ChooseAction's checks decides each case: an unfinished result first, then --rerun,
// missing fingerprints, a changed run and last the grading. With tests going from "t" to "T" and
// answers from "a" to "A" at once, the pair therefore runs again, and the reason names the inputs
// alone.
TEST(ChooseAction, KeepsAResultOnlyForWhatMadeIt) {
  const Fingerprint run = {{"tests", "t"}, {"program", "p"}};
  const Fingerprint grade = {{"answers", "a"}, {"grader", "g"}};
  PairResult kept;
  kept.run_from = run;
  kept.grade_from = grade;
  PairResult failed = kept;
  failed.failure = "grader stopped with exit status 2";
  PairResult stopped = kept;
  stopped.stopped = "the run was stopped while the pair ran";
  // This result carries the same grade fingerprint as a graded one, and its case also asks for a
  // regrade. It is still kept, because ChooseAction returns before it looks at either when nothing
  // was graded.
  PairResult without = kept;
  without.kind = PairKind::kNoProgram;
  PairResult older;  // written without fingerprints
  struct Case {
    const char* what;
    std::optional<PairResult> kept;
    Fingerprint run, grade;
    bool rerun, regrade;
    PairAction action;
    const char* why;
  };
  const Case cases[] = {
      {"no result", std::nullopt, run, grade, false, false, PairAction::kRun, ""},
      {"all the same", kept, run, grade, false, false, PairAction::kKeep, ""},
      {"a failed pair", failed, run, grade, false, false, PairAction::kRun, "failed before"},
      {"a stopped pair", stopped, run, grade, false, false, PairAction::kRun, "stopped before"},
      {"--rerun", kept, run, grade, true, false, PairAction::kRun, "asked for by --rerun"},
      {"new tests", kept, {{"tests", "T"}, {"program", "p"}}, grade, false, false,
       PairAction::kRun, "test inputs changed"},
      {"new tests and answers", kept, {{"tests", "T"}, {"program", "p"}},
       {{"answers", "A"}, {"grader", "g"}}, false, false, PairAction::kRun, "test inputs changed"},
      {"new answers", kept, run, {{"answers", "A"}, {"grader", "g"}}, false, false,
       PairAction::kRegrade, "expected answers changed"},
      {"a new grader", kept, run, {{"answers", "a"}, {"grader", "G"}}, false, false,
       PairAction::kRegrade, "grader changed"},
      {"--regrade", kept, run, grade, false, true, PairAction::kRegrade, "asked for by --regrade"},
      {"--regrade of stale runs", kept, {{"tests", "T"}, {"program", "p"}}, grade, false, true,
       PairAction::kRun, "test inputs changed"},
      {"no program, the same reason", without, run, grade, false, true, PairAction::kKeep, ""},
      {"a result without fingerprints", older, run, grade, false, false, PairAction::kRun,
       "recorded without fingerprints"},
  };
  // Every case starts from a new plan, so no action or reason carries over. The EXPECT macros go
  // on after a mismatch, and c.what tells which row failed.
  for (const Case& c : cases) {
    PairPlan plan;
    plan.run_from = c.run;
    plan.grade_from = c.grade;
    ChooseAction(c.kept, c.rerun, c.regrade, plan);
    EXPECT_EQ(plan.action, c.action) << c.what;
    EXPECT_EQ(plan.why, c.why) << c.what;
  }
}

TEST(TakeFingerprints, RunsAndGradesAreMadeFromTheirOwnFiles) {
  const kit_testing::ScratchDirectory scratch;
  const fs::path root = scratch.path();
  fs::create_directories(root / "tests");
  // Each file holds its own path as its bytes, so no two of them share a digest and a mixed-up
  // file would show.
  for (const char* file : {"tests/KELPA1.BE", "tests/KELPA1.KI", "runner", "grader", "kelpa"}) {
    kit_testing::WriteBytes(root / file, file);
  }
  Contest contest;
  TaskSpec task;
  task.name = "KELPA";
  task.tests = root / "tests";
  task.count = 1;
  contest.tasks = {task};
  const PlanTools tools{root / "runner", {root / "grader"}, std::nullopt};
  // Task index 0 selects both contest.tasks[0] and tools.graders[0], so the two lists must stay in
  // the same order.
  const Pair pair{"anna", 0, root / "results/anna/KELPA", "../../../tests"};
  const auto fingerprints = [&](const ProgramSearch& program) {
    PairPlan plan;
    plan.pair = &pair;
    plan.program = program;
    // A digest is kept for as long as its FileDigests lives. One shared by all calls would give
    // the old digest after a file is rewritten below, and no change would be seen.
    FileDigests digests;
    TakeFingerprints(contest, tools, digests, plan);
    return plan;
  };
  const PairPlan before = fingerprints({root / "kelpa", ""});
  kit_testing::WriteBytes(root / "tests/KELPA1.KI", "another answer");
  const PairPlan answers = fingerprints({root / "kelpa", ""});
  EXPECT_EQ(answers.run_from, before.run_from) << "the runs never read the expected answers";
  EXPECT_EQ(WhatChanged(before.grade_from, answers.grade_from), "expected answers changed");
  // The comparison is with `answers`, taken after the answer file changed, so the new input is the
  // only difference left.
  kit_testing::WriteBytes(root / "tests/KELPA1.BE", "another input");
  EXPECT_EQ(WhatChanged(answers.run_from, fingerprints({root / "kelpa", ""}).run_from),
            "test inputs changed");
  // With no program to hash, the "program" component is the digest of "no program: " and the
  // reason.
  const PairPlan none = fingerprints({std::nullopt, "no file named kelpa or kelpa.py"});
  const PairPlan not_executable = fingerprints({std::nullopt, "kelpa is not executable"});
  EXPECT_EQ(WhatChanged(none.run_from, not_executable.run_from), "program changed")
      << "another reason is another outcome";
}

}  // namespace
}  // namespace contest
