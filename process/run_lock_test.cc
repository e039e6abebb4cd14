// The run lock: one holder at a time, the others told who it is; released by its holder's end;
// a path that cannot hold a lock file is a failure, not a lock.
#include "process/run_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace process {
namespace {

TEST(RunLock, OneHolderAtATimeAndTheOthersAreToldWhoItIs) {
  const kit_testing::ScratchDirectory scratch;
  RunLock first = TakeRunLock(".lock", "host a, process 1");
  ASSERT_EQ(first.taken, LockTaken::kTaken) << first.text;
  EXPECT_EQ(kit_testing::ReadBytes(".lock"), "host a, process 1\n");
  // flock ties a lock to the open file, not to the process, so a second open here is refused just
  // as one from another process would be.
  RunLock second = TakeRunLock(".lock", "host b, process 2");
  EXPECT_EQ(second.taken, LockTaken::kBusy);
  EXPECT_EQ(second.text, "host a, process 1");
  EXPECT_EQ(second.handle, -1);
  EXPECT_EQ(kit_testing::ReadBytes(".lock"), "host a, process 1\n") << "the holder's note stays";
  RunLock other = TakeRunLock(".lock-1-of-2", "host b, process 2");
  EXPECT_EQ(other.taken, LockTaken::kTaken) << "another file is another lock";

  ReleaseRunLock(first);
  // The release dropped only the lock: the file is still there with the first holder's note, which
  // this run must replace.
  RunLock third = TakeRunLock(".lock", "host c, process 3");
  EXPECT_EQ(third.taken, LockTaken::kTaken);
  EXPECT_EQ(kit_testing::ReadBytes(".lock"), "host c, process 3\n") << "a shorter note, whole";
  ReleaseRunLock(third);
  // The busy attempt needs no release, as its handle was already closed when it was refused.
  ReleaseRunLock(other);
}

TEST(RunLock, APathThatCannotHoldALockFileFails) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("folder");
  // The target is never made, so the link dangles: an open that followed it with O_CREAT would
  // create "elsewhere", which the last check would notice.
  std::filesystem::create_symlink("elsewhere", "link");
  // Each path fails in open for its own reason: a directory cannot be opened for writing, a
  // missing parent folder is not made, and O_NOFOLLOW refuses the link.
  for (const char* path : {"folder", "missing/.lock", "link"}) {
    const RunLock lock = TakeRunLock(path, "me");
    EXPECT_EQ(lock.taken, LockTaken::kFailed) << path;
    EXPECT_FALSE(lock.text.empty()) << path;
  }
  EXPECT_FALSE(kit_testing::FileExists("elsewhere")) << "a link is not followed";
}

TEST(RunLock, TheHolderNamesThisHostAndProcess) {
  EXPECT_TRUE(ThisProcessAsHolder().starts_with("host "));
  EXPECT_TRUE(ThisProcessAsHolder().ends_with(", process " + std::to_string(::getpid())));
}

}  // namespace
}  // namespace process
