// contest_runner on contestants made to lose points for known reasons, run by the real
// timing_runner, graders and test_checker: each test's row in tests.csv names the fact (the two
// values, the two vertices, the line end, the limit passed, the signal).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "process/process.h"
#include "testing/box_probe.h"
#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/rendered_page.h"
#include "testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Groups {1, 2, 3} {4, 5} on the path 1-2-3-4-5 from 1 to 5: one group change.
constexpr const char* kGraph =
    "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n";
// A stick of 10 cut at 2, 4 and 7: 20 at least.
constexpr const char* kStick = "10\r\n3\r\n2 4 7\r\n";

// A contestant's program that writes `answer` whatever the test.
std::string Writes(const std::string& file, const std::string& answer) {
  std::string literal;
  for (char c : answer) {
    if (c == '\r') {
      literal += "\\r";
    } else if (c == '\n') {
      literal += "\\n";
    } else {
      literal += c;
    }
  }
  return "open('" + file + "', 'wb').write(b'" + literal + "')\n";
}

struct Contestant {
  std::string name;
  std::string task;  // "KELPA" or "RUX"
  std::string program;
  std::string row;  // the row of test 1 in tests.csv, CPU time and memory as "*"
};

class ContestReasonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kit_testing::CanMakeBoxes((fs::path(KIT_BIN_DIR) / "timing_runner").string())) {
      GTEST_SKIP() << "no box can be made on this machine";
    }
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3 for the contestants";
    process::BecomeReaperOfDescendants();
    root_ = scratch_.path();
    fs::create_directories(root_ / "kelpa");
    fs::create_directories(root_ / "rux");
    kit_testing::WriteBytes(root_ / "kelpa" / "KELPA1.BE", kGraph);
    kit_testing::WriteBytes(root_ / "kelpa" / "KELPA1.KI", "1\r\n1 2 3 4 5\r\n");
    kit_testing::WriteBytes(root_ / "rux" / "RUX1.BE", kStick);
    kit_testing::WriteBytes(root_ / "rux" / "RUX1.KI", "20\r\n4 2 7\r\n");
    kit_testing::WriteBytes(root_ / "contest.toml",
                            "contestants = \"contestants\"\nresults = \"results\"\n"
                            "[[task]]\nname = \"KELPA\"\ngrader = \"route_grader\"\n"
                            "tests = \"kelpa\"\ncount = 1\nlimit = 5\nmemory = 64\n"
                            "program = \"kelpa\"\n"
                            "[[task]]\nname = \"RUX\"\ngrader = \"cut_grader\"\n"
                            "tests = \"rux\"\ncount = 1\nlimit = 5\nmemory = 64\n"
                            "program = \"rux\"\n");
  }

  void TearDown() override {
    EXPECT_FALSE(process::EndAllChildren()) << "processes were left behind";
  }

  void Plant(const Contestant& contestant) {
    const fs::path folder = root_ / "contestants" / contestant.name;
    fs::create_directories(folder);
    const std::string file = contestant.task == "KELPA" ? "kelpa.py" : "rux.py";
    kit_testing::WriteBytes(folder / file, contestant.program);
  }

  kit_testing::ScratchDirectory scratch_;
  fs::path root_;
};

// Test 1's row with the CPU time and memory, which vary from run to run, as "*"; the time in
// a time limit's reason and the memory in a memory limit's as "*" too.
std::string SteadyRow(const std::string& csv) {
  const std::size_t first_row = csv.find("\r\n") + 2;
  std::string row = csv.substr(first_row, csv.find("\r\n", first_row) - first_row);
  row = std::regex_replace(row, std::regex("^([^,]*,[^,]*,[^,]*,[^,]*,[^,]*),[0-9]+,[0-9]+,"),
                           "$1,*,*,");
  row = std::regex_replace(row, std::regex("time limit: [0-9.]+ s"), "time limit: * s");
  return std::regex_replace(row, std::regex("memory limit: [0-9]+ MiB"), "memory limit: * MiB");
}

