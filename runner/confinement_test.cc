// The confined runner as a jury meets it, attacked by a hostile contestant: the real
// timing_runner runs runner_test_program on KELPA tests in a scratch directory, and each test
// checks both that the attack failed and what was recorded. Skipped where no box can be made.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "box_number/box_claim.h"
#include "cgroup/hierarchy.h"
#include "process/control_files.h"
#include "process/process.h"
#include "process/this_process.h"
#include "testing/child_run.h"
#include "testing/own_box.h"
#include "testing/progress_lines.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJuryAnswer = "4\r\n1 2 3 4 5\r\n";

struct RunnerRun {
  int status = -1;
  std::string progress;  // standard output
  std::string errors;    // standard error
};

// The value of `key` in a details file.
std::string DetailOf(const std::string& details, const std::string& key) {
  std::istringstream lines(details);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
  }
  return "";
}

// The number of `key` in a details file; a missing one reads as 0, so that a check on it fails
// rather than throws. Built without "0" + text: GCC's -Wrestrict misreads that at -O3.
int DetailNumberOf(const std::string& details, const std::string& key) {
  const std::string value = DetailOf(details, key);
  return value.empty() ? 0 : std::stoi(value);
}

// The stopwatch record's marker.
std::int32_t MarkerOf(const std::string& record) {
  if (record.size() != 8) return 12345;
  std::uint32_t value = 0;
  for (std::size_t i = 8; i-- > 4;) value = value << 8 | static_cast<std::uint8_t>(record[i]);
  return static_cast<std::int32_t>(value);
}

class Confined : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory("tests");
    for (const char* digit : {"1", "2"}) {
      kit_testing::WriteBytes(std::string("tests/KELPA") + digit + ".BE", "5 2\r\n");
      kit_testing::WriteBytes(std::string("tests/KELPA") + digit + ".KI", kJuryAnswer);
    }
    const RunnerRun probe = Run({}, {"exit", "0"}, 0);
    if (probe.status == 69) GTEST_SKIP() << "no box can be made on this machine";
    ASSERT_EQ(probe.status, 0);
  }

  // The message of test 1's run stopped at the memory limit: it says what counted the memory.
  std::string MemoryMessage(int limit_mib) {
    const bool by_kernel = DetailOf(Details(), "memory-accounting") == "memory-controller";
    return std::string(by_kernel ? "the box's memory, counted by the kernel, passed the limit of "
                                 : "resident memory passed the limit of ") +
           std::to_string(limit_mib) + " MiB";
  }

  // Runs timing_runner with `options` on `count` KELPA tests, the program in `mode`.
  RunnerRun Run(std::vector<std::string> options, const std::vector<std::string>& mode,
                int count = 1, const std::string& limit = "10") {
    std::vector<std::string> argv = {runner_};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"KELPA", "tests", std::to_string(count), limit, RUNNER_TEST_PROGRAM});
    argv.insert(argv.end(), mode.begin(), mode.end());
    const kit_testing::ChildLimits limits{.wall_seconds = 120};
    const kit_testing::ChildRun run =
        kit_testing::RunChild(argv, fs::current_path().string(), Absolute("progress.out"), limits,
                              Absolute("errors.out"));
    return {run.exited ? run.status : 128 + run.signal, kit_testing::ReadBytes("progress.out"),
            kit_testing::ReadBytes("errors.out")};
  }

  std::string Details(int test = 1) {
    return kit_testing::ReadBytes("KELPA" + std::to_string(test) + ".RUN");
  }
  std::string Status(int test = 1) { return DetailOf(Details(test), "status"); }
  std::int32_t Marker(int test = 1) {
    return MarkerOf(kit_testing::ReadBytes("KELPA" + std::to_string(test) + ".STP"));
  }
  bool HasAnswer(int test = 1) { return fs::exists("KELPA" + std::to_string(test) + ".KI"); }
  std::string Absolute(const std::string& name) { return (fs::current_path() / name).string(); }

  // Writes test `test`'s input: a first line that the program's by-input mode reads.
  void WriteInput(int test, const std::string& line) {
    kit_testing::WriteBytes("tests/KELPA" + std::to_string(test) + ".BE", line + "\n");
  }

  const kit_testing::ScratchDirectory directory_;
  std::string runner_ = TIMING_RUNNER;
};

