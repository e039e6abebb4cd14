// The exit statuses of the kit's own programs as a script sees them: one meaning each, the same
// for every program. Each row plants one mistake and runs the real program in a scratch folder;
// standard output must stay empty, and standard error holds one line that names the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "box_number/box_claim.h"
#include "process/process.h"
#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

std::string Program(const std::string& name) { return std::string(KIT_BIN_DIR) + "/" + name; }

// A contest with one task and one contestant, from files of its own.
void LayContest(const std::string& contest_file_text) {
  fs::create_directories("tests");
  fs::create_directories("contestants/anna");
  kit_testing::WriteBytes("contest.toml", contest_file_text);
}

constexpr const char* kContestFile =
    "[[task]]\n"
    "name = \"KELPA\"\n"
    "grader = \"route_grader\"\n"
    "tests = \"tests\"\n"
    "count = 1\n"
    "limit = 10\n";

TEST(ExitStatus, EachMistakeHasItsStatusInEveryProgram) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int status;
    std::string contest_file = "";  // laid out first, when there is one
    // The run-time error report of a jury's file on standard output, in place of a line on
    // standard error.
    bool runtime_error = false;
    const char* planted_file = nullptr;  // a file where the program wants a folder
  };
  const Case cases[] = {
      {"unknown option",
       {Program("timing_runner"), "--frobnicate", "KELPA", "t", "1", "1", "p"},
       64},
      {"unknown option", {Program("route_solver"), "--frobnicate"}, 64},
      {"unknown option", {Program("test_checker"), "--frobnicate", "KELPA", "tests", "1"}, 64},
      {"unknown option", {Program("contest_runner"), "--frobnicate", "contest.toml"}, 64},
      {"broken contest file",
       {Program("contest_runner"), "contest.toml"},
       65,
       "[[task]]\nname = 3\n"},
      {"missing contest file", {Program("contest_runner"), "no_such.toml"}, 66},
      {"missing TESTDIR", {Program("test_checker"), "KELPA", "no_such_folder", "1"}, 66},
      // The runner keeps the run-time error of its first test input: a wrong directory, 3.
      {"missing TESTDIR",
       {Program("timing_runner"), "--unconfined", "KELPA", "no_such_folder", "1", "10",
        "/bin/true"},
       3,
       "",
       true},
      // A copy of contest_runner alone in a folder, and a PATH that leads nowhere.
      {"no timing_runner beside contest_runner nor in PATH",
       {"/usr/bin/env", "PATH=/no/such/folder", "bin/contest_runner", "contest.toml"},
       69,
       kContestFile},
      {"results folder that cannot be made",
       {Program("contest_runner"), "contest.toml"},
       73,
       // The results folder named where a file is.
       std::string("results = \"taken\"\n") + kContestFile,
       false,
       "taken"},
  };
  for (const Case& c : cases) {
    const kit_testing::ScratchDirectory scratch;
    if (!c.contest_file.empty()) LayContest(c.contest_file);
    if (c.planted_file != nullptr) kit_testing::WriteBytes(c.planted_file, "");
    fs::create_directories("bin");
    fs::copy_file(Program("contest_runner"), "bin/contest_runner");
    const kit_testing::ChildRun run = kit_testing::RunChild(c.argv, fs::current_path().string(),
                                                            "out", {.wall_seconds = 60}, "err");
    const std::string name =
        fs::path(c.argv[0] == "/usr/bin/env" ? c.argv[2] : c.argv[0]).filename().string();
    EXPECT_TRUE(run.exited) << name << ": " << c.what;
    EXPECT_EQ(run.status, c.status) << name << ": " << c.what << "\n"
                                    << kit_testing::ReadBytes("err");
    const std::string output = kit_testing::ReadBytes("out");
    const std::string error = kit_testing::ReadBytes("err");
    if (c.runtime_error) {
      EXPECT_EQ(output.rfind("Runtime error 00" + std::to_string(c.status) + " at ", 0), 0u)
          << name << ": " << c.what << ": " << output;
      continue;
    }
    EXPECT_EQ(output, "") << name << ": " << c.what;
    EXPECT_EQ(error.rfind(name + ": ", 0), 0u) << name << ": " << c.what << ": " << error;
  }
}

// A box number that another run holds: this test holds it, as a running runner would.
TEST(ExitStatus, ABusyBoxIs75AndTouchesNoFile) {
  const kit_testing::ScratchDirectory scratch;
  fs::create_directories("tests");
  kit_testing::WriteBytes("tests/KELPA1.BE", "5 2\r\n");
  box_number::ClaimAttempt held = box_number::ClaimLowestFreeBox();
  ASSERT_TRUE(held.claim) << held.failure;
  const std::string box = std::to_string(held.claim->number());
  const kit_testing::ChildRun run =
      kit_testing::RunChild({Program("timing_runner"), "--unconfined", "--box=" + box, "KELPA",
                             "tests", "1", "10", "/bin/true"},
                            fs::current_path().string(), "out", {.wall_seconds = 60}, "err");
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(kit_testing::ReadBytes("err"), "timing_runner: box " + box +
                                               " is held by another runner (pid " +
                                               std::to_string(::getpid()) + ")\n");
  EXPECT_EQ(kit_testing::ReadBytes("out"), "");
  EXPECT_FALSE(fs::exists("KELPA1.STP"));
  EXPECT_FALSE(fs::exists("KELPA1.RUN"));
}

// Ctrl-C stops a contest with 130, to be gone on with by the same command. Its runner is a
// stand-in that waits, so that the stop comes while a pair runs.
TEST(ExitStatus, CtrlCStopsAContestWith130) {
  const kit_testing::ScratchDirectory scratch;
  LayContest(kContestFile);
  kit_testing::WriteBytes("tests/KELPA1.BE", "5 2\r\n");
  kit_testing::WriteBytes("tests/KELPA1.KI", "4\r\n");
  kit_testing::WriteBytes("contestants/anna/kelpa", "");
  fs::permissions("contestants/anna/kelpa", fs::perms::owner_all);
  fs::create_directories("bin");
  fs::copy_file(Program("contest_runner"), "bin/contest_runner");
  fs::create_symlink(Program("route_grader"), "bin/route_grader");
  kit_testing::WriteBytes(
      "bin/timing_runner",
      "#!/bin/sh\ntouch '" + (fs::current_path() / "started").string() + "'\nexec sleep 30\n");
  fs::permissions("bin/timing_runner", fs::perms::owner_all);
  process::StartRequest request;
  request.command = {(fs::current_path() / "bin" / "contest_runner").string(), "contest.toml",
                     "--no-check-tests"};
  request.output = process::OpenOutputFile("out");
  request.error = process::OpenOutputFile("err");
  const process::Started contest = process::Start(request);
  process::CloseHandle(request.output);
  process::CloseHandle(request.error);
  ASSERT_GT(contest.pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists("started") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fs::exists("started")) << kit_testing::ReadBytes("err");
  process::Interrupt(contest.pid);
  const std::optional<process::Ended> ended = process::WaitToEnd(contest.pid);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(ended->signalled);
  EXPECT_EQ(ended->code, 130) << kit_testing::ReadBytes("err");
  EXPECT_EQ(kit_testing::ReadBytes("out"), "");
}

}  // namespace
