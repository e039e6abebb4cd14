// contest_runner as a jury meets it: the example contest (sources in C, C++, Pascal and Python,
// correct, wrong and looping, one that does not compile, and a missing one) compiled and run by
// the real timing_runner and graders in a scratch folder, with the standings compared byte for
// byte; a run killed halfway, a run stopped by Ctrl-C, shards, a broken contest file; two
// candidates for a task, a language of the contest file, the compiled programs kept, a source
// that reaches outside its box, a missing compiler.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process/process.h"
#include "testing/box_probe.h"
#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/held_boxes.h"
#include "testing/rendered_page.h"
#include "testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// 6 contestants x 2 tasks; dora has no RUX program and feri's KELPA does not compile, so 10 pairs
// run, from 11 sources.
constexpr int kPairs = 12;
constexpr int kPairsRun = 10;
constexpr int kSources = 11;

const char* const kStandingsCsv =
    "rank,contestant,KELPA,RUX,total\r\n"
    "1,anna,19,20,39\r\n"
    "2,csaba,12,20,32\r\n"
    "2,emil,18,14,32\r\n"
    "4,bela,17,14,31\r\n"
    "5,dora,18,0,18\r\n"
    "6,feri,0,14,14\r\n";

const char* const kStandingsTable =
    "rank  contestant  KELPA          RUX                                 total\n"
    "   1  anna        19 (10+9)      20 (10+10)                             39\n"
    "   2  csaba       12 (10+2)      20 (10+10)                             32\n"
    "   2  emil        18 (9+9)       14 (10+4)                              32\n"
    "   4  bela        17 (9+8)       14 (10+4)                              31\n"
    "   5  dora        18 (9+9)       no source rux.* and no program rux     18\n"
    "   6  feri        compile error  14 (10+4)                              14\n";

// The same standings where the runner counted the runs itself (no memory controller, as on most
// build machines): every graded pair marked, and the note that says what the mark means.
const char* const kMarkedStandingsTable =
    "rank  contestant  KELPA          RUX                                 total\n"
    "   1  anna        19 (10+9) *    20 (10+10) *                           39\n"
    "   2  csaba       12 (10+2) *    20 (10+10) *                           32\n"
    "   2  emil        18 (9+9) *     14 (10+4) *                            32\n"
    "   4  bela        17 (9+8) *     14 (10+4) *                            31\n"
    "   5  dora        18 (9+9) *     no source rux.* and no program rux     18\n"
    "   6  feri        compile error  14 (10+4) *                            14\n"
    "\n"
    "* counted without the kernel's accounts: CPU time of child processes that nobody waits for "
    "is not counted (accounting: processes), or the memory is the runner's estimate from the "
    "process table (memory-accounting: estimate).\n";

// Whether the runner's records of anna's RUX say that the runner, not the kernel, counted them:
// the standings must then mark every graded pair, since every run here is counted alike.
bool CountedOutsideTheKernel(const fs::path& results) {
  const std::string record = kit_testing::ReadBytes(results / "anna" / "RUX" / "RUX1.RUN");
  return record.find("accounting: processes\n") != std::string::npos ||
         record.find("memory-accounting: estimate\n") != std::string::npos;
}

