// How the kit's names and failures meet the host: separators, the 79-character cut, the
// letter-case fallback, regular files only for reading, the read-only rule, the code table, what
// an inspection tells of a name and how directories are made.
#include "textio/host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "testing/scratch_directory.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/record_file.h"
#include "textio/text_writer.h"

namespace textio {
namespace {

// ENOENT and EIO have two rows each because their code depends on a further argument: ENOENT gives
// 2 or 3 by whether the directory exists, EIO gives 160 or 161 by the access. EINVAL and EBADF
// have no case of their own and reach the default, 162.
TEST(HostErrorCode, MapsEveryHostFailureOntoTheKitsCode) {
  struct Row {
    int error_number;
    HostAccess access;
    bool directory_exists;
    IoCode code;
  };
  const Row rows[] = {
      {ENOENT, HostAccess::kRead, true, 2},    {ENOENT, HostAccess::kRead, false, 3},
      {ENOTDIR, HostAccess::kRead, true, 3},   {ENAMETOOLONG, HostAccess::kRead, true, 3},
      {ELOOP, HostAccess::kRead, true, 3},     {EMFILE, HostAccess::kRead, true, 4},
      {ENFILE, HostAccess::kWrite, true, 4},   {EACCES, HostAccess::kWrite, true, 5},
      {EPERM, HostAccess::kWrite, true, 5},    {EISDIR, HostAccess::kWrite, true, 5},
      {ENOSPC, HostAccess::kWrite, true, 101}, {EDQUOT, HostAccess::kWrite, true, 101},
      {EFBIG, HostAccess::kWrite, true, 101},  {EROFS, HostAccess::kWrite, true, 150},
      {ENXIO, HostAccess::kRead, true, 152},   {ENODEV, HostAccess::kRead, true, 152},
      {EIO, HostAccess::kWrite, true, 160},    {EIO, HostAccess::kRead, true, 161},
      {EINVAL, HostAccess::kRead, true, 162},  {EBADF, HostAccess::kWrite, true, 162},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(HostErrorCode(row.error_number, row.access, row.directory_exists), row.code)
        << "errno " << row.error_number;
  }
}

// The tests use relative names, which land in the scratch directory because it is the working
// directory while scratch_ lives.
class HostNames : public ::testing::Test {
 protected:
  // The code an attempt to open `name` for reading leaves pending (0: it opened).
  static IoCode OpenCode(const std::string& name) {
    TextFile file;
    OpenForReading(file, name);
    // Taken before the close, so that the code returned is the one the open left.
    const IoCode code = TakeIoError();
    if (file.IsOpen()) CloseFile(file);
    return code;
  }

  // The code of the open is not looked at here, so each test writes a distinct number into its
  // file and the number read back tells which file was opened.
  static std::int32_t FirstNumber(const std::string& name) {
    TextFile file;
    OpenForReading(file, name);
    const std::int32_t value = ReadNumber(file);
    if (file.IsOpen()) CloseFile(file);
    return value;
  }

