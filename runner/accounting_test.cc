// What the runner counts, end to end with the real timing_runner: CPU time hidden in children
// that nobody waits for (SIGCHLD ignored, or SA_NOCLDWAIT; one after another, or four at once) is
// counted and stopped where the box has a control group, and refused with the default of one task
// where it has none (an unprivileged user without a delegated folder), with the warning and
// "accounting: processes" when more tasks are allowed; without a group the estimate of the memory
// sees what no process's own line shows. The unprivileged cases drop to a user of
// their own (nobody), with a hand-made delegation for the delegated case. Runners killed in their
// first milliseconds leave nothing once the next runner on their box has started; a runner stopped
// by SIGINT or SIGTERM ends its box and removes its group before it dies of the signal. A runner
// started as root where no cgroup v2 hierarchy is mounted (unmounted in a mount namespace of the
// test's own) ends every process of its box's user before it starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "box_number/box_claim.h"
#include "cgroup/box_group.h"
#include "cgroup/hierarchy.h"
#include "process/control_files.h"
#include "process/process.h"
#include "process/this_process.h"
#include "runner/box_run.h"
#include "testing/file_bytes.h"
#include "testing/own_box.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The runner's exit status for a box number that another runner holds.
constexpr int kBoxBusy = 75;

// The user the unprivileged cases run as.
constexpr uid_t kUnprivileged = 65534;

std::string DetailOf(const std::string& details, const std::string& key) {
  std::istringstream lines(details);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
  }
  return "";
}

long NumberOf(const std::string& text) {
  try {
    return std::stol(text);
  } catch (const std::exception&) {
    return -1;
  }
}

// What the program says it burnt: "burnt N ms in children".
long BurntOf(const std::string& error_tail) {
  const std::string key = "burnt ";
  const std::size_t at = error_tail.find(key);
  return at == std::string::npos ? -1 : NumberOf(error_tail.substr(at + key.size()));
}

// A box number of this test run's own, so that runs of the tests side by side do not meet.
int OwnBox() { return kit_testing::OwnBoxNumber(); }

struct RunnerRun {
  int status = -1;
  std::string error;  // the runner's standard error
};

// Where the run happens, with the test input, readable and writable by the unprivileged user.
class Accounting : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory("tests");
    kit_testing::WriteBytes("tests/KELPA1.BE", "5 2\r\n");
    if (process::RunsAsRoot()) {
      for (const std::string name : {".", "tests", "tests/KELPA1.BE"}) {
        ASSERT_EQ(chown(name.c_str(), kUnprivileged, kUnprivileged), 0) << name;
      }
    }
  }

  // Runs timing_runner on one KELPA test; as `user` when given, and first joining the group whose
  // cgroup.procs `group_handle` is, when given.
  RunnerRun Run(std::vector<std::string> options, const std::vector<std::string>& mode,
                const std::string& limit = "50", std::optional<uid_t> user = std::nullopt,
                int group_handle = -1) {
    for (const char* name : {"KELPA1.RUN", "KELPA1.ERR", "KELPA1.STP", "runner.err"}) {
      fs::remove(name);
    }
    std::vector<std::string> command = {TIMING_RUNNER, "--box=" + std::to_string(OwnBox())};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"KELPA", "tests", "1", limit, RUNNER_TEST_PROGRAM});
    command.insert(command.end(), mode.begin(), mode.end());
    process::StartRequest request;
    request.command = command;
    request.output = process::OpenOutputFile("runner.out");
    request.error = process::OpenOutputFile("runner.err");
    if (user) request.identity = process::Identity{*user, *user};
    request.group_handle = group_handle;
    const process::Started started = process::Start(request);
    process::CloseHandle(request.output);
    process::CloseHandle(request.error);
    EXPECT_EQ(started.exec_error, 0);
    const std::optional<process::Ended> ended = process::WaitToEnd(started.pid);
    RunnerRun run;
    if (ended && !ended->signalled) run.status = ended->code;
    run.error = kit_testing::ReadBytes("runner.err");
    return run;
  }

  std::string Details() { return kit_testing::ReadBytes("KELPA1.RUN"); }
  std::string Detail(const std::string& key) { return DetailOf(Details(), key); }

  // Skips the test where the runner gets no control group as root.
  void RequireGroup() {
    const RunnerRun probe = Run({}, {"exit", "0"});
    if (probe.status == 69) GTEST_SKIP() << "no box can be made on this machine";
    if (Detail("accounting") != "control-group") {
      GTEST_SKIP() << "the runner gets no control group here: " << probe.error;
    }
  }

  void RequireRootAndBoxes() {
    if (!process::RunsAsRoot()) GTEST_SKIP() << "dropping to another user needs root";
    if (Run({}, {"exit", "0"}).status == 69) GTEST_SKIP() << "no box can be made on this machine";
  }

  const kit_testing::ScratchDirectory directory_;
};

