// A file written whole is the old file or the whole new one, never a part: every call the write
// makes is failed in turn and leaves the old bytes and no new file behind; what stands in the
// file's place (a link, a device, a directory, a read-only file) is replaced, written or refused.
// A file read whole is every byte of it, or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

#include "testing/failing_host.h"
#include "testing/memory_host.h"
#include "testing/scratch_directory.h"
#include "textio/durable_renames.h"
#include "textio/host.h"

namespace textio {
namespace {

using kit_testing::FileExists;
using kit_testing::HostCall;
using kit_testing::ReadBytes;
using kit_testing::WriteBytes;

TEST(WriteFileWhole, ReplacesTheFileAndLeavesNothingElse) {
  const kit_testing::ScratchDirectory scratch;
  EXPECT_EQ(WriteFileWhole("standings", "first\r\n", WholeWrite::kDurable), kNoError);
  EXPECT_EQ(ReadBytes("standings"), "first\r\n");
  // Empty text is still a write: the file stays, with no bytes in it.
  EXPECT_EQ(WriteFileWhole("standings", "", WholeWrite::kDurable), kNoError);
  EXPECT_EQ(ReadBytes("standings"), "");
  // "standings" is the only entry expected, so neither write may leave its "standings.new" behind.
  EXPECT_EQ(kit_testing::FolderBytes("."), (std::map<std::string, std::string>{{"standings", ""}}));
}

TEST(WriteFileWhole, AFailureAtAnyCallLeavesTheOldFileAndNoNewOne) {
  struct Row {
    HostCall call;
    int error_number;
    IoCode code;
  };
  const Row rows[] = {
      {HostCall::kOpenForWriting, EMFILE, kTooManyOpenFiles},
      {HostCall::kWrite, ENOSPC, kDiskWriteError},
      {HostCall::kSync, EIO, kWriteFault},
      {HostCall::kClose, EDQUOT, kDiskWriteError},
      {HostCall::kRename, EROFS, kWriteProtected},
  };
  for (const bool old_file : {true, false}) {
    for (const Row& row : rows) {
      const kit_testing::ScratchDirectory scratch;
      if (old_file) WriteBytes("result", "old\n");
      kit_testing::ScopedFailingHost host;
      host->FailCall(row.call, row.error_number);
      const std::string label = "call " + std::to_string(static_cast<int>(row.call)) +
                                (old_file ? " over an old file" : " with none");
      EXPECT_EQ(WriteFileWhole("result", "new\n", WholeWrite::kDurable), row.code) << label;
      EXPECT_EQ(ReadBytes("result"), old_file ? "old\n" : "<missing>") << label;
      EXPECT_EQ(kit_testing::FolderBytes(".").size(), old_file ? 1u : 0u)
          << label << ": a new file was left beside it";
    }
  }
}

// An atomic write leaves the disk to keep the bytes when it will: nothing waits for a sync.
TEST(WriteFileWhole, AnAtomicWriteDoesNotSync) {
  const kit_testing::ScratchDirectory scratch;
  WriteBytes("KELPA1.RUN", "old\n");
  kit_testing::ScopedFailingHost host;
  // The planted failure serves as a detector: if the atomic write called Sync, it would return
  // kWriteFault.
  host->FailCall(HostCall::kSync, EIO);
  EXPECT_EQ(WriteFileWhole("KELPA1.RUN", "new\n", WholeWrite::kAtomic), kNoError);
  EXPECT_EQ(ReadBytes("KELPA1.RUN"), "new\n");
  // The durable write does sync and runs into the failure, which proves that it was armed during
  // the atomic write above.
  EXPECT_EQ(WriteFileWhole("KELPA1.RUN", "newer\n", WholeWrite::kDurable), kWriteFault)
      << "the planted failure was still due";
}

TEST(WriteFileWhole, ALinkInTheFilesPlaceIsReplacedNotFollowed) {
  const kit_testing::ScratchDirectory scratch;
  WriteBytes("jury", "secret");
  // Inspect follows the link and finds an ordinary writable file, so the write goes on to
  // "result.new". The rename then replaces the link itself; writing through it would have put
  // "new" into "jury".
  std::filesystem::create_symlink("jury", "result");
  EXPECT_EQ(WriteFileWhole("result", "new", WholeWrite::kDurable), kNoError);
  EXPECT_FALSE(std::filesystem::is_symlink("result"));
  EXPECT_EQ(ReadBytes("result"), "new");
  EXPECT_EQ(ReadBytes("jury"), "secret");
}

TEST(WriteFileWhole, WhatCannotBeReplacedIsRefusedOrWrittenInPlace) {
  const kit_testing::ScratchDirectory scratch;
  WriteBytes("locked", "old");
  // A rename asks for write permission on the folder, not on the file it replaces. Without the
  // read_only check, the new file would take the place of this one.
  ASSERT_EQ(::chmod("locked", 0444), 0);
  std::filesystem::create_directory("folder");
  // Seen through the link this is a device, so the bytes go straight to it with no new file, and
  // the device fails the write.
  std::filesystem::create_symlink("/dev/full", "full");
  struct Row {
    const char* name;
    IoCode code;
    const char* reason;
  };
  // The first two rows are refused before anything is opened, and the third fails in the write in
  // place. In the last, Inspect finds nothing to refuse, so the error comes from opening
  // "nowhere\result.new", and its note must outlast the clean-up.
  const Row rows[] = {
      {"locked", kAccessDenied, "it is read-only: no one has write permission"},
      {"folder", kAccessDenied, "it is a directory"},
      {"full", kDiskWriteError, "no space left on the device"},
      {"nowhere\\result", kPathNotFound, "no such directory"},
  };
  // The write that leaves the sync to a thread refuses and writes in place alike.
  DurableRenames renames;
  for (const Row& row : rows) {
    EXPECT_EQ(WriteFileWhole(row.name, "new", WholeWrite::kDurable), row.code) << row.name;
    // Taking the note also clears it, so the one checked after WriteFileWholeLater is that call's
    // own.
    EXPECT_EQ(TakeHostFailure().reason, row.reason) << row.name;
    EXPECT_EQ(WriteFileWholeLater(row.name, "new", renames, 0), row.code) << row.name;
    EXPECT_EQ(TakeHostFailure().reason, row.reason) << row.name;
  }
  EXPECT_TRUE(renames.Finish().empty()) << "nothing was handed over";
  EXPECT_EQ(ReadBytes("locked"), "old");
  EXPECT_TRUE(std::filesystem::is_symlink("full")) << "a device is written, not replaced";
  // The expected map has no entry for the folder or the link, nor for a leftover such as
  // "locked.new".
  EXPECT_EQ(kit_testing::FolderBytes("."), (std::map<std::string, std::string>{{"locked", "old"}}));
}

TEST(WriteFileWhole, LaterTheNewFileTakesTheNameOnceTheRenamesAreFinished) {
  const kit_testing::ScratchDirectory scratch;
  WriteBytes("result", "old");
  DurableRenames renames;
  EXPECT_EQ(WriteFileWholeLater("result", "new", renames, 0), kNoError);
  // WriteFileWholeLater returns once the new file is written and its rename handed over. Looking
  // into the folder before Finish could still find the old file.
  EXPECT_TRUE(renames.Finish().empty());
  EXPECT_EQ(kit_testing::FolderBytes("."), (std::map<std::string, std::string>{{"result", "new"}}));
}

// The rename's own failure is the one reported, not the clean-up's after it: a directory that
// the look before the write missed stands in the file's place.
TEST(WriteFileWhole, KeepsTheNoteOfTheFailureThatStoppedIt) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directories("result/inside");
  kit_testing::ScopedFailingHost host;
  host->FailCall(HostCall::kInspect, ENOENT);
  EXPECT_EQ(WriteFileWhole("result", "new", WholeWrite::kDurable), kAccessDenied);
  const HostFailure failure = TakeHostFailure();
  EXPECT_EQ(failure.name, "result");
  EXPECT_EQ(failure.reason, "it is a directory");
  EXPECT_EQ(kit_testing::FolderBytes("."), (std::map<std::string, std::string>{}))
      << "no new file left beside the directory";
}

// Writers of one file at once, as shards writing the standings into one folder are: every
// write succeeds, the file is always one writer's whole bytes, and no new file is left.
TEST(WriteFileWhole, WritersOfOneFileAtOnceNeverTakeEachOthersNewFile) {
  const kit_testing::ScratchDirectory scratch;
  constexpr int kWriters = 8;
  constexpr int kWrites = 200;
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.emplace_back([writer, &failed] {
      const std::string bytes(1000 + writer, static_cast<char>('a' + writer));
      for (int n = 0; n < kWrites; ++n) {
        if (WriteFileWhole("standings.csv", bytes, WholeWrite::kAtomic) != kNoError) ++failed;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failed, 0);
  const std::map<std::string, std::string> left = kit_testing::FolderBytes(".");
  ASSERT_EQ(left.size(), 1u) << "a new file was left";
  const std::string& bytes = left.at("standings.csv");
  ASSERT_GE(bytes.size(), 1000u);
  EXPECT_EQ(bytes, std::string(bytes.size(), static_cast<char>('a' + bytes.size() - 1000)));
}

TEST(WriteFileWhole, WorksOnTheMemoryHost) {
  kit_testing::ScopedMemoryHost host;
  host->AddFile("results\\standings.csv", "old");
  EXPECT_EQ(WriteFileWhole("results\\standings.csv", "new", WholeWrite::kDurable), kNoError);
  ASSERT_NE(host->FindFile("results\\standings.csv"), nullptr);
  EXPECT_EQ(*host->FindFile("results\\standings.csv"), "new");
  EXPECT_EQ(host->file_count(), 1u) << "a new file was left beside it";
  EXPECT_TRUE(host->Inspect("results", HostLinks::kFollow).Is(HostKind::kDirectory));
  EXPECT_EQ(host->Inspect("results\\standings.csv", HostLinks::kKeep).bytes, 3u);
  EXPECT_EQ(host->Inspect("results\\other", HostLinks::kKeep).code, kFileNotFound);
}

TEST(ReadFileWhole, ReadsEveryByteOrNothing) {
  const kit_testing::ScratchDirectory scratch;
  // 200000 bytes are three blocks of 65536 and 3392 more. The factor 7919 is odd, so every byte
  // value occurs, NUL included.
  std::string big(200'000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 256);
  WriteBytes("big", big);
  WriteBytes("empty", "");
  std::filesystem::create_directory("folder");
  EXPECT_EQ(ReadFileWhole("big"), big) << "across several blocks";
  // An empty file gives empty text, not nullopt: the string is created at the open, before the
  // first read returns 0 bytes.
  EXPECT_EQ(ReadFileWhole("empty"), "");
  EXPECT_EQ(ReadFileWhole("missing"), std::nullopt);
  EXPECT_EQ(ReadFileWhole("folder"), std::nullopt);
  // ReadFileWhole does not check the kind of file itself, so the refusal must come from the host;
  // a loop reading this device would never meet an end.
  EXPECT_EQ(ReadFileWhole("/dev/zero"), std::nullopt) << "a device is never read";
  EXPECT_TRUE(TakeHostFailure().reason.empty()) << "no note outlives the read";
  kit_testing::ScopedFailingHost host;
  // The first read goes through and the second fails, so the 65536 bytes already collected must be
  // dropped.
  host->FailCall(HostCall::kRead, EIO, 1);
  EXPECT_EQ(ReadFileWhole("big"), std::nullopt) << "a read failing after the first block";
}

}  // namespace
}  // namespace textio