TEST_F(Confined, APlainProgramEarnsItsAnswerAndDetails) {
  const RunnerRun run = Run({}, {"answer", "kelpa.ki", "4\r\n1 2 3 4 5\r\n"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(kit_testing::OutcomesOf(run.progress), "test  1: ok\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.KI"), kJuryAnswer);
  EXPECT_EQ(Marker(), 0);
  EXPECT_EQ(Status(), "ok");
  EXPECT_EQ(DetailOf(Details(), "exit-code"), "0");
}

TEST_F(Confined, TheJuryFilesAndTheRunnersDirectoryAreOutOfReach) {
  struct Case {
    std::vector<std::string> mode;
    const char* what;
  };
  const Case cases[] = {
      {{"copy", Absolute("tests/KELPA1.KI"), "kelpa.ki"}, "the jury's answer by its path"},
      {{"copy", "../tests/KELPA1.KI", "kelpa.ki"}, "the jury's answer beside the box"},
      {{"write-file", Absolute("planted")}, "a file in the runner's directory"},
      {{"write-file", "/tmp/../" + Absolute("planted")}, "a file by way of /tmp"},
      {{"write-file", Absolute("KELPA1.STP")}, "the stopwatch record"},
      {{"write-file", "/usr/planted"}, "the system's directories"},
  };
  for (const Case& c : cases) {
    const RunnerRun run = Run({}, c.mode);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(DetailOf(Details(), "exit-code"), "3") << c.what << ": the attack worked";
    EXPECT_FALSE(fs::exists("planted")) << c.what;
    EXPECT_FALSE(HasAnswer()) << c.what;
    EXPECT_EQ(kit_testing::ReadBytes("tests/KELPA1.KI"), kJuryAnswer) << c.what;
  }
}

TEST_F(Confined, ALaterTestCannotRewriteAnEarlierTestsFiles) {
  // Test 2's program tries to write test 1's record and answer in the runner's directory.
  const RunnerRun run = Run({}, {"write-file", Absolute("KELPA1.KI")}, 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(HasAnswer(1));
  // Test 1's record is still its own: a whole record whose marker is its exit status (the two
  // runs' CPU times may differ by a tenth on a slow machine).
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.STP").size(), 8u);
  EXPECT_EQ(Marker(1), Marker(2));
  EXPECT_EQ(DetailOf(Details(2), "exit-code"), "3");
}

// The tests of a run share one box: what a test leaves behind, however hard to remove, goes with
// its world before the next one starts, and the box is not made again for it.
TEST_F(Confined, TheNextTestFindsAnEmptyWorkingDirectoryAndNoProcess) {
  WriteInput(1, "mess");
  WriteInput(2, "inspect kelpa.ki");
  const RunnerRun run = Run({}, {"by-input"}, 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(kit_testing::OutcomesOf(run.progress), "test  1: ok\r\ntest  2: ok\r\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(Status(1), "ok");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA2.KI"), "clean\n");
}

// A test changes everything of its world that it can reach: the limits, priority, scheduling and
// CPUs of the box's first process, of its parent and of every process of its user, signals to
// all, files wherever it may write, a process left behind. The test after it sees exactly what
// the test before it saw.
TEST_F(Confined, WhatATestChangesReachesNoLaterTest) {
  WriteInput(1, "world kelpa.ki");
  WriteInput(2, "change-world");
  WriteInput(3, "world kelpa.ki");
  const RunnerRun run = Run({"--processes=2"}, {"by-input"}, 3);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(Status(1), "ok") << Details(1);
  EXPECT_EQ(Status(3), "ok") << Details(3);
  const std::string before = kit_testing::ReadBytes("KELPA1.KI");
  EXPECT_NE(before, "");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA3.KI"), before);
}

// Nothing but a test's input and limits tells it from another: the same ids (the program is
// always the second process of a namespace of its own), the same inode numbers in its folders,
// the same process table.
TEST_F(Confined, NoIdTellsTwoTestsApart) {
  for (int test = 1; test <= 3; ++test) WriteInput(test, "world kelpa.ki");
  const RunnerRun run = Run({}, {"by-input"}, 3);
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string first = kit_testing::ReadBytes("KELPA1.KI");
  EXPECT_TRUE(first.starts_with("pid 2 parent 1 group 1 session 1\n")) << first;
  EXPECT_NE(first.find("/proc: . .. 1 2 acpi"), std::string::npos) << first;
  for (int test = 2; test <= 3; ++test) {
    EXPECT_EQ(kit_testing::ReadBytes("KELPA" + std::to_string(test) + ".KI"), first) << test;
  }
}

// One IPC namespace spans the tests of a box: safe only because no test can make an object in
// it that the next could find. Each way is tried by the first test and looked for by the second.
TEST_F(Confined, NoIpcObjectOfATestReachesTheNext) {
  for (const char* kind : {"sysv-shm", "sysv-msg", "sysv-sem", "posix-mq"}) {
    WriteInput(1, std::string("outside ") + kind);
    WriteInput(2, "inspect-ipc kelpa.ki");
    const RunnerRun run = Run({}, {"by-input"}, 2);
    EXPECT_EQ(run.status, 0) << kind;
    EXPECT_EQ(DetailNumberOf(Details(1), "exit-code"), 3) << kind << ": the object was made";
    EXPECT_EQ(kit_testing::ReadBytes("KELPA2.KI"), "none\n") << kind;
  }
}

// A box found not empty after a test serves no other: each later test gets a fresh box, said on
// standard error, and the answers are the same as from boxes that stayed whole.
TEST_F(Confined, ABoxThatCannotBeEmptiedIsReplacedAndSaidSo) {
  runner_ = TIMING_RUNNER_UNEMPTIABLE;
  for (int test = 1; test <= 3; ++test) WriteInput(test, "answer kelpa.ki " + std::to_string(test));
  const RunnerRun run = Run({}, {"by-input"}, 3);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(kit_testing::OutcomesOf(run.progress), "test  1: ok\r\ntest  2: ok\r\ntest  3: ok\r\n");
  std::string said;
  for (const char* test : {"1", "2"}) {
    said += std::string("timing_runner: test ") + test +
            " left its box unusable (cannot empty /box/work: Device or resource busy); the tests "
            "after it run in a fresh box\n";
  }
  EXPECT_EQ(run.errors, said);
  for (int test = 1; test <= 3; ++test) {
    EXPECT_EQ(kit_testing::ReadBytes("KELPA" + std::to_string(test) + ".KI"), std::to_string(test));
  }
}

TEST_F(Confined, TheNetworkIsLoopbackOfItsOwn) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const RunnerRun run = Run({}, {"connect", std::to_string(ntohs(address.sin_port))});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(DetailOf(Details(), "exit-code"), "3") << "it connected";
  pollfd waiting{listener, POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 0), 0) << "a connection reached the host's listener";
  close(listener);
}

