// The machine lock: one holder at a time, the others told its pid and its note; released when
// its holder lets it go; a path that cannot hold a lock file is a failure, not a lock.
#include "process/machine_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace process {
namespace {

const std::string kPid = std::to_string(::getpid());

TEST(MachineLock, OneHolderAtATimeAndTheOthersAreToldWhoItIs) {
  const kit_testing::ScratchDirectory scratch;
  LockAttempt first = TryMachineLock(".lock", "contest_runner on host a");
  ASSERT_TRUE(first.lock) << first.error;
  EXPECT_EQ(kit_testing::ReadBytes(".lock"), kPid + " contest_runner on host a\n");
  // flock binds open files, not processes: a second open in this process is another holder.
  const LockAttempt second = TryMachineLock(".lock", "contest_runner on host b");
  EXPECT_FALSE(second.lock);
  EXPECT_EQ(second.error, 0);
  EXPECT_EQ(second.holder, ::getpid());
  EXPECT_EQ(second.note, "contest_runner on host a");
  EXPECT_EQ(kit_testing::ReadBytes(".lock"), kPid + " contest_runner on host a\n")
      << "the holder's line stays";
  const LockAttempt other = TryMachineLock(".lock-1-of-2");
  EXPECT_TRUE(other.lock) << "another file is another lock";
  EXPECT_EQ(kit_testing::ReadBytes(".lock-1-of-2"), kPid + "\n") << "no note, the pid alone";

  first.lock.reset();
  const LockAttempt third = TryMachineLock(".lock");
  ASSERT_TRUE(third.lock) << "released with its holder";
  EXPECT_EQ(kit_testing::ReadBytes(".lock"), kPid + "\n") << "a shorter line, whole";
}

TEST(MachineLock, APathThatCannotHoldALockFileFails) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("folder");
  std::filesystem::create_symlink("elsewhere", "link");
  for (const char* path : {"folder", "missing/.lock", "link"}) {
    const LockAttempt attempt = TryMachineLock(path, "note");
    EXPECT_FALSE(attempt.lock) << path;
    EXPECT_NE(attempt.error, 0) << path;
  }
  EXPECT_FALSE(kit_testing::FileExists("elsewhere")) << "a link is not followed";
}

TEST(MachineLock, ThisHostIsNamed) {
  EXPECT_TRUE(ThisHost().starts_with("host "));
  EXPECT_GT(ThisHost().size(), std::string("host ").size());
}

}  // namespace
}  // namespace process