struct HiddenCase {
  const char* mode;  // one child after another, or four at once
  const char* how;   // SIGCHLD ignored, or SA_NOCLDWAIT
};
constexpr HiddenCase kHiddenCases[] = {{"hidden-chain", "ignore"},
                                       {"hidden-chain", "nocldwait"},
                                       {"hidden-parallel", "ignore"},
                                       {"hidden-parallel", "nocldwait"}};

TEST_F(Accounting, WithAGroupCpuInChildrenNobodyWaitsForIsCountedAndStopped) {
  RequireGroup();
  for (const HiddenCase& c : kHiddenCases) {
    const std::string name = std::string(c.mode) + " " + c.how;
    const RunnerRun run = Run({"--processes=5"}, {c.mode, "800", c.how});
    EXPECT_EQ(run.status, 0) << name << ": " << run.error;
    EXPECT_EQ(Detail("status"), "ok") << name;
    EXPECT_EQ(Detail("accounting"), "control-group") << name;
    const long burnt = BurntOf(kit_testing::ReadBytes("KELPA1.ERR"));
    EXPECT_EQ(burnt, 800) << name;
    // Each child burns its share as the program's own CPU clock measures it.
    EXPECT_GE(NumberOf(Detail("cpu-ms")), burnt) << name << "\n" << Details();
    // More than the limit of 0.3 s, however it is spread.
    Run({"--processes=5"}, {c.mode, "3000", c.how}, "3");
    EXPECT_EQ(Detail("status"), "time-limit") << name << "\n" << Details();
    EXPECT_EQ(BurntOf(kit_testing::ReadBytes("KELPA1.ERR")), -1) << name << ": it was not stopped";
  }
}

TEST_F(Accounting, WithoutAGroupTheDefaultOfOneTaskRefusesTheChildren) {
  RequireRootAndBoxes();
  for (const HiddenCase& c : kHiddenCases) {
    const std::string name = std::string(c.mode) + " " + c.how;
    const RunnerRun run = Run({}, {c.mode, "800", c.how}, "50", kUnprivileged);
    EXPECT_EQ(run.status, 0) << name << "\n" << run.error;
    EXPECT_EQ(run.error, "") << name;
    EXPECT_EQ(Detail("status"), "exit") << name;
    EXPECT_EQ(Detail("exit-code"), "3") << name;
    EXPECT_EQ(Detail("accounting"), "processes") << name;
    EXPECT_EQ(kit_testing::ReadBytes("KELPA1.ERR"), "fork refused after 0 ms in children\n")
        << name;
  }
}

TEST_F(Accounting, WithoutAGroupMoreTasksAreWarnedOfAndRecorded) {
  RequireRootAndBoxes();
  const RunnerRun run =
      Run({"--processes=5"}, {"hidden-chain", "100", "ignore"}, "50", kUnprivileged);
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.error,
            "timing_runner: no control group for the boxes (the group " +
                cgroup::FindHierarchy().own_group +
                " is not delegated to this user): with --processes above 1, the CPU time of "
                "children that nobody waits for is not counted, and memory shared down forks "
                "counts at its whole mapped size (accounting: processes)\n");
  EXPECT_EQ(Detail("status"), "ok");
  EXPECT_EQ(Detail("accounting"), "processes");
}

