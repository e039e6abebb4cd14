// Copying the test input, removing stale answers and moving the answer, with the faults of the
// runner's own directory that stop the run.
#include "runner/file_steps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "testing/failing_host.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace runner {
namespace {

using namespace std::string_literals;

using kit_testing::StopCode;

// The names use a DOS backslash while the file is made under tests/, so a pass also shows that the
// open step resolves such a path.
TEST(CopyFile, CopiesEveryByteUnchanged) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  // Line ends, the end mark and bytes of every value pass through; the size spans several blocks.
  std::string bytes = "5 2\r\n1 2 3 0\n\x1A\0\xFF"s;
  // The product stays in int range: the text starts at 16 bytes, so i ends at 199,983 and i * 7919
  // at about 1.58 billion. 7919 % 256 is 239, an odd step, so each run of 256 rounds gives every
  // byte value once.
  for (int i = 0; bytes.size() < 200'000; ++i) bytes += static_cast<char>(i * 7919 % 256);
  kit_testing::WriteBytes("tests/KELPA1.BE", bytes);
  kit_testing::WriteBytes("kelpa.be", "a longer stale input of an earlier test, longer than none");
  CopyFile("tests\\KELPA1.BE", "kelpa.be");
  EXPECT_EQ(kit_testing::ReadBytes("kelpa.be"), bytes);

  // An empty input passes no block, so Put is never called. The 200,000 bytes left by the first
  // copy disappear only because opening the target for writing empties it.
  kit_testing::WriteBytes("tests/KELPA2.BE", "");
  CopyFile("tests\\KELPA2.BE", "kelpa.be");
  EXPECT_EQ(kit_testing::ReadBytes("kelpa.be"), "");
}

TEST(CopyFile, FaultsOfTheRunnersFilesStopTheRun) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/RUX1.BE", "10\r\n3\r\n2 4 7\r\n");
  // On Linux /dev/full opens normally and refuses every write as a full disk. The fault therefore
  // appears after both opens have succeeded, in the block loop or when the target is closed;
  // CopyFile checks after each.
  std::filesystem::create_symlink("/dev/full", "full.be");
  std::filesystem::create_directory("folder.be");
  // A missing file and a missing directory give different codes, though neither source can be
  // opened.
  EXPECT_EQ(StopCode([] { CopyFile("tests\\RUX2.BE", "rux.be"); }), textio::kFileNotFound);
  EXPECT_EQ(StopCode([] { CopyFile("elsewhere\\RUX1.BE", "rux.be"); }), textio::kPathNotFound);
  EXPECT_EQ(StopCode([] { CopyFile("tests\\RUX1.BE", "full.be"); }), textio::kDiskWriteError);
  EXPECT_EQ(StopCode([] { CopyFile("tests\\RUX1.BE", "folder.be"); }), textio::kAccessDenied);
  // Only the first two copies name rux.be. CopyFile opens and checks the source before it touches
  // the target, so their stops come before anything is created.
  EXPECT_FALSE(kit_testing::FileExists("rux.be")) << "a copy that cannot start creates nothing";
}

TEST(EraseIfPresent, RemovesAFileAndLetsAMissingOneBe) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("KELPA1.KI", "1\r\n1 2\r\n");
  EXPECT_EQ(StopCode([] { EraseIfPresent("KELPA1.KI"); }), textio::kNoError);
  EXPECT_FALSE(kit_testing::FileExists("KELPA1.KI"));
  EXPECT_EQ(StopCode([] { EraseIfPresent("KELPA1.KI"); }), textio::kNoError);
  // TakeMissingOrStop has to take the file-not-found code as well as accept it; a code left
  // pending would stop the run at the next CheckIo, in an unrelated step.
  EXPECT_FALSE(textio::IoErrorPending());
  // A directory in the answer's place is a fault of the runner's own directory.
  std::filesystem::create_directory("KELPA2.KI");
  // Only the fact of a stop is required here, not which code it carries.
  EXPECT_NE(StopCode([] { EraseIfPresent("KELPA2.KI"); }), textio::kNoError);
}

