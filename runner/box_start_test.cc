// The making of a run's box, end to end with the real timing_runner, which finds bubblewrap
// through a PATH entry of the test's own: a script there stands in for it or logs each start and
// hands over to the real one. A run with a control group makes its box once, before the first
// test, however many tests pass through it, and each test's counts start from zero in it; a box
// that ends before it is ready, or a bubblewrap that cannot make one, stops the run with 69 before
// any test, for no test at all too, and stops the compile mode the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/own_box.h"
#include "testing/progress_lines.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

constexpr int kNoBox = 69;
constexpr const char* kNoBoxHint =
    "timing_runner: --unconfined runs the programs without one (see man timing_runner)\n";

// A box number of this test run's own, so that runs of the tests side by side do not meet.
std::string OwnBox() { return "--box=" + std::to_string(kit_testing::OwnBoxNumber()); }

// The bubblewrap that this process's PATH leads to; empty when there is none.
std::string RealBubblewrap() {
  const char* path = std::getenv("PATH");
  std::istringstream entries(path != nullptr ? path : "");
  for (std::string entry; std::getline(entries, entry, ':');) {
    const std::string candidate = entry + "/bwrap";
    if (!entry.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The memory-kib of a run's details; -1 without one.
long MemoryKibOf(const std::string& details) {
  const std::string key = "memory-kib: ";
  const std::size_t at = details.find(key);
  return at == std::string::npos ? -1 : std::atol(details.c_str() + at + key.size());
}

struct RunnerRun {
  int status = -1;
  std::string progress;  // standard output
  std::string errors;    // standard error
};

class BoxStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // The box's user runs the stand-in: every folder on its way must be searchable.
    kit_testing::OpenToEveryone(".");
    fs::create_directories("bin");
    fs::create_directories("tests");
    for (int test = 1; test <= 4; ++test) {
      kit_testing::WriteBytes("tests/KELPA" + std::to_string(test) + ".BE", "5 2\r\n");
    }
  }

  // Puts `script` in the test's own PATH entry as bwrap.
  void StandIn(const std::string& script) {
    kit_testing::WriteBytes("bin/bwrap", "#!/bin/sh\n" + script);
    fs::permissions("bin/bwrap", fs::perms::all);
  }

  // Runs timing_runner on `words`, with the test's own PATH entry first.
  RunnerRun Run(const std::vector<std::string>& words) {
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    std::vector<std::string> argv = {"/usr/bin/env", "PATH=" + Absolute("bin") + ":" + path,
                                     TIMING_RUNNER};
    argv.insert(argv.end(), words.begin(), words.end());
    const kit_testing::ChildRun run =
        kit_testing::RunChild(argv, directory_.path(), Absolute("progress.out"),
                              {.wall_seconds = 120}, Absolute("errors.out"));
    return {run.exited ? run.status : 128 + run.signal, kit_testing::ReadBytes("progress.out"),
            kit_testing::ReadBytes("errors.out")};
  }

  // Logs every start of a box, then hands over to the real bubblewrap; empty when a run with a
  // control group cannot be made here, with `why`.
  std::string LogBoxStarts(std::string& why) {
    const std::string bubblewrap = RealBubblewrap();
    if (bubblewrap.empty()) {
      why = "no bwrap here";
      return "";
    }
    // Every start is logged by the box's user, who must be able to write the log.
    kit_testing::WriteBytes("starts.log", "");
    fs::permissions("starts.log", fs::perms::all);
    StandIn("echo started >>" + Absolute("starts.log") + "\nexec " + bubblewrap + " \"$@\"\n");
    const RunnerRun alone =
        Run({OwnBox(), "KELPA", "tests", "1", "10", RUNNER_TEST_PROGRAM, "exit", "0"});
    if (alone.status == kNoBox) {
      why = "no box can be made on this machine";
      return "";
    }
    if (kit_testing::ReadBytes("KELPA1.RUN").find("accounting: control-group") ==
        std::string::npos) {
      why = "the runner gets no control group here: " + alone.errors;
      return "";
    }
    kit_testing::WriteBytes("starts.log", "");
    return Absolute("starts.log");
  }

  std::string Absolute(const std::string& name) { return directory_.path() + "/" + name; }

  const kit_testing::ScratchDirectory directory_;
};

TEST_F(BoxStart, ARunWithAControlGroupMakesItsBoxOnceForAllItsTests) {
  std::string why;
  if (LogBoxStarts(why).empty()) GTEST_SKIP() << why;

  const RunnerRun run = Run({OwnBox(), "KELPA", "tests", "4", "10", RUNNER_TEST_PROGRAM, "answer",
                             "kelpa.ki", "4\r\n1 2 3 4 5\r\n"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(kit_testing::OutcomesOf(run.progress),
            "test  1: ok\r\ntest  2: ok\r\ntest  3: ok\r\ntest  4: ok\r\n");
  EXPECT_EQ(run.errors, "");
  for (int test = 1; test <= 4; ++test) {
    EXPECT_EQ(kit_testing::ReadBytes("KELPA" + std::to_string(test) + ".KI"), "4\r\n1 2 3 4 5\r\n")
        << test;
  }
  EXPECT_EQ(kit_testing::ReadBytes("starts.log"), "started\n");

  // In the one box each test counts from zero: the first test's 40 MiB are none of the next's.
  kit_testing::WriteBytes("starts.log", "");
  kit_testing::WriteBytes("tests/KELPA1.BE", "touch-memory 40\n");
  for (int test = 2; test <= 4; ++test) {
    kit_testing::WriteBytes("tests/KELPA" + std::to_string(test) + ".BE", "exit 0\n");
  }
  const RunnerRun counted =
      Run({OwnBox(), "KELPA", "tests", "4", "10", RUNNER_TEST_PROGRAM, "by-input"});
  EXPECT_EQ(counted.status, 0) << counted.errors;
  EXPECT_EQ(counted.errors, "");
  EXPECT_EQ(kit_testing::ReadBytes("starts.log"), "started\n");
  for (int test = 1; test <= 4; ++test) {
    const std::string details = kit_testing::ReadBytes("KELPA" + std::to_string(test) + ".RUN");
    const long kib = MemoryKibOf(details);
    if (test == 1) {
      EXPECT_GE(kib, 40 * 1024) << details;
    } else {
      EXPECT_LT(kib, 20 * 1024) << "test " << test << "\n" << details;
    }
  }
}

// A box serves its next test as a fresh box would, and it is the same box: each test's CPU time
// counts from zero (tests that each use CPU under the limit each earn their own "ok"), and a test
// that leaves a process and files behind leaves nothing for the next, without a word.
TEST_F(BoxStart, AReusedBoxServesEachTestAsAFreshBoxWould) {
  std::string why;
  if (LogBoxStarts(why).empty()) GTEST_SKIP() << why;
  const RunnerRun cpu =
      Run({OwnBox(), "KELPA", "tests", "4", "5", RUNNER_TEST_PROGRAM, "burn", "300"});
  EXPECT_EQ(cpu.status, 0) << cpu.errors;
  EXPECT_EQ(cpu.errors, "");
  for (int test = 1; test <= 4; ++test) {
    EXPECT_NE(kit_testing::ReadBytes("KELPA" + std::to_string(test) + ".RUN").find("status: ok\n"),
              std::string::npos)
        << "test " << test << ": " << cpu.progress;
  }
  EXPECT_EQ(kit_testing::ReadBytes("starts.log"), "started\n");

  kit_testing::WriteBytes("starts.log", "");
  kit_testing::WriteBytes("tests/KELPA1.BE", "mess\n");
  kit_testing::WriteBytes("tests/KELPA2.BE", "inspect kelpa.ki\n");
  const RunnerRun left = Run(
      {OwnBox(), "--processes=2", "KELPA", "tests", "2", "10", RUNNER_TEST_PROGRAM, "by-input"});
  EXPECT_EQ(left.status, 0) << left.errors;
  EXPECT_EQ(left.errors, "");
  EXPECT_EQ(kit_testing::OutcomesOf(left.progress), "test  1: ok\r\ntest  2: ok\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA2.KI"), "clean\n");
  EXPECT_EQ(kit_testing::ReadBytes("starts.log"), "started\n");
}

TEST_F(BoxStart, ABoxThatEndsBeforeItIsReadyStopsTheRunBeforeAnyTest) {
  const struct {
    const char* name;
    std::string script;
    const char* count;
    std::string said;  // bubblewrap's first line, as the runner repeats it
  } cases[] = {
      {"bubblewrap says why",
       "echo 'bwrap: No permissions to create a new namespace' >&2\n"
       "echo 'more about it' >&2\nexit 1\n",
       "4", "bwrap: No permissions to create a new namespace"},
      {"no test: the box is still made", "echo 'bwrap: setting up uid map: denied' >&2\nexit 1\n",
       "0", "bwrap: setting up uid map: denied"},
      {"a box that ends at once without a word", "exit 0\n", "4", ""},
  };
  for (const auto& c : cases) {
    StandIn(c.script);
    const RunnerRun run =
        Run({OwnBox(), "KELPA", "tests", c.count, "10", RUNNER_TEST_PROGRAM, "exit", "0"});
    EXPECT_EQ(run.status, kNoBox) << c.name;
    EXPECT_EQ(run.progress, "") << c.name;
    EXPECT_EQ(run.errors,
              "timing_runner: no box can be made on this machine: bwrap cannot make a "
              "box here: " +
                  c.said + "\n" + kNoBoxHint)
        << c.name;
    EXPECT_FALSE(fs::exists("KELPA1.RUN")) << c.name;
    EXPECT_FALSE(fs::exists("KELPA1.STP")) << c.name;
  }

  kit_testing::WriteBytes("kelpa.c", "int main(void) { return 0; }\n");
  const RunnerRun compile =
      Run({"--compile", OwnBox(), "kelpa.c", "kelpa", "cc", "-o", "{program}", "{source}"});
  EXPECT_EQ(compile.status, kNoBox);
  EXPECT_EQ(compile.progress, "");
  EXPECT_EQ(compile.errors,
            "timing_runner: no box can be made on this machine: bwrap cannot make a box here: "
            "\n");
  EXPECT_FALSE(fs::exists("kelpa"));
}

}  // namespace
}  // namespace runner
