// A failed memory request anywhere in a program is the orderly fatal stop 203: the report on
// standard output, its reason on standard error, the code as exit status, no score table and no
// answer written. Each program runs under a limit on its address space that lets it start but
// not obtain its first buffers (a box may impose as little).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_run.h"
#include "testing/sanitizer_build.h"
#include "testing/scratch_directory.h"

constexpr bool kSanitized = kit_testing::kSanitizedBuild;

namespace {

// A statically linked program of the kit maps about 1.1 MiB before main; its heap asks for at
// least 1 MiB more at its first growth, which this limit refuses.
constexpr long kAddressSpaceBytes = 1536 * 1024;

constexpr std::string_view kEarlierScoreTable = "earlier run\r\n";

struct MemoryCase {
  const char* program;
  std::vector<std::string> arguments;
  std::vector<const char*> absent;  // files that the stop leaves unwritten
  const char* kept;                 // a file of an earlier run that stays as it was
};

void PrintTo(const MemoryCase& row, std::ostream* out) { *out << row.program; }

void LayOutContest() {
  std::filesystem::create_directory("tests");
  const std::string_view stopwatch{"\x0A\0\0\0\0\0\0\0", 8};
  kit_testing::WriteBytes("tests/KELPA1.BE",
                          "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n");
  kit_testing::WriteBytes("tests/KELPA1.KI", "1\r\n");
  kit_testing::WriteBytes("KELPA1.KI", "1\r\n1 2 3 4 5\r\n");
  kit_testing::WriteBytes("KELPA1.STP", stopwatch);
  kit_testing::WriteBytes("KELPA.ERT", kEarlierScoreTable);
  kit_testing::WriteBytes("tests/RUX1.BE", "10\r\n3\r\n2 4 7\r\n");
  kit_testing::WriteBytes("tests/RUX1.KI", "20\r\n");
  kit_testing::WriteBytes("RUX1.KI", "20\r\n4 2 7\r\n");
  kit_testing::WriteBytes("RUX1.STP", stopwatch);
  kit_testing::WriteBytes("RUX.ERT", kEarlierScoreTable);
  kit_testing::WriteBytes("rux.be", "10\r\n3\r\n2 4 7\r\n");
}

class MemoryLimit : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryLimit, EndsInTheOrderlyStop203) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime cannot start under such a limit";
  if (!KIT_PROGRAMS_STATIC) GTEST_SKIP() << "a dynamically linked program needs more to start";
  const MemoryCase& row = GetParam();
  const kit_testing::ScratchDirectory scratch;
  LayOutContest();
  std::vector<std::string> argv = {std::string(KIT_BIN_DIR) + "/" + row.program};
  argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
  const kit_testing::ChildRun run = kit_testing::RunChild(
      argv, ".", "console.out", {.wall_seconds = 60, .address_space_bytes = kAddressSpaceBytes},
      "console.err");
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.status, 203);
  const std::string console = kit_testing::ReadBytes("console.out");
  EXPECT_EQ(console.substr(0, 21), "Runtime error 203 at ");
  EXPECT_EQ(console.size(), 33U) << console;
  EXPECT_EQ(
      kit_testing::ReadBytes("console.err"),
      std::string(row.program) + ": out of memory: a memory request failed (run-time error 203)\n");
  for (const char* name : row.absent) {
    EXPECT_FALSE(kit_testing::FileExists(name)) << name;
  }
  if (row.kept != nullptr) {
    EXPECT_EQ(kit_testing::ReadBytes(row.kept), kEarlierScoreTable);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, MemoryLimit,
    ::testing::Values(
        // The adjacency rows are obtained before any file is touched.
        MemoryCase{"route_grader", {"tests", "1", "50"}, {"KELPA1.IDO"}, "KELPA.ERT"},
        // The timing report is created, then its buffer is refused: it stays empty.
        MemoryCase{"cut_grader", {"tests", "1", "50"}, {}, "RUX.ERT"},
        MemoryCase{"cut_solver", {}, {"rux.ki"}, nullptr}),
    [](const auto& row) { return std::string(row.param.program); });

}  // namespace