// Without a group a shared mapping handed down forks, each link filling a piece and leaving once
// its child has it, is in no process's resident size but one piece: its mapped size counts, once.
TEST_F(Accounting, WithoutAGroupAMappingSharedDownForksCountsOnce) {
  RequireRootAndBoxes();
  const struct {
    const char* mebibytes;
    const char* status;
  } cases[] = {{"120", "memory-limit"}, {"16", "ok"}};
  for (const auto& c : cases) {
    Run({"--memory=64", "--processes=4"}, {"shared-pieces", c.mebibytes, "8"}, "50", kUnprivileged);
    EXPECT_EQ(Detail("accounting"), "processes") << Details();
    EXPECT_EQ(Detail("status"), c.status) << c.mebibytes << " MiB\n" << Details();
  }
  EXPECT_GE(NumberOf(Detail("memory-kib")), 16 * 1024) << "the 16 MiB held counted";
}

// Without a group, and for a runner that may not look behind a mapping (not root), the estimate
// still sees memory that no process's own line shows: the threads of a process whose main thread
// has ended, and a shared mapping filled a chunk at a time through a window, with one task.
TEST_F(Accounting, WithoutAGroupTheEstimateSeesMemoryOutOfSightOfAProcesssLine) {
  RequireRootAndBoxes();
  const struct {
    const char* processes;
    std::vector<std::string> mode;
    const char* what;
  } cases[] = {
      {"8", {"zombie-leaders", "3", "8", "1000"}, "three processes whose main thread ended"},
      {"1", {"shared-window", "64", "4", "chunks"}, "a shared mapping a chunk at a time"},
  };
  for (const auto& c : cases) {
    Run({"--memory=16", std::string("--processes=") + c.processes, "--wall=30"}, c.mode, "50",
        kUnprivileged);
    EXPECT_EQ(Detail("memory-accounting"), "estimate") << c.what << "\n" << Details();
    EXPECT_EQ(Detail("status"), "memory-limit") << c.what << "\n" << Details();
  }
}

// A folder of the hierarchy delegated by hand to the unprivileged user, as a service manager
// would: the folder and its cgroup.procs, cgroup.subtree_control and cgroup.threads are the
// user's, and the runner starts inside it.
class Delegation {
 public:
  explicit Delegation(const std::string& mount)
      : folder_(mount + "/kit-delegation-" + std::to_string(getpid())) {
    made_ = process::MakeFolder(folder_) == 0;
    for (const char* name : {"", "/cgroup.procs", "/cgroup.subtree_control", "/cgroup.threads"}) {
      made_ = made_ && chown((folder_ + name).c_str(), kUnprivileged, kUnprivileged) == 0;
    }
    entry_ = process::OpenControlFile(folder_ + "/cgroup.procs");
  }
  ~Delegation() {
    process::CloseHandle(entry_);
    process::CloseHandle(leaf_entry_);
    if (!leaf_.empty()) process::RemoveFolder(leaf_);
    process::RemoveFolder(folder_);
  }
  bool made() const { return made_ && entry_ >= 0; }
  int entry() const { return entry_; }
  const std::string& folder() const { return folder_; }

