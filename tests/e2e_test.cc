// Runs every golden case under tests/e2e: each case directory names a program and its
// arguments, the files the program finds in its current directory, and the exact bytes of
// standard output, standard error (none when the case has no file of it), the exit status and
// the files it must leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/box_probe.h"
#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"
#include "version/kit_version.h"

namespace {

namespace fs = std::filesystem;

constexpr double kProgramSeconds = 60;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  bool timed_out = false;
};

// Starts `argv` in `directory` with standard output to `output` (and standard error to `error`
// unless it is empty) and waits for it, at most the time limit.
Outcome RunProgram(const std::vector<std::string>& argv, const fs::path& directory,
                   const fs::path& output, const fs::path& error = {}) {
  const kit_testing::ChildLimits limits{.wall_seconds = kProgramSeconds};
  const kit_testing::ChildRun run =
      kit_testing::RunChild(argv, directory.string(), (directory / output).string(), limits,
                            error.empty() ? "" : (directory / error).string());
  return {run.exited ? run.status : 128 + run.signal, run.timed_out};
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KIT_E2E_DIR)) {
    if (fs::exists(entry.path() / "command")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The place in a run-time error report names a line of the source, so golden output writes
// @PLACE@ for it; any four and four uppercase hexadecimal digits match there.
constexpr std::size_t kPlaceLength = 9;  // XXXX:XXXX

bool IsPlace(const std::string& text) {
  if (text.size() != kPlaceLength || text[4] != ':') return false;
  for (std::size_t i = 0; i < kPlaceLength; ++i) {
    if (i != 4 && !std::isdigit(static_cast<unsigned char>(text[i])) &&
        (text[i] < 'A' || text[i] > 'F'))
      return false;
  }
  return true;
}

bool MatchesGolden(const std::string& actual, const std::string& golden) {
  static const std::string kPlace = "@PLACE@";
  std::size_t at = 0;
  std::size_t golden_at = 0;
  for (;;) {
    const std::size_t hole = golden.find(kPlace, golden_at);
    const std::string fixed = golden.substr(golden_at, hole - golden_at);
    if (actual.compare(at, fixed.size(), fixed) != 0) return false;
    at += fixed.size();
    if (hole == std::string::npos) return at == actual.size();
    if (!IsPlace(actual.substr(at, kPlaceLength))) return false;
    at += kPlaceLength;
    golden_at = hole + kPlace.size();
  }
}

// Golden output writes @VERSION@ for the program's version line, which changes with every
// commit.
std::string WithVersion(std::string golden, const std::string& program) {
  static const std::string kVersion = "@VERSION@";
  const std::size_t at = golden.find(kVersion);
  if (at != std::string::npos) golden.replace(at, kVersion.size(), version::VersionLine(program));
  return golden;
}

// A confined timing_runner that gets as far as its runs (past the command line, 64, and the
// ranges of COUNT and LIMIT, 201) needs a box.
bool NeedsABox(const std::vector<std::string>& argv, int expected_status) {
  const bool runner = fs::path(argv[0]).filename() == "timing_runner";
  const bool unconfined = std::find(argv.begin(), argv.end(), "--unconfined") != argv.end();
  return runner && !unconfined && expected_status != 64 && expected_status != 201;
}

class GoldenCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, ProducesItsExactBytes) {
  const fs::path case_dir = fs::path(KIT_E2E_DIR) / GetParam();
  SCOPED_TRACE(kit_testing::ReadBytes(case_dir / "what"));
  // The program's own directory, and one apart for what this test captures of it.
  const kit_testing::ScratchDirectory capture;
  const kit_testing::ScratchDirectory scratch;
  const fs::path captured = capture.path();
  const fs::path run_dir = scratch.path();
  if (fs::exists(case_dir / "before")) {
    fs::copy(case_dir / "before", run_dir,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  if (fs::exists(case_dir / "setup")) {
    const fs::path setup_log = captured / "setup.log";
    const Outcome setup =
        RunProgram({"/bin/bash", fs::absolute(case_dir / "setup").string()}, run_dir, setup_log);
    ASSERT_EQ(setup.status, 0) << "setup failed: " << kit_testing::ReadBytes(setup_log);
  }
  std::vector<std::string> argv = Lines(kit_testing::ReadBytes(case_dir / "command"));
  ASSERT_FALSE(argv.empty());
  const std::string program = argv[0];
  argv[0] = (fs::path(KIT_BIN_DIR) / argv[0]).string();
  const int expected_status = std::stoi(kit_testing::ReadBytes(case_dir / "status"));
  if (NeedsABox(argv, expected_status) && !kit_testing::CanMakeBoxes(argv[0])) {
    GTEST_SKIP() << "no box can be made on this machine";
  }
  const fs::path output = captured / "stdout";
  const fs::path error = captured / "stderr";
  const Outcome outcome = RunProgram(argv, run_dir, output, error);

  EXPECT_FALSE(outcome.timed_out) << "the program did not finish";
  EXPECT_EQ(outcome.status, expected_status);
  const std::string golden = WithVersion(kit_testing::ReadBytes(case_dir / "stdout"), program);
  const std::string actual = kit_testing::ReadBytes(output);
  EXPECT_TRUE(MatchesGolden(actual, golden)) << "stdout:\n" << actual << "\nexpected:\n" << golden;
  // A call with the right arguments says nothing on standard error.
  const std::string golden_error =
      fs::exists(case_dir / "stderr") ? kit_testing::ReadBytes(case_dir / "stderr") : "";
  const std::string actual_error = kit_testing::ReadBytes(error);
  EXPECT_EQ(actual_error, golden_error) << "stderr";
  if (fs::exists(case_dir / "after")) {
    for (const auto& entry : fs::recursive_directory_iterator(case_dir / "after")) {
      if (!entry.is_regular_file()) continue;
      const fs::path relative = fs::relative(entry.path(), case_dir / "after");
      ASSERT_TRUE(fs::exists(run_dir / relative)) << relative << " was not written";
      EXPECT_EQ(kit_testing::ReadBytes(run_dir / relative), kit_testing::ReadBytes(entry.path()))
          << relative;
    }
  }
  if (fs::exists(case_dir / "absent")) {
    for (const std::string& name : Lines(kit_testing::ReadBytes(case_dir / "absent"))) {
      if (name.empty()) continue;
      std::error_code ignored;
      EXPECT_FALSE(fs::exists(fs::symlink_status(run_dir / name, ignored)))
          << name << " must not exist";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, GoldenCase, ::testing::ValuesIn(CaseNames()),
                         [](const auto& test_info) { return test_info.param; });

}  // namespace
