// Ranking, the standings' table, CSV and JSON files, and what the page says beside the ranking
// (reloading, banners, maxima); the page is also checked rendered, end to end.
#include "published/standings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace published {
namespace {

using Json = nlohmann::ordered_json;

contest::PairResult Points(int first, int second) {
  contest::PairResult result;
  for (int n = 0; n < std::max(first, second); ++n) {
    result.tests.push_back({n < first ? 1 : 0, n < second ? 1 : 0, "ok", 0, true});
  }
  return result;
}

contest::Contest TwoTasks() {
  contest::Contest contest;
  contest.tasks.resize(2);
  contest.tasks[0].name = "KELPA";
  contest.tasks[1].name = "RUX";
  return contest;
}

contest::PairResult NoProgram() {
  contest::PairResult none;
  none.kind = contest::PairKind::kNoProgram;
  none.why_no_program = "no file named rux or rux.py";
  return none;
}

std::vector<StandingsRow> Example() {
  return RankContestants({"zoe", "b,\"q\"", "adam", "cecil"}, {{Points(3, 2), Points(1, 0)},
                                                               {Points(2, 2), Points(1, 0)},
                                                               {Points(1, 0), NoProgram()},
                                                               {std::nullopt, Points(3, 2)}});
}

TEST(StandingsTest, TiesShareARankAndAreListedByName) {
  const std::vector<StandingsRow> rows = Example();
  std::vector<std::pair<int, std::string>> ranked;
  for (const StandingsRow& row : rows) ranked.emplace_back(row.rank, row.contestant);
  EXPECT_EQ(ranked, (std::vector<std::pair<int, std::string>>{
                        {1, "zoe"}, {2, "b,\"q\""}, {2, "cecil"}, {4, "adam"}}));
}

TEST(StandingsTest, TableAndCsv) {
  const std::vector<StandingsRow> rows = Example();
  EXPECT_EQ(StandingsTable(TwoTasks(), rows),
            "rank  contestant  KELPA    RUX                          total\n"
            "   1  zoe         5 (3+2)  1 (1+0)                          6\n"
            "   2  b,\"q\"       4 (2+2)  1 (1+0)                          5\n"
            "   2  cecil       -        5 (3+2)                          5\n"
            "   4  adam        1 (1+0)  no file named rux or rux.py      1\n");
  EXPECT_EQ(StandingsCsv(TwoTasks(), rows),
            "rank,contestant,KELPA,RUX,total\r\n"
            "1,zoe,5,1,6\r\n"
            "2,\"b,\"\"q\"\"\",4,1,5\r\n"
            "2,cecil,,5,5\r\n"
            "4,adam,1,0,1\r\n");
}

TEST(StandingsTest, TheTablePadsByDisplayWidth) {
  struct Row {
    std::string text;
    std::size_t width;
  };
  const Row rows[] = {
      {"anna", 4},
      {"\xC3\xA9va", 3},                // é: two bytes, one column
      {"e\xCC\x81va", 3},               // e and a combining acute accent
      {"\xE7\x8E\x8B\xE8\x8A\xB3", 4},  // two CJK letters, two columns each
      {"\xF0\x9F\x98\x80", 2},          // an emoji
      {"\xC3", 1},                      // a sequence cut short
  };
  for (const Row& row : rows) EXPECT_EQ(DisplayWidth(row.text), row.width) << row.text;
  contest::Contest contest;
  contest.tasks.resize(1);
  contest.tasks[0].name = "RUX";
  const auto rows_ranked = RankContestants({"\xC3\xA9va", "bob"}, {{Points(1, 1)}, {Points(1, 0)}});
  EXPECT_EQ(StandingsTable(contest, rows_ranked),
            "rank  contestant  RUX      total\n"
            "   1  \xC3\xA9va         2 (1+1)      2\n"
            "   2  bob         1 (1+0)      1\n");
}

TEST(StandingsTest, JsonHoldsTheWholeStandings) {
  contest::Contest contest;
  contest.name = "Round \"1\"";
  contest.tasks.resize(1);
  contest.tasks[0].name = "KELPA";
  contest.tasks[0].count = 2;
  contest::PairResult graded;
  graded.tests = {{1, 1, "ok", 10, true, 64, ""},
                  {1, 0, "signal-11", 20, true, 32, "signal 11 (Segmentation fault)\tx"}};
  graded.accounting = run_record::Accounting::kProcesses;
  const auto rows = RankContestants({"ann", "bo"}, {{graded}, {std::nullopt}});
  StandingsState state;
  state.written = "2026-12-26T00:00:00Z";
  state.complete = false;
  state.most_points = {{2, 1}};
  const std::string text = StandingsJson(contest, rows, state);
  EXPECT_TRUE(text.ends_with("}\n"));
  EXPECT_NE(text.find("\"complete\": false"), std::string::npos) << "the documented spacing";
  EXPECT_EQ(Json::parse(text), Json::parse(R"({
    "format": 1, "name": "Round \"1\"", "written": "2026-12-26T00:00:00Z", "complete": false,
    "live": false, "fresh_seconds": null,
    "tasks": [{"name": "KELPA", "tests": 2, "most_points": [2, 1]}],
    "contestants": [
      {"name": "ann", "rank": 1, "total": 3, "tasks": [
        {"task": "KELPA", "status": "graded", "reason": "", "points": 3,
         "accounting": "processes", "memory_accounting": null, "kernel_counted": false,
         "tests": [
          {"test": 1, "points": 2, "value_point": 1, "witness_point": 1, "status": "ok",
           "cpu_ms": 10, "memory_kib": 64, "reason": ""},
          {"test": 2, "points": 1, "value_point": 1, "witness_point": 0, "status": "signal-11",
           "cpu_ms": 20, "memory_kib": 32, "reason": "signal 11 (Segmentation fault)\tx"}]}]},
      {"name": "bo", "rank": 2, "total": 0, "tasks": [
        {"task": "KELPA", "status": "not-graded", "reason": "", "points": 0,
         "accounting": null, "memory_accounting": null, "kernel_counted": null,
         "tests": []}]}]})"));
}

// Whatever bytes a folder's name or a reason holds, the file is valid JSON: each byte that is no
// part of a well-formed UTF-8 sequence reads as U+FFFD, and a name that was not UTF-8 keeps its
// bytes in hexadecimal beside it, a key present only then.
TEST(StandingsTest, JsonIsValidWhateverBytesANameOrAReasonHolds) {
  const struct {
    const char* bytes;
    const char* name;  // as the file has it
    const char* hex;   // nullptr: no name_hex key
  } cases[] = {
      {"B\xe1lint", "B\uFFFDlint", "42e16c696e74"},                   // ISO-8859-2
      {"B\xc3\xa1lint", "B\u00E1lint", nullptr},                      // the same name in UTF-8
      {"\xe6\x97\xa5\xf0\x9f\x99\x82", "\u65E5\U0001F642", nullptr},  // wide, and four bytes
      {"a\xc0\x80", "a\uFFFD\uFFFD", "61c080"},                       // an overlong form
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD", "eda080"},               // a surrogate
      {"z\xe1\x80", "z\uFFFD\uFFFD", "7ae180"},                       // a sequence cut short
      {"\xf5\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD", "f5808080"},   // past U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex ? c.hex : c.bytes);
    contest::PairResult failed;
    failed.failure = std::string("cut_grader: cannot open ") + c.bytes;
    const auto rows = RankContestants({c.bytes}, {{failed}});
    contest::Contest contest = TwoTasks();
    contest.tasks.resize(1);
    const std::string text = StandingsJson(contest, rows, StandingsState{});
    Json json;
    ASSERT_NO_THROW(json = Json::parse(text)) << text;
    const Json& contestant = json["contestants"][0];
    EXPECT_EQ(contestant["name"], Json::parse(std::string("\"") + c.name + "\""));
    EXPECT_EQ(contestant.contains("name_hex"), c.hex != nullptr);
    if (c.hex) {
      EXPECT_EQ(contestant["name_hex"], c.hex);
    }
    EXPECT_EQ(contestant["tasks"][0]["reason"],
              Json::parse(std::string("\"cut_grader: cannot open ") + c.name + "\""));
  }
}

TEST(StandingsTest, ThePageReloadsOnlyWhileTheRunGoesOnAndShowsItsBanners) {
  contest::Contest contest = TwoTasks();
  contest.name = "Spring <round>";
  const std::vector<StandingsRow> rows = Example();
  StandingsState state;
  state.written = "2026-12-26T00:00:00Z";
  state.live = true;
  state.notes = {"failed: adam KELPA: route_grader stopped"};
  state.fresh_seconds = 60;
  const std::string live = StandingsHtml(contest, rows, state);
  // Without scripts the browser reloads the page; with them the page's script does, while the
  // page is fresh by the run's own measure.
  EXPECT_NE(live.find("<noscript><meta http-equiv=\"refresh\" content=\"5\"></noscript>"),
            std::string::npos);
  EXPECT_NE(live.find("<p class=\"written\" id=\"written\" data-written=\"2026-12-26T00:00:00Z\" "
                      "data-fresh=\"60\">Written"),
            std::string::npos);
  EXPECT_NE(live.find("<script>"), std::string::npos);
  EXPECT_NE(live.find("<h1>Spring &lt;round&gt;</h1>"), std::string::npos);
  EXPECT_NE(live.find("Written 2026-12-26T00:00:00Z; the run goes on"), std::string::npos);
  EXPECT_NE(live.find("<p class=\"banner\">failed: adam KELPA: route_grader stopped</p>"),
            std::string::npos);
  state.live = false;
  state.complete = true;
  state.notes.clear();
  const std::string final_page = StandingsHtml(contest, rows, state);
  EXPECT_EQ(final_page.find("http-equiv"), std::string::npos);
  EXPECT_EQ(final_page.find("banner\""), std::string::npos);
  EXPECT_NE(final_page.find("Written 2026-12-26T00:00:00Z.</p>"), std::string::npos);
  EXPECT_EQ(final_page.find("<script"), std::string::npos);
}

// A jury sees which pairs were counted by the runner rather than by the kernel: without a control
// group, where the CPU time of children nobody waits for escapes, or without the memory
// controller, where the memory is the runner's estimate; marked in the table with a line that says
// why, on the page with the records' words, and in the JSON. A pair the kernel counted wholly, or
// one whose runner records no accounting, is not marked.
TEST(StandingsTest, PairsCountedWithoutTheKernelAreMarked) {
  contest::PairResult grouped = Points(1, 1);
  grouped.accounting = run_record::Accounting::kControlGroup;
  grouped.memory_accounting = run_record::MemoryAccounting::kMemoryController;
  contest::PairResult without = Points(1, 0);
  without.accounting = run_record::Accounting::kProcesses;
  without.memory_accounting = run_record::MemoryAccounting::kEstimate;
  contest::PairResult estimated = grouped;
  estimated.memory_accounting = run_record::MemoryAccounting::kEstimate;
  const std::vector<StandingsRow> rows =
      RankContestants({"anna", "bela"}, {{grouped, without}, {estimated, grouped}});
  EXPECT_EQ(StandingsTable(TwoTasks(), rows),
            "rank  contestant  KELPA      RUX        total\n"
            "   1  bela        2 (1+1) *  2 (1+1)        4\n"
            "   2  anna        2 (1+1)    1 (1+0) *      3\n"
            "\n"
            "* counted without the kernel's accounts: CPU time of child processes that nobody "
            "waits for is not counted (accounting: processes), or the memory is the runner's "
            "estimate from the process table (memory-accounting: estimate).\n");
  const std::string page = StandingsHtml(TwoTasks(), rows, StandingsState{});
  const std::string title =
      "<span class=\"accounting\" title=\"counted without the kernel's accounts: CPU time of "
      "child processes that nobody waits for is not counted (accounting: processes), or the "
      "memory is the runner's estimate from the process table (memory-accounting: "
      "estimate)\">";
  const std::size_t both = page.find(title + "accounting: processes, memory-accounting: estimate<");
  ASSERT_NE(both, std::string::npos) << page;
  EXPECT_NE(page.rfind("anna/RUX/index.html", both), std::string::npos) << "in anna's RUX cell";
  const std::size_t memory = page.find(title + "memory-accounting: estimate<");
  ASSERT_NE(memory, std::string::npos) << page;
  EXPECT_NE(page.rfind("bela/KELPA/index.html", memory), std::string::npos) << "bela's KELPA";
  EXPECT_EQ(page.find(title, std::max(both, memory) + 1), std::string::npos) << "only two pairs";
  StandingsState state;
  state.most_points = {{2}, {2}};
  const Json json = Json::parse(StandingsJson(TwoTasks(), rows, state));
  Json marks = Json::array();  // per pair, in rank order: accounting, memory, kernel_counted
  for (const Json& contestant : json["contestants"]) {
    for (const Json& pair : contestant["tasks"]) {
      marks.push_back({pair["accounting"], pair["memory_accounting"], pair["kernel_counted"]});
    }
  }
  EXPECT_EQ(marks, Json::parse(R"([
      ["control-group", "estimate", false], ["control-group", "memory-controller", true],
      ["control-group", "memory-controller", true], ["processes", "estimate", false]])"));
  EXPECT_EQ(StandingsTable(TwoTasks(), Example()).find('*'), std::string::npos);
}

// A pair that failed, and one stopped on request while it ran, earn nothing and read as what
// they are in each form: the table's cell and the note below it, an empty CSV cell as a pair not
// graded, the page's cell and its paragraph, and the JSON's status and reason, with no test
// that reads as run. A stopped pair is no failure, which is the jury's to mend.
TEST(StandingsTest, AFailedOrStoppedPairLeavesTheStandingsIncompleteAndSaysWhy) {
  contest::PairResult failed;
  failed.failure = "route_grader stopped with exit status 2: route_grader: cannot open <x>";
  contest::PairResult stopped;
  stopped.stopped = "cut_grader was stopped by signal 2";
  const struct {
    contest::PairResult result;
    const char* word;
    const char* note;  // the table's, after its first line
    const char* paragraph;
    const char* item;
  } cases[] = {
      {failed, "failed",
       "1 pair failed and earn nothing until they run again:\n  anna KELPA: "
       "route_grader stopped with exit status 2: route_grader: cannot open <x>\n",
       "1 pair failed and earn nothing",
       "<li>anna KELPA: route_grader stopped with exit status 2: route_grader: cannot open "
       "&lt;x&gt;</li>"},
      {stopped, "stopped",
       "1 pair stopped on request and earn nothing until they run again:\n"
       "  anna KELPA: cut_grader was stopped by signal 2\n",
       "1 pair stopped on request and earn nothing",
       "<li>anna KELPA: cut_grader was stopped by signal 2</li>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    contest::Contest contest = TwoTasks();
    contest.tasks[0].count = 2;
    const std::vector<StandingsRow> rows =
        RankContestants({"anna", "bela"}, {{c.result, Points(1, 1)}, {Points(1, 0), Points(1, 1)}});
    EXPECT_EQ(StandingsTable(contest, rows),
              std::string("rank  contestant  KELPA    RUX      total\n"
                          "   1  bela        1 (1+0)  2 (1+1)      3\n"
                          "   2  anna        ") +
                  c.word + std::string(8 - std::string(c.word).size(), ' ') +
                  " 2 (1+1)      2\n\nThe standings are incomplete: " + c.note);
    EXPECT_EQ(StandingsCsv(contest, rows),
              "rank,contestant,KELPA,RUX,total\r\n"
              "1,bela,1,2,3\r\n"
              "2,anna,,2,2\r\n");
    const std::string page = StandingsHtml(contest, rows, StandingsState{});
    EXPECT_NE(page.find("\">" + std::string(c.word) + "</td>"), std::string::npos) << page;
    EXPECT_NE(page.find(std::string("<p class=\"incomplete\">The standings are incomplete: ") +
                        c.paragraph),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(c.item), std::string::npos) << page;
    const Json pair =
        Json::parse(StandingsJson(contest, rows, StandingsState{}))["contestants"][1]["tasks"][0];
    EXPECT_EQ(pair["status"], c.word);
    EXPECT_EQ(pair["reason"], c.result.Failed() ? c.result.failure : c.result.stopped);
    EXPECT_EQ(pair["points"], 0);
    ASSERT_EQ(pair["tests"].size(), 2u);
    for (const Json& test : pair["tests"]) {
      EXPECT_EQ(test["status"], c.word);
      EXPECT_EQ(test["points"], 0);
      EXPECT_EQ(test["reason"], contest::RunSummary(c.result));
    }
  }
  EXPECT_EQ(StandingsHtml(TwoTasks(), Example(), StandingsState{}).find("incomplete\">"),
            std::string::npos);
}

}  // namespace
}  // namespace published