TEST_F(ContestReasonsTest, EachTestsReasonNamesTheFact) {
  const std::string kelpa_ok = "1\r\n1 2 3 4 5\r\n";
  const std::vector<Contestant> contestants{
      {"right", "KELPA", Writes("kelpa.ki", kelpa_ok), "1,2,1,1,ok,*,*,"},
      {"wrong_value", "KELPA", Writes("kelpa.ki", "2\r\n1 2 3 4 5\r\n"),
       "1,0,0,0,ok,*,*,\"value 2, expected 1 (line 1, column 1)\""},
      {"lf_line_ends", "KELPA", Writes("kelpa.ki", "1\n1 2 3 4 5\n"),
       "1,0,0,0,ok,*,*,\"line 1 ends with LF, not CR LF\""},
      {"missing_edge", "KELPA", Writes("kelpa.ki", "1\r\n1 2 4 5\r\n"),
       "1,1,1,0,ok,*,*,\"no edge between 2 and 4 (line 2, column 5)\""},
      {"starts_elsewhere", "KELPA", Writes("kelpa.ki", "1\r\n2 3 4 5\r\n"),
       "1,1,1,0,ok,*,*,\"the path starts at 2, not at S = 1 (line 2, column 1)\""},
      {"no_answer", "KELPA", "pass\n", "1,0,0,0,ok,*,*,no answer file"},
      {"loops", "KELPA", "while True:\n    pass\n",
       "1,0,0,0,time-limit,*,*,time limit: * s of 0.50 s"},
      {"crashes", "KELPA", "import os, signal\nos.kill(os.getpid(), signal.SIGSEGV)\n",
       "1,0,0,0,signal-11,*,*,signal 11 (Segmentation fault)"},
      {"hoards", "KELPA", "hoard = b'x' * (100 << 20)\n" + Writes("kelpa.ki", kelpa_ok),
       "1,0,0,0,memory-limit,*,*,memory limit: * MiB of 64 MiB"},
      {"cuts_elsewhere", "RUX", Writes("rux.ki", "20\r\n4 5 7\r\n"),
       "1,1,1,0,ok,*,*,\"cut at 5 is not a position (line 2, column 3)\""},
  };
  for (const Contestant& contestant : contestants) Plant(contestant);
  const kit_testing::ChildRun run = kit_testing::RunChild(
      {(fs::path(KIT_BIN_DIR) / "contest_runner").string(), (root_ / "contest.toml").string(),
       "--jobs", "4"},
      root_.string(), (root_ / "out").string(), {.wall_seconds = 120}, (root_ / "err").string());
  ASSERT_TRUE(run.exited && run.status == 0) << kit_testing::ReadBytes(root_ / "err");
  for (const Contestant& contestant : contestants) {
    const fs::path csv = root_ / "results" / contestant.name / contestant.task / "tests.csv";
    const std::string text = kit_testing::ReadBytes(csv);
    EXPECT_TRUE(text.starts_with(
        "test,points,value_point,witness_point,status,cpu_ms,memory_kib,reason\r\n"))
        << contestant.name;
    EXPECT_EQ(SteadyRow(text), contestant.row) << contestant.name;
  }
  // The pair's page, rendered: its row of test 1 holds the reason, and every link stays in the
  // results folder (a file of the pair's folder, or the standings).
  const fs::path page = root_ / "results" / "missing_edge" / "KELPA" / "index.html";
  const std::string dom = kit_testing::RenderedPage(page, root_ / "profile");
  process::EndAllChildren();  // Chromium's own helpers outlive it
  EXPECT_NE(dom.find("<tr id=\"test1\"><td class=\"number\">1</td>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<td class=\"reason\">no edge between 2 and 4 (line 2, column 5)"),
            std::string::npos)
      << dom;
  EXPECT_NE(dom.find("<td class=\"points\">1 of 2</td>"), std::string::npos);
  const std::regex link("href=\"([^\"]*)\"");
  int links = 0;
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), link); it != std::sregex_iterator();
       ++it, ++links) {
    const std::string target = (*it)[1];
    EXPECT_TRUE(target == "../../standings.html" || target.find('/') == std::string::npos)
        << target;
  }
  EXPECT_GE(links, 4);  // the standings, the answer, the run record, tests.csv
  EXPECT_EQ(dom.find("<script"), std::string::npos);
}

}  // namespace