TEST(MoveIfPresent, MovesTheAnswerOverAnOldOne) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("rux.ki", "20\r\n4 2 7 \r\n");
  kit_testing::WriteBytes("RUX3.KI", "stale");
  bool moved = false;
  EXPECT_EQ(StopCode([&] { moved = MoveIfPresent("rux.ki", "RUX3.KI"); }), textio::kNoError);
  EXPECT_TRUE(moved);
  EXPECT_EQ(kit_testing::ReadBytes("RUX3.KI"), "20\r\n4 2 7 \r\n");
  EXPECT_FALSE(kit_testing::FileExists("rux.ki"));

  // The first move took rux.ki away, so the source is now missing. `moved` is still true from that
  // call, so the false below must come from this one.
  EXPECT_EQ(StopCode([&] { moved = MoveIfPresent("rux.ki", "RUX4.KI"); }), textio::kNoError);
  EXPECT_FALSE(moved) << "no answer written";
  EXPECT_FALSE(kit_testing::FileExists("RUX4.KI"));
  EXPECT_FALSE(textio::IoErrorPending());
}

// Any code but a missing file, from the host's remove or rename, is a fault of the runner's own
// directory; the file stays where it was.
TEST(EraseAndMove, AnyOtherFailureThanAMissingFileStopsTheRun) {
  struct Row {
    const char* what;
    kit_testing::HostCall call;
    int error_number;
    textio::IoCode code;
  };
  const Row rows[] = {
      {"erase refused", kit_testing::HostCall::kRemove, EACCES, textio::kAccessDenied},
      {"erase on a device that fails", kit_testing::HostCall::kRemove, EIO, 160},
      {"move refused", kit_testing::HostCall::kRename, EACCES, textio::kAccessDenied},
      {"move onto a full disk", kit_testing::HostCall::kRename, ENOSPC, textio::kDiskWriteError},
  };
  for (const Row& row : rows) {
    // Each row gets its own directory, so a file moved or erased by one row cannot affect the
    // next.
    const kit_testing::ScratchDirectory scratch;
    kit_testing::WriteBytes("rux.ki", "20\r\n4 2 7 \r\n");
    kit_testing::ScopedFailingHost host;
    host->FailCall(row.call, row.error_number);
    // The step must be the one that makes the failing call: a remove row runs the erase and a
    // rename row the move. Otherwise the failure would never be met and no stop would come.
    const auto step = row.call == kit_testing::HostCall::kRemove
                          ? std::function<void()>([] { EraseIfPresent("rux.ki"); })
                          : std::function<void()>([] { MoveIfPresent("rux.ki", "RUX1.KI"); });
    EXPECT_EQ(StopCode(step), row.code) << row.what;
    EXPECT_EQ(kit_testing::ReadBytes("rux.ki"), "20\r\n4 2 7 \r\n") << row.what;
    EXPECT_FALSE(kit_testing::FileExists("RUX1.KI")) << row.what;
  }
}

// A missing file, however the host reports it, is no fault: nothing to erase, no answer to move.
TEST(EraseAndMove, AMissingFileReportedByTheHostIsNoFault) {
  // rux.ki really exists here, so the outcome rests on the host's error number alone and not on
  // what is on the disk.
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("rux.ki", "20\r\n");
  kit_testing::ScopedFailingHost host;
  host->FailCall(kit_testing::HostCall::kRemove, ENOENT);
  EXPECT_EQ(StopCode([] { EraseIfPresent("rux.ki"); }), textio::kNoError);
  host->FailCall(kit_testing::HostCall::kRename, ENOENT);
  // Starts as true, so that false can only come from the call.
  bool moved = true;
  EXPECT_EQ(StopCode([&] { moved = MoveIfPresent("rux.ki", "RUX1.KI"); }), textio::kNoError);
  EXPECT_FALSE(moved);
  EXPECT_FALSE(textio::IoErrorPending());
}

