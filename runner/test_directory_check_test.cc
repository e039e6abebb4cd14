// The real timing_runner refuses a TESTDIR where its answers would land on the jury's files, or
// one that every box sees, however it is spelled, before any test and without touching a file
// there; a working directory below TESTDIR is allowed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJuryAnswer = "4\r\n1 2 3 4 5\r\n";

// A test folder with one test, its expected answer and a stale contestant's file.
void PlantTests(const fs::path& folder) {
  fs::create_directories(folder);
  kit_testing::WriteBytes(folder / "KELPA1.BE", "5 4 1 5\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n");
  kit_testing::WriteBytes(folder / "KELPA1.KI", kJuryAnswer);
}

struct RunnerEnd {
  int status = -1;
  std::string out;
  std::string err;
};

RunnerEnd RunRunner(const fs::path& directory, const std::string& test_directory,
                    const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {TIMING_RUNNER};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"KELPA", test_directory, "1", "10", "/bin/true"});
  const fs::path out = fs::absolute("runner.out");
  const fs::path err = fs::absolute("runner.err");
  const kit_testing::ChildRun run =
      kit_testing::RunChild(argv, directory.string(), out.string(), {}, err.string());
  return {run.exited ? run.status : -1, kit_testing::ReadBytes(out), kit_testing::ReadBytes(err)};
}

TEST(TestDirectoryCheck, ATestDirectoryThatIsTheWorkingDirectoryIsRefusedHoweverSpelled) {
  const kit_testing::ScratchDirectory scratch;
  PlantTests("tests");
  fs::create_directory_symlink("tests", "jury");
  const std::string refused =
      "is the working directory, where the answers are written: they would replace the jury's "
      "files; run in another directory\n";
  struct Case {
    const char* spelling;
  };
  const Case cases[] = {{"."}, {"..\\tests"}, {"../tests"}, {"../jury"}, {"../tests/"}};
  const auto before = kit_testing::FolderBytes("tests");
  for (const Case& c : cases) {
    const RunnerEnd end = RunRunner("tests", c.spelling);
    EXPECT_EQ(end.status, 64) << c.spelling;
    EXPECT_EQ(end.err, "timing_runner: TESTDIR " + std::string(c.spelling) + " " + refused)
        << c.spelling;
    EXPECT_EQ(end.out, "") << c.spelling << ": no test ran";
    EXPECT_EQ(kit_testing::FolderBytes("tests"), before) << c.spelling;
  }
}

TEST(TestDirectoryCheck, ATestDirectoryThatEveryBoxSeesIsRefused) {
  const kit_testing::ScratchDirectory scratch;
  // A folder of this run alone, under /usr/local, which the box binds with the rest of /usr.
  std::string pattern = "/usr/local/kit-jury-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "cannot make a folder under /usr/local";
  const fs::path shared = pattern;
  PlantTests(shared / "tests");
  const auto before = kit_testing::FolderBytes(shared);
  const RunnerEnd end = RunRunner(".", (shared / "tests").string());
  const auto after = kit_testing::FolderBytes(shared);
  fs::remove_all(shared);
  EXPECT_EQ(end.status, 64);
  EXPECT_EQ(end.err, "timing_runner: TESTDIR " + (shared / "tests").string() +
                         " lies inside /usr, which every box sees: every program could read the "
                         "expected answers; keep the tests elsewhere\n");
  EXPECT_EQ(end.out, "");
  EXPECT_EQ(after, before);
  EXPECT_FALSE(fs::exists("KELPA1.STP")) << "no test ran";
}

// The answers go to the working directory, so one below the tests keeps the jury's files apart.
TEST(TestDirectoryCheck, AWorkingDirectoryBelowTheTestsIsAllowed) {
  const kit_testing::ScratchDirectory scratch;
  PlantTests("tests");
  fs::create_directory("tests/run");
  const auto before = kit_testing::FolderBytes("tests");
  const RunnerEnd end = RunRunner("tests/run", "..", {"--unconfined"});
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_TRUE(fs::exists("tests/run/KELPA1.STP"));
  auto after = kit_testing::FolderBytes("tests");
  std::erase_if(after, [](const auto& file) { return file.first.starts_with("run/"); });
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace runner