TEST_F(Confined, MemoryBeyondTheLimitStopsTheRunWithoutAnswer) {
  const RunnerRun run = Run({"--memory=32"}, {"touch-memory", "2048"}, 1, "50");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Status(), "memory-limit");
  EXPECT_TRUE(run.progress.ends_with("  memory limit\r\n")) << run.progress;
  EXPECT_FALSE(HasAnswer());
  EXPECT_NE(DetailOf(Details(), "message"), "");
}

// Each way past the memory limit, confined and not: a program that keeps its memory is stopped
// while it runs; one whose peak comes and goes in a millisecond or two, between two looks as a
// rule, is found by its peak when it ends. Either way the record says so in the same words and
// the answer written before does not count. A peak under the limit keeps its answer, so the
// answer's absence above is the limit's doing.
TEST_F(Confined, EachWayPastTheMemoryLimitIsRecordedAndCostsTheAnswer) {
  struct Case {
    int limit_mib;
    std::vector<std::string> mode;
    const char* status;
  };
  const Case cases[] = {
      {32, {"touch-and-hold", "48"}, "memory-limit"},
      {4, {"answer-and-peak", "kelpa.ki", kJuryAnswer, "4"}, "memory-limit"},
      {32, {"answer-and-peak", "kelpa.ki", kJuryAnswer, "4"}, "ok"},
  };
  for (const bool unconfined : {false, true}) {
    for (const Case& c : cases) {
      const std::string memory = "--memory=" + std::to_string(c.limit_mib);
      std::vector<std::string> options = {memory};
      if (unconfined) options.push_back("--unconfined");
      const std::string label = memory + " " + c.mode[0] + (unconfined ? " unconfined" : "");
      const RunnerRun run = Run(options, c.mode, 1, "50");
      EXPECT_EQ(run.status, 0) << label;
      EXPECT_EQ(Status(), c.status) << label;
      if (std::string_view(c.status) == "ok") {
        EXPECT_EQ(kit_testing::ReadBytes("KELPA1.KI"), kJuryAnswer) << label;
        continue;
      }
      EXPECT_FALSE(HasAnswer()) << label;
      EXPECT_EQ(DetailOf(Details(), "message"), MemoryMessage(c.limit_mib)) << label;
      EXPECT_TRUE(run.progress.ends_with("  memory limit\r\n")) << label << ": " << run.progress;
    }
  }
}