  kit_testing::ScratchDirectory scratch_;
};

TEST_F(HostNames, BackslashSeparatesDirectories) {
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/KELPA1.KI", "4");
  EXPECT_EQ(FirstNumber("tests\\KELPA1.KI"), 4);
  EXPECT_EQ(FirstNumber("tests/KELPA1.KI"), 4);
  EXPECT_EQ(OpenCode("tests\\\\KELPA1.KI"), 0) << "a doubled separator names the same file";
  EXPECT_EQ(OpenCode("tests\\KELPA2.KI"), 2);
  // This name and the one before both fail with ENOENT. The host then looks at the directory in
  // front of the last separator: "tests" is there, which gives 2, and "nowhere" is not, which
  // gives 3.
  EXPECT_EQ(OpenCode("nowhere\\KELPA1.KI"), 3);
  // Here stat() fails with ENOTDIR, which maps to 3 without any look at the directory.
  EXPECT_EQ(OpenCode("tests\\KELPA1.KI\\x"), 3) << "a file used as a directory";
}

TEST_F(HostNames, ANameIsCutToItsFirst79Characters) {
  const std::string used(79, 'n');
  kit_testing::WriteBytes(used, "9");
  // The name has 85 characters and loses the last 6, which leaves exactly the name of the file.
  EXPECT_EQ(FirstNumber(used + "123456"), 9);
  // These 84 characters are cut to 78 times "n" and an "x", so the name differs from the file's in
  // its last kept character and is not found.
  EXPECT_EQ(OpenCode(std::string(78, 'n') + "x23456"), 2);
}

TEST_F(HostNames, LetterCaseIsIgnoredWhenOneEntryMatches) {
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/kelpa1.ki", "5");
  EXPECT_EQ(FirstNumber("tests\\KELPA1.KI"), 5);
  // The scan opens the directory part as it is spelled. "TESTS/" cannot be opened, so the exact
  // name stays, and its missing directory makes the code 3 and not 2.
  EXPECT_EQ(OpenCode("TESTS\\kelpa1.ki"), 3) << "only the last part of a name is matched";

  TextFile report;
  // The name is resolved before the open that creates and empties, so O_CREAT meets the existing
  // kelpa1.ki and makes no second file beside it.
  OpenForWriting(report, "tests\\KELPA1.KI");
  WriteText(report, "6", 0);
  CloseFile(report);
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_EQ(kit_testing::ReadBytes("tests/kelpa1.ki"), "6")
      << "writing reuses the one matching entry";
  EXPECT_FALSE(kit_testing::FileExists("tests/KELPA1.KI"));

  // The directory now holds kelpa1.ki and Kelpa1.ki, both equal to the name but for case. Neither
  // is preferred, and the exact name, which does not exist, gives 2.
  kit_testing::WriteBytes("tests/Kelpa1.ki", "7");
  EXPECT_EQ(OpenCode("tests\\KELPA1.KI"), 2) << "two matches: the exact name is used";
}

TEST_F(HostNames, AnExactNameThatIsADanglingLinkKeepsItsPlace) {
  kit_testing::WriteBytes("kelpa1.ki", "5");
  std::filesystem::create_symlink("missing", "KELPA1.KI");
  // stat() fails on the dangling link, so the scan runs and counts two matches, the link itself
  // and kelpa1.ki. If the link were left out of the count, kelpa1.ki would be the single match and
  // the code would be 0.
  EXPECT_EQ(OpenCode("KELPA1.KI"), 2) << "the exact name exists, so no other case stands in";
}

TEST_F(HostNames, OnlyRegularFilesAreRead) {
  std::filesystem::create_directory("folder");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "zero");
  kit_testing::WriteBytes("real", "1");
  std::filesystem::create_symlink("real", "link");
  EXPECT_EQ(OpenCode("folder"), 5);
  EXPECT_EQ(OpenCode("fifo"), 5) << "and the open did not wait for a writer";
  // stat() follows links, so "zero" is judged as the device it points to and refused, while "link"
  // below is judged as the regular file "real" and opens.
  EXPECT_EQ(OpenCode("zero"), 5);
  EXPECT_EQ(OpenCode("link"), 0);

