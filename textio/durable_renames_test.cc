// Files handed over for syncing take their names in the order handed over, on the machine's
// host from a thread of their own, and a file that cannot be synced or renamed is removed and
// told with its tag, on the machine's host as through a test's.
#include "textio/durable_renames.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "testing/failing_host.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace textio {
namespace {

using kit_testing::FolderBytes;
using kit_testing::WriteBytes;

TEST(DurableRenames, EachFileTakesItsNameAndTheFailuresComeWithTheirTags) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("folder");
  DurableRenames renames;
  for (int n = 0; n < 40; ++n) {
    const std::string name = "folder/result" + std::to_string(n);
    WriteBytes(name + ".new", "result " + std::to_string(n) + "\n");
    renames.Hand(name + ".new", name, static_cast<std::size_t>(n));
  }
  WriteBytes("lost.new", "its folder is gone\n");
  renames.Hand("lost.new", "gone/lost", 40);
  renames.Hand("never-written.new", "folder/never", 41);
  const std::vector<DurableRenames::Failure> failures = renames.Finish();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].tag, 40u);
  EXPECT_EQ(failures[0].reason,
            "cannot rename lost.new to gone/lost: No such file or directory");
  EXPECT_EQ(failures[1].tag, 41u);
  EXPECT_EQ(failures[1].reason, "cannot sync never-written.new: No such file or directory");
  const std::map<std::string, std::string> folder = FolderBytes("folder");
  ASSERT_EQ(folder.size(), 40u) << "no file is left under its written name";
  EXPECT_EQ(folder.at("result7"), "result 7\n");
  EXPECT_FALSE(std::filesystem::exists("lost.new")) << "a file that failed is removed";
  // The thread serves again after a finish.
  WriteBytes("again.new", "again\n");
  renames.Hand("again.new", "folder/again", 42);
  EXPECT_TRUE(renames.Finish().empty());
  EXPECT_TRUE(std::filesystem::exists("folder/again"));
}

TEST(DurableRenames, ThroughATestsHostAFailedSyncIsToldAtOnceAndTheFileRemoved) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::ScopedFailingHost host;
  host->FailCall(kit_testing::HostCall::kSync, EIO);
  DurableRenames renames;
  WriteBytes("result.new", "points\n");
  renames.Hand("result.new", "result", 7);
  const std::vector<DurableRenames::Failure> failures = renames.TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].tag, 7u);
  EXPECT_EQ(failures[0].reason, "cannot sync result.new");
  EXPECT_TRUE(FolderBytes(".").empty());
  WriteBytes("result.new", "points\n");
  renames.Hand("result.new", "result", 8);
  EXPECT_TRUE(renames.Finish().empty());
  EXPECT_EQ(FolderBytes("."), (std::map<std::string, std::string>{{"result", "points\n"}}));
}

}  // namespace
}  // namespace textio