  // What the user does to hand on the controllers that the folder is offered, as the kernel's
  // rules of delegation want: its own processes into a leaf of the folder (a folder with
  // processes of its own enables no controller below it), then the controllers enabled in the
  // folder. Returns the leaf's cgroup.procs; -1 when it cannot be made.
  int HandOnControllers() {
    leaf_ = folder_ + "/jury";
    if (process::MakeFolder(leaf_) != 0) return -1;
    for (const char* name : {"", "/cgroup.procs"}) {
      if (chown((leaf_ + name).c_str(), kUnprivileged, kUnprivileged) != 0) return -1;
    }
    std::string enable;
    const std::string offered =
        process::ReadControlFile(folder_ + "/cgroup.controllers").value_or("");
    for (const char* controller : {"memory", "pids"}) {
      if (offered.find(controller) != std::string::npos) enable += std::string(" +") + controller;
    }
    if (!enable.empty() &&
        process::WriteControlFile(folder_ + "/cgroup.subtree_control", enable.substr(1)) != 0) {
      return -1;
    }
    leaf_entry_ = process::OpenControlFile(leaf_ + "/cgroup.procs");
    return leaf_entry_;
  }

 private:
  std::string folder_;
  bool made_ = false;
  int entry_ = -1;
  std::string leaf_;
  int leaf_entry_ = -1;
};

TEST_F(Accounting, AUserInADelegatedFolderGetsAGroupAndNamesItWithCgroup) {
  RequireRootAndBoxes();
  const cgroup::Hierarchy hierarchy = cgroup::FindHierarchy();
  if (hierarchy.mount.empty()) GTEST_SKIP() << "no cgroup v2 hierarchy here";
  const Delegation delegation(hierarchy.mount);
  ASSERT_TRUE(delegation.made()) << delegation.folder();
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--processes=5"},
        std::vector<std::string>{"--processes=5", "--cgroup=" + delegation.folder()}}) {
    const std::string name = options.back();
    const RunnerRun run =
        Run(options, {"hidden-parallel", "800", "ignore"}, "50", kUnprivileged, delegation.entry());
    EXPECT_EQ(run.status, 0) << name << "\n" << run.error;
    EXPECT_EQ(run.error, "") << name;
    EXPECT_EQ(Detail("accounting"), "control-group") << name;
    EXPECT_GE(NumberOf(Detail("cpu-ms")), 800) << name << "\n" << Details();
    // The runner removed its groups: the delegated folder is empty again.
    EXPECT_FALSE(fs::exists(delegation.folder() + "/grading-kit")) << name;
  }
}

// A user runs the runner in a leaf of its delegated folder and names the folder: the kernel's
// memory controller, where the hierarchy offers it, counts and limits the box's memory.
TEST_F(Accounting, AUserWhoseDelegatedFolderHandsOnTheMemoryControllerHasTheKernelCountIt) {
  RequireRootAndBoxes();
  const cgroup::Hierarchy hierarchy = cgroup::FindHierarchy();
  if (hierarchy.mount.empty()) GTEST_SKIP() << "no cgroup v2 hierarchy here";
  Delegation delegation(hierarchy.mount);
  ASSERT_TRUE(delegation.made()) << delegation.folder();
  const int leaf = delegation.HandOnControllers();
  ASSERT_GE(leaf, 0) << delegation.folder();
  const bool offered = process::ReadControlFile(delegation.folder() + "/cgroup.controllers")
                           .value_or("")
                           .find("memory") != std::string::npos;
  const RunnerRun run = Run({"--memory=64", "--cgroup=" + delegation.folder()},
                            {"touch-and-hold", "120"}, "50", kUnprivileged, leaf);
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(Detail("status"), "memory-limit") << Details();
  EXPECT_EQ(Detail("accounting"), "control-group") << Details();
  EXPECT_EQ(Detail("memory-accounting"), offered ? "memory-controller" : "estimate") << Details();
  if (offered) {
    EXPECT_EQ(Detail("message"),
              "the box's memory, counted by the kernel, passed the limit of 64 MiB");
    EXPECT_LE(NumberOf(Detail("memory-kib")), 64 * 1024) << Details();
  }
  EXPECT_FALSE(fs::exists(delegation.folder() + "/grading-kit"));
}

