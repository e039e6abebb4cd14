// A whole contest run on a process host played in virtual time: the steps each pair gets, the
// files and standings that come of them, a pair that fails, and a runner that cannot make a box
// on this machine, after which no further pair starts; the driver's own files failing: a result
// that cannot be written, a results folder that cannot be made; a stop during the checks; each
// end of a source's compile.
#include "contest/contest_run.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "contest/pair_result.h"
#include "process/machine_lock.h"
#include "run_record/run_record.h"
#include "testing/captured_stream.h"
#include "testing/failing_host.h"
#include "testing/fake_process_host.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using kit_testing::CapturedStream;
using kit_testing::PlayedStep;
using kit_testing::ReadBytes;
using kit_testing::WriteBytes;
using std::chrono::milliseconds;

// Two tests of KELPA; anna, bela and csaba have a program, dora has none. The runner and the
// grader are files that are never run: the played steps write what they would.
class ContestRunTest : public ::testing::Test {
 protected:
  ContestRunTest() {
    WriteBytes("contest.toml",
               "jobs = 1\n[[task]]\nname = \"KELPA\"\ngrader = \"./grader\"\n"
               "tests = \"tests\"\ncount = 2\nlimit = 10\n");
    fs::create_directory("tests");
    // The test set that the checks before the first box look for.
    for (const char* name : {"KELPA1.BE", "KELPA1.KI", "KELPA2.BE", "KELPA2.KI"}) {
      WriteBytes(fs::path("tests") / name, "");
    }
    for (const char* name : {"anna", "bela", "csaba", "dora"}) {
      fs::create_directories(fs::path("contestants") / name);
    }
    for (const char* program : {"./grader", "bin/timing_runner", "contestants/anna/kelpa",
                                "contestants/bela/kelpa", "contestants/csaba/kelpa"}) {
      fs::create_directories(fs::path(program).parent_path());
      WriteBytes(program, "");
      fs::permissions(program, fs::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    ::setenv("PATH", (fs::path(scratch_.path()) / "bin").c_str(), 1);
  }
  ~ContestRunTest() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  int Run(kit_testing::FakeProcessHost& host, const Options& options = {},
          bool check_tests = false) {
    Options given = options;
    given.contest_file = "contest.toml";
    // The kit's test checker beside this test would be one more step of the host: the test sets
    // here are empty files, which the pairs alone read.
    given.check_tests = check_tests;
    return RunContest(given, host, out_.file(), err_.file(), false);
  }

  static std::string ProgramOf(const StepCommand& step) {
    return fs::path(step.argv[0]).filename().string();
  }
  static bool IsRunner(const StepCommand& step) { return ProgramOf(step) == "timing_runner"; }
  static bool IsGrader(const StepCommand& step) { return ProgramOf(step) == "grader"; }

  // The steps that ran the program `name`, in the order they started.
  static std::vector<StepCommand> StepsOf(const kit_testing::FakeProcessHost& host,
                                          const std::string& name) {
    std::vector<StepCommand> steps;
    for (const auto& [id, step] : host.steps) {
      if (ProgramOf(step.command) == name) steps.push_back(step.command);
    }
    return steps;
  }

  // A runner that records every test as run in 30 ms, and a grader that gives the first test
  // both points and the second one the first point. Any further step (the explanation of the
  // points, when the kit's checker is at hand) succeeds and says nothing.
  static PlayedStep PlayGoodPair(const StepCommand& step) {
    if (IsRunner(step)) {
      run_record::RunRecord record;
      record.cpu_microseconds = 30'000;
      record.exit_code = 0;
      for (const char* name : {"KELPA1.RUN", "KELPA2.RUN"}) {
        WriteBytes(step.directory / name, run_record::RecordText(record));
      }
      WriteBytes(step.directory / "KELPA1.KI", "1\r\n");
      return {milliseconds(100), 0, ""};
    }
    if (IsGrader(step)) WriteBytes(step.directory / "KELPA.ERT", "  1  1\r\n  1  0\r\n");
    return {milliseconds(10), 0, ""};
  }

  // A good pair whose compile succeeds at once, leaving the program and no message.
  static PlayedStep PlayCompilingPair(const StepCommand& step) {
    if (!IsRunner(step) || step.argv[1] != "--compile") return PlayGoodPair(step);
    WriteBytes(step.directory / "kelpa", "");
    WriteBytes(step.output, "");
    return PlayedStep{milliseconds(50), 0, ""};
  }

  // How many compiles the host played.
  static std::size_t CompilesPlayed(const kit_testing::FakeProcessHost& host) {
    std::size_t count = 0;
    for (const StepCommand& step : StepsOf(host, "timing_runner")) {
      count += step.argv[1] == "--compile" ? 1 : 0;
    }
    return count;
  }

  kit_testing::ScratchDirectory scratch_;
  std::string saved_path_;
  CapturedStream out_;
  CapturedStream err_;
};

TEST_F(ContestRunTest, RunsEachPairInItsFolderAndWritesItsResultAndTheStandings) {
  kit_testing::FakeProcessHost host(PlayGoodPair);
  ASSERT_EQ(Run(host), 0) << err_.Text();
  // A runner and a grader for each of the three programs; dora's pair needs none.
  ASSERT_EQ(StepsOf(host, "timing_runner").size(), 3u);
  ASSERT_EQ(StepsOf(host, "grader").size(), 3u);
  const fs::path anna = fs::path(scratch_.path()) / "results" / "anna" / "KELPA";
  const StepCommand runner = StepsOf(host, "timing_runner")[0];
  // The runner is the one beside the driver, or else the one in PATH.
  EXPECT_TRUE(IsRunner(runner));
  EXPECT_EQ(std::vector(runner.argv.begin() + 1, runner.argv.end()),
            (std::vector<std::string>{
                "--memory=256", "--processes=1", "KELPA", "../../../tests", "2", "10",
                (fs::path(scratch_.path()) / "contestants/anna/kelpa").string()}));
  EXPECT_EQ(runner.directory, anna);
  EXPECT_EQ(runner.output, anna / "runner.log");
  const StepCommand grader = StepsOf(host, "grader")[0];
  EXPECT_EQ(grader.argv, (std::vector<std::string>{(fs::path(scratch_.path()) / "grader").string(),
                                                   "../../../tests", "2", "10"}));
  EXPECT_EQ(grader.output, anna / "grader.log");

  // The result file, read back as the next run reads it.
  const std::optional<PairResult> result = ReadResultFile(anna);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->tests.size(), 2u);
  EXPECT_TRUE(result->Graded());
  const TestResult& first = result->tests[0];
  const TestResult& second = result->tests[1];
  EXPECT_EQ(std::tie(first.first, first.second, first.run, first.cpu_ms, first.answered),
            std::make_tuple(1, 1, std::string("ok"), 30, true));
  EXPECT_EQ(std::tie(second.first, second.second, second.run, second.cpu_ms, second.answered),
            std::make_tuple(1, 0, std::string("ok"), 30, false));
  const std::optional<PairResult> dora = ReadResultFile("results/dora/KELPA");
  ASSERT_TRUE(dora.has_value());
  EXPECT_EQ(dora->kind, PairKind::kNoProgram);
  EXPECT_EQ(ReadBytes("results/standings.csv"),
            "rank,contestant,KELPA,total\r\n1,anna,3,3\r\n1,bela,3,3\r\n1,csaba,3,3\r\n"
            "4,dora,0,0\r\n");
  EXPECT_EQ(out_.Text().find("no program"), out_.Text().rfind("no program"))
      << "dora's pair alone has no program:\n"
      << out_.Text();

  // Every pair has its result: a second run starts nothing and writes the same standings.
  kit_testing::FakeProcessHost again(PlayGoodPair);
  EXPECT_EQ(Run(again), 0);
  EXPECT_TRUE(again.steps.empty()) << err_.Text();
}

TEST_F(ContestRunTest, OnlyAPairThatLostPointsIsExplainedAndARegradeKeepsNoOldReason) {
  WriteBytes("bin/test_checker", "");
  fs::permissions("bin/test_checker", fs::perms::owner_all);
  // anna's answers earn full marks; bela's and csaba's lose the second test's witness point.
  const auto play = [](const StepCommand& step) {
    const bool anna = step.directory.parent_path().filename() == "anna";
    if (IsGrader(step) && anna) {
      WriteBytes(step.directory / "KELPA.ERT", "  1  1\r\n  1  1\r\n");
      return PlayedStep{milliseconds(10), 0, ""};
    }
    if (ProgramOf(step) == "test_checker") WriteBytes(step.output, "2: no witness\n");
    return PlayGoodPair(step);
  };
  kit_testing::FakeProcessHost host(play);
  ASSERT_EQ(Run(host), 0) << err_.Text();
  std::vector<std::string> explained;
  for (const StepCommand& step : StepsOf(host, "test_checker")) {
    explained.push_back(step.directory.parent_path().filename().string());
  }
  EXPECT_EQ(explained, (std::vector<std::string>{"bela", "csaba"}));
  EXPECT_TRUE(fs::exists("results/bela/KELPA/reasons.txt"));
  EXPECT_FALSE(fs::exists("results/anna/KELPA/reasons.txt"));

  WriteBytes("results/anna/KELPA/reasons.txt", "1: an earlier grading's reason\n");
  Options regrade;
  regrade.regrade = true;
  regrade.regrade_pairs = {"anna"};
  kit_testing::FakeProcessHost again(play);
  ASSERT_EQ(Run(again, regrade), 0) << err_.Text();
  EXPECT_TRUE(StepsOf(again, "test_checker").empty());
  EXPECT_FALSE(fs::exists("results/anna/KELPA/reasons.txt"));
  EXPECT_EQ(ReadResultFile("results/anna/KELPA")->tests[0].reason, "");
}

// A pair whose runs the runner counted itself (its memory estimated, or its CPU time read from
// the process table) is marked in its result, the table and standings.json; one the kernel
// counted wholly is not; a regrade, which runs nothing, keeps the mark of the runs it grades.
TEST_F(ContestRunTest, APairCountedOutsideTheKernelIsMarkedAndARegradeKeepsTheMark) {
  const auto play = [](const StepCommand& step) {
    const std::string contestant = step.directory.parent_path().filename().string();
    if (!IsRunner(step)) return PlayGoodPair(step);
    run_record::RunRecord record;
    record.exit_code = 0;
    record.accounting = contestant == "bela" ? run_record::Accounting::kProcesses
                                             : run_record::Accounting::kControlGroup;
    record.memory_accounting = contestant == "csaba"
                                   ? run_record::MemoryAccounting::kMemoryController
                                   : run_record::MemoryAccounting::kEstimate;
    for (const char* name : {"KELPA1.RUN", "KELPA2.RUN"}) {
      WriteBytes(step.directory / name, run_record::RecordText(record));
    }
    return PlayedStep{milliseconds(100), 0, ""};
  };
  const auto check = [this](const char* when) {
    const std::optional<PairResult> anna = ReadResultFile("results/anna/KELPA");
    ASSERT_TRUE(anna) << when;
    EXPECT_EQ(anna->memory_accounting, run_record::MemoryAccounting::kEstimate) << when;
    EXPECT_EQ(anna->accounting, run_record::Accounting::kControlGroup) << when;
    EXPECT_EQ(ReadResultFile("results/bela/KELPA")->accounting, run_record::Accounting::kProcesses)
        << when;
    const std::string table = out_.Text().substr(out_.Text().rfind("rank  contestant"));
    EXPECT_TRUE(
        table.starts_with("rank  contestant  KELPA                                   total\n"
                          "   1  anna        3 (2+1) *                                   3\n"
                          "   1  bela        3 (2+1) *                                   3\n"
                          "   1  csaba       3 (2+1)                                     3\n"
                          "   4  dora        no source kelpa.* and no program kelpa      0\n"
                          "\n"
                          "* counted without the kernel's accounts: "))
        << when << "\n"
        << table;
    EXPECT_NE(ReadBytes("results/anna/KELPA/index.html")
                  .find("<small>memory-accounting: estimate</small>"),
              std::string::npos)
        << when;
    const nlohmann::json json = nlohmann::json::parse(ReadBytes("results/standings.json"));
    std::map<std::string, nlohmann::json> marks;  // by contestant: accounting, memory, kernel
    for (const nlohmann::json& contestant : json["contestants"]) {
      const nlohmann::json& pair = contestant["tasks"][0];
      marks[contestant["name"]] = {pair["accounting"], pair["memory_accounting"],
                                   pair["kernel_counted"]};
    }
    EXPECT_EQ(marks["anna"], nlohmann::json::parse(R"(["control-group", "estimate", false])"))
        << when;
    EXPECT_EQ(marks["csaba"],
              nlohmann::json::parse(R"(["control-group", "memory-controller", true])"))
        << when;
  };
  kit_testing::FakeProcessHost host(play);
  ASSERT_EQ(Run(host), 0) << err_.Text();
  check("after the run");
  Options regrade;
  regrade.regrade = true;
  kit_testing::FakeProcessHost again(play);
  ASSERT_EQ(Run(again, regrade), 0) << err_.Text();
  EXPECT_TRUE(StepsOf(again, "timing_runner").empty());
  EXPECT_EQ(StepsOf(again, "grader").size(), 3u);
  check("after the regrade");
}

TEST_F(ContestRunTest, APairWhoseStepFailsEarnsNothingSaysWhyAndTheOthersGoOn) {
  kit_testing::FakeProcessHost host([](const StepCommand& step) {
    if (IsGrader(step) && step.directory.parent_path().filename() == "bela") {
      WriteBytes(step.output, "Runtime error 002 at 0000:0000.\r\n");
      return PlayedStep{milliseconds(10), 2, ""};
    }
    return PlayGoodPair(step);
  });
  EXPECT_EQ(Run(host), kPairsFailedStatus);
  EXPECT_EQ(StepsOf(host, "grader").size(), 3u);
  const std::optional<PairResult> bela = ReadResultFile("results/bela/KELPA");
  ASSERT_TRUE(bela.has_value());
  EXPECT_EQ(bela->failure, "grader stopped with exit status 2: Runtime error 002 at 0000:0000.");
  EXPECT_TRUE(kit_testing::FileExists("results/csaba/KELPA/result"));
  EXPECT_NE(err_.Text().find("bela KELPA: grader stopped with exit status 2: Runtime error 002 "
                             "at 0000:0000."),
            std::string::npos)
      << err_.Text();
}

// The runner's 69 says no box can be made here: the pairs after it would all fail the same way.
TEST_F(ContestRunTest, ARunnerThatCannotMakeABoxStartsNoFurtherPair) {
  kit_testing::FakeProcessHost host([](const StepCommand& step) {
    if (IsRunner(step)) return PlayedStep{milliseconds(5), run_record::kRunnerNoBox, ""};
    return PlayGoodPair(step);
  });
  EXPECT_EQ(Run(host), kNoBoxStatus);
  ASSERT_EQ(host.steps.size(), 1u) << "only the first pair's runner ran" << err_.Text();
  EXPECT_NE(err_.Text().find("the pairs after it were not started"), std::string::npos)
      << err_.Text();
  EXPECT_TRUE(ReadResultFile("results/anna/KELPA")->Failed()) << "it runs again next time";
  for (const char* name : {"bela", "csaba"}) {
    EXPECT_FALSE(kit_testing::FileExists(fs::path("results") / name / "KELPA" / "result")) << name;
  }
}

// The result marks a pair finished, so it is synced to the disk: the first sync is anna's.
TEST_F(ContestRunTest, APairWhoseResultCannotBeWrittenFailsAndTheOthersGoOn) {
  kit_testing::FakeProcessHost host(PlayGoodPair);
  kit_testing::ScopedFailingHost files;
  files->FailCall(kit_testing::HostCall::kSync, EIO);
  EXPECT_EQ(Run(host), kPairsFailedStatus);
  const fs::path anna = fs::path(scratch_.path()) / "results" / "anna" / "KELPA";
  // What is left is the pair's failure, which earns nothing, and no half-written result.
  const std::optional<PairResult> result = ReadResultFile(anna);
  EXPECT_TRUE(result && result->Failed()) << err_.Text();
  for (const auto& [name, bytes] : kit_testing::FolderBytes(anna)) {
    EXPECT_FALSE(name.starts_with("result.new")) << "a half-written result was left: " << name;
  }
  EXPECT_TRUE(kit_testing::FileExists("results/bela/KELPA/result"));
  EXPECT_NE(err_.Text().find("anna KELPA: cannot write " + (anna / "result").string()),
            std::string::npos)
      << err_.Text();
}

TEST_F(ContestRunTest, AResultsFolderThatCannotBeMadeStopsTheRunBeforeAnyPair) {
  struct Row {
    bool file_in_its_place;
    const char* why;
  };
  const Row rows[] = {{false, "run-time error 5"}, {true, "it is a file, not a directory"}};
  for (const Row& row : rows) {
    CapturedStream err;
    kit_testing::FakeProcessHost host(PlayGoodPair);
    std::optional<kit_testing::ScopedFailingHost> files;
    if (row.file_in_its_place) {
      WriteBytes("results", "");
    } else {
      files.emplace();
      (*files)->FailCall(kit_testing::HostCall::kMakeDirectory, EACCES);
    }
    Options options;
    options.contest_file = "contest.toml";
    EXPECT_EQ(RunContest(options, host, out_.file(), err.file(), false), exit_status::kCannotWrite)
        << row.why;
    EXPECT_TRUE(host.steps.empty()) << row.why;
    EXPECT_EQ(err.Text(), "contest_runner: " + (fs::path(scratch_.path()) / "results").string() +
                              ": cannot make the results folder: " + row.why + "\n");
  }
}

// The results folder is the host's first folder to make, anna's pair folder its second.
TEST_F(ContestRunTest, APairWhoseFolderCannotBeMadeFailsAndTheOthersGoOn) {
  kit_testing::FakeProcessHost host(PlayGoodPair);
  kit_testing::ScopedFailingHost files;
  files->FailCall(kit_testing::HostCall::kMakeDirectory, EACCES, 1);
  EXPECT_EQ(Run(host), kPairsFailedStatus);
  EXPECT_EQ(StepsOf(host, "timing_runner").size(), 2u) << "bela's and csaba's";
  const fs::path anna = fs::path(scratch_.path()) / "results" / "anna" / "KELPA";
  EXPECT_NE(err_.Text().find("anna KELPA: cannot make the folder " + anna.string() +
                             ": run-time error 5"),
            std::string::npos)
      << err_.Text();
  EXPECT_TRUE(kit_testing::FileExists("results/csaba/KELPA/result"));
}

// A stop asked for while the test checker looks at the test sets ends it and runs nothing.
TEST_F(ContestRunTest, AStopDuringTheChecksEndsThemAndRunsNothing) {
  kit_testing::FakeProcessHost host([](const StepCommand& step) {
    if (ProgramOf(step) == "test_checker") return PlayedStep{milliseconds(5000), 0, ""};
    return PlayGoodPair(step);
  });
  host.stop_at = milliseconds(100);
  EXPECT_EQ(Run(host, {}, true), kStoppedStatus);
  ASSERT_EQ(host.steps.size(), 1u) << "the checker alone started";
  EXPECT_EQ(ProgramOf(host.steps.begin()->second.command), "test_checker");
  EXPECT_GT(host.ended_everything, 0);
  EXPECT_NE(err_.Text().find("contest_runner: stopped while checking the contest; nothing ran. "
                             "The same command goes on from there.\n"),
            std::string::npos)
      << err_.Text();
  EXPECT_FALSE(kit_testing::FileExists("results/anna"));
}

// dora hands in a source: each way its compile ends, played, comes to its own end of her pair;
// the others' programs run whatever happens to it, but after a compile that found no box.
TEST_F(ContestRunTest, EachEndOfACompileComesToItsOwnEndOfThePair) {
  WriteBytes("contestants/dora/kelpa.c", "int main(void) { return 0; }\n");
  struct Case {
    const char* what;
    int compile_status;
    int contest_status;
    const char* dora;     // her pair's summary, or "" when it has no result
    std::size_t runners;  // runner steps that ran a pair
  };
  const Case cases[] = {
      {"compiled", 0, 0, "2 tests: 2 ok", 4},
      {"not compiled", 1, 0, "compile error", 3},
      {"the runner's own fault", 3, kPairsFailedStatus,
       "failed: timing_runner --compile stopped with exit status 3: box trouble", 3},
      {"no box", run_record::kRunnerNoBox, kNoBoxStatus, "", 0},
  };
  for (const Case& c : cases) {
    fs::remove_all("results");
    kit_testing::FakeProcessHost host([&c](const StepCommand& step) {
      if (!IsRunner(step) || step.argv[1] != "--compile") return PlayGoodPair(step);
      WriteBytes(step.output, c.compile_status == 3 ? "box trouble\n" : "kelpa.c: warning\n");
      if (c.compile_status == 0) WriteBytes(step.directory / "kelpa", "");
      return PlayedStep{milliseconds(50), c.compile_status, ""};
    });
    EXPECT_EQ(Run(host), c.contest_status) << c.what << ": " << err_.Text();
    std::size_t runners = 0;
    for (const StepCommand& step : StepsOf(host, "timing_runner")) {
      if (step.argv[1] == "--compile") continue;
      ++runners;
      // The compiled program is copied into the box and named by the language's run command.
      if (step.directory.parent_path().filename() == "dora") {
        EXPECT_TRUE(step.argv[3].starts_with("--program=")) << step.argv[3];
        EXPECT_TRUE(step.argv[3].ends_with("/kelpa")) << step.argv[3];
        EXPECT_EQ(step.argv.back(), "{program}");
      }
    }
    EXPECT_EQ(runners, c.runners) << c.what;
    const std::optional<PairResult> dora = ReadResultFile("results/dora/KELPA");
    EXPECT_EQ(dora ? RunSummary(*dora).substr(0, std::string(c.dora).size()) : "", c.dora)
        << c.what;
    if (c.compile_status == 0 || c.compile_status == 1) {
      EXPECT_EQ(ReadBytes("results/dora/KELPA/compile.log"), "kelpa.c: warning\n") << c.what;
    }
  }
}

// The grader's own bytes are part of what every pair's grading is made from: a new grader alone
// grades each pair again from its kept runs, and runs no program.
TEST_F(ContestRunTest, AChangedGraderAloneGradesEveryPairAgainWithoutRunning) {
  {
    kit_testing::FakeProcessHost host(PlayGoodPair);
    ASSERT_EQ(Run(host), 0) << err_.Text();
  }
  WriteBytes("grader", "a grader that counts otherwise\n");
  kit_testing::FakeProcessHost host(PlayGoodPair);
  ASSERT_EQ(Run(host), 0) << err_.Text();
  EXPECT_TRUE(StepsOf(host, "timing_runner").empty()) << "a program ran again";
  EXPECT_EQ(StepsOf(host, "grader").size(), 3u);
  for (const char* name : {"anna", "bela", "csaba"}) {
    EXPECT_NE(err_.Text().find("] " + std::string(name) +
                               " KELPA: grader changed, graded again: 3 points"),
              std::string::npos)
        << name << "\n"
        << err_.Text();
  }
}

// The compile command is part of what a compiled program is made from: a new one alone compiles
// the source again, though nothing else of it changed.
TEST_F(ContestRunTest, AChangedCompileCommandAloneCompilesAgain) {
  WriteBytes("contestants/dora/kelpa.c", "int main(void) { return 0; }\n");
  const auto play = PlayCompilingPair;
  const auto compiles = CompilesPlayed;
  const struct {
    const char* what;
    const char* language;  // appended to the contest file
    std::size_t compiles;
  } cases[] = {
      {"the first run", "", 1},
      {"nothing changed", "", 0},
      {"a new compile command", "[language.c]\ncompile = \"gcc -O1 -o {program} {source}\"\n", 1},
  };
  for (const auto& c : cases) {
    WriteBytes("contest.toml", ReadBytes("contest.toml") + c.language);
    kit_testing::FakeProcessHost host(play);
    ASSERT_EQ(Run(host), 0) << c.what << ": " << err_.Text();
    EXPECT_EQ(compiles(host), c.compiles) << c.what;
  }
}

// The results of the last pairs reach their names as the run ends: a sync or rename of one
// that fails there fails its pair, and the run says so in its status. csaba's pair ends last:
// dora's, without a program, ends at once when csaba's last step has taken her slot.
TEST_F(ContestRunTest, AFailedSyncOrRenameOfTheLastResultFailsItsPair) {
  const fs::path csaba = fs::path(scratch_.path()) / "results" / "csaba" / "KELPA";
  const struct {
    const char* what;
    kit_testing::HostCall call;
  } cases[] = {{"sync", kit_testing::HostCall::kSync}, {"rename", kit_testing::HostCall::kRename}};
  for (const auto& c : cases) {
    fs::remove_all("results");
    CapturedStream err;
    kit_testing::FakeProcessHost host(PlayGoodPair);
    kit_testing::ScopedFailingHost files;
    if (c.call == kit_testing::HostCall::kSync) {
      files->FailCall(c.call, EIO, 3);  // anna's, bela's and dora's results pass
    } else {
      files->FailCallOn(c.call, EIO, (csaba / "result").string());
    }
    Options options;
    options.contest_file = "contest.toml";
    options.check_tests = false;
    EXPECT_EQ(RunContest(options, host, out_.file(), err.file(), false), kPairsFailedStatus)
        << c.what << ": " << err.Text();
    const std::optional<PairResult> result = ReadResultFile(csaba);
    EXPECT_TRUE(result && result->Failed()) << c.what;
    EXPECT_NE(err.Text().find("csaba KELPA: cannot write " + (csaba / "result").string()),
              std::string::npos)
        << c.what << ": " << err.Text();
    for (const char* name : {"anna", "bela", "dora"}) {
      const std::optional<PairResult> other = ReadResultFile(fs::path("results") / name / "KELPA");
      EXPECT_TRUE(other && !other->Failed()) << c.what << ": " << name;
    }
  }
}

// A source that another run is compiling is waited for, not compiled a second time: the run
// holds back (a stop meanwhile ends it, with nothing compiled), and once the other run's outcome
// is there it takes that outcome. The other run is played by this test: it holds the lock of
// the compile's fingerprint and, later, writes the outcome.
TEST_F(ContestRunTest, ASourceAnotherRunCompilesIsWaitedForAndItsOutcomeTaken) {
  WriteBytes("contestants/dora/kelpa.c", "int main(void) { return 0; }\n");
  const auto play = PlayCompilingPair;
  const auto compiles = CompilesPlayed;
  fs::path folder;  // the compile's, found from a first run
  {
    kit_testing::FakeProcessHost host(play);
    ASSERT_EQ(Run(host), 0) << err_.Text();
    for (const auto& entry : fs::directory_iterator("results/.compiled")) {
      if (entry.is_directory()) folder = entry.path();
    }
  }
  ASSERT_FALSE(folder.empty());
  // As the other run has it halfway: the program there, no outcome yet, the lock held.
  fs::remove(folder / "outcome");
  fs::remove_all("results/dora");
  const process::LockAttempt other = process::TryMachineLock(folder.string() + ".lock");
  ASSERT_TRUE(other.lock);
  {
    kit_testing::FakeProcessHost host(play);
    host.stop_at = milliseconds(3000);
    EXPECT_EQ(Run(host), kStoppedStatus) << err_.Text();
    EXPECT_EQ(compiles(host), 0u) << "compiled beside the other run";
    EXPECT_NE(err_.Text().find("contest_runner: stopped while compiling; no pair ran."),
              std::string::npos)
        << err_.Text();
    EXPECT_FALSE(ReadResultFile("results/dora/KELPA")) << "dora's pair ran without its program";
  }
  WriteBytes(folder / "outcome", "compiled\n");
  kit_testing::FakeProcessHost host(play);
  EXPECT_EQ(Run(host), 0) << err_.Text();
  EXPECT_EQ(compiles(host), 0u) << "the other run's outcome was not taken";
  const std::optional<PairResult> dora = ReadResultFile("results/dora/KELPA");
  EXPECT_TRUE(dora && dora->Graded()) << err_.Text();
}

}  // namespace
}  // namespace contest
