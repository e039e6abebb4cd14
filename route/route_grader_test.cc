// The real route_grader in a child process: a path of millions of vertices is checked in
// memory that does not grow with its length, and the example contest grades as documented.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/child_run.h"
#include "testing/scratch_directory.h"

namespace {

struct RunResult {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string console;
  long peak_kib = 0;  // the child's peak resident memory
};

// Runs route_grader with `arguments` in the current directory, standard output to a file.
// The child's peak memory counts what this process holds at the fork, so callers hold no big
// buffers then; the grader's own peak shows only above that floor.
RunResult RunGrader(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{ROUTE_GRADER_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const kit_testing::ChildRun run = kit_testing::RunChild(argv, ".", "console.out");
  RunResult result;
  if (run.exited) result.status = run.status;
  result.console = kit_testing::ReadBytes("console.out");
  result.peak_kib = run.peak_kib;
  return result;
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

void WriteStopwatch(const std::string& name, std::int32_t tenths, std::int32_t marker) {
  std::string bytes;
  for (const std::int32_t value : {tenths, marker}) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
  }
  kit_testing::WriteBytes(name, bytes);
}

// Checks, in a fresh directory, an answer whose path walks 1 2 1 2 ... inside group {1, 2, 3}
// and then 2 3 4 5 to the goal: about `vertices` vertices, one group change.
RunResult CheckLongPath(int vertices) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/KELPA1.BE",
                          "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n");
  kit_testing::WriteBytes("tests/KELPA1.KI", "1\r\n");
  WriteStopwatch("KELPA1.STP", 10, 0);
  // Written in pieces, so that this process stays small for the fork.
  std::ofstream answer("KELPA1.KI", std::ios::binary);
  answer << "1\r\n1";
  const std::string pairs = Repeated(" 2 1", 1000);
  const int pair_count = (vertices - 5) / 2;
  for (int written = 0; written < pair_count; written += 1000) {
    answer << std::string_view(pairs).substr(0, 4 * std::min(1000, pair_count - written));
  }
  answer << " 2 3 4 5\r\n";
  answer.close();
  RunResult result = RunGrader({"tests", "1", "10"});
  EXPECT_EQ(kit_testing::ReadBytes("KELPA.ERT"), "  1\r\n  1\r\n") << vertices << " vertices";
  return result;
}

TEST(RouteGrader, LongPathIsCheckedInMemoryThatDoesNotGrowWithIt) {
  const RunResult million = CheckLongPath(1'000'000);
  const RunResult five_million = CheckLongPath(5'000'000);
  EXPECT_EQ(million.status, 0);
  EXPECT_EQ(million.console, "1 .");
  EXPECT_EQ(five_million.status, 0);
  EXPECT_EQ(five_million.console, "1 .");
  RecordProperty("peak_kib_1M_vertices", std::to_string(million.peak_kib));
  RecordProperty("peak_kib_5M_vertices", std::to_string(five_million.peak_kib));
  // Four million more vertices (8 MB more answer) may not cost even 1 MiB more.
  constexpr long kSlackKib = 1024;
  EXPECT_LE(five_million.peak_kib, million.peak_kib + kSlackKib)
      << "1 M vertices: " << million.peak_kib << " KiB, 5 M: " << five_million.peak_kib << " KiB";
}

TEST(RouteGrader, ExampleContestGradesAsDocumented) {
  const std::filesystem::path example = KELPA_EXAMPLE_DIR;
  const kit_testing::ScratchDirectory scratch;
  for (const auto& entry : std::filesystem::directory_iterator(example / "run")) {
    std::filesystem::copy_file(entry.path(), entry.path().filename());
  }
  const RunResult result = RunGrader({(example / "tests").string(), "10", "50"});
  EXPECT_EQ(result.status, 0);
  const std::filesystem::path expected = example / "expected";
  EXPECT_EQ(result.console, kit_testing::ReadBytes((expected / "console.out").string()));
  for (const auto& entry : std::filesystem::directory_iterator(expected)) {
    const std::string name = entry.path().filename().string();
    if (name == "console.out") continue;
    EXPECT_EQ(kit_testing::ReadBytes(name), kit_testing::ReadBytes(entry.path().string())) << name;
  }
}

}  // namespace