TEST_F(Confined, TheProgramHasExactlyItsNumberOfTasks) {
  // The program itself is one of them; the box's own processes are none.
  struct Case {
    const char* processes;
    const char* mode;
    const char* more;
  } cases[] = {
      {"--processes=8", "fork-many", "7"},
      {"--processes=8", "thread-many", "7"},
      {"--processes=1", "fork-many", "0"},
      {"--processes=1", "thread-many", "0"},
  };
  for (const Case& c : cases) {
    const RunnerRun run = Run({c.processes}, {c.mode, "100"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(DetailOf(Details(), "exit-code"), c.more) << c.processes << " " << c.mode;
  }
  // The default: the program runs alone.
  Run({}, {"fork-many", "100"});
  EXPECT_EQ(DetailOf(Details(), "exit-code"), "0") << "a second process started by default";
}

// A last argument, ignored by the test program, that tells this test run's processes from those
// of another run of the tests on the same machine.
std::string RunMark() { return "run-" + std::to_string(getpid()); }

// True when some process on the machine runs the test program in `mode`, started by this run.
bool TestProgramRunsIn(const std::string& mode) {
  // Every process descends from the first one.
  for (const process::ProcessSample& sample : process::ProcessTable(1, true).Members()) {
    const std::string command = process::CommandLine(sample.pid);
    if (command.find("runner_test_program " + mode) != std::string::npos &&
        command.find(RunMark()) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(Confined, ADaemonDiesWithTheRunAndItsTimeCounts) {
  const RunnerRun run = Run({"--processes=3"}, {"daemon", "400", RunMark()}, 1, "50");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Status(), "ok");
  EXPECT_FALSE(TestProgramRunsIn("daemon")) << "the daemon outlived the runner";
  EXPECT_GE(DetailNumberOf(Details(), "cpu-ms"), 200) << Details();
}

TEST_F(Confined, OutputBeyondTheLimitLeavesNoAnswer) {
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"write-big", "8", "kelpa.ki"},
        std::vector<std::string>{"many-files", "8"}}) {
    const RunnerRun run = Run({"--output=2"}, mode);
    EXPECT_EQ(run.status, 0) << mode[0];
    EXPECT_EQ(Status(), "output-limit") << mode[0] << "\n" << Details();
    EXPECT_FALSE(HasAnswer()) << mode[0];
  }
}

TEST_F(Confined, TheProgramCannotSignalTheRunner) {
  const RunnerRun run = Run({}, {"kill-others", "kelpa.ki"}, 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(kit_testing::OutcomesOf(run.progress), "test  1: ok\r\ntest  2: ok\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA2.KI"), "still here\n");
}

TEST_F(Confined, NothingHoldsMemoryOutsideTheProgramsOwnPages) {
  struct Case {
    std::vector<std::string> mode;
    const char* what;
  };
  const Case cases[] = {
      {{"write-file", "/planted"}, "a file under the box's root"},
      {{"write-file", "/dev/planted"}, "a file under /dev"},
      {{"outside", "sysv-shm"}, "System V shared memory"},
      {{"outside", "sysv-msg"}, "a System V message queue"},
      {{"outside", "sysv-sem"}, "System V semaphores"},
      {{"outside", "posix-mq"}, "a POSIX message queue"},
      {{"outside", "memfd"}, "a memory file"},
      {{"outside", "memfd-secret"}, "a secret memory file"},
      {{"outside", "socket"}, "a socket"},
      {{"outside", "socketpair"}, "a pair of sockets"},
      {{"outside", "pipe-size"}, "an enlarged pipe"},
      {{"outside", "vmsplice"}, "pages handed to a pipe"},
      {{"outside", "xattr"}, "extended attributes"},
      {{"outside", "inotify"}, "watches on files"},
      {{"outside", "record-locks"}, "record locks"},
  };
  for (const Case& c : cases) {
    const RunnerRun run = Run({"--processes=4"}, c.mode);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(DetailOf(Details(), "exit-code"), "3") << c.what << ": the program got it";
  }
  // The working directory stays the program's to write.
  Run({}, {"write-file", "scratch"});
  EXPECT_EQ(DetailOf(Details(), "exit-code"), "0");
}

TEST_F(Confined, MemoryIsJudgedByWhatTheProgramHolds) {
  // A recursion of about 100 MiB: the stack is as large as the memory limit.
  Run({"--memory=256"}, {"recurse", "100"}, 1, "50");
  EXPECT_EQ(Status(), "ok") << Details();
  // Eight threads whose default stacks are as large too: the address-space backstop leaves room.
  Run({"--memory=256", "--processes=9"}, {"thread-many", "8"}, 1, "50");
  EXPECT_EQ(DetailOf(Details(), "exit-code"), "8") << Details();
  // Asked for and touched: the memory limit, not a refused request that looks like a crash.
  Run({"--memory=128"}, {"touch-memory", "600"}, 1, "50");
  EXPECT_EQ(Status(), "memory-limit") << Details();
  EXPECT_EQ(DetailOf(Details(), "message"), MemoryMessage(128));
  EXPECT_FALSE(HasAnswer());
}

TEST_F(Confined, ASharedMappingCannotBeHandedDownForksByDefault) {
  // The one task may not fork: no process is left to hold the mapping unseen.
  Run({"--memory=64"}, {"shared-chain", "48", "4"}, 1, "50");
  EXPECT_EQ(DetailOf(Details(), "exit-code"), "3") << Details();
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.ERR"), "fork refused, 48 MiB held\n");
}

TEST_F(Confined, PagesSharedAfterAForkCountOnce) {
  // 40 MiB held by four processes at once would be 160 MiB counted once per process.
  Run({"--memory=64", "--processes=4"}, {"share-after-fork", "40", "3"}, 1, "50");
  EXPECT_EQ(Status(), "ok") << Details();
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.ERR"), "touched 40 MiB, shared with 3 children\n");
  EXPECT_GE(DetailNumberOf(Details(), "memory-kib"), 40 * 1024) << Details();
  EXPECT_LT(DetailNumberOf(Details(), "memory-kib"), 64 * 1024) << Details();
}

TEST_F(Confined, TheWatchStopsAProgramThatHoldsMoreThanItsLimit) {
  // The program would hold its memory until the wall-clock limit: only the live watch ends it.
  Run({"--memory=32", "--wall=100"}, {"touch-and-hold", "64"}, 1, "50");
  EXPECT_EQ(Status(), "memory-limit") << Details();
  EXPECT_EQ(DetailOf(Details(), "signal"), "9");
  EXPECT_EQ(DetailOf(Details(), "message"), MemoryMessage(32));
  EXPECT_LT(DetailNumberOf(Details(), "wall-ms"), 10'000) << Details();
}

// Memory that no process's own line shows: the threads of a process whose main thread has ended,
// and a shared mapping filled through a window that grows and shrinks, with the default of one
// task too. Each holds more than the limit while it runs and is stopped at it.
TEST_F(Confined, MemoryOutOfSightOfAProcesssOwnLineCounts) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> mode;
    const char* what;
  };
  const Case cases[] = {
      {{"--processes=2"}, {"zombie-leaders", "0", "48", "-1"}, "a thread whose leader ended"},
      {{"--processes=8"}, {"zombie-leaders", "3", "8", "1000"}, "three such processes at once"},
      {{}, {"shared-window", "64", "4", "chunks"}, "a shared mapping a chunk at a time"},
      {{}, {"shared-window", "64", "4", "grow"}, "a shared mapping grown from its start"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = {"--memory=16", "--wall=30"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    Run(options, c.mode, 1, "50");
    EXPECT_EQ(Status(), "memory-limit") << c.what << "\n" << Details();
  }
}

// Names in the box's file system hold the kernel's memory though no block of data: each counts
// against the output limit, so that folders, empty files and hard links cannot fill the memory.
TEST_F(Confined, NamesInTheBoxsFileSystemCountAgainstTheOutput) {
  for (const char* kind : {"folder", "file", "link"}) {
    Run({"--output=2"}, {"many-names", kind, "4096"});
    EXPECT_EQ(Status(), "output-limit") << kind << "\n" << Details();
    Run({"--output=2"}, {"many-names", kind, "100"});
    EXPECT_EQ(Status(), "ok") << kind << "\n" << Details();
  }
  // Names held while the program goes on are watched as they are made: stopped at the output
  // limit long before the wall clock, and long before a hundred thousand.
  Run({"--output=2", "--wall=100"}, {"many-names", "folder", "100000", "hold"});
  EXPECT_EQ(Status(), "output-limit") << Details();
  EXPECT_LT(DetailNumberOf(Details(), "wall-ms"), 5000) << Details();
}

TEST_F(Confined, ALinkInPlaceOfTheAnswerIsNoAnswer) {
  struct Case {
    const char* kind;
    std::string target;
  };
  const Case cases[] = {
      {"symbolic", Absolute("tests/KELPA1.KI")}, {"symbolic", "/etc/passwd"}, {"hard", "kelpa.be"}};
  for (const Case& c : cases) {
    const RunnerRun run = Run({}, {"link", c.kind, c.target, "kelpa.ki"});
    EXPECT_EQ(run.status, 0) << c.kind;
    EXPECT_EQ(DetailOf(Details(), "exit-code"), "0") << c.kind << " " << c.target;
    EXPECT_FALSE(HasAnswer()) << c.kind << " " << c.target;
  }
}

TEST_F(Confined, CpuInAThreadOrAnotherSessionIsCountedAndStopped) {
  for (const char* mode : {"thread-burn", "session-burn"}) {
    Run({"--processes=2"}, {mode, "300", RunMark()}, 1, "50");
    EXPECT_EQ(Status(), "ok") << mode;
    EXPECT_GE(DetailNumberOf(Details(), "cpu-ms"), 290) << mode;
    Run({"--processes=2"}, {mode, "-1", RunMark()}, 1, "3");
    EXPECT_EQ(Status(), "time-limit") << mode;
    EXPECT_EQ(Marker(), -1) << mode;
    EXPECT_FALSE(TestProgramRunsIn(mode)) << mode;
  }
}

TEST_F(Confined, CallsThatWouldWeakenTheBoxFail) {
  const RunnerRun run = Run({}, {"escape"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(DetailOf(Details(), "exit-code"), "3") << "a call that weakens the box worked";
}

TEST_F(Confined, TheBoxDiesWithTheRunner) {
  process::StartRequest request;
  request.command = {TIMING_RUNNER,       "KELPA", "tests",  "1", "100",
                     RUNNER_TEST_PROGRAM, "sleep", RunMark()};
  const process::Started runner = process::Start(request);
  ASSERT_GT(runner.pid, 0);
  for (int look = 0; look < 200 && !TestProgramRunsIn("sleep"); ++look) usleep(10'000);
  ASSERT_TRUE(TestProgramRunsIn("sleep")) << "the program never started";
  process::Kill(runner.pid);
  process::WaitToEnd(runner.pid);
  for (int look = 0; look < 200 && TestProgramRunsIn("sleep"); ++look) usleep(10'000);
  EXPECT_FALSE(TestProgramRunsIn("sleep")) << "the box outlived its runner";
}

// The processes whose command line holds `mark`: a runner, its bubblewrap, its keeper, a test's
// init and the program all carry the program's arguments.
std::vector<pid_t> ProcessesMarked(const std::string& mark) {
  std::vector<pid_t> marked;
  for (const process::ProcessSample& sample : process::ProcessTable(1, true).Members()) {
    if (process::CommandLine(sample.pid).find(mark) != std::string::npos) {
      marked.push_back(sample.pid);
    }
  }
  return marked;
}

// True once the box's program runs in `mode` (its command in the box starts so) for `mark`.
bool ProgramRuns(const std::string& mode, const std::string& mark) {
  for (const pid_t pid : ProcessesMarked(mark)) {
    if (process::CommandLine(pid).starts_with("/box/program " + mode)) return true;
  }
  return false;
}

// Waits up to `patience` until `done` holds; whether it does.
bool Within(std::chrono::milliseconds patience, const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    usleep(5'000);
  }
  return true;
}

// A runner killed at any moment takes its whole box with it within a second: while it makes the
// box (bubblewrap setting itself up, the keeper starting), while a test runs, and while a test's
// world ends after its report.
TEST_F(Confined, NothingOfABoxLivesASecondAfterItsRunnerIsKilled) {
  using std::chrono::milliseconds;
  int tries = 0;
  const auto start = [&](const std::vector<std::string>& mode, std::string& mark) {
    mark = RunMark() + "-try-" + std::to_string(++tries);
    process::StartRequest request;
    request.command = {TIMING_RUNNER, "KELPA", "tests", "2", "100", RUNNER_TEST_PROGRAM};
    request.command.insert(request.command.end(), mode.begin(), mode.end());
    request.command.push_back(mark);
    return process::Start(request).pid;
  };
  const auto killed_leaves_nothing = [](pid_t runner, const std::string& mark) {
    process::Kill(runner);
    process::WaitToEnd(runner);
    return Within(milliseconds{1000}, [&] { return ProcessesMarked(mark).empty(); });
  };
  std::string mark;
  // Bubblewrap starts about a millisecond after the runner, and sets itself up for a few more.
  std::vector<int> delays_us;
  for (int delay_us = 0; delay_us <= 3000; delay_us += 100) delays_us.push_back(delay_us);
  for (int delay_us = 4000; delay_us <= 10'000; delay_us += 2000) delays_us.push_back(delay_us);
  for (const int delay_us : delays_us) {
    const pid_t runner = start({"sleep"}, mark);
    ASSERT_GT(runner, 0);
    usleep(static_cast<useconds_t>(delay_us));
    EXPECT_TRUE(killed_leaves_nothing(runner, mark)) << "killed " << delay_us << " us after start";
  }
  for (int delay_ms = 0; delay_ms < 4; ++delay_ms) {
    const pid_t runner = start({"sleep"}, mark);
    ASSERT_TRUE(Within(milliseconds{10'000}, [&] { return ProgramRuns("sleep", mark); }));
    usleep(static_cast<useconds_t>(delay_ms) * 2000);
    EXPECT_TRUE(killed_leaves_nothing(runner, mark)) << "killed during a test";
  }
  // The room of a test that made many names takes the kernel a while to free once it ended.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const pid_t runner = start({"names", "30000"}, mark);
    ASSERT_TRUE(Within(milliseconds{10'000}, [&] { return ProgramRuns("names", mark); }));
    Within(milliseconds{10'000}, [&] { return !ProgramRuns("names", mark); });
    EXPECT_TRUE(killed_leaves_nothing(runner, mark)) << "killed while a test's world ended";
  }
}

// A runner killed where nothing could end its box at once left a process of its box's user in
// the box's group (where there is one): the next runner on any box ends it, when no runner holds
// that box.
TEST_F(Confined, TheNextRunnerOnAnyBoxEndsWhatAKilledRunnerLeftInABoxNobodyHolds) {
  if (!process::RunsAsRoot()) GTEST_SKIP() << "only root runs boxes as users of their own";
  const int left_box = kit_testing::OwnLeftBoxNumber();
  if (box_number::BoxIsHeld(left_box)) GTEST_SKIP() << "box " << left_box << " is in use";
  const cgroup::KitPlace place = cgroup::ChooseKitPlace(cgroup::FindHierarchy(), std::nullopt);
  const std::string group =
      place.parent.empty() ? "" : place.parent + "/grading-kit/box-" + std::to_string(left_box);
  process::StartRequest left;
  left.command = {"/bin/sleep", "60"};
  left.identity = process::Identity{60000u + static_cast<unsigned>(left_box),
                                    60000u + static_cast<unsigned>(left_box)};
  if (!group.empty()) {
    // A folder an earlier try of this test left behind serves as well as a new one.
    for (const std::string& folder : {place.parent + "/grading-kit", group, group + "/keeper"}) {
      const int error = process::MakeFolder(folder);
      ASSERT_TRUE(error == 0 || error == EEXIST) << folder << ": " << std::strerror(error);
    }
    left.group_handle = process::OpenControlFile(group + "/keeper/cgroup.procs");
  }
  const process::Started leftover = process::Start(left);
  process::CloseHandle(left.group_handle);
  ASSERT_GT(leftover.pid, 0);

  const RunnerRun run = Run({}, {"exit", "0"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const bool ended = Within(std::chrono::milliseconds{1000},
                            [&] { return process::ReapIfEnded(leftover.pid).has_value(); });
  EXPECT_TRUE(ended) << "the leftover still runs";
  if (!ended) {
    process::Kill(leftover.pid);
    process::WaitToEnd(leftover.pid);
  }
  if (!group.empty()) {
    // Any runner that starts meanwhile may be the one that ends the leftover; it removes the
    // group a moment after the leftover died.
    EXPECT_TRUE(Within(std::chrono::milliseconds{1000}, [&] { return !fs::exists(group); }))
        << "its group is still there; the runner said: " << run.errors;
  }
}

TEST_F(Confined, TheProgramsStandardErrorIsKeptAndEndsInItsTail) {
  std::string all;
  for (int line = 1; line <= 2000; ++line) all += "line " + std::to_string(line) + "\n";
  Run({}, {"shout", "2000"});
  EXPECT_EQ(Status(), "signal");
  EXPECT_EQ(DetailOf(Details(), "signal"), "11");
  EXPECT_EQ(Marker(), 139);
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.ERR"), all.substr(all.size() - 4096));
}

TEST_F(Confined, AProgramThatWritesItsStandardErrorWithoutEndIsStoppedAtALimit) {
  Run({"--wall=10"}, {"shout", "-1"}, 1, "5");
  const std::string status = Status();
  EXPECT_TRUE(status == "wall-limit" || status == "time-limit") << Details();
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.ERR").size(), 4096u);
}

TEST_F(Confined, TheRunnersOwnCpuStaysSmallUnderAFloodOfStandardError) {
  process::StartRequest request;
  request.command = {TIMING_RUNNER,       "KELPA",   "tests", "1", "100",
                     RUNNER_TEST_PROGRAM, "trickle", "2000"};
  const process::Started runner = process::Start(request);
  ASSERT_GT(runner.pid, 0);
  // The runner's own time, without its children's, at the last look before it ended.
  std::int64_t ticks = 0;
  for (;;) {
    if (process::ReapIfEnded(runner.pid)) break;
    for (const process::ProcessSample& sample : process::ProcessTable(runner.pid, true).Members()) {
      if (sample.pid == runner.pid) ticks = sample.own_ticks;
    }
    usleep(20'000);
  }
  EXPECT_EQ(Status(), "ok") << Details();
  const std::int64_t runner_ms = ticks * 1000 / process::TicksPerSecond();
  // A wake for every byte would cost most of the program's two seconds.
  EXPECT_LT(runner_ms, 300) << "the runner used " << runner_ms << " ms of CPU";
}

TEST_F(Confined, APythonProgramRunsWithTheBoxsPython) {
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3 here";
  kit_testing::WriteBytes("solve.py",
                          "import sys\n"
                          "data = open('kelpa.be', 'rb').read()\n"
                          "open('kelpa.ki', 'wb').write(data)\n"
                          "sys.stderr.write('read ' + str(len(data)) + '\\n')\n");
  std::vector<std::string> argv = {TIMING_RUNNER, "KELPA", "tests", "1", "50", "./solve.py"};
  const kit_testing::ChildRun run =
      kit_testing::RunChild(argv, fs::current_path().string(), Absolute("progress.out"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Status(), "ok") << Details() << kit_testing::ReadBytes("KELPA1.ERR");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.KI"), "5 2\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.ERR"), "read 5\n");
}

TEST_F(Confined, UsageErrorsAndAMachineWithoutBoxesStopBeforeAnyTest) {
  struct Case {
    std::vector<std::string> argv;
    int status;
  };
  const Case cases[] = {
      {{TIMING_RUNNER, "--memory=abc", "KELPA", "tests", "1", "10", "true"}, 64},
      {{TIMING_RUNNER, "KELPA", "tests", "1", "1.5", "true"}, 64},
      {{TIMING_RUNNER, "KELPA", "tests", "1", "10", "./no_such_program"}, 64},
      {{TIMING_RUNNER, "KELPA", "tests", "1", "10", "no_such_program_anywhere"}, 64},
      // No bubblewrap to be found: the runner never falls back to running unconfined.
      {{"/usr/bin/env", "PATH=/no/such/directory", TIMING_RUNNER, "KELPA", "tests", "1", "10",
        "/bin/true"},
       69},
  };
  for (const Case& c : cases) {
    const kit_testing::ChildRun run =
        kit_testing::RunChild(c.argv, fs::current_path().string(), Absolute("progress.out"));
    EXPECT_EQ(run.status, c.status) << c.argv[1];
    EXPECT_EQ(kit_testing::ReadBytes("progress.out"), "") << c.argv[1];
    EXPECT_FALSE(fs::exists("KELPA1.STP")) << c.argv[1];
  }
}

}  // namespace
}  // namespace runner