  RecordFile records;
  // A record file must refuse the FIFO just as a text file does.
  OpenRecords(records, "fifo", 4);
  EXPECT_EQ(TakeIoError(), 5);
}

TEST_F(HostNames, AFileWithoutWriteBitsIsReadOnlyEvenForRoot) {
  kit_testing::WriteBytes("locked", "1");
  // The host tests the mode bits itself and does not wait for the system to refuse, since the
  // system lets root write whatever the mode says.
  ASSERT_EQ(::chmod("locked", 0444), 0);
  TextFile file;
  OpenForWriting(file, "locked");
  EXPECT_EQ(TakeIoError(), 5);
  // The refusal has to come before the open, because O_TRUNC would empty the file at once.
  EXPECT_EQ(kit_testing::ReadBytes("locked"), "1") << "nothing was emptied";
  RecordFile records;
  OpenRecords(records, "locked", 4);
  EXPECT_EQ(TakeIoError(), 5);
  EXPECT_EQ(OpenCode("locked"), 0) << "reading is allowed";

  std::filesystem::create_directory("dir");
  OpenForWriting(file, "dir");
  EXPECT_EQ(TakeIoError(), 5);
  // No file can be created below a missing directory: the open fails with ENOENT, and the absent
  // directory turns that into 3.
  OpenForWriting(file, "nowhere\\new");
  EXPECT_EQ(TakeIoError(), 3);
}

// The same directory however it is spelled: "." and the full path, "..\\tests" from inside
// it, a link to it; a file, a missing name and another directory are not it.
TEST_F(HostNames, ADirectoryIsKnownByItsIdentityWhateverItsSpelling) {
  std::filesystem::create_directories("tests/deeper");
  std::filesystem::create_directory_symlink("tests", "link");
  kit_testing::WriteBytes("tests/KELPA1.BE", "1");
  Host& host = CurrentHost();
  const HostDirectory tests = host.LookUpDirectory("tests");
  ASSERT_TRUE(tests.found);
  // The path is the resolved, absolute one, not the spelling that was asked for.
  EXPECT_EQ(tests.path, std::filesystem::canonical("tests").string());
  for (const char* same : {"tests\\", "link", "link\\", "tests\\deeper\\..", "tests/."}) {
    EXPECT_TRUE(host.LookUpDirectory(same).SameAs(tests)) << same;
  }
  for (const char* other : {"tests\\deeper", ".", "tests\\KELPA1.BE", "nowhere"}) {
    EXPECT_FALSE(host.LookUpDirectory(other).SameAs(tests)) << other;
  }
  EXPECT_FALSE(host.LookUpDirectory("nowhere").found);
  EXPECT_FALSE(host.LookUpDirectory("tests\\KELPA1.BE").found) << "a file is no directory";
  // Kept last, because it changes the working directory of the process: from here on "." is
  // "tests", and "..\\link" climbs out and comes back in through the link.
  ASSERT_EQ(::chdir("tests"), 0);
  EXPECT_TRUE(host.LookUpDirectory("..\\tests").SameAs(host.LookUpDirectory(".")));
  EXPECT_TRUE(host.LookUpDirectory("..\\link").SameAs(host.LookUpDirectory(".")));
}

// Each kind of name, with links kept and followed: the kind, the links, the size and the code
// of a name that is not there.
TEST_F(HostNames, InspectTellsWhatANameIsWithoutOpeningIt) {
  kit_testing::WriteBytes("plain", "12345");
  kit_testing::WriteBytes("shared", "1");
  std::filesystem::create_hard_link("shared", "second");
  kit_testing::WriteBytes("run.sh", "");
  ASSERT_EQ(::chmod("run.sh", 0700), 0);
  kit_testing::WriteBytes("locked", "");
  ASSERT_EQ(::chmod("locked", 0444), 0);
  std::filesystem::create_directory("folder");
  std::filesystem::create_symlink("plain", "link");
  std::filesystem::create_symlink("missing", "dangling");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  struct Row {
    const char* name;
    HostLinks links;
    HostKind kind;
    IoCode code;
    std::uint64_t link_count;  // checked when above 0
    std::uint64_t bytes;
  };
  constexpr HostLinks kKeep = HostLinks::kKeep;
  constexpr HostLinks kFollow = HostLinks::kFollow;
  // The dangling link has 7 bytes, the length of "missing". For "link" the size is 5 either way,
  // as "plain" has five letters and its file five bytes, so there the kind alone tells kept from
  // followed. "shared" counts 2 links because "second" is another name of the same file.
  const Row rows[] = {
      {"plain", kKeep, HostKind::kRegular, 0, 1, 5},
      {"PLAIN", kKeep, HostKind::kRegular, 0, 1, 5},  // the letter-case fallback
      {"shared", kKeep, HostKind::kRegular, 0, 2, 1},
      {"folder", kKeep, HostKind::kDirectory, 0, 0, 0},
      {"link", kKeep, HostKind::kLink, 0, 1, 5},  // a link's size is its target's name
      {"link", kFollow, HostKind::kRegular, 0, 1, 5},
      {"dangling", kKeep, HostKind::kLink, 0, 1, 7},
      {"dangling", kFollow, HostKind::kMissing, kFileNotFound, 0, 0},
      {"fifo", kFollow, HostKind::kOther, 0, 1, 0},
      {"nothing", kKeep, HostKind::kMissing, kFileNotFound, 0, 0},
      {"nowhere\\nothing", kKeep, HostKind::kMissing, kPathNotFound, 0, 0},
      {"plain\\nothing", kKeep, HostKind::kMissing, kPathNotFound, 0, 0},
  };
  for (const Row& row : rows) {
    const HostEntry entry = CurrentHost().Inspect(row.name, row.links);
    const std::string label = std::string(row.name) + (row.links == kKeep ? " kept" : " followed");
    EXPECT_EQ(entry.kind, row.kind) << label;
    EXPECT_EQ(entry.code, row.code) << label;
    // A directory's link count depends on the file system, so its row holds 0, as do the rows of
    // missing names, which have no count.
    if (row.link_count > 0) {
      EXPECT_EQ(entry.links, row.link_count) << label;
    }
    // The size of a directory is up to the file system too.
    if (row.kind != HostKind::kDirectory) {
      EXPECT_EQ(entry.bytes, row.bytes) << label;
    }
  }
  EXPECT_TRUE(CurrentHost().Inspect("run.sh", kKeep).executable);
  EXPECT_FALSE(CurrentHost().Inspect("plain", kKeep).executable);
  EXPECT_TRUE(CurrentHost().Inspect("locked", kKeep).read_only);
  EXPECT_FALSE(CurrentHost().Inspect("plain", kKeep).read_only);
  // Hard links are names of one inode, so equal numbers show one file and different numbers two,
  // as long as both lie on the same device.
  EXPECT_EQ(CurrentHost().Inspect("shared", kKeep).inode,
            CurrentHost().Inspect("second", kKeep).inode);
  EXPECT_NE(CurrentHost().Inspect("shared", kKeep).inode,
            CurrentHost().Inspect("plain", kKeep).inode);
  // The rows with missing names handed their code back in the entry. A note left behind by them
  // could be taken later as the reason for some other failure.
  EXPECT_TRUE(TakeHostFailure().name.empty()) << "a missing name is no failure to note";
}

TEST_F(HostNames, MakeDirectoryMakesEveryMissingOneAndKeepsThoseThere) {
  Host& host = CurrentHost();
  EXPECT_EQ(host.MakeDirectory("results\\anna\\KELPA"), kNoError);
  EXPECT_TRUE(std::filesystem::is_directory("results/anna/KELPA"));
  // The trailing separator ends the last part inside the loop, where mkdir() reports EEXIST and
  // the directory found there counts as success. Nothing is left to make after it.
  EXPECT_EQ(host.MakeDirectory("results\\anna\\"), kNoError) << "there already";
  // The search for separators starts behind the leading "/", so no empty name is passed to
  // mkdir(). The directories above already exist and are accepted one by one.
  EXPECT_EQ(host.MakeDirectory(scratch_.path() + "/absolute"), kNoError);
  EXPECT_TRUE(std::filesystem::is_directory("absolute"));

  kit_testing::WriteBytes("results/file", "");
  EXPECT_EQ(host.MakeDirectory("results\\file"), kAccessDenied);
  EXPECT_EQ(TakeHostFailure().reason, "it is a file, not a directory");
  // The walk from the top stops at "results/file" and refuses it there, so the code is 5 and not
  // the 3 that ENOTDIR would give for the name below it.
  EXPECT_EQ(host.MakeDirectory("results\\file\\below"), kAccessDenied) << "a file above";
  EXPECT_EQ(kit_testing::ReadBytes("results/file"), "");
}

}  // namespace
}  // namespace textio