// The run's files are whole or not there: a failure at any call leaves the old file, and stops
// the run with a reason line that names the file by its role.
TEST(WriteWholeFile, ReplacesTheFileOrStopsTheRunLeavingTheOldOne) {
  const kit_testing::ScratchDirectory scratch;
  // This first write goes through the normal host and leaves the old content that every failing
  // row below must preserve.
  EXPECT_EQ(StopCode([] { WriteWholeFile("the run's details", "KELPA1.RUN", "status: ok\n"); }),
            textio::kNoError);
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.RUN"), "status: ok\n");
  struct Row {
    kit_testing::HostCall call;
    int error_number;
    const char* reason;
  };
  // The rows fail the replacement at successive stages: writing the new bytes, closing the new
  // file, and renaming it over the old one.
  const Row rows[] = {
      {kit_testing::HostCall::kWrite, ENOSPC, "the disk is full (run-time error 101)"},
      {kit_testing::HostCall::kClose, EIO, "a device error while writing (run-time error 160)"},
      {kit_testing::HostCall::kRename, EACCES, "access denied (run-time error 5)"},
  };
  for (const Row& row : rows) {
    kit_testing::ScopedFailingHost host;
    host->FailCall(row.call, row.error_number);
    const auto stop = kit_testing::StopOf(
        [] { WriteWholeFile("the run's details", "KELPA1.RUN", "status: memory-limit\n"); });
    ASSERT_TRUE(stop.has_value()) << row.reason;
    // Only the end of the reason is compared, so whatever precedes the role and file name is left
    // open.
    EXPECT_TRUE(stop->reason.ends_with(
        std::string(": cannot write the run's details KELPA1.RUN: ") + row.reason + "\n"))
        << stop->reason;
    EXPECT_EQ(kit_testing::ReadBytes("KELPA1.RUN"), "status: ok\n") << row.reason;
    // The new bytes are first written under a name beginning with KELPA1.RUN.new. A failed
    // replacement must remove that file too, and matching by prefix catches it whatever follows.
    for (const auto& [name, bytes] : kit_testing::FolderBytes(".")) {
      EXPECT_FALSE(name.starts_with("KELPA1.RUN.new")) << row.reason << ": left " << name;
    }
  }
}

TEST(KeepOnlyPlainFile, KeepsARegularFileAndRemovesLinksAndSpecialFiles) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/KELPA1.KI", "2\r\n");
  kit_testing::WriteBytes("KELPA1.KI", "2\r\n1 3 5\r\n");
  // The link leads to a regular file, so it is refused only because Inspect is told to keep links
  // and judges the link itself.
  std::filesystem::create_symlink("tests/KELPA1.KI", "KELPA2.KI");
  // A hard link is a regular file by kind; what gives it away is the link count, 2 here where a
  // plain file has 1.
  std::filesystem::create_hard_link("tests/KELPA1.KI", "KELPA3.KI");
  ASSERT_EQ(::mkfifo("KELPA4.KI", 0644), 0);
  std::filesystem::create_directory("KELPA5.KI");

  bool kept[5] = {};
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "KELPA" + std::to_string(n) + ".KI";
    // The directory must not stop the run either. EraseIfPresent would stop on it, so
    // KeepOnlyPlainFile answers false without calling it.
    EXPECT_EQ(StopCode([&] { kept[n - 1] = KeepOnlyPlainFile(name); }), textio::kNoError) << name;
  }
  EXPECT_TRUE(kept[0]);
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.KI"), "2\r\n1 3 5\r\n");
  // symlink_status looks at the entry itself. A plain exists() would follow KELPA2.KI to its
  // target and report on that file instead.
  for (const char* name : {"KELPA2.KI", "KELPA3.KI", "KELPA4.KI"}) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(name))) << name;
  }
  EXPECT_FALSE(kept[1] || kept[2] || kept[3] || kept[4]);
  EXPECT_TRUE(std::filesystem::is_directory("KELPA5.KI"));
  // Removing the symbolic and the hard link takes away only those names; the content they shared
  // stays under tests/.
  EXPECT_EQ(kit_testing::ReadBytes("tests/KELPA1.KI"), "2\r\n") << "the jury's answer is untouched";
}

}  // namespace
}  // namespace runner
