// A box's control group: its folders and settings against a stand-in folder that plays the
// hierarchy, then for real where this machine lets the tests make groups: the exact CPU time of
// a process nobody waits for, the end of everything in the box, a killed runner's leftovers.
#include "cgroup/box_group.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "cgroup/hierarchy.h"
#include "process/control_files.h"
#include "process/process.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace cgroup {
namespace {

using namespace std::chrono_literals;
using kit_testing::ReadBytes;
using kit_testing::WriteBytes;

// Keys match whole. "oom" is the start of "oom_kill" and "kill" is its end, yet "oom" gives 1 and
// "kill" gives nothing. A value with anything after its digits, such as "12x", is refused rather
// than read as 12, and a last line without a newline still counts.
TEST(KeyedValue, ReadsOneKeyOfAFlatKeyedFile) {
  const char* events = "low 0\nhigh 0\nmax 7\noom 1\noom_kill 2\n";
  EXPECT_EQ(KeyedValue(events, "oom_kill"), 2);
  EXPECT_EQ(KeyedValue(events, "max"), 7);
  EXPECT_EQ(KeyedValue(events, "oom"), 1);
  EXPECT_EQ(KeyedValue(events, "kill"), std::nullopt);
  EXPECT_EQ(KeyedValue("usage_usec 12x\n", "usage_usec"), std::nullopt);
  EXPECT_EQ(KeyedValue("usage_usec 5", "usage_usec"), 5);
}

// No kernel stands behind the scratch folder, so each setting is a plain file holding exactly the
// bytes written, without the newline that the real hierarchy adds when read. The relative paths
// and scratch.path() must name the same folder, so the scratch directory has to be the working
// directory here.
TEST(StandInGroup, MakesTheLeavesAndEnablesOnlyWhatTheParentOffers) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("grading-kit");
  // The kernel would fill this file in; here it must lie there before Make, which takes the offer
  // from it. Of the six names only memory and pids may be enabled.
  WriteBytes("grading-kit/cgroup.controllers", "cpuset cpu io memory hugetlb pids\n");
  std::string why;
  const std::unique_ptr<BoxGroup> group = BoxGroup::Make(scratch.path(), 3, why);
  ASSERT_TRUE(group) << why;
  EXPECT_EQ(group->program(), scratch.path() + "/grading-kit/box-3/program");
  EXPECT_EQ(group->keeper(), scratch.path() + "/grading-kit/box-3/keeper");
  EXPECT_TRUE(std::filesystem::is_directory(group->program()));
  EXPECT_TRUE(std::filesystem::is_directory(group->keeper()));
  EXPECT_EQ(ReadBytes("grading-kit/cgroup.subtree_control"), "+memory +pids");
  // In cgroup v2 a controller reaches a group only when the group above enables it, so both the
  // kit's folder and the box's must pass memory and pids down before the program's leaf has
  // memory.max and pids.max.
  EXPECT_EQ(ReadBytes("grading-kit/box-3/cgroup.subtree_control"), "+memory +pids");
  ASSERT_TRUE(group->Limit(64 << 20, 5, why)) << why;
  EXPECT_EQ(ReadBytes(group->program() + "/memory.max"), "67108864");
  EXPECT_EQ(ReadBytes(group->program() + "/memory.oom.group"), "1");
  EXPECT_EQ(ReadBytes(group->program() + "/pids.max"), "5");
}

TEST(StandInGroup, WritesNoSettingOfAControllerNotOffered) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("grading-kit");
  WriteBytes("grading-kit/cgroup.controllers", "cpu pids\n");
  std::string why;
  const std::unique_ptr<BoxGroup> group = BoxGroup::Make(scratch.path(), 0, why);
  ASSERT_TRUE(group) << why;
  EXPECT_FALSE(group->controllers().memory);
  EXPECT_TRUE(group->controllers().pids);
  // A limit whose controller is not offered is left out without failing the call, so Limit still
  // answers true.
  ASSERT_TRUE(group->Limit(64 << 20, 2, why)) << why;
  // Writing a setting in a plain folder makes the file, as memory.max in the test before shows, so
  // its absence means that Limit did not write it.
  EXPECT_FALSE(kit_testing::FileExists(group->program() + "/memory.max"));
  EXPECT_EQ(ReadBytes(group->program() + "/pids.max"), "2");
  // Without the memory controller its files are not read, whatever lies there.
  WriteBytes(group->program() + "/memory.peak", "4096\n");
  EXPECT_EQ(group->ProgramPeakBytes(), 0);
}

