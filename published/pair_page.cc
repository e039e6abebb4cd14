/*
 * Builds the page of one contestant's work on one task as a single string. PairPageHtml writes the
 * head and the score, then ends early with a short message when there was no program, more than
 * one candidate source or a compile error; otherwise it adds a table row per test, the file links
 * and the legend. TestRow joins the graded result it is given with the files found in the pair's
 * folder, and a file that cannot be read drops its part of the row. Text from contestants and
 * their programs passes through Escaped or Shown before it joins the markup.
 */
#include "published/pair_page.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "published/page_parts.h"
#include "test_files/test_files.h"
#include "textio/host.h"

namespace published {
namespace {

namespace fs = std::filesystem;

/// The most of a standard error's tail that the page shows.
constexpr std::size_t kShownErrorBytes = 2048;

constexpr std::string_view kStyle = R"(
body { font-family: system-ui, sans-serif; margin: 2em; color: #212121; }
h1 { font-size: 1.4em; }
table.tests { border-collapse: collapse; }
table.tests th, table.tests td { border: 1px solid #bdbdbd; padding: 0.3em 0.6em;
  vertical-align: top; text-align: left; }
table.tests th { background: #eeeeee; }
td.number, td.points, td.cpu, td.memory { text-align: right; white-space: nowrap; }
td.reason { max-width: 32em; overflow-wrap: anywhere; }
pre { margin: 0.3em 0 0 0; max-width: 40em; max-height: 12em; overflow: auto; white-space: pre-wrap;
  overflow-wrap: anywhere; background: #fafafa; font-size: 0.85em; }
p.files a { margin-right: 0.6em; }
)";

std::optional<std::string> ReadFile(const fs::path& path) {
  return textio::ReadFileWhole(path.string());
}

// The value of "key: value" in a run record, when the runner wrote that key.
std::string RecordValue(const std::string& record, std::string_view key) {
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    // The key must open the line and be followed by a colon and a space, so "accounting" does not
    // pick up the line "memory-accounting: estimate". The first match wins, and a missing key
    // gives an empty string, as does an empty record.
    if (line.starts_with(key) && line.substr(key.size()).starts_with(": ")) {
      return line.substr(key.size() + 2);
    }
  }
  return "";
}

// A program's own bytes, shown as text: control bytes but the line ends become '?', so that
// nothing a program writes can shape the page.
std::string Shown(std::string bytes, std::size_t most = kShownErrorBytes) {
  // Keeps the end, where the last messages are, and marks the cut with dots. Cutting comes before
  // escaping, so no entity is split and the limit counts the program's bytes, not the markup's.
  if (bytes.size() > most) bytes = "..." + bytes.substr(bytes.size() - most);
  for (char& c : bytes) {
    // Compared as unsigned, since bytes from 0x80 up would be negative in a signed char and every
    // UTF-8 letter would turn into question marks.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\n' && c != '\t') c = '?';
  }
  return Escaped(bytes);
}

std::string FileLink(const fs::path& folder, const std::string& name, const char* words) {
  // With an error code the check does not throw when the file cannot be examined; the link is then
  // left out.
  std::error_code error;
  if (!fs::is_regular_file(folder / name, error)) return "";
  // The address is the bare file name, so it works only from a page in that same folder. The words
  // go in unescaped, so callers pass fixed text.
  return "<a href=\"" + LinkSegment(name) + "\">" + words + "</a>";
}

std::string TestRow(const contest::Pair& pair, const contest::TaskSpec& task,
                    const contest::TestResult& test, int number, int most) {
  const Outcome outcome = OutcomeOf(test, most);
  // The shared stem of the test's files: .RUN, .ERR and .KI are added to it below.
  const std::string stem = test_files::TestFileName("", task.name, number, "");
  // A record that cannot be read counts as empty, so both accounting lines vanish and the row
  // still stands.
  const std::string record = ReadFile(pair.folder / (stem + ".RUN")).value_or("");
  // The id makes each row a link target, such as #test7. The chip sets the two points side by side
  // and does not add them: a value point without a witness point reads "10", while the points
  // column says "1 of 2".
  std::string html = "<tr id=\"test" + std::to_string(number) + "\"><td class=\"number\">" +
                     std::to_string(number) + "</td><td><span class=\"test " + outcome.css_class +
                     "\">" + std::to_string(test.first) + std::to_string(test.second) + "</span> " +
                     Escaped(outcome.words) + "</td><td class=\"points\">" +
                     std::to_string(test.first + test.second) + " of " + std::to_string(most) +
                     "</td><td class=\"reason\">" + Escaped(test.reason);
  const std::string accounting = RecordValue(record, "accounting");
  if (!accounting.empty()) html += "<br><small>accounting: " + Escaped(accounting) + "</small>";
  const std::string memory = RecordValue(record, "memory-accounting");
  if (!memory.empty()) html += "<br><small>memory-accounting: " + Escaped(memory) + "</small>";
  const std::optional<std::string> error = ReadFile(pair.folder / (stem + ".ERR"));
  if (error && !error->empty()) {
    // Shown has already escaped the text; escaping it again would show the entities themselves.
    html += "<details><summary>standard error</summary><pre>" + Shown(*error) + "</pre></details>";
  }
  html += "</td><td class=\"cpu\">" + CpuSeconds(test.cpu_ms) + "</td><td class=\"memory\">" +
          std::to_string(test.memory_kib) + " KiB</td><td>" +
          FileLink(pair.folder, stem + ".KI", "answer") + " " +
          FileLink(pair.folder, stem + ".RUN", "run") + " " +
          FileLink(pair.folder, stem + ".ERR", "stderr") + "</td></tr>\n";
  return html;
}

}  // namespace

std::string PairPageHtml(const contest::Contest& contest, const contest::Pair& pair,
                         const contest::PairResult& result, const std::vector<int>& most) {
  // A task index outside the contest throws here, before any of the page is built.
  const contest::TaskSpec& task = contest.tasks.at(static_cast<std::size_t>(pair.task));
  // Kept unescaped, and escaped at both places that use it: the title and the heading.
  const std::string title = pair.contestant + " - " + task.name;
  int most_total = 0;
  for (int points : most) most_total += points;
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      Escaped(title) + "</title>\n<style>" + std::string(kStyle) + std::string(kOutcomeStyle) +
      "</style>\n</head>\n<body>\n<p><a href=\"../../" +
      "standings.html\">Standings</a></p>\n<h1>" + Escaped(title) + ": " +
      std::to_string(result.Total()) + " of " + std::to_string(most_total) + "</h1>\n";
  // Each of the three early returns closes the body and the document itself, so a change to the
  // page's ending has to be made in them as well as at the last line.
  if (result.kind == contest::PairKind::kNoProgram) {
    return html + "<p>No program for this task: " + Escaped(result.why_no_program) +
           ".</p>\n</body>\n</html>\n";
  }
  if (result.kind == contest::PairKind::kTwoCandidates) {
    return html + "<p>No test ran: " + Escaped(contest::RunSummary(result)) +
           " (one source per task counts).</p>\n</body>\n</html>\n";
  }
  if (result.kind == contest::PairKind::kCompileError) {
    // The messages as the runner kept them, whole: the compiler's own words, then why it failed.
    return html + "<p>The source did not compile; no test ran. The compiler's messages (" +
           FileLink(pair.folder, contest::kCompileMessagesFile, contest::kCompileMessagesFile) +
           "):</p>\n<pre>" +
           Shown(ReadFile(pair.folder / contest::kCompileMessagesFile).value_or(""), SIZE_MAX) +
           "</pre>\n</body>\n</html>\n";
  }
  html +=
      "<table class=\"tests\">\n<thead><tr><th>Test</th><th>Outcome</th><th>Points</th>"
      "<th>Reason</th><th>CPU</th><th>Memory</th><th>Files</th></tr></thead>\n<tbody>\n";
  for (std::size_t n = 0; n < result.tests.size(); ++n) {
    // A test beyond the end of the list is taken to give at most two points, one for the value and
    // one for the witness.
    const int test_most = n < most.size() ? most[n] : 2;
    // Tests are numbered from 1, in file names and on the page, while the vectors count from 0.
    html += TestRow(pair, task, result.tests[n], static_cast<int>(n) + 1, test_most);
  }
  html += "</tbody>\n</table>\n<p class=\"files\">" +
          FileLink(pair.folder, "tests.csv", "tests.csv") + " " +
          FileLink(pair.folder, "runner.log", "runner.log") + " " +
          FileLink(pair.folder, "grader.log", "grader.log") + "</p>\n";
  return html + LegendHtml() + "</body>\n</html>\n";
}

}  // namespace published