TEST_F(Accounting, AFolderThatCannotHoldTheBoxesStopsTheRun) {
  RequireRootAndBoxes();
  const cgroup::Hierarchy hierarchy = cgroup::FindHierarchy();
  if (hierarchy.mount.empty()) GTEST_SKIP() << "no cgroup v2 hierarchy here";
  const std::string elsewhere = hierarchy.mount + "/kit-elsewhere-" + std::to_string(getpid());
  ASSERT_EQ(process::MakeFolder(elsewhere), 0);
  // The user runs outside the folder: it could not move its boxes there.
  const RunnerRun run = Run({"--cgroup=" + elsewhere}, {"exit", "0"}, "50", kUnprivileged);
  process::RemoveFolder(elsewhere);
  EXPECT_EQ(run.status, 69);
  EXPECT_EQ(run.error, "timing_runner: --cgroup=" + elsewhere +
                           " cannot hold the boxes: " + "this process runs in " +
                           hierarchy.own_group + ", outside " + elsewhere + "\n");
  EXPECT_FALSE(fs::exists("KELPA1.RUN"));
  // Not a folder of the cgroup v2 hierarchy at all.
  const RunnerRun outside = Run({"--cgroup=/proc"}, {"exit", "0"});
  EXPECT_EQ(outside.status, 69);
  EXPECT_EQ(outside.error,
            "timing_runner: --cgroup=/proc cannot hold the boxes: /proc is not in "
            "the cgroup v2 hierarchy at " +
                hierarchy.mount + "\n");
}

// A regular file of at least `bytes` among the system's libraries, which every box sees, with
// its first `bytes` read (so that they are in memory, charged where this test runs).
std::optional<std::string> ReadLargeSystemFile(std::uintmax_t bytes) {
  for (const char* folder :
       {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"}) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      if (!entry.is_regular_file(error) || entry.file_size(error) < bytes) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::vector<char> block(bytes);
      if (file.read(block.data(), static_cast<std::streamsize>(bytes))) {
        return entry.path().string();
      }
    }
  }
  return std::nullopt;
}

TEST_F(Accounting, WithTheMemoryControllerEveryKindOfMemoryCounts) {
  RequireGroup();
  const cgroup::KitPlace place = cgroup::ChooseKitPlace(cgroup::FindHierarchy(), std::nullopt);
  const std::string offered =
      process::ReadControlFile(place.parent + "/cgroup.subtree_control").value_or("");
  if (offered.find("memory") == std::string::npos) {
    GTEST_SKIP() << "the memory controller is not enabled for the kit's folder here (it may sit "
                    "in a cgroup v1 hierarchy, which the kit leaves alone)";
  }
  struct Case {
    std::vector<std::string> mode;
    const char* what;
  } cases[] = {
      {{"shared-chain", "120", "4"}, "a shared mapping handed down forks"},
      {{"write-big", "120", "big"}, "a file in the box's memory file system"},
      {{"touch-and-hold", "120"}, "its own pages"},
  };
  for (const Case& c : cases) {
    Run({"--memory=64", "--output=256", "--processes=6"}, c.mode);
    EXPECT_EQ(Detail("status"), "memory-limit") << c.what << "\n" << Details();
    EXPECT_EQ(Detail("memory-accounting"), "memory-controller") << c.what;
    EXPECT_EQ(Detail("message"),
              "the box's memory, counted by the kernel, passed the limit of 64 MiB")
        << c.what;
    // The kernel's own peak of the program's group: it reached the limit, and a charge past it
    // fails. A process's own peak would pass it, since it also counts pages of the system's
    // libraries that the kernel charges to nobody in the box.
    const long kib = NumberOf(Detail("memory-kib"));
    EXPECT_GE(kib, 60 * 1024) << c.what;
    EXPECT_LE(kib, 64 * 1024) << c.what;
  }
  // And only what the box made counts: 32 MiB of a system file read before, mapped and read by
  // the program, are in its resident size but charged to no group of the box.
  const std::optional<std::string> file = ReadLargeSystemFile(32 << 20);
  if (!file) GTEST_SKIP() << "no system file of 32 MiB to map here";
  Run({"--memory=64"}, {"map-file", *file, "32"});
  EXPECT_EQ(Detail("status"), "ok") << Details();
  EXPECT_LT(NumberOf(Detail("memory-kib")), 16 * 1024) << Details();
}