TEST(StandInGroup, ReadsTheProgramsAccounts) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("grading-kit");
  WriteBytes("grading-kit/cgroup.controllers", "memory\n");
  std::string why;
  const std::unique_ptr<BoxGroup> group = BoxGroup::Make(scratch.path(), 1, why);
  ASSERT_TRUE(group) << why;
  // The leaf has no cpu.stat yet. The answer is nothing rather than 0, so a count that cannot be
  // read differs from a program that used no time.
  EXPECT_EQ(group->ProgramCpuMicroseconds(), std::nullopt);
  WriteBytes(group->program() + "/cpu.stat", "usage_usec 1234567\nuser_usec 1000000\n");
  WriteBytes(group->program() + "/memory.peak", "5242880\n");
  // "max" counts every time the limit made the kernel reclaim; only oom_kill is an end.
  WriteBytes(group->program() + "/memory.events", "low 0\nhigh 0\nmax 7\noom 1\noom_kill 2\n");
  WriteBytes(group->program() + "/cgroup.procs", "17\n4242\n");
  // The count is usage_usec, the whole CPU time, not the 1000000 of user_usec below it.
  EXPECT_EQ(group->ProgramCpuMicroseconds(), 1234567);
  EXPECT_EQ(group->ProgramPeakBytes(), 5242880);
  EXPECT_EQ(group->ProgramOutOfMemoryKills(), 2);
  EXPECT_EQ(group->ProgramProcesses(), (std::vector<pid_t>{17, 4242}));
}

TEST(StandInGroup, AFolderThatCannotBeMadeIsTold) {
  const kit_testing::ScratchDirectory scratch;
  // A file where the kit's folder belongs.
  WriteBytes("grading-kit", "");
  std::string why;
  EXPECT_FALSE(BoxGroup::Make(scratch.path(), 2, why));
  // The message names the box's folder, not the kit's: making a folder below a plain file is what
  // fails with ENOTDIR, whose text ends the message.
  EXPECT_EQ(why, "cannot make the control group " + scratch.path() +
                     "/grading-kit/box-2: Not a directory");
}

// A folder of the real hierarchy of this test's own, so that no other test run meets it.
class RealGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    const Hierarchy hierarchy = FindHierarchy();
    const KitPlace place = ChooseKitPlace(hierarchy, std::nullopt);
    if (place.parent.empty()) GTEST_SKIP() << "no control group can be made here: " << place.why;
    parent_ = place.parent + "/kit-test-" + std::to_string(getpid());
    if (const int error = process::MakeFolder(parent_); error != 0) {
      parent_.clear();
      GTEST_SKIP() << "no control group can be made here: " << std::strerror(error);
    }
    // The test's folder hands on what it is offered, as a delegated folder would: the kit's
    // folder below it then has the controllers.
    for (const char* controller : {"memory", "pids"}) {
      const std::string offered =
          process::ReadControlFile(parent_ + "/cgroup.controllers").value_or("");
      if (offered.find(controller) == std::string::npos) continue;
      ASSERT_EQ(process::WriteControlFile(parent_ + "/cgroup.subtree_control",
                                          std::string("+") + controller),
                0)
          << controller;
    }
  }
  void TearDown() override {
    if (!parent_.empty()) process::RemoveFolder(parent_);
  }

  // Starts /bin/sh -c `script` in the group whose folder is `folder`.
  static pid_t StartIn(const std::string& folder, const std::string& script) {
    const int procs = process::OpenControlFile(folder + "/cgroup.procs");
    EXPECT_GE(procs, 0);
    process::StartRequest request;
    request.command = {"/bin/sh", "-c", script};
    request.group_handle = procs;
    const process::Started started = process::Start(request);
    // Only the start needs the handle, so this process closes its own copy as soon as Start
    // returns.
    process::CloseHandle(procs);
    EXPECT_EQ(started.exec_error, 0);
    return started.pid;
  }

  std::string parent_;
};

