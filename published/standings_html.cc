// The standings as one web page. Everything it needs is inline, so that it can be mailed,
// published or opened from the results folder as it is.
#include <numeric>
#include <string_view>

#include "published/page_parts.h"
#include "published/pair_page.h"
#include "published/standings.h"

namespace published {
namespace {

/// Seconds between reloads of a page written while the run goes on.
constexpr int kReloadSeconds = 5;

// A live page's one script. A page that no run rewrote within its fresh seconds was left by a
// run that ended without finishing (killed, or its machine stopped): it says so and reloads no
// more, rather than claiming a run that goes on. The reader's clock judges the age.
constexpr std::string_view kFreshnessScript = R"(<script>
(function () {
  var line = document.getElementById("written");
  var written = Date.parse(line.dataset.written);
  var due = written + 1000 * Number(line.dataset.fresh);
  if (Date.now() <= due) {
    setTimeout(function () { location.reload(); }, 1000 * RELOAD);
    return;
  }
  line.className = "written stale";
  line.textContent = "Written " + line.dataset.written + " by a run that would have written " +
      "it again by " + new Date(due).toISOString().replace(/\.\d+Z$/, "Z") + " and has not: " +
      "that run ended without finishing, and this page no longer reloads. The same command " +
      "goes on from where it ended.";
})();
</script>
)";

// Head puts this in one style element together with kOutcomeStyle. The class names here have to
// match those written by TaskCell, Head and StandingsHtml, and "stale" is set only by the live
// page's script.
constexpr std::string_view kStyle = R"(
body { font-family: system-ui, sans-serif; margin: 2em; color: #212121; }
h1 { font-size: 1.4em; margin-bottom: 0.2em; }
p.written { color: #616161; margin-top: 0; }
p.stale { color: #b71c1c; }
p.banner { background: #fff3e0; border-left: 4px solid #ef6c00; padding: 0.4em 0.8em; }
table.standings { border-collapse: collapse; }
table.standings th, table.standings td { border: 1px solid #bdbdbd; padding: 0.3em 0.6em; }
table.standings th { background: #eeeeee; }
th span.most { display: block; font-weight: normal; font-size: 0.8em; color: #616161; }
td.rank, td.total { text-align: right; font-weight: bold; }
td.name { max-width: 14em; overflow-wrap: anywhere; }
td.task { vertical-align: top; }
td.task a { color: #1a237e; font-weight: bold; text-decoration: none; }
td.task span.split { color: #616161; font-size: 0.85em; }
td.task span.accounting { display: block; color: #ef6c00; font-size: 0.8em; }
div.tests { display: flex; flex-wrap: wrap; gap: 2px; margin-top: 0.3em; }
td.missing { color: #9e9e9e; font-style: italic; }
.incomplete { color: #b71c1c; }
)";

// The most points a test can give, with both indexes from zero. Where the state holds no maximum
// the answer is 2, one for each of a test's two points, so a default StandingsState works too. The
// task index is checked first, because the second check reads that task's row.
int MostOf(const StandingsState& state, std::size_t task, std::size_t test) {
  if (task >= state.most_points.size() || test >= state.most_points[task].size()) return 2;
  return state.most_points[task][test];
}

// The column's maximum: the sum of the task's row, or two points a test when the state has no row
// for it. With most_points {{2, 1}}, task 0 gives 3, and a task 1 of 4 tests gives 8.
int TaskMost(const StandingsState& state, std::size_t task, int count) {
  if (task >= state.most_points.size()) return 2 * count;
  const std::vector<int>& most = state.most_points[task];
  return std::accumulate(most.begin(), most.end(), 0);
}

// Appended into the page as it grows: a page of thousands of chips is written again each time a
// pair ends.
void AppendChip(std::string& html, const contest::TestResult& test, int number, int most) {
  // The outcome is judged against this test's own maximum, not a fixed 2, and supplies both the
  // chip's colour class and the first words of its tooltip.
  const Outcome outcome = OutcomeOf(test, most);
  std::string title = "test " + std::to_string(number) + ": " + outcome.words;
  if (!test.reason.empty()) title.append(" - ").append(test.reason);
  title.append(", CPU ").append(CpuSeconds(test.cpu_ms));
  html.append("<span class=\"test ").append(outcome.css_class).append("\" title=\"");
  // The title is put together raw and escaped once as a whole, since the reason is free text and
  // stands inside a quoted attribute.
  html.append(Escaped(title)).append("\"><b>").append(std::to_string(number)).append("</b>");
  // The two points are written side by side as single digits, so 1 and 0 show as "10", meaning one
  // and none. This holds only while each is between 0 and 9.
  html += static_cast<char>('0' + test.first);
  html += static_cast<char>('0' + test.second);
  html.append("</span>");
}

// One cell of the table. The order of the cases matters: a pair without a result goes first
// because the rest dereference it, then pairs that failed or were stopped, then the kinds that
// never ran tests; what is left is shown with points and chips.
std::string TaskCell(const contest::Contest& contest, std::size_t t, const StandingsRow& row,
                     const StandingsState& state) {
  const contest::TaskSpec& task = contest.tasks[t];
  // Indexed without a check: each row must hold an entry for every task of the contest, in the
  // contest's order, with nullopt for a pair not graded.
  const std::optional<contest::PairResult>& result = row.tasks[t];
  if (!result) return "<td class=\"task missing\">not graded</td>";
  // Asked before the kind, because a failed or stopped result may still have its default kind and
  // would otherwise be drawn as a scored cell with 0 points. The cell shows the short status word
  // and the tooltip the full reason.
  if (result->Unfinished()) {
    return "<td class=\"task missing\" title=\"" +
           Escaped(result->Failed() ? result->failure : result->stopped) + "\">" +
           std::string(contest::StatusWord(*result)) + "</td>";
  }
  if (result->kind == contest::PairKind::kNoProgram) {
    return "<td class=\"task missing\">" + Escaped(result->why_no_program) + "</td>";
  }
  if (result->kind == contest::PairKind::kTwoCandidates) {
    return "<td class=\"task missing\">" + Escaped(contest::RunSummary(*result)) + "</td>";
  }
  if (result->kind == contest::PairKind::kCompileError) {
    // A link to the pair's page, which shows the compiler's messages.
    return "<td class=\"task missing\"><a href=\"" + LinkSegment(row.contestant) + "/" +
           LinkSegment(task.name) + "/" + kPairPageName + "\">compile error</a></td>";
  }
  // Links are relative, contestant then task, so they work only from the folder that holds the
  // contestants' folders. A pair with 3 first and 2 second points reads "5 (3+2)", with the 5 as
  // the link.
  std::string html = "<td class=\"task\"><a href=\"" + LinkSegment(row.contestant) + "/" +
                     LinkSegment(task.name) + "/index.html\">" + std::to_string(result->Total()) +
                     "</a> <span class=\"split\">(" + std::to_string(result->First()) + "+" +
                     std::to_string(result->Second()) + ")</span>";
  // This also marks a pair that ran in a control group but whose memory was estimated. The tooltip
  // is the same for all marked pairs, while the label names what applies to this one, such as
  // "memory-accounting: estimate".
  if (CountedWithoutGroup(result)) {
    html.append("<span class=\"accounting\" title=\"")
        .append(Escaped(kWithoutGroupMeaning))
        .append("\">")
        .append(Escaped(OutsideTheKernelLabel(*result)))
        .append("</span>");
  }
  html.append("<div class=\"tests\">");
  for (std::size_t n = 0; n < result->tests.size(); ++n) {
    AppendChip(html, result->tests[n], static_cast<int>(n) + 1, MostOf(state, t, n));
  }
  return html + "</div></td>";
}

// Writes everything down to the banners and leaves the body element open; StandingsHtml closes it.
std::string Head(const contest::Contest& contest, const StandingsState& state) {
  const std::string title = contest.name.empty() ? "Standings" : contest.name;
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  if (state.live) {
    // The script reloads a fresh page; without scripts the browser reloads it every time.
    html += "<noscript><meta http-equiv=\"refresh\" content=\"" + std::to_string(kReloadSeconds) +
            "\"></noscript>\n";
  }
  html += "<title>" + Escaped(title) + "</title>\n<style>" + std::string(kStyle) +
          std::string(kOutcomeStyle) + "</style>\n</head>\n<body>\n<h1>" + Escaped(title) +
          "</h1>\n<p class=\"written\"";
  // The paragraph's tag is still open here so that these attributes can join it. kFreshnessScript
  // finds the line by this id and reads both values: written at 00:00:00Z with 60 fresh seconds,
  // the page keeps reloading until 00:01:00Z and then turns stale.
  if (state.live) {
    html += " id=\"written\" data-written=\"" + Escaped(state.written) + "\" data-fresh=\"" +
            std::to_string(state.fresh_seconds) + "\"";
  }
  html += ">Written " + Escaped(state.written);
  // Live is asked first, so "not final" appears only on a page whose run has ended with the
  // standings incomplete.
  if (state.live) {
    html += "; the run goes on, and this page reloads every " + std::to_string(kReloadSeconds) +
            " seconds";
  } else if (!state.complete) {
    html += "; not final";
  }
  html += ".</p>\n";
  for (const std::string& note : state.notes) {
    html += "<p class=\"banner\">" + Escaped(note) + "</p>\n";
  }
  return html;
}

}  // namespace

// Rows are written in the order given, with the rank and total they carry; ranking them is the
// caller's part.
std::string StandingsHtml(const contest::Contest& contest, const std::vector<StandingsRow>& rows,
                          const StandingsState& state) {
  std::string html = Head(contest, state) +
                     "<table class=\"standings\">\n<thead><tr><th>Rank</th><th>Contestant</th>";
  int most_total = 0;
  for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
    const int most = TaskMost(state, t, contest.tasks[t].count);
    most_total += most;
    html += "<th>" + Escaped(contest.tasks[t].name) + "<span class=\"most\">of " +
            std::to_string(most) + "</span></th>";
  }
  html += "<th>Total<span class=\"most\">of " + std::to_string(most_total) +
          "</span></th></tr></thead>\n<tbody>\n";
  for (const StandingsRow& row : rows) {
    html += "<tr><td class=\"rank\">" + std::to_string(row.rank) +
            "</td><td class=\"name\" title=\"" + Escaped(row.contestant) + "\">" +
            Escaped(row.contestant) + "</td>";
    for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
      html += TaskCell(contest, t, row, state);
    }
    html += "<td class=\"total\">" + std::to_string(row.total) + "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n";
  // Failed pairs come first, then stopped ones, each group with its own sentence and list. An
  // empty group writes nothing, so a page without such pairs never calls itself incomplete.
  for (const auto& [pairs, what] :
       {std::pair{FailedPairs(contest, rows), UnfinishedWords::kFailed},
        std::pair{StoppedPairs(contest, rows), UnfinishedWords::kStopped}}) {
    if (pairs.empty()) continue;
    html += "<p class=\"incomplete\">The standings are incomplete: " +
            UnfinishedSentence(pairs.size(), what) + ".</p>\n<ul class=\"incomplete\">\n";
    for (const std::string& line : pairs) html += "<li>" + Escaped(line) + "</li>\n";
    html += "</ul>\n";
  }
  html += LegendHtml();
  // Placed after the "written" paragraph because the script runs as soon as it is parsed and looks
  // that element up at once.
  if (state.live) {
    std::string script(kFreshnessScript);
    // Replaces the first RELOAD, 6 characters long, so the placeholder must stay in the script
    // exactly once and in capitals; without it find gives npos and replace throws. With 5 seconds
    // the delay becomes 1000 * 5 milliseconds.
    script.replace(script.find("RELOAD"), 6, std::to_string(kReloadSeconds));
    html += script;
  }
  return html + "</body>\n</html>\n";
}

}  // namespace published
