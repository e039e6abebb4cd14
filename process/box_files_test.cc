// The box emptied for the next test: whatever a program left below its root goes, however it
// was left (read-only folders, files without permission bits, FIFOs, links, a deep tree), the
// box's mounts stay, links are never followed out, and the folders are made again, empty; the
// input is placed whole or not at all.
#include "process/box_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "process/process.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace process {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKept[] = {"program"};
constexpr std::string_view kMade[] = {"work", "tmp"};

// The box's root as a program leaves it: its mount, its folders and what the test left.
class EmptiedBox : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("box/work");
    fs::create_directories("box/tmp");
    kit_testing::WriteBytes("box/program", "the program\n");
    fs::create_directories("outside");
    kit_testing::WriteBytes("outside/jury", "keep me\n");
  }
  void TearDown() override { fs::current_path(scratch_.path()); }

  std::string Root() const { return (fs::path(scratch_.path()) / "box").string(); }
  bool Empty(bool expected_success = true) {
    std::string why;
    const bool emptied = EmptyBox(Root(), kKept, kMade, why);
    EXPECT_EQ(emptied, expected_success) << why;
    if (emptied) {
      EXPECT_EQ(fs::current_path(), fs::path(Root()) / "work");
    }
    fs::current_path(scratch_.path());
    return emptied;
  }

  const kit_testing::ScratchDirectory scratch_;
};

TEST_F(EmptiedBox, WhateverATestLeftGoesAndTheFoldersAreMadeAgain) {
  // Deeper than a path may name: made one folder at a time from inside.
  fs::create_directories("box/work/tree");
  fs::current_path("box/work/tree");
  for (int depth = 0; depth < 3000; ++depth) {
    fs::create_directory("d");
    fs::current_path("d");
  }
  kit_testing::WriteBytes("kept", "x");
  fs::current_path(scratch_.path());
  kit_testing::WriteBytes("box/work/hidden", "hidden\n");
  ASSERT_EQ(chmod("box/work/hidden", 0), 0);
  ASSERT_EQ(mkfifo("box/tmp/fifo", 0600), 0);
  fs::create_directory_symlink(fs::absolute("outside"), "box/work/out");
  fs::create_symlink(fs::absolute("outside/jury"), "box/tmp/jury");
  fs::create_directories("box/work/locked/inner");
  kit_testing::WriteBytes("box/work/locked/inner/file", "x");
  ASSERT_EQ(chmod("box/work/locked/inner", 0), 0);
  ASSERT_EQ(chmod("box/work/locked", 0500), 0);
  fs::create_directories("box/stray");
  ASSERT_EQ(chmod("box/work", 0500), 0);
  ASSERT_TRUE(Empty());
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator("box")) {
    left.push_back(entry.path().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"box/program", "box/tmp", "box/work"}));
  EXPECT_EQ(kit_testing::ReadBytes("box/program"), "the program\n");
  EXPECT_EQ(kit_testing::ReadBytes("outside/jury"), "keep me\n") << "a link was followed";
}

TEST_F(EmptiedBox, AFolderOfTheBoxReplacedByALinkIsRemovedNotFollowed) {
  fs::remove("box/work");
  fs::create_directory_symlink(fs::absolute("outside"), "box/work");
  ASSERT_TRUE(Empty());
  EXPECT_TRUE(fs::is_directory(fs::symlink_status("box/work")));
  EXPECT_EQ(kit_testing::ReadBytes("outside/jury"), "keep me\n");
}

TEST_F(EmptiedBox, APlantedFaultFailsEveryEmptyingAndSaysWhy) {
  FailEmptyingBoxes(EBUSY);
  std::string why;
  EXPECT_FALSE(EmptyBox(Root(), kKept, kMade, why));
  FailEmptyingBoxes(0);
  EXPECT_EQ(why, "cannot empty " + Root() + ": " + std::strerror(EBUSY));
  EXPECT_TRUE(Empty());
}

TEST(PlaceFile, TakesExactlyItsBytesAndReadsThemAllEvenWhenTheFileCannotBeMade) {
  const kit_testing::ScratchDirectory scratch;
  const Pipe pipe = MakePipe();
  MakeBlocking(pipe.read);
  ASSERT_TRUE(WriteAll(pipe.write, "abcdefgh"));
  ASSERT_TRUE(PlaceFile(pipe.read, 3, "input"));
  EXPECT_EQ(kit_testing::ReadBytes("input"), "abc");
  // The name is taken: the file is not made, but its bytes are still read.
  EXPECT_FALSE(PlaceFile(pipe.read, 2, "input"));
  EXPECT_EQ(errno, EEXIST);
  ASSERT_TRUE(PlaceFile(pipe.read, 3, "rest"));
  EXPECT_EQ(kit_testing::ReadBytes("rest"), "fgh");
  CloseHandle(pipe.write);
  EXPECT_FALSE(PlaceFile(pipe.read, 1, "cut-short")) << "the writer ended before its bytes";
  CloseHandle(pipe.read);
}

}  // namespace
}  // namespace process