TEST_F(RealGroup, CountsTheCpuOfAProcessNobodyWaitsFor) {
  std::string why;
  const std::unique_ptr<BoxGroup> group = BoxGroup::Make(parent_, 1, why);
  ASSERT_TRUE(group) << why;
  // The shell leaves at once; its child counts (about 0.3 s of CPU) as an orphan.
  const pid_t shell =
      StartIn(group->program(), "(i=0; while [ $i -lt 200000 ]; do i=$((i+1)); done) & exit 0");
  const std::optional<process::Ended> ended = process::WaitToEnd(shell);
  ASSERT_TRUE(ended);
  // The orphan is not this process's child and cannot be waited for, so the test polls the group
  // instead, for at least 60 s (60,000 rounds of 1 ms) before it gives up.
  for (int wait = 0; wait < 60'000 && group->Populated(); ++wait) std::this_thread::sleep_for(1ms);
  ASSERT_FALSE(group->Populated());
  // Whatever the machine's load, the count took far more CPU than the shell that left.
  EXPECT_GT(group->ProgramCpuMicroseconds().value_or(0), 100'000);
  EXPECT_GT(group->ProgramCpuMicroseconds().value_or(0), 10 * ended->cpu_microseconds);
}

TEST_F(RealGroup, EndsEverythingInTheBoxAndRemovesItsFolders) {
  std::string why;
  // Not const, unlike in the other tests: the reset below runs the destructor in the middle of the
  // test.
  std::unique_ptr<BoxGroup> group = BoxGroup::Make(parent_, 1, why);
  ASSERT_TRUE(group) << why;
  const pid_t keeper = StartIn(group->keeper(), "exec sleep 100");
  // The background sleep and the one that replaces the shell make two processes in this leaf, and
  // only the second is this test's child. Because of exec, the returned pid is that of a sleep,
  // not of a shell around it.
  const pid_t program = StartIn(group->program(), "sleep 100 & exec sleep 100");
  // Nothing waits between the starts and these checks, so a process must already be in its group
  // when Start returns.
  EXPECT_TRUE(group->Populated());
  EXPECT_FALSE(group->ProgramProcesses().empty());
  ASSERT_TRUE(group->EndAll(5s));
  EXPECT_FALSE(group->Populated());
  // The sleeps would last 100 s and then exit normally, so an end by SIGKILL shows that EndAll
  // ended them. The killed children stay zombies until they are waited for here, which does not
  // keep the group populated.
  for (const pid_t pid : {keeper, program}) {
    const std::optional<process::Ended> ended = process::WaitToEnd(pid);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->signalled);
    EXPECT_EQ(ended->code, SIGKILL);
  }
  const std::string box = parent_ + "/grading-kit/box-1";
  // The kit's folder goes too, as box-1 is the only box in it.
  group.reset();
  EXPECT_FALSE(std::filesystem::exists(box));
  EXPECT_FALSE(std::filesystem::exists(parent_ + "/grading-kit"));
}

TEST_F(RealGroup, TheNextRunnerOnABoxEndsWhatAKilledOneLeft) {
  const std::string box = parent_ + "/grading-kit/box-2";
  // What a runner killed in the middle of a box leaves: the folders and a process in them.
  for (const std::string& folder : {parent_ + "/grading-kit", box, box + "/program"}) {
    ASSERT_EQ(process::MakeFolder(folder), 0) << folder;
  }
  const pid_t left = StartIn(box + "/program", "exec sleep 100");
  std::string why;
  const std::unique_ptr<BoxGroup> group = BoxGroup::Make(parent_, 2, why);
  ASSERT_TRUE(group) << why;
  const std::optional<process::Ended> ended = process::WaitToEnd(left);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->signalled);
  EXPECT_TRUE(group->ProgramProcesses().empty());
  // The time of the killed process is not carried over: the leaf is a new group, and the kernel
  // counts from zero for each group it makes.
  EXPECT_EQ(group->ProgramCpuMicroseconds(), 0);
}

TEST_F(RealGroup, RenewingTheProgramsLeafStartsItsCountsAtZero) {
  std::string why;
  const std::unique_ptr<BoxGroup> group = BoxGroup::Make(parent_, 1, why);
  ASSERT_TRUE(group) << why;
  // Waiting for the shell leaves the leaf empty, which RenewProgram requires. The check for more
  // than 0 comes before the renewal, since otherwise the 0 after it would prove nothing.
  process::WaitToEnd(StartIn(group->program(), "i=0; while [ $i -lt 20000 ]; do i=$((i+1)); done"));
  EXPECT_GT(group->ProgramCpuMicroseconds().value_or(0), 0);
  ASSERT_TRUE(group->RenewProgram(why)) << why;
  EXPECT_EQ(group->ProgramCpuMicroseconds(), 0);
}

TEST_F(RealGroup, SetsTheLimitsWhereTheControllersAreEnabled) {
  std::string why;
  const std::unique_ptr<BoxGroup> group = BoxGroup::Make(parent_, 1, why);
  ASSERT_TRUE(group) << why;
  if (!group->controllers().memory && !group->controllers().pids) {
    GTEST_SKIP() << "the cgroup v2 hierarchy here offers neither the memory nor the pids "
                    "controller (they may sit in cgroup v1 hierarchies)";
  }
  ASSERT_TRUE(group->Limit(64 << 20, 3, why)) << why;
  if (group->controllers().memory) {
    // The kernel keeps memory.max in whole pages. 64 MiB is a multiple of the page size, so it
    // reads back unchanged, with the kernel's newline.
    EXPECT_EQ(ReadBytes(group->program() + "/memory.max"), "67108864\n");
    EXPECT_EQ(ReadBytes(group->program() + "/memory.oom.group"), "1\n");
  }
  if (group->controllers().pids) {
    EXPECT_EQ(ReadBytes(group->program() + "/pids.max"), "3\n");
  }
}

}  // namespace
}  // namespace cgroup
