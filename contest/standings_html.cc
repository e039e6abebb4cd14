// The standings as one web page. Everything it needs is inline, so that it can be mailed,
// published or opened from the results folder as it is.
#include <cstdio>
#include <string_view>

#include "cli/counted.h"
#include "contest/standings.h"

namespace contest {
namespace {

// The class names are shared with OutcomeOf and the legend, which put them into `class`
// attributes. The two limit classes come from the runner's status words through ClassOf, so a
// changed word needs its selector changed here too, or its cells lose their colour.
constexpr std::string_view kStyle = R"(
body { font-family: system-ui, sans-serif; margin: 2em; color: #212121; }
h1 { font-size: 1.4em; }
table.standings { border-collapse: collapse; }
table.standings th, table.standings td { border: 1px solid #bdbdbd; padding: 0.3em 0.6em; }
table.standings th { background: #eeeeee; }
td.rank, td.total { text-align: right; font-weight: bold; }
td.task { vertical-align: top; }
td.task a { color: #1a237e; font-weight: bold; text-decoration: none; }
td.task span.split { color: #616161; font-size: 0.85em; }
div.tests { display: flex; gap: 2px; margin-top: 0.3em; }
span.test { display: inline-block; min-width: 1.9em; padding: 0.1em 0; text-align: center;
  font-family: monospace; font-size: 0.85em; border-radius: 3px; }
.both { background: #66bb6a; color: #ffffff; }
.one { background: #fff176; color: #212121; }
.none { background: #ef9a9a; color: #212121; }
.time-limit { background: #9575cd; color: #ffffff; }
.memory-limit { background: #4fc3f7; color: #212121; }
.crash { background: #424242; color: #ffffff; }
.no-answer { background: #e0e0e0; color: #757575; }
td.missing { color: #9e9e9e; font-style: italic; }
.incomplete { color: #b71c1c; }
p.legend span.test { min-width: 6em; margin-right: 0.4em; }
)";

// Makes text fit for element content and for attributes in double quotes. A single quote passes
// unchanged, so attributes filled with this must keep double quotes. Apply it once only: a second
// pass would turn "&lt;" into "&amp;lt;".
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A name as one segment of a relative link: everything but the unreserved characters encoded.
std::string LinkSegment(std::string_view name) {
  std::string out;
  // Unsigned, because a negative char would widen to an int such as FFFFFFC3, and the code cut to
  // fit the buffer would read "%FF" instead of "%C3".
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // Room for '%', two hex digits and the terminating null: a space becomes "%20". A '/'
      // becomes "%2F", so a name cannot split into two segments.
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    }
  }
  return out;
}

// How one test's cell looks and what it says on hover. `css_class` goes into the page as it is, so
// it must be a plain class name; `words` is escaped by TaskCell.
struct Outcome {
  std::string css_class;
  std::string words;
};

// A limit's cell is coloured by the limit's word and tells the runner's outcome.
std::string ClassOf(run_record::RunStatus status) {
  return std::string(run_record::StatusWord(status));
}

// Builds a record with nothing but the status set, so that cells and legend take the limit's
// wording from the same place as the runner's own outcome text.
std::string LimitText(run_record::RunStatus status) {
  run_record::RunRecord record;
  record.status = status;
  return run_record::OutcomeText(record);
}

// A run that the runner stopped, or that crashed, says more than its points (which are none).
Outcome OutcomeOf(const TestResult& test) {
  using run_record::RunStatus;
  // A run word that gives no record counts as kOk, and the points then decide. The cases below
  // that dereference `run` are reached only with a status taken from a record, so it is set there.
  const std::optional<run_record::RunRecord> run = run_record::RecordOfRunWord(test.run);
  const RunStatus status = run ? run->status : RunStatus::kOk;
  switch (status) {
    case RunStatus::kTimeLimit:
      return {ClassOf(RunStatus::kTimeLimit), LimitText(RunStatus::kTimeLimit)};
    case RunStatus::kWallLimit:
      // Shares the CPU time limit's colour and legend entry; only the words on hover tell the two
      // apart.
      return {ClassOf(RunStatus::kTimeLimit), "wall-clock limit"};
    case RunStatus::kMemoryLimit:
      return {ClassOf(RunStatus::kMemoryLimit), LimitText(RunStatus::kMemoryLimit)};
    case RunStatus::kOutputLimit:
    case RunStatus::kCannotStart:
      return {"crash", run_record::OutcomeText(*run)};
    case RunStatus::kSignal:
      // Relies on a record with status kSignal carrying its signal number, as the next case relies
      // on kExit carrying an exit code.
      return {"crash", "crash: signal " + std::to_string(*run->signal)};
    case RunStatus::kExit:
      return {"crash", "crash: exit status " + std::to_string(*run->exit_code)};
    case RunStatus::kOk:
      break;
  }
  // Checked before the points, so that a run which ended well but left no answer is not shown as a
  // wrong one.
  if (!test.answered) return {"no-answer", "no answer"};
  // Each point is 0 or 1, so a sum of 1 leaves open which was earned, and `first` settles it: 1
  // and 0 is "value point only", 0 and 1 "witness point only".
  const int points = test.first + test.second;
  if (points == 2) return {"both", "both points"};
  if (points == 1) return {"one", test.first == 1 ? "value point only" : "witness point only"};
  return {"none", "no point"};
}

std::string CpuSeconds(int cpu_ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", cpu_ms / 1000.0);
  return text;
}

// Gives one table cell in each case, so the columns stay aligned whatever became of the pair. The
// three cases without points return early, and only a pair with a program gets a link and its row
// of tests.
std::string TaskCell(const TaskSpec& task, const StandingsRow& row,
                     const std::optional<PairResult>& result) {
  if (!result) return "<td class=\"task missing\">not graded</td>";
  if (result->Failed()) {
    return "<td class=\"task missing\" title=\"" + Escaped(result->failure) + "\">failed</td>";
  }
  if (!result->has_program) {
    return "<td class=\"task missing\">" + Escaped(result->why_no_program) + "</td>";
  }
  // The link leads to <contestant>/<task>/ beside the page. LinkSegment leaves only unreserved
  // characters and percent codes, so the address needs no HTML escaping.
  std::string html = "<td class=\"task\"><a href=\"" + LinkSegment(row.contestant) + "/" +
                     LinkSegment(task.name) + "/\">" + std::to_string(result->Total()) +
                     "</a> <span class=\"split\">(" + std::to_string(result->First()) + "+" +
                     std::to_string(result->Second()) + ")</span><div class=\"tests\">";
  for (std::size_t n = 0; n < result->tests.size(); ++n) {
    const TestResult& test = result->tests[n];
    const Outcome outcome = OutcomeOf(test);
    // The two points are written as adjacent digits, not added: a value point without a witness
    // point shows as "10". Tests are numbered from 1 on hover, while `n` counts from 0.
    html += "<span class=\"test " + outcome.css_class + "\" title=\"test " + std::to_string(n + 1) +
            ": " + Escaped(outcome.words) + ", CPU " + CpuSeconds(test.cpu_ms) + "\">" +
            std::to_string(test.first) + std::to_string(test.second) + "</span>";
  }
  return html + "</div></td>";
}

}  // namespace

// Builds the page in one string, from head to legend. Rows appear in the order given, so they must
// be ranked already, and each must hold an entry for every task of the contest, since the cells
// are looked up by the contest's task index.
std::string StandingsHtml(const Contest& contest, const std::vector<StandingsRow>& rows) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Standings</title>\n<style>" +
      std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Standings</h1>\n" +
      "<table class=\"standings\">\n<thead><tr><th>Rank</th><th>Contestant</th>";
  for (const TaskSpec& task : contest.tasks) html += "<th>" + Escaped(task.name) + "</th>";
  html += "<th>Total</th></tr></thead>\n<tbody>\n";
  for (const StandingsRow& row : rows) {
    html += "<tr><td class=\"rank\">" + std::to_string(row.rank) + "</td><td class=\"name\">" +
            Escaped(row.contestant) + "</td>";
    for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
      html += TaskCell(contest.tasks[t], row, row.tasks[t]);
    }
    html += "<td class=\"total\">" + std::to_string(row.total) + "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n";
  // The same lines as under the console table, but each is escaped here, since a failure's text
  // may hold '<' or '&'. With no failures the whole block is left out.
  const std::vector<std::string> failed = FailedPairs(contest, rows);
  if (!failed.empty()) {
    html += "<p class=\"incomplete\">The standings are incomplete: " +
            cli::Counted(static_cast<std::int64_t>(failed.size()), "pair") +
            " failed and earn nothing until they run again.</p>\n<ul class=\"incomplete\">\n";
    for (const std::string& line : failed) html += "<li>" + Escaped(line) + "</li>\n";
    html += "</ul>\n";
  }
  html +=
      "<p class=\"legend\">Each test shows its value point and its witness "
      "point; hover over it for its outcome and CPU time.<br>";
  using run_record::RunStatus;
  // Only the first entry names its type: it fixes the element type of the list, which the bare
  // braces after it could not do alone. The limits' classes and words come from the same helpers
  // as the cells', so the legend cannot drift from them. "one" covers both kinds of single point.
  for (const auto& [css_class, words] :
       {std::pair<std::string, std::string>{"both", "both points"},
        {"one", "one point"},
        {"none", "no point"},
        {ClassOf(RunStatus::kTimeLimit), LimitText(RunStatus::kTimeLimit)},
        {ClassOf(RunStatus::kMemoryLimit), LimitText(RunStatus::kMemoryLimit)},
        {"crash", "crash"},
        {"no-answer", "no answer"}}) {
    html += "<span class=\"test " + css_class + "\">" + words + "</span>";
  }
  return html + "</p>\n</body>\n</html>\n";
}

}  // namespace contest