// Lines of the standings table without the marks of pairs counted outside the kernel, their
// note, or the columns' padding, which the marks widen: what a test of something else compares.
std::string Unmarked(std::string table) {
  table = std::regex_replace(table, std::regex("\n\\* counted without the kernel's[^\n]*\n"), "");
  table = std::regex_replace(table, std::regex(" \\*( |\n|$)"), "$1");
  return std::regex_replace(table, std::regex("   +"), "  ");
}

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ContestRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kit_testing::CanMakeBoxes((fs::path(KIT_BIN_DIR) / "timing_runner").string())) {
      GTEST_SKIP() << "no box can be made on this machine";
    }
    // Orphans of the programs under test come here, so that a test sees and ends them.
    process::BecomeReaperOfDescendants();
    root_ = scratch_.path();
    LayContest(root_);
  }

  // The example contest under `root`, and beside it the programs contest_runner finds beside
  // itself: a copy of it, the real graders and test checker, and a timing_runner that records in
  // which pair's folder it ran (runs.log, once a pair) and, in pids.log, with which pid (every
  // runner of a pair's ranges), or which source it compiled (compiles.log).
  static void LayContest(const fs::path& root) {
    fs::copy(KIT_EXAMPLE_CONTEST, root / "contest", fs::copy_options::recursive);
    // The contestants' folders are the tests' own to change: a copy, never the examples' sources.
    const fs::path contestants = root / "contest" / "contestants";
    if (fs::is_symlink(contestants)) {
      const fs::path sources = fs::read_symlink(contestants);
      fs::remove(contestants);
      fs::copy(sources, contestants, fs::copy_options::recursive);
    }
    fs::remove_all(root / "contest" / "results");
    fs::create_directory(root / "bin");
    fs::copy_file(fs::path(KIT_BIN_DIR) / "contest_runner", root / "bin" / "contest_runner");
    for (const char* tool : {"route_grader", "cut_grader", "test_checker"}) {
      fs::create_symlink(fs::path(KIT_BIN_DIR) / tool, root / "bin" / tool);
    }
    const std::string runner = (fs::path(KIT_BIN_DIR) / "timing_runner").string();
    std::string shim = "#!/bin/sh\n";
    shim += "case $1 in --compile) echo \"$(pwd)\" >> '" + (root / "compiles.log").string() +
            "'; exec '" + runner + "' \"$@\";; esac\n";
    // A pair whose tests are shared out among runners on ranges is one run: the range that
    // starts at its first test logs it.
    shim += "case $1 in --tests=1-*|--tests=1) pwd >> '" + (root / "runs.log").string() +
            "';; --tests=*) ;; *) pwd >> '" + (root / "runs.log").string() + "';; esac\n";
    shim += "echo $$ >> '" + (root / "pids.log").string() + "'\n";
    shim += "exec '" + runner + "' \"$@\"\n";
    kit_testing::WriteBytes(root / "bin" / "timing_runner", shim);
    fs::permissions(root / "bin" / "timing_runner", fs::perms::owner_all);
  }

  // With this process as subreaper, its children are everything the programs under test left.
  void TearDown() override {
    EXPECT_FALSE(process::EndAllChildren()) << "processes were left behind";
  }

  // Starts contest_runner on the contest with `options`; standard output and error go to files.
  pid_t Start(const std::vector<std::string>& options, const std::string& out = "out",
              const std::string& err = "err") {
    return StartIn(root_, options, out, err);
  }

  static pid_t StartIn(const fs::path& root, const std::vector<std::string>& options,
                       const std::string& out = "out", const std::string& err = "err") {
    std::vector<std::string> argv{(root / "bin" / "contest_runner").string(),
                                  (root / "contest" / "contest.toml").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    process::StartRequest request;
    request.command = argv;
    request.output = process::OpenOutputFile((root / out).string());
    request.error = process::OpenOutputFile((root / err).string());
    const process::Started started = process::Start(request);
    process::CloseHandle(request.output);
    process::CloseHandle(request.error);
    return started.pid;
  }

  static int Wait(pid_t pid) {
    const std::optional<process::Ended> ended = process::WaitToEnd(pid);
    if (!ended) return -1;
    return ended->signalled ? 128 + ended->code : ended->code;
  }

  int Run(const std::vector<std::string>& options) { return Wait(Start(options)); }

  fs::path Results() const { return root_ / "contest" / "results"; }
  // The whole contest's standings table as this machine's runs were counted.
  const char* StandingsTable() const {
    return CountedOutsideTheKernel(Results()) ? kMarkedStandingsTable : kStandingsTable;
  }
  fs::path Contest() const { return root_ / "contest"; }
  std::string Err() const { return kit_testing::ReadBytes(root_ / "err"); }
  std::size_t Runs() const { return Lines(root_ / "runs.log").size(); }

  // Replaces the first `from` in the contest file with `to`.
  void EditContestFile(const std::string& from, const std::string& to) const {
    std::string text = kit_testing::ReadBytes(Contest() / "contest.toml");
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    kit_testing::WriteBytes(Contest() / "contest.toml", text.replace(at, from.size(), to));
  }

  // Plants a file in a contestant's folder ("anna/kelpa.c"), making the folder when it is new.
  void Plant(const std::string& name, const std::string& bytes) const {
    const fs::path file = root_ / "contest" / "contestants" / name;
    fs::create_directories(file.parent_path());
    kit_testing::WriteBytes(file, bytes);
  }

  void AddToContestFile(const std::string& text) const {
    const fs::path file = root_ / "contest" / "contest.toml";
    kit_testing::WriteBytes(file, kit_testing::ReadBytes(file) + text);
  }

  std::string Line(const std::string& contestant) const {
    for (const std::string& line : Lines(root_ / "out")) {
      if (line.find("  " + contestant + " ") != std::string::npos) return line;
    }
    return "";
  }

  std::vector<fs::path> Finished() const {
    std::vector<fs::path> pairs;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(Results(), error);
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->path().filename() == "result") pairs.push_back(it->path().parent_path());
    }
    return pairs;
  }

  // What Python's own JSON module reads in standings.json: `expression` over the document `d`
  // (pair(name, task) is a contestant's pair), written back as JSON; "invalid: ..." when the file
  // is no UTF-8 JSON that the module takes.
  std::string JsonValue(const std::string& expression) const {
    const fs::path out = root_ / "json.out";
    kit_testing::RunChild({"/usr/bin/python3", "-c",
                           "import json, sys\n"
                           "try:\n"
                           "    d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                           "except ValueError as error:\n"
                           "    print('invalid:', error)\n"
                           "    sys.exit()\n"
                           "def pair(name, task):\n"
                           "    return next(t for c in d['contestants'] if c['name'] == name\n"
                           "                for t in c['tasks'] if t['task'] == task)\n"
                           "print(json.dumps(eval(sys.argv[2])))\n",
                           (Results() / "standings.json").string(), expression},
                          ".", out.string());
    std::string value = kit_testing::ReadBytes(out);
    if (value.ends_with('\n')) value.pop_back();
    return value;
  }

  void WaitForRuns(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Runs() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void WaitForFinished(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Finished().size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  kit_testing::ScratchDirectory scratch_;
  fs::path root_;
};

TEST_F(ContestRunnerTest, GradesTheWholeContestToKnownStandings) {
  ASSERT_EQ(Run({"--jobs", "4"}), 0) << kit_testing::ReadBytes(root_ / "err");
  EXPECT_EQ(kit_testing::ReadBytes(root_ / "out"), StandingsTable());
  EXPECT_EQ(kit_testing::ReadBytes(Results() / "standings.csv"), kStandingsCsv);
  EXPECT_EQ(Lines(root_ / "runs.log").size(), static_cast<std::size_t>(kPairsRun));
  EXPECT_EQ(Lines(root_ / "compiles.log").size(), static_cast<std::size_t>(kSources));
  // The jury's files of every pair stay in its folder; the missing program ran nothing, nor did
  // the source that did not compile, whose messages are kept.
  EXPECT_TRUE(fs::exists(Results() / "anna" / "RUX" / "RUX.ERT"));
  EXPECT_FALSE(fs::exists(Results() / "dora" / "RUX" / "RUX.ERT"));
  EXPECT_FALSE(fs::exists(Results() / "feri" / "KELPA" / "KELPA1.STP"));
  const std::string messages = kit_testing::ReadBytes(Results() / "feri" / "KELPA" / "compile.log");
  EXPECT_NE(messages.find("/box/work/kelpa.cc:11:10: error: "), std::string::npos) << messages;
  EXPECT_NE(messages.find("least_changes"), std::string::npos) << messages;
  EXPECT_TRUE(messages.ends_with("timing_runner: not compiled: exit 1\n")) << messages;
  const std::string page = kit_testing::ReadBytes(Results() / "feri" / "KELPA" / "index.html");
  EXPECT_NE(page.find("<p>The source did not compile; no test ran."), std::string::npos) << page;
  EXPECT_NE(page.find("timing_runner: not compiled: exit 1\n</pre>"), std::string::npos) << page;
  EXPECT_TRUE(kit_testing::ReadBytes(Results() / "feri" / "KELPA" / "result")
                  .starts_with("contest_runner result 5\ncompile-error\nrun tests "));
  // Not a terminal: a line before the compiles, one per finished compile and per finished pair,
  // and last where the files are, from the working directory (the scratch root).
  const std::vector<std::string> progress = Lines(root_ / "err");
  ASSERT_EQ(progress.size(), static_cast<std::size_t>(kPairs + kSources) + 2);
  EXPECT_EQ(progress[0], "contest_runner: compiling 11 sources");
  EXPECT_NE(Err().find(" of 11: feri KELPA kelpa.cc: compile error\n"), std::string::npos);
  EXPECT_NE(Err().find(" of 11: anna KELPA kelpa.cc: compiled\n"), std::string::npos);
  EXPECT_EQ(progress.back(),
            "contest_runner: the standings are in contest/results/standings.csv, standings.json "
            "and standings.html; each pair's files in contest/results/<contestant>/<task>/");
  EXPECT_NE(kit_testing::ReadBytes(root_ / "err")
                .find("] emil KELPA: 18 points, 10 tests: 9 ok, 1 time limit\n"),
            std::string::npos);
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The first two lines of a table: the header and the leader.
std::string Leader(const std::string& table) {
  const std::size_t end = table.find('\n', table.find('\n') + 1);
  return table.substr(0, end + 1);
}

TEST_F(ContestRunnerTest, TheStandingsPageRendersAsTheRankedTableInABrowser) {
  ASSERT_EQ(Run({}), 0) << kit_testing::ReadBytes(root_ / "err");
  const std::string dom =
      kit_testing::RenderedPage(Results() / "standings.html", root_ / "profile");
  process::EndAllChildren();  // Chromium's own helpers outlive it; they are not contest_runner's
  ASSERT_NE(dom.find("<tbody>"), std::string::npos) << "no page rendered:\n" << dom;
  // A header row and a row per contestant, in rank order, each with rank, name, two tasks and the
  // total: a tag left open would have moved cells out of their rows.
  EXPECT_EQ(Count(dom, "<tr>"), 7);
  EXPECT_EQ(Count(dom, "<td class=\"rank\">"), 6);
  EXPECT_EQ(Count(dom, "<td class=\"task"), 12);
  EXPECT_EQ(Count(dom, "<td class=\"total\">"), 6);
  std::size_t at = 0;
  for (const char* name : {"anna", "csaba", "emil", "bela", "dora", "feri"}) {
    at = dom.find("<td class=\"name\" title=\"" + std::string(name) + "\">" + name + "</td>", at);
    ASSERT_NE(at, std::string::npos) << name << " out of rank order";
  }
  // A chip per test under its number, coloured by its outcome, telling it and its reason on
  // hover; a legend entry per outcome; a link from every score to the pair's page.
  EXPECT_EQ(Count(dom, "<span class=\"test "), 100 + 12);  // 10 pairs of 10 tests, the legend
  EXPECT_EQ(Count(dom, "<b>10</b>"), 10);
  EXPECT_EQ(Count(dom,
                  "<span class=\"test time-limit\" title=\"test 2: time limit - time "
                  "limit: "),
            2);
  // KELPA test 2 has no path: a right -1 is full marks, and the task's most is 19, not 20.
  EXPECT_EQ(Count(dom, "<span class=\"test both\" title=\"test 2: full marks: no witness"), 3);
  EXPECT_NE(dom.find("<th>KELPA<span class=\"most\">of 19</span></th>"), std::string::npos);
  EXPECT_NE(dom.find("<th>Total<span class=\"most\">of 39</span></th>"), std::string::npos);
  EXPECT_NE(dom.find("<a href=\"feri/KELPA/index.html\">compile error</a>"), std::string::npos);
  EXPECT_NE(dom.find("<td class=\"task missing\">no source rux.* and no program rux</td>"),
            std::string::npos);
  // The final page of a whole run does not reload, and no banner says anything is missing.
  EXPECT_EQ(dom.find("http-equiv=\"refresh\""), std::string::npos);
  EXPECT_EQ(dom.find("class=\"banner\""), std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos);
}

// What a pair's folder holds of its verdicts, whatever the times measured: every file byte for
// byte but those that carry times and memory, and of those the outcome of each test.
std::map<std::string, std::string> Verdicts(const fs::path& folder) {
  std::map<std::string, std::string> files = kit_testing::FolderBytes(folder);
  for (auto& [name, bytes] : files) {
    if (name.ends_with(".RUN")) bytes = bytes.substr(0, bytes.find('\n'));
    // A test's row: its points, its outcome, then the CPU time and memory that were measured.
    if (name == "result") {
      std::istringstream lines(bytes);
      std::string kept;
      for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second, outcome;
        words >> first >> second >> outcome;
        kept += first + " " + second + " " + outcome + "\n";
      }
      bytes = kept;
    }
  }
  files.erase("tests.csv");
  files.erase("index.html");
  return files;
}

void ExpectSameFiles(const std::map<std::string, std::string>& files,
                     const std::map<std::string, std::string>& expected) {
  for (const auto& [name, bytes] : expected) {
    const auto found = files.find(name);
    EXPECT_TRUE(found != files.end() && found->second == bytes)
        << name << ": " << (found == files.end() ? "missing" : found->second) << " for " << bytes;
  }
  for (const auto& [name, bytes] : files) EXPECT_EQ(expected.count(name), 1u) << name;
}

// A pair's tests shared out among runners on ranges, each in a box of its own, leave the folder
// and standings of one runner over every test; so does the pair run again after one of the
// ranges' runners was killed.
TEST_F(ContestRunnerTest, APairSharedOutAmongRunnersLeavesWhatOneRunnerLeaves) {
  ASSERT_EQ(Run({"--only", "anna", "--jobs", "1"}), 0) << Err();
  const std::map<std::string, std::string> kelpa = Verdicts(Results() / "anna" / "KELPA");
  const std::map<std::string, std::string> rux = Verdicts(Results() / "anna" / "RUX");
  const std::string standings = kit_testing::ReadBytes(Results() / "standings.csv");
  const std::size_t one_runner_each = Lines(root_ / "pids.log").size();
  ASSERT_EQ(one_runner_each, 2u);

  // Two pairs, eight slots: each pair's ten tests in four ranges at least (a range with tests
  // ahead of it may yield some to a slot left idle).
  ASSERT_EQ(Run({"--only", "anna", "--rerun", "anna", "--jobs", "8"}), 0) << Err();
  EXPECT_GE(Lines(root_ / "pids.log").size(), one_runner_each + 8) << "the tests were shared out";
  ExpectSameFiles(Verdicts(Results() / "anna" / "KELPA"), kelpa);
  ExpectSameFiles(Verdicts(Results() / "anna" / "RUX"), rux);
  EXPECT_EQ(kit_testing::ReadBytes(Results() / "standings.csv"), standings);

  // The runner of the range from test 4 on is killed: the pair fails, and runs again whole.
  const fs::path runner = root_ / "bin" / "timing_runner";
  const std::string shim = kit_testing::ReadBytes(runner);
  std::string killed = shim;
  killed.insert(killed.find('\n') + 1, "case $1 in --tests=4-*) kill -9 $$;; esac\n");
  kit_testing::WriteBytes(runner, killed);
  EXPECT_EQ(Run({"--only", "anna", "--rerun", "anna", "--jobs", "8"}), 1) << Err();
  kit_testing::WriteBytes(runner, shim);
  ASSERT_EQ(Run({"--only", "anna", "--jobs", "8"}), 0) << Err();
  ExpectSameFiles(Verdicts(Results() / "anna" / "KELPA"), kelpa);
  ExpectSameFiles(Verdicts(Results() / "anna" / "RUX"), rux);
  EXPECT_EQ(kit_testing::ReadBytes(Results() / "standings.csv"), standings);
}

TEST_F(ContestRunnerTest, GoesOnAfterBeingKilledWithoutRunningAFinishedPairAgain) {
  const pid_t driver = Start({"--jobs", "1"});
  WaitForFinished(3);
  process::Kill(driver);
  Wait(driver);
  process::EndAllChildren();
  // The page the killed run left says when it was written, and that the run goes on only while
  // it is fresh by the run's own measure: long after, it says the run ended without finishing.
  const std::string left = kit_testing::ReadBytes(Results() / "standings.html");
  std::smatch stamp;
  ASSERT_TRUE(std::regex_search(
      left, stamp,
      std::regex("data-written=\"([0-9]{4}-[0-9-]+T[0-9:]+Z)\" data-fresh=\"([0-9]+)\"")))
      << left;
  EXPECT_GE(std::stoi(stamp[2]), 30);
  EXPECT_LE(std::stoi(stamp[2]), 600);
  EXPECT_EQ(JsonValue("[d['written'], d['live'], d['fresh_seconds']]"),
            "[\"" + stamp[1].str() + "\", true, " + stamp[2].str() + "]");
  kit_testing::WriteBytes(root_ / "old.html",
                          std::regex_replace(left, std::regex("data-written=\"[^\"]+\""),
                                             "data-written=\"2026-01-01T00:00:00Z\""));
  const std::string fresh = kit_testing::RenderedPage(Results() / "standings.html", root_ / "new");
  const std::string old = kit_testing::RenderedPage(root_ / "old.html", root_ / "old");
  process::EndAllChildren();  // Chromium's own helpers outlive it
  EXPECT_NE(fresh.find("Written " + stamp[1].str() + "; the run goes on"), std::string::npos)
      << fresh;
  EXPECT_EQ(old.find("the run goes on"), std::string::npos) << old;
  EXPECT_NE(old.find(">Written 2026-01-01T00:00:00Z by a run that would have written it again by "
                     "2026-01-01T00:"),
            std::string::npos)
      << old;
  EXPECT_NE(old.find("that run ended without finishing, and this page no longer reloads."),
            std::string::npos)
      << old;
  const std::vector<fs::path> finished = Finished();
  ASSERT_GE(finished.size(), 3u);
  ASSERT_LT(finished.size(), static_cast<std::size_t>(kPairs));
  const std::size_t first_runs = Lines(root_ / "runs.log").size();

  ASSERT_EQ(Run({}), 0) << kit_testing::ReadBytes(root_ / "err");
  EXPECT_EQ(kit_testing::ReadBytes(Results() / "standings.csv"), kStandingsCsv);
  const std::vector<std::string> runs = Lines(root_ / "runs.log");
  for (std::size_t n = first_runs; n < runs.size(); ++n) {
    for (const fs::path& pair : finished) {
      EXPECT_NE(fs::path(runs[n]), fs::canonical(pair)) << "ran again: " << pair;
    }
  }
  // The second run ran only the pairs the first left without a result on the disk: the one
  // killed halfway, and any whose result was still on its way to the disk.
  std::size_t finished_runs = 0;
  for (const fs::path& pair : finished) {
    finished_runs += std::count(runs.begin(), runs.begin() + static_cast<long>(first_runs),
                                fs::canonical(pair).string());
  }
  EXPECT_LE(runs.size() - first_runs, static_cast<std::size_t>(kPairsRun) - finished_runs);

  // A third run finds everything finished and runs nothing.
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(Lines(root_ / "runs.log").size(), runs.size());
  EXPECT_EQ(kit_testing::ReadBytes(root_ / "out"), StandingsTable());
}

TEST_F(ContestRunnerTest, CtrlCStopsTheRunningBoxesAtOnceAndLeavesNoProcess) {
  // dora's and emil's KELPA programs loop for a second on test 2. Their sources are compiled by a
  // first run, so that the second is stopped while it runs them.
  ASSERT_EQ(Run({"--only", "dora", "emil"}), 0) << kit_testing::ReadBytes(root_ / "err");
  const std::size_t runs_before = Runs();
  const pid_t driver =
      Start({"--only", "dora", "emil", "--rerun", "dora", "--rerun", "emil", "--jobs", "2"});
  // Asked once a run is under way, not after a fixed time: on a loaded machine the checks before
  // the first box can take longer than any fixed wait.
  WaitForRuns(runs_before + 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto asked = std::chrono::steady_clock::now();
  process::Interrupt(driver);
  EXPECT_EQ(Wait(driver), 130);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(900));
  EXPECT_FALSE(process::EndAllChildren()) << "a process was left behind";
  EXPECT_NE(kit_testing::ReadBytes(root_ / "err").find("The same command goes on from there."),
            std::string::npos);
  // The pairs that were running were stopped, not failed: each says so in the progress, and its
  // result says so, for the next run to run it again.
  EXPECT_EQ(Err().find("FAILED"), std::string::npos) << Err();
  for (const char* pair : {"dora/KELPA", "emil/KELPA"}) {
    EXPECT_NE(Err().find("STOPPED " + fs::path(pair).parent_path().string() + " KELPA: "),
              std::string::npos)
        << Err();
    EXPECT_TRUE(kit_testing::ReadBytes(Results() / pair / "result")
                    .starts_with("contest_runner result 5\nstopped\nreason "))
        << pair;
  }
  // The last page says the run was stopped, and reloads no more.
  const std::string page = kit_testing::ReadBytes(Results() / "standings.html");
  EXPECT_TRUE(
      std::regex_search(page, std::regex("<p class=\"banner\">stopped: [0-3] of 4 pairs</p>")))
      << page;
  EXPECT_EQ(page.find("http-equiv=\"refresh\""), std::string::npos);
  EXPECT_EQ(Count(page, "\">stopped</td>"), 2) << page;
  EXPECT_EQ(page.find(">failed<"), std::string::npos) << page;
  EXPECT_EQ(JsonValue("d['complete']"), "false");
  EXPECT_EQ(JsonValue("[pair(name, 'KELPA')['status'] for name in ('dora', 'emil')]"),
            "[\"stopped\", \"stopped\"]");
  // The standings made afterwards show them stopped in the table.
  EXPECT_EQ(Run({"--standings-only"}), 1) << Err();
  EXPECT_NE(Err().find("contest_runner: stopped: dora KELPA: "), std::string::npos) << Err();
  EXPECT_EQ(Err().find("contest_runner: failed: "), std::string::npos) << Err();
  const std::string out = kit_testing::ReadBytes(root_ / "out");
  EXPECT_NE(out.find("  dora        stopped "), std::string::npos) << out;
  EXPECT_NE(out.find("2 pairs stopped on request"), std::string::npos) << out;
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;
}

// A stop that reaches a step of a pair (Ctrl-C at a terminal that signals the whole session, or
// a termination request to the runner) stops that pair: it is no failure, which is the jury's to
// mend, and says "stopped" in the progress, the table, the page and the JSON. The run goes on
// with the other pairs and ends with the status of a stopped run; the same command runs the pair
// again.
TEST_F(ContestRunnerTest, APairWhoseStepIsStoppedReadsAsStoppedInEveryForm) {
  // dora's KELPA program loops for a second on test 2, and she has no RUX program.
  const pid_t driver = Start({"--only", "dora", "--jobs", "1"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Lines(root_ / "pids.log").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(Lines(root_ / "pids.log").empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The runner's whole process group, as a terminal's Ctrl-C reaches a foreground group.
  ASSERT_EQ(::kill(-std::stoi(Lines(root_ / "pids.log")[0]), SIGINT), 0);
  EXPECT_EQ(Wait(driver), 130) << Err();
  const std::string why = "dora KELPA: timing_runner was stopped by signal 2";
  EXPECT_NE(Err().find("STOPPED " + why + "\n"), std::string::npos) << Err();
  EXPECT_EQ(Err().find("FAILED"), std::string::npos) << Err();
  EXPECT_NE(Err().find("1 pair stopped on request while they ran and earn nothing until they "
                       "run again:\n  " +
                       why + "\n"),
            std::string::npos)
      << Err();
  const std::string out = kit_testing::ReadBytes(root_ / "out");
  EXPECT_NE(out.find("\n   1  dora        stopped  no source rux.* and no program rux      0\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(
      out.ends_with("\nThe standings are incomplete: 1 pair stopped on request and earn "
                    "nothing until they run again:\n  " +
                    why + "\n"))
      << out;
  const std::string page = kit_testing::ReadBytes(Results() / "standings.html");
  EXPECT_NE(page.find("<td class=\"task missing\" title=\"timing_runner was stopped by signal "
                      "2\">stopped</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<li>" + why + "</li>"), std::string::npos) << page;
  EXPECT_EQ(page.find("failed"), std::string::npos) << page;
  EXPECT_EQ(JsonValue("[pair('dora', 'KELPA')[key] for key in ('status', 'reason', 'points')]"),
            "[\"stopped\", \"timing_runner was stopped by signal 2\", 0]");
  EXPECT_EQ(JsonValue("sorted({t['status'] for t in pair('dora', 'KELPA')['tests']})"),
            "[\"stopped\"]");
  // The same command runs it again, and only it.
  ASSERT_EQ(Run({"--only", "dora", "--jobs", "1"}), 0) << Err();
  EXPECT_NE(Err().find("] dora KELPA: stopped before, run: 18 points"), std::string::npos) << Err();
}

TEST_F(ContestRunnerTest, ThePageDuringARunReloadsAndHoldsThePairsFinishedSoFar) {
  const pid_t driver = Start({"--jobs", "1"});
  WaitForFinished(2);
  // dora's and emil's programs loop for a second each: the run is far from its end. The page is
  // rewritten at most once a second, so a finished pair shows on it within about that.
  std::string during;
  std::string json_during;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    json_during = kit_testing::ReadBytes(Results() / "standings.json");
    during = kit_testing::ReadBytes(Results() / "standings.html");
  } while (Count(during, "/index.html\">") == 0 && std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(Wait(driver), 0) << kit_testing::ReadBytes(root_ / "err");
  EXPECT_NE(during.find("<meta http-equiv=\"refresh\""), std::string::npos) << during;
  EXPECT_GE(Count(during, "/index.html\">"), 1) << "no finished pair on the page";
  EXPECT_GE(Count(during, "not graded"), 1) << "every pair finished already";
  EXPECT_NE(json_during.find("\"complete\": false"), std::string::npos);
  const std::string after = kit_testing::ReadBytes(Results() / "standings.html");
  EXPECT_EQ(after.find("http-equiv=\"refresh\""), std::string::npos);
  // Every pair that ran, and the one that did not compile: its page shows the messages.
  EXPECT_EQ(Count(after, "/index.html\">"), kPairsRun + 1);
  EXPECT_NE(kit_testing::ReadBytes(Results() / "standings.json").find("\"complete\": true"),
            std::string::npos);
}

TEST_F(ContestRunnerTest, OnATerminalTheLineNamesThePairsRunning) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const int line = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(line, 0);
  process::StartRequest request;
  request.command = {(root_ / "bin" / "contest_runner").string(),
                     (root_ / "contest" / "contest.toml").string(),
                     "--only",
                     "dora",
                     "--jobs",
                     "1"};
  request.output = process::OpenOutputFile((root_ / "out").string());
  request.error = line;
  const process::Started started = process::Start(request);
  process::CloseHandle(request.output);
  ::close(line);
  // Read the terminal until the run ends and the last writer closes it.
  std::string shown;
  char block[4096];
  for (ssize_t got; (got = ::read(terminal, block, sizeof block)) > 0;) shown.append(block, got);
  ::close(terminal);
  EXPECT_EQ(Wait(started.pid), 0);
  // dora's KELPA program loops on test 2 for a second: the line names the pair meanwhile.
  EXPECT_TRUE(std::regex_search(shown, std::regex("; running dora KELPA [0-9]+/10"))) << shown;
}

TEST_F(ContestRunnerTest, TwoShardsIntoOneResultsFolderEqualOneWholeRun) {
  ASSERT_EQ(Run({"--shard", "0/2"}), 0) << kit_testing::ReadBytes(root_ / "err");
  const std::size_t first_shard = Lines(root_ / "runs.log").size();
  ASSERT_EQ(Run({"--shard", "1/2"}), 0) << kit_testing::ReadBytes(root_ / "err");
  // A shard sees part of the contest: its standings are never final.
  EXPECT_NE(kit_testing::ReadBytes(Results() / "standings.json").find("\"complete\": false"),
            std::string::npos);
  ASSERT_EQ(Run({"--standings-only"}), 0) << kit_testing::ReadBytes(root_ / "err");
  EXPECT_NE(kit_testing::ReadBytes(Results() / "standings.json").find("\"complete\": true"),
            std::string::npos);
  EXPECT_EQ(kit_testing::ReadBytes(Results() / "standings.csv"), kStandingsCsv);
  EXPECT_EQ(kit_testing::ReadBytes(root_ / "out"), StandingsTable());
  const std::vector<std::string> runs = Lines(root_ / "runs.log");
  EXPECT_EQ(runs.size(), static_cast<std::size_t>(kPairsRun));
  EXPECT_GT(first_shard, 0u);
  EXPECT_LT(first_shard, runs.size());
  EXPECT_EQ(std::set<std::string>(runs.begin(), runs.end()).size(), runs.size());
}

std::set<pid_t> Pids(const fs::path& log) {
  std::set<pid_t> pids;
  for (const std::string& line : Lines(log)) pids.insert(std::stoi(line));
  return pids;
}

TEST_F(ContestRunnerTest, TwoContestsSideBySideNeverShareABoxNumber) {
  const fs::path other = root_ / "other";
  fs::create_directory(other);
  LayContest(other);
  const pid_t first = StartIn(root_, {"--jobs", "4"});
  const pid_t second = StartIn(other, {"--jobs", "4"});
  std::optional<process::Ended> first_end;
  std::optional<process::Ended> second_end;
  int side_by_side = 0;  // looks at which both contests held boxes
  while (!first_end || !second_end) {
    if (!first_end) first_end = process::ReapIfEnded(first);
    if (!second_end) second_end = process::ReapIfEnded(second);
    const std::set<pid_t> first_runners = Pids(root_ / "pids.log");
    const std::set<pid_t> second_runners = Pids(other / "pids.log");
    std::set<int> first_boxes;
    std::set<int> second_boxes;
    for (const auto& [pid, box] : kit_testing::HeldBoxes()) {
      if (first_runners.contains(pid)) first_boxes.insert(box);
      if (second_runners.contains(pid)) second_boxes.insert(box);
    }
    for (const int box : first_boxes) {
      EXPECT_FALSE(second_boxes.contains(box)) << "both contests in box " << box;
    }
    if (!first_boxes.empty() && !second_boxes.empty()) ++side_by_side;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(side_by_side, 0) << "the contests never ran at the same time";
  for (const auto& [root, end] : {std::pair{root_, first_end}, std::pair{other, second_end}}) {
    EXPECT_FALSE(end->signalled);
    EXPECT_EQ(end->code, 0) << kit_testing::ReadBytes(root / "err");
    EXPECT_EQ(kit_testing::ReadBytes(root / "contest" / "results" / "standings.csv"),
              kStandingsCsv);
  }
}

TEST_F(ContestRunnerTest, AMalformedContestFileStopsBeforeAnythingRuns) {
  kit_testing::WriteBytes(root_ / "contest" / "contest.toml",
                          "contestants = \"contestants\"\n"
                          "[[task]]\n"
                          "name = \"RUX\"\n"
                          "grader = \"cut_grader\"\n"
                          "tests = \"rux/tests\"\n"
                          "count = 16\n"
                          "limit = 10\n");
  EXPECT_EQ(Run({}), 65);
  EXPECT_EQ(kit_testing::ReadBytes(root_ / "err"),
            "contest_runner: " + (root_ / "contest" / "contest.toml").string() +
                ":6: task.count: must be a whole number from 0 to 15\n");
  EXPECT_FALSE(fs::exists(Results()));
  EXPECT_FALSE(fs::exists(root_ / "runs.log"));
}

TEST_F(ContestRunnerTest, TwoSourcesForOneTaskAreTwoCandidatesAndNeitherRuns) {
  Plant("anna/kelpa.c", "int main(void) { return 0; }\n");
  ASSERT_EQ(Run({"--only", "anna"}), 0) << kit_testing::ReadBytes(root_ / "err");
  EXPECT_EQ(Unmarked(Line("anna")),
            Unmarked("   1  anna        two candidates  20 (10+10)     20"));
  EXPECT_NE(kit_testing::ReadBytes(root_ / "err")
                .find("] anna KELPA: two candidates: kelpa.c, kelpa.cc\n"),
            std::string::npos);
  EXPECT_TRUE(kit_testing::ReadBytes(Results() / "anna" / "KELPA" / "result")
                  .starts_with("contest_runner result 5\ntwo-candidates kelpa.c kelpa.cc\nrun "));
  EXPECT_EQ(Lines(root_ / "compiles.log").size(), 1u) << "only anna's RUX is compiled";
}

TEST_F(ContestRunnerTest, ALanguageOfTheContestFileCompilesAndRunsItsSources) {
  AddToContestFile(
      "\n[language.shell]\n"
      "extensions = [\".sh\"]\n"
      "compile = \"sh -n {source}\"\n"
      "run = [\"sh\", \"{program}\"]\n"
      "cpu = 50\n");
  // No cut and no cost: right only for the test of a stick without cuts.
  Plant("gabi/rux.sh", "read length count < rux.be\nprintf '0\\r\\n\\r\\n' > rux.ki\n");
  Plant("gabi/kelpa.sh", "if then fi\n");
  ASSERT_EQ(Run({"--only", "gabi"}), 0) << kit_testing::ReadBytes(root_ / "err");
  EXPECT_EQ(Unmarked(Line("gabi")), Unmarked("   1  gabi        compile error  2 (1+1)      2"));
  EXPECT_NE(kit_testing::ReadBytes(root_ / "err").find("] gabi RUX: 2 points, 10 tests: 10 ok\n"),
            std::string::npos);
  EXPECT_NE(kit_testing::ReadBytes(Results() / "gabi" / "KELPA" / "compile.log").find("kelpa.sh"),
            std::string::npos);
}

TEST_F(ContestRunnerTest, ACompiledProgramIsKeptUntilItsSourceChanges) {
  ASSERT_EQ(Run({"--only", "anna"}), 0) << kit_testing::ReadBytes(root_ / "err");
  ASSERT_EQ(Lines(root_ / "compiles.log").size(), 2u);
  ASSERT_EQ(Run({"--only", "anna", "--rerun", "anna"}), 0);
  EXPECT_EQ(Lines(root_ / "compiles.log").size(), 2u) << "compiled again though unchanged";
  EXPECT_EQ(Lines(root_ / "runs.log").size(), 4u) << "the rerun ran both pairs";

  const fs::path source = root_ / "contest" / "contestants" / "anna" / "rux.cpp";
  kit_testing::WriteBytes(source, kit_testing::ReadBytes(source) + "// changed\n");
  ASSERT_EQ(Run({"--only", "anna", "--rerun", "anna/RUX"}), 0);
  const std::vector<std::string> compiles = Lines(root_ / "compiles.log");
  ASSERT_EQ(compiles.size(), 3u);
  EXPECT_EQ(fs::path(compiles[2]).parent_path().filename(), ".compiled");
  EXPECT_EQ(Unmarked(Line("anna")), Unmarked("   1  anna        19 (10+9)  20 (10+10)     39"));
}

TEST_F(ContestRunnerTest, ASourceThatReadsOutsideItsBoxDoesNotCompile) {
  const std::string answer = (root_ / "contest" / "rux" / "tests" / "RUX1.KI").string();
  Plant("gabi/kelpa.c", "#include \"/etc/hostname\"\nint main(void) { return 0; }\n");
  Plant("gabi/rux.c", "static const char answer[] = {\n#include \"" + answer +
                          "\"\n};\nint main(void) { return 0; }\n");
  ASSERT_EQ(Run({"--only", "gabi"}), 0) << kit_testing::ReadBytes(root_ / "err");
  EXPECT_EQ(Unmarked(Line("gabi")),
            Unmarked("   1  gabi        compile error  compile error      0"));
  for (const char* task : {"KELPA", "RUX"}) {
    EXPECT_NE(kit_testing::ReadBytes(Results() / "gabi" / task / "compile.log")
                  .find("No such file or directory"),
              std::string::npos)
        << task;
  }
}

TEST_F(ContestRunnerTest, AMissingCompilerStopsTheContestBeforeAnyRun) {
  AddToContestFile(
      "\n[language.cobol]\n"
      "extensions = [\".cob\"]\n"
      "compile = \"no-such-compiler -o {program} {source}\"\n"
      "run = \"{program}\"\n");
  Plant("gabi/kelpa.cob", "");
  Plant("hugo/rux.cob", "");
  EXPECT_EQ(Run({}), 69);
  EXPECT_EQ(kit_testing::ReadBytes(root_ / "err"),
            "contest_runner: this machine lacks what some contestants' sources need: "
            "no-such-compiler (language cobol) for gabi KELPA, hugo RUX\n");
  EXPECT_FALSE(fs::exists(root_ / "runs.log"));
  EXPECT_FALSE(fs::exists(root_ / "compiles.log"));
}

TEST_F(ContestRunnerTest, AChangedExpectedAnswerIsGradedAgainWithoutRunning) {
  ASSERT_EQ(Run({"--only", "anna"}), 0) << Err();
  const std::size_t runs = Runs();
  // The jury lowers the best count of test 1; the checker would object, the jury knows why.
  kit_testing::WriteBytes(Contest() / "kelpa/tests/KELPA1.KI", "2\r\n1 2\r\n");
  // Until it is graded again, the result made from the old answer does not count: the standings
  // are incomplete, and --standings-only names what keeps them so.
  ASSERT_EQ(Run({"--standings-only"}), 1) << Err();
  EXPECT_NE(Err().find("contest_runner: not graded: anna KELPA\n"), std::string::npos) << Err();
  EXPECT_EQ(Err().find("not graded: anna RUX"), std::string::npos) << Err();
  EXPECT_EQ(Unmarked(Leader(kit_testing::ReadBytes(root_ / "out"))),
            Unmarked("rank  contestant  KELPA  RUX         total\n"
                     "   1  anna        -      20 (10+10)     20\n"));
  EXPECT_NE(Err().find("contest_runner: 1 result made from what has changed since: not counted "
                       "until run again\n"),
            std::string::npos)
      << Err();
  ASSERT_EQ(Run({"--only", "anna", "--no-check-tests"}), 0) << Err();
  EXPECT_EQ(Runs(), runs) << "graded again from the kept runs";
  EXPECT_NE(Err().find("] anna KELPA: expected answers changed, graded again: 17 points, 10 "
                       "tests: 10 ok\n"),
            std::string::npos)
      << Err();
  EXPECT_EQ(Err().find("anna RUX"), std::string::npos) << "RUX kept its result";
  EXPECT_EQ(Unmarked(Leader(kit_testing::ReadBytes(root_ / "out"))),
            Unmarked("rank  contestant  KELPA     RUX         total\n"
                     "   1  anna        17 (9+8)  20 (10+10)     37\n"));
  EXPECT_TRUE(fs::exists(Results() / "anna" / "KELPA" / "KELPAa.STP")) << "the runs were kept";
  ASSERT_EQ(Run({"--only", "anna", "--no-check-tests"}), 0) << Err();
  EXPECT_EQ(Runs(), runs);
  EXPECT_EQ(Err().find("graded again"), std::string::npos) << "nothing changed since";
}

TEST_F(ContestRunnerTest, AChangeOfWhatTheRunsUseRunsThePairAgain) {
  ASSERT_EQ(Run({"--only", "anna"}), 0) << Err();
  const fs::path tests = Contest() / "kelpa" / "tests";
  struct Case {
    const char* change;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"limit changed", [&] { EditContestFile("limit = 10 ", "limit = 12 "); }},
      {"memory limit changed", [&] { EditContestFile("memory = 256 ", "memory = 128 "); }},
      {"test inputs changed",
       [&] {
         // Tests 1 and 2 trade places, each with its expected answer.
         for (const char* extension : {".BE", ".KI"}) {
           fs::rename(tests / ("KELPA1" + std::string(extension)), tests / "swap");
           fs::rename(tests / ("KELPA2" + std::string(extension)),
                      tests / ("KELPA1" + std::string(extension)));
           fs::rename(tests / "swap", tests / ("KELPA2" + std::string(extension)));
         }
       }},
      {"program changed",
       [&] {
         std::ofstream(Contest() / "contestants" / "anna" / "kelpa.cc", std::ios::app) << '\n';
       }},
  };
  for (const Case& c : cases) {
    const std::size_t runs = Runs();
    c.make();
    ASSERT_EQ(Run({"--only", "anna"}), 0) << c.change << ": " << Err();
    EXPECT_EQ(Runs(), runs + 1) << c.change << ": KELPA alone runs again";
    EXPECT_NE(Err().find("] anna KELPA: " + std::string(c.change) + ", run: 19 points"),
              std::string::npos)
        << Err();
  }
}

TEST_F(ContestRunnerTest, RegradeGradesTheNamedPairsOrAllAgainWithoutRunning) {
  ASSERT_EQ(Run({"--only", "anna", "bela"}), 0) << Err();
  const std::size_t runs = Runs();
  ASSERT_EQ(Run({"--only", "anna", "bela", "--regrade", "anna/RUX"}), 0) << Err();
  EXPECT_EQ(Count(Err(), "graded again"), 1) << Err();
  EXPECT_NE(Err().find("] anna RUX: asked for by --regrade, graded again: 20 points"),
            std::string::npos)
      << Err();
  ASSERT_EQ(Run({"--only", "anna", "bela", "--regrade"}), 0) << Err();
  EXPECT_EQ(Count(Err(), "asked for by --regrade, graded again"), 4) << Err();
  EXPECT_EQ(Runs(), runs) << "nothing ran";
  EXPECT_EQ(Run({"--regrade", "nobody"}), 64);
  EXPECT_EQ(Err(), "contest_runner: --regrade: no contestant nobody\n");
}

TEST_F(ContestRunnerTest, EveryMistakeFoundBeforeTheFirstBoxStopsTheContest) {
  const fs::path file = Contest() / "contest.toml";
  const fs::path tests = Contest() / "kelpa" / "tests";
  std::string shared = "/usr/local/kit-results-XXXXXX";
  ASSERT_NE(::mkdtemp(shared.data()), nullptr);
  struct Case {
    std::function<void()> plant;
    std::string line;
  };
  const std::string task = file.string() + ": task KELPA: ";
  const Case cases[] = {
      {[&] { EditContestFile("name = \"KELPA\"", "name = \"kelpa\""); },
       file.string() + ": task kelpa: route_grader grades the task KELPA only (its files are "
                       "named KELPA1.BE, ...), not kelpa"},
      {[&] { EditContestFile("grader = \"route_grader\"", "grader = \"cut_grader\""); },
       task + "cut_grader grades the task RUX only (its files are named RUX1.BE, ...), not KELPA"},
      {[&] { EditContestFile("count = 10", "count = 12"); },
       task + "count = 12, but " + tests.string() + " has no KELPAb.BE, KELPAb.KI, KELPAc.BE, " +
           "KELPAc.KI"},
      {[&] { fs::remove(tests / "KELPA3.KI"); },
       task + "count = 10, but " + tests.string() + " has no KELPA3.KI"},
      {[&] { EditContestFile("program = \"kelpa\"", "program = \"kelpaa\""); },
       task + "no contestant has a source kelpaa.* or a program kelpaa"},
      {[&] {
         fs::remove_all(Contest() / "contestants");
         fs::create_directory(Contest() / "contestants");
       },
       (Contest() / "contestants").string() +
           ": no contestant: the folder holds no contestant's folder"},
      {[&] { kit_testing::WriteBytes(tests / "KELPA1.KI", "2\r\n1 2\r\n"); },
       task + "test_checker finds 2 errors in the test set (--no-check-tests skips this check):\n"
              "contest_runner:   kelpa/tests/KELPA1.KI:1:1: error: the expected count is 2"},
      {[&] { EditContestFile("results = \"results\"", "results = \"" + shared + "/results\""); },
       "the results folder " + shared + "/results lies inside /usr, which every box sees"},
  };
  for (const Case& c : cases) {
    fs::remove_all(Contest());
    fs::copy(KIT_EXAMPLE_CONTEST, Contest(), fs::copy_options::recursive);
    c.plant();
    EXPECT_EQ(Run({}), 65) << c.line;
    EXPECT_NE(Err().find("contest_runner: " + c.line), std::string::npos) << Err();
    EXPECT_TRUE(Err().ends_with(
        "contest_runner: the contest was checked before the first run; nothing ran\n"))
        << Err();
    EXPECT_FALSE(fs::exists(root_ / "runs.log")) << c.line;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Results(), ignored)) {
      EXPECT_EQ(entry.path().filename(), ".lock") << "only the lock is written before the checks";
    }
  }
  EXPECT_TRUE(fs::is_empty(shared)) << "nothing made under a folder every box sees";
  fs::remove_all(shared);
}

TEST_F(ContestRunnerTest, AProgramThatCannotRunSaysWhyAndIsNoFailure) {
  // anna hands in her compiled KELPA program instead of its source, without its execute bit.
  ASSERT_EQ(Run({"--only", "anna"}), 0) << Err();
  const fs::path program = Contest() / "contestants" / "anna" / "kelpa";
  for (const auto& entry : fs::recursive_directory_iterator(Results() / ".compiled")) {
    if (entry.path().filename() == "kelpa") fs::copy_file(entry.path(), program);
  }
  fs::remove(Contest() / "contestants" / "anna" / "kelpa.cc");
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(Run({"--only", "anna"}), 0) << Err();
  EXPECT_NE(Err().find("] anna KELPA: program changed, run: no program: kelpa is not executable "
                       "(chmod +x)\n"),
            std::string::npos)
      << Err();
  EXPECT_EQ(Unmarked(Leader(kit_testing::ReadBytes(root_ / "out"))),
            Unmarked("rank  contestant  KELPA                               RUX         total\n"
                     "   1  anna        kelpa is not executable (chmod +x)  20 (10+10)     20\n"));
  EXPECT_NE(kit_testing::ReadBytes(Results() / "standings.html")
                .find("<td class=\"task missing\">kelpa is not executable (chmod +x)</td>"),
            std::string::npos);
  // Made executable, the program runs: the outcome without it is not kept.
  fs::permissions(program, fs::perms::owner_all);
  ASSERT_EQ(Run({"--only", "anna"}), 0) << Err();
  EXPECT_NE(Err().find("] anna KELPA: program changed, run: 19 points"), std::string::npos)
      << Err();
}

TEST_F(ContestRunnerTest, AFailedPairSaysWhyAndLeavesTheStandingsIncomplete) {
  kit_testing::WriteBytes(Contest() / "kelpa/tests/KELPA2.KI", "x\r\n");
  EXPECT_EQ(Run({"--only", "anna", "--no-check-tests"}), 1);
  const std::string said =
      "route_grader: cannot read the jury's answer ../../../kelpa/tests/KELPA2.KI: 'x' is not a "
      "number (run-time error 106)";
  const std::string reason = "route_grader stopped with exit status 106: " + said;
  const std::string out = kit_testing::ReadBytes(root_ / "out");
  EXPECT_EQ(Unmarked(Leader(out)), Unmarked("rank  contestant  KELPA   RUX         total\n"
                                            "   1  anna        failed  20 (10+10)     20\n"));
  EXPECT_TRUE(
      out.ends_with("\nThe standings are incomplete: 1 pair failed and earn nothing "
                    "until they run again:\n  anna KELPA: " +
                    reason + "\n"))
      << out;
  EXPECT_NE(kit_testing::ReadBytes(Results() / "standings.html")
                .find("<li>anna KELPA: " + reason.substr(0, 60)),
            std::string::npos);
  // Rendered, the page shows the failed pair and says what is missing.
  const std::string dom =
      kit_testing::RenderedPage(Results() / "standings.html", root_ / "profile");
  process::EndAllChildren();  // Chromium's own helpers outlive it
  EXPECT_NE(dom.find("<p class=\"incomplete\">The standings are incomplete: 1 pair failed"),
            std::string::npos)
      << dom;
  EXPECT_NE(dom.find("\">failed</td>"), std::string::npos);
  EXPECT_NE(dom.find("<p class=\"banner\">10 of 12 pairs have no result</p>"), std::string::npos);
  // The JSON says it failed and why, and no test of it reads as run.
  EXPECT_EQ(JsonValue("[pair('anna', 'KELPA')[key] for key in ('status', 'reason', 'points')]"),
            "[\"failed\", \"" + reason + "\", 0]");
  EXPECT_EQ(
      JsonValue("sorted({(t['status'], t['reason']) for t in pair('anna', 'KELPA')['tests']})"),
      "[[\"failed\", \"failed: " + reason + "\"]]");
  EXPECT_EQ(JsonValue("len(pair('anna', 'KELPA')['tests'])"), "10");
  const fs::path pair = Results() / "anna" / "KELPA";
  EXPECT_EQ(kit_testing::ReadBytes(pair / "grader.err"), said + "\n");
  EXPECT_EQ(kit_testing::ReadBytes(pair / "runner.err"), "");
  // Fixed, the pair runs again.
  fs::copy_file(fs::path(KIT_EXAMPLE_CONTEST) / "kelpa/tests/KELPA2.KI",
                Contest() / "kelpa/tests/KELPA2.KI", fs::copy_options::overwrite_existing);
  EXPECT_EQ(Run({"--only", "anna"}), 0) << Err();
  EXPECT_NE(Err().find("] anna KELPA: failed before, run: 19 points"), std::string::npos) << Err();
}

// A contestant's folder named in an older code page (ISO-8859-2's byte 0xE1 for á) is no UTF-8:
// standings.json stays valid JSON, the name with U+FFFD for the byte and its bytes beside it.
TEST_F(ContestRunnerTest, ANameThatIsNotUtf8LeavesTheJsonValid) {
  const std::string name = "B\xe1lint";
  fs::create_directory(Contest() / "contestants" / name);
  EXPECT_EQ(Run({"--only", name}), 0) << Err();
  EXPECT_EQ(JsonValue("[(c['name'], c['name_hex']) for c in d['contestants'] if 'name_hex' in c]"),
            "[[\"B\\ufffdlint\", \"42e16c696e74\"]]");
  EXPECT_EQ(JsonValue("pair('B\\ufffdlint', 'KELPA')['status']"), "\"no-program\"");
  EXPECT_EQ(JsonValue("len(d['contestants'])"), "7");
}

// The claim that a running contest_runner holds on its pairs: its path once it is there.
fs::path ClaimOf(const fs::path& results, pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const std::string line = std::to_string(pid) + " contest_runner on host ";
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(results, error)) {
      if (entry.path().filename().string().starts_with(".lock-") &&
          kit_testing::ReadBytes(entry.path()).starts_with(line)) {
        return entry.path();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

// A run whose pairs meet those of a run going on stops at once with 75, naming it, and touches
// nothing; runs whose pairs do not meet (the shards of one split, a split of another count that
// happens to share no contestant) go on side by side, and so does --standings-only. The example's
// shards: 0/2 is emil, 1/2 the five others; 0/3 is anna, csaba and emil, 1/3 dora and feri.
TEST_F(ContestRunnerTest, ARunWhosePairsMeetARunGoingOnStopsWith75AndTouchesNothing) {
  const pid_t first = Start({"--shard", "1/2", "--jobs", "1"});
  const fs::path claim = ClaimOf(Results(), first);
  ASSERT_FALSE(claim.empty()) << "no claim of the first run";
  const std::string held = kit_testing::ReadBytes(claim);
  const std::size_t host_at = held.find("on host ") + 8;
  const std::string host = held.substr(host_at, held.find('\n') - host_at);
  EXPECT_NE(held.find("\ncovers shard 1/2\npair anna/KELPA\npair anna/RUX\n"), std::string::npos)
      << held;
  struct Case {
    std::vector<std::string> options;
    const char* shared;  // the pairs the message names
  };
  const Case cases[] = {
      {{}, "anna KELPA, anna RUX, bela KELPA and 7 more"},
      {{"--shard", "0/3"}, "anna KELPA, anna RUX, csaba KELPA and 1 more"},
      {{"--shard", "1/3"}, "dora KELPA, dora RUX, feri KELPA and 1 more"},
      {{"--only", "bela", "emil"}, "bela KELPA, bela RUX"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wait(Start(c.options, "out2", "err2")), 75) << c.shared;
    EXPECT_EQ(kit_testing::ReadBytes(root_ / "err2"),
              "contest_runner: " + claim.string() + ": the results of " + c.shared +
                  " are in use by contest_runner on host " + host + ", process " +
                  std::to_string(first) +
                  " (shard 1/2); this run stops so as not to mix with it (try again when it "
                  "ends)\n");
    EXPECT_EQ(kit_testing::ReadBytes(root_ / "out2"), "") << c.shared;
  }
  // Beside it: the other shard of its split, and the standings, which take no pair's lock.
  EXPECT_EQ(Wait(Start({"--shard", "0/2"}, "out0", "err0")), 0)
      << kit_testing::ReadBytes(root_ / "err0");
  EXPECT_EQ(Wait(Start({"--standings-only"}, "out3", "err3")), 1)
      << kit_testing::ReadBytes(root_ / "err3");
  ASSERT_EQ(Wait(first), 0) << Err();
  EXPECT_FALSE(fs::exists(claim)) << "a run removes its claim as it ends";
  // Nothing ran twice and nothing failed: the runs that stopped touched none of the first's.
  const std::vector<std::string> runs = Lines(root_ / "runs.log");
  EXPECT_EQ(runs.size(), static_cast<std::size_t>(kPairsRun));
  EXPECT_EQ(std::set<std::string>(runs.begin(), runs.end()).size(), runs.size());
  EXPECT_EQ(Err().find("FAILED"), std::string::npos) << Err();
  ASSERT_EQ(Run({"--standings-only"}), 0) << Err();
  EXPECT_EQ(kit_testing::ReadBytes(Results() / "standings.csv"), kStandingsCsv);
  const std::map<std::string, std::string> before = kit_testing::FolderBytes(Results() / "emil");

  // A whole run going on, a shard beside it: the shard stops, and the whole run's pairs stay.
  const pid_t whole = Start({"--rerun", "dora", "--jobs", "1"});
  ASSERT_FALSE(ClaimOf(Results(), whole).empty());
  EXPECT_EQ(Wait(Start({"--shard", "0/2", "--rerun", "emil"}, "out2", "err2")), 75)
      << kit_testing::ReadBytes(root_ / "err2");
  ASSERT_EQ(Wait(whole), 0) << Err();
  EXPECT_EQ(kit_testing::FolderBytes(Results() / "emil"), before) << "emil's pairs were touched";
  EXPECT_EQ(kit_testing::ReadBytes(Results() / "standings.csv"), kStandingsCsv);
}

// A shard's exit status is its own pairs': 0 when they all have their results, whatever the
// other shards' pairs came to, with a line that says the standings are incomplete; the
// standings made after all the shards name each pair that keeps them so. The runner fails in
// emil's pairs (shard 0/2), as a jury's fault would make it.
TEST_F(ContestRunnerTest, AShardsExitStatusIsItsOwnAndTheStandingsSayWhatIsMissing) {
  const fs::path runner = root_ / "bin" / "timing_runner";
  std::string shim = kit_testing::ReadBytes(runner);
  shim.insert(shim.find('\n') + 1,
              "case $(pwd) in */emil/*) echo 'timing_runner: planted' >&2; exit 3;; esac\n");
  kit_testing::WriteBytes(runner, shim);
  EXPECT_EQ(Run({"--shard", "0/2"}), 1) << Err();
  ASSERT_EQ(Run({"--shard", "1/2", "--only", "anna"}), 0) << Err();
  EXPECT_TRUE(Err().ends_with(
      "contest_runner: 8 of 12 pairs have no result yet\n"
      "contest_runner: every pair of this run finished; the standings are incomplete until the "
      "other pairs have their results (contest_runner --standings-only says which)\n"))
      << Err();
  EXPECT_EQ(Run({"--standings-only"}), 1);
  const std::string err = Err();
  for (const char* pair : {"bela KELPA", "bela RUX", "csaba KELPA", "dora RUX", "feri RUX"}) {
    EXPECT_NE(err.find("contest_runner: not graded: " + std::string(pair) + "\n"),
              std::string::npos)
        << pair << "\n"
        << err;
  }
  for (const char* task : {"KELPA", "RUX"}) {
    EXPECT_NE(err.find("contest_runner: failed: emil " + std::string(task) +
                       ": timing_runner stopped with exit status 3: timing_runner: planted\n"),
              std::string::npos)
        << err;
  }
  EXPECT_EQ(err.find("anna"), std::string::npos) << err;
}

// The published standings but for what differs between two runs of the same pairs: when they
// were written, and the CPU time and memory measured (a limit's reason tells them too).
std::string WithoutMeasures(const std::string& text) {
  static const std::regex kMeasures(
      "\"written\": \"[^\"]*\"|(\"cpu_ms\": |\"memory_kib\": )[0-9]+|Written [0-9TZ:-]+|CPU "
      "[0-9.]+ s|[0-9.]+ (s|MiB) of");
  return std::regex_replace(text, kMeasures, "$1~");
}

// Shards started at once on one results folder, each contestant's source also handed in by
// copies of her (identical sources, one compile between them): every shard exits 0, every source
// is compiled once however many shards want it, and the standings made from their results are
// one whole run's, byte for byte (the JSON and the page but for the times written and measured).
TEST_F(ContestRunnerTest, ShardsAtOnceWithSharedSourcesEqualOneWholeRun) {
  const fs::path contestants = Contest() / "contestants";
  for (int copy = 1; copy <= 8; ++copy) {
    fs::copy(contestants / "anna", contestants / ("anna" + std::to_string(copy)),
             fs::copy_options::recursive);
  }
  ASSERT_EQ(Run({}), 0) << Err();
  const std::string table = kit_testing::ReadBytes(root_ / "out");
  const std::string csv = kit_testing::ReadBytes(Results() / "standings.csv");
  const std::string json = WithoutMeasures(kit_testing::ReadBytes(Results() / "standings.json"));
  const std::string page = WithoutMeasures(kit_testing::ReadBytes(Results() / "standings.html"));
  ASSERT_EQ(Lines(root_ / "compiles.log").size(), static_cast<std::size_t>(kSources));
  for (const int shards : {4, 8}) {
    fs::remove_all(Results());
    fs::remove(root_ / "compiles.log");
    std::vector<pid_t> started;
    for (int shard = 0; shard < shards; ++shard) {
      const std::string name = std::to_string(shard);
      // Two pairs at once each: the shards are many processes beside the other tests already.
      started.push_back(Start({"--shard", name + "/" + std::to_string(shards), "--jobs", "2"},
                              "out" + name, "err" + name));
    }
    for (int shard = 0; shard < shards; ++shard) {
      const std::string name = std::to_string(shard);
      EXPECT_EQ(Wait(started[static_cast<std::size_t>(shard)]), 0)
          << shard << "/" << shards << ": " << kit_testing::ReadBytes(root_ / ("err" + name));
    }
    const std::vector<std::string> compiles = Lines(root_ / "compiles.log");
    EXPECT_EQ(std::set<std::string>(compiles.begin(), compiles.end()).size(), compiles.size())
        << shards << " shards: a source was compiled twice";
    // Every file the shards wrote took its name: none is left under a name of its own.
    for (const auto& [name, bytes] : kit_testing::FolderBytes(Results())) {
      EXPECT_EQ(name.find(".new-"), std::string::npos) << shards << " shards left " << name;
    }
    ASSERT_EQ(Run({"--standings-only"}), 0) << shards << " shards: " << Err();
    EXPECT_EQ(kit_testing::ReadBytes(Results() / "standings.csv"), csv) << shards << " shards";
    EXPECT_EQ(kit_testing::ReadBytes(root_ / "out"), table) << shards << " shards";
    EXPECT_EQ(WithoutMeasures(kit_testing::ReadBytes(Results() / "standings.json")), json)
        << shards << " shards";
    EXPECT_EQ(WithoutMeasures(kit_testing::ReadBytes(Results() / "standings.html")), page)
        << shards << " shards";
  }
}

}  // namespace