// A last argument, ignored by the test program, that tells this test run's processes apart.
std::string RunMark() { return "killed-runner-" + std::to_string(getpid()); }

// Whether any process on the machine (a runner, bubblewrap, a keeper, the program) carries the
// mark.
bool SomethingOfTheRunsLeft() {
  for (const process::ProcessSample& sample : process::ProcessTable(1, true).Members()) {
    if (process::CommandLine(sample.pid).find(RunMark()) != std::string::npos) return true;
  }
  return false;
}

// A runner on this test run's box whose program sleeps, marked as this test run's.
// A runner whose program sleeps, on the test's own box number, or on the lowest free one.
process::Started StartSleepingRun(bool own_box = true) {
  process::StartRequest request;
  request.command = {TIMING_RUNNER};
  if (own_box) request.command.push_back("--box=" + std::to_string(OwnBox()));
  request.command.insert(request.command.end(),
                         {"KELPA", "tests", "1", "50", RUNNER_TEST_PROGRAM, "sleep", RunMark()});
  return process::Start(request);
}

TEST_F(Accounting, RunnersKilledInTheirFirstMillisecondsLeaveNothingForTheNextOne) {
  if (Run({}, {"exit", "0"}).status == 69) GTEST_SKIP() << "no box can be made on this machine";
  std::mt19937 random(static_cast<unsigned>(getpid()));
  std::uniform_int_distribution<int> microseconds(0, 15'000);
  for (int attempt = 0; attempt < 60; ++attempt) {
    const process::Started runner = StartSleepingRun();
    ASSERT_GT(runner.pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
    process::Kill(runner.pid);
    process::WaitToEnd(runner.pid);
    // The next runner on the box ends whatever the killed one left before it starts. The box's
    // number is free once the killed runner's last child, which may still be dying, is gone.
    int status = Run({}, {"exit", "0"}).status;
    for (int retry = 0; retry < 100 && status == kBoxBusy; ++retry) {
      std::this_thread::sleep_for(10ms);
      status = Run({}, {"exit", "0"}).status;
    }
    EXPECT_EQ(status, 0) << "after attempt " << attempt;
    EXPECT_FALSE(SomethingOfTheRunsLeft()) << "after attempt " << attempt;
  }
}

// A runner stopped while its program runs dies of the signal, as without a group, and leaves no
// folder of its box and no process of it behind: the next runner on the number finds nothing.
// It dies at once though another runner's box shares the kit's folder, which then stays.
TEST_F(Accounting, ARunnerStoppedBySigintOrSigtermRemovesItsGroup) {
  RequireGroup();
  const process::Started neighbour = StartSleepingRun(false);
  ASSERT_GT(neighbour.pid, 0);
  const cgroup::KitPlace place = cgroup::ChooseKitPlace(cgroup::FindHierarchy(), std::nullopt);
  const std::string box =
      place.parent + "/" + std::string(cgroup::kKitFolder) + "/box-" + std::to_string(OwnBox());
  const struct {
    void (*send)(pid_t);
    int signal_number;
  } cases[] = {{[](pid_t pid) { process::Interrupt(pid); }, SIGINT},
               {[](pid_t pid) { process::AskToEnd(pid); }, SIGTERM}};
  for (const auto& c : cases) {
    const process::Started runner = StartSleepingRun();
    ASSERT_GT(runner.pid, 0);
    // Stopped once the program sleeps in its leaf.
    bool running = false;
    for (int wait = 0; wait < 500 && !running; ++wait) {
      running = process::ReadControlFile(box + "/program/cgroup.procs").value_or("") != "";
      if (!running) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(running) << "the program never ran in " << box;
    const auto asked = std::chrono::steady_clock::now();
    c.send(runner.pid);
    const std::optional<process::Ended> ended = process::WaitToEnd(runner.pid);
    ASSERT_TRUE(ended);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s)
        << "the stop waited for the kit's folder, which the neighbour's box keeps";
    EXPECT_TRUE(ended->signalled && ended->code == c.signal_number)
        << "signal " << c.signal_number << ": ended " << ended->signalled << " " << ended->code;
    EXPECT_FALSE(fs::exists(box)) << "signal " << c.signal_number;
  }
  process::AskToEnd(neighbour.pid);
  process::WaitToEnd(neighbour.pid);
  EXPECT_FALSE(SomethingOfTheRunsLeft());
}

// Without a group nothing holds what a killed runner left but the box's user id: a process of
// that user, planted as one left behind, is gone once the next root runner on the box started.
TEST_F(Accounting, AsRootWithoutAGroupTheRunnerEndsEveryProcessOfItsBoxUser) {
  RequireRootAndBoxes();
  const std::optional<std::string> unshare =
      process::FindInSearchPath("unshare", process::EnvironmentValue("PATH").value_or(""));
  if (!unshare) GTEST_SKIP() << "no unshare to hide the cgroup v2 hierarchy from the runner";
  const std::string mount = cgroup::FindHierarchy().mount;
  // Planted under the box's claim, as a runner's own process is: a runner of another test that
  // ends what dead runners left in boxes nobody holds leaves it alone.
  box_number::ClaimAttempt held = box_number::ClaimBox(OwnBox());
  ASSERT_TRUE(held.claim) << "box " << OwnBox() << " is held by pid " << held.holder;
  process::StartRequest plant;
  const uid_t box_user = kFirstBoxUser + static_cast<uid_t>(OwnBox());
  plant.command = {RUNNER_TEST_PROGRAM, "sleep", RunMark()};
  plant.identity = process::Identity{box_user, box_user};
  const process::Started planted = process::Start(plant);
  ASSERT_GT(planted.pid, 0);
  std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(process::ReapIfEnded(planted.pid)) << "the planted process must live on its own";
  // Let go, as a killed runner's claim goes: its process is a leftover now.
  held.claim.reset();

  process::StartRequest request;
  // The runner sees no hierarchy: unmounted in a mount namespace that only it uses.
  const std::string hide =
      mount.empty() ? "exec \"$@\"" : "umount -l \"$1\" && shift && exec \"$@\"";
  request.command = {*unshare, "--mount", "sh", "-c", hide, "sh"};
  if (!mount.empty()) request.command.push_back(mount);
  request.command.insert(request.command.end(),
                         {TIMING_RUNNER, "--box=" + std::to_string(OwnBox()), "KELPA", "tests", "1",
                          "50", RUNNER_TEST_PROGRAM, "exit", "0"});
  request.error = process::OpenOutputFile("runner.err");
  const process::Started runner = process::Start(request);
  process::CloseHandle(request.error);
  ASSERT_GT(runner.pid, 0);
  const std::optional<process::Ended> ended = process::WaitToEnd(runner.pid);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(ended->signalled);
  EXPECT_EQ(ended->code, 0) << kit_testing::ReadBytes("runner.err");
  EXPECT_EQ(Detail("accounting"), "processes") << Details();

  std::optional<process::Ended> plant_end;
  for (int wait = 0; wait < 200 && !plant_end; ++wait) {
    plant_end = process::ReapIfEnded(planted.pid);
    if (!plant_end) std::this_thread::sleep_for(10ms);
  }
  if (!plant_end) {
    process::Kill(planted.pid);
    process::WaitToEnd(planted.pid);
  }
  ASSERT_TRUE(plant_end) << "the box user's process outlived the runner's start";
  EXPECT_TRUE(plant_end->signalled && plant_end->code == SIGKILL);
}

}  // namespace
}  // namespace runner
