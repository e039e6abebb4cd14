// A box's own files between its tests: its folders are found empty or said not to be, and the
// input is placed whole or not at all. (Each test's room and process table need the namespaces
// of a box: the runner's end-to-end tests show them.)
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

// A box's own folders between two tests: empty, or said what they hold.
TEST(FoldersEmpty, AnythingInABoxsFolderIsSaidAndAPlantedFaultFailsEvenEmptyOnes) {
  const kit_testing::ScratchDirectory scratch;
  fs::create_directories("box/work");
  fs::create_directories("box/tmp");
  constexpr std::string_view kFolders[] = {"box/work", "box/tmp"};
  std::string why;
  EXPECT_TRUE(FoldersEmpty(kFolders, why)) << why;
  const struct {
    const char* name;
    const char* planted;
    std::string said;
  } cases[] = {
      {"a file", "box/tmp/left", "box/tmp still holds left"},
      {"a hidden file", "box/work/.left", "box/work still holds .left"},
  };
  for (const auto& c : cases) {
    kit_testing::WriteBytes(c.planted, "left\n");
    why.clear();
    EXPECT_FALSE(FoldersEmpty(kFolders, why)) << c.name;
    EXPECT_EQ(why, c.said) << c.name;
    fs::remove(c.planted);
  }
  fs::remove("box/tmp");
  EXPECT_FALSE(FoldersEmpty(kFolders, why));
  EXPECT_EQ(why, std::string("cannot read box/tmp: ") + std::strerror(ENOENT));
  fs::create_directories("box/tmp");

  FailEmptyingBoxes(EBUSY);
  EXPECT_FALSE(FoldersEmpty(kFolders, why));
  FailEmptyingBoxes(0);
  EXPECT_EQ(why, "cannot empty box/work: " + std::string(std::strerror(EBUSY)));
  EXPECT_TRUE(FoldersEmpty(kFolders, why));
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
