/*
 * Supplies the pieces that the result pages have in common: escaped text, link segments, CPU
 * times, and the class and words that tell a test's outcome. Legend builds the list of outcomes
 * from the run record's statuses, EveryOutcome keeps that one list, and LegendHtml draws it.
 * OutcomeOf picks the outcome of a single test in the same class names, and kOutcomeStyle colours
 * them by name. A status added to the run record therefore needs a rule in the style too, or its
 * chip stays without a colour.
 */
#include "published/page_parts.h"

#include <cstdio>

#include "run_record/run_record.h"

namespace published {
namespace {

using run_record::RunStatus;

// Serves both as the CSS class and as the words, so it has to match the .crash rule in
// kOutcomeStyle.
constexpr std::string_view kCrash = "crash";

// An exit or a signal: the program ended itself, or was ended, before the runner stopped it.
bool Crashed(RunStatus status) {
  return status == RunStatus::kExit || status == RunStatus::kSignal;
}

// A word of the results as a person reads it: "compile-error" is "compile error".
std::string Spoken(std::string_view word) {
  std::string words(word);
  for (char& c : words) c = c == '-' ? ' ' : c;
  return words;
}

std::vector<Outcome> Legend() {
  // These four stand in for kOk, which the loop below leaves out: a run that ended by itself in
  // good order is told by its answer and points.
  std::vector<Outcome> outcomes = {{"both", "full marks"},
                                   {"one", "one point"},
                                   {"none", "no point"},
                                   {"no-answer", "no answer"}};
  for (const RunStatus status : run_record::kEveryStatus) {
    run_record::RunRecord run;
    run.status = status;
    // The record made here has no exit code or signal number, so a crash gets the bare word
    // instead of OutcomeText.
    const Outcome outcome = Crashed(status) ? Outcome{std::string(kCrash), std::string(kCrash)}
                                            : Outcome{std::string(run_record::StatusWord(status)),
                                                      run_record::OutcomeText(run)};
    // An ended run is told by its points; an exit and a signal share one chip.
    if (status != RunStatus::kOk && outcomes.back().css_class != outcome.css_class) {
      // Only the last entry is compared, so kExit and kSignal must stay neighbours in
      // kEveryStatus, or the crash chip appears twice.
      outcomes.push_back(outcome);
    }
  }
  for (const std::string_view word : {run_record::kCompileError, run_record::kNoProgram}) {
    outcomes.push_back({std::string(word), Spoken(word)});
  }
  return outcomes;
}

}  // namespace

const std::vector<Outcome>& EveryOutcome() {
  // Built at the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<Outcome> outcomes = Legend();
  return outcomes;
}

// Colours told apart without relying on hue alone: the crash family is dark, the limits are
// cool, the point counts warm to green.
const std::string_view kOutcomeStyle = R"(
span.test { display: inline-block; min-width: 2.1em; padding: 0.1em 0; text-align: center;
  font-family: monospace; font-size: 0.85em; border-radius: 3px; }
span.test b { display: block; font-size: 0.75em; font-weight: normal; opacity: 0.8; }
.both { background: #66bb6a; color: #ffffff; }
.one { background: #fff176; color: #212121; }
.none { background: #ef9a9a; color: #212121; }
.no-answer { background: #e0e0e0; color: #616161; }
.time-limit { background: #7e57c2; color: #ffffff; }
.wall-limit { background: #b39ddb; color: #212121; }
.memory-limit { background: #4fc3f7; color: #212121; }
.output-limit { background: #00838f; color: #ffffff; }
.crash { background: #424242; color: #ffffff; }
.cannot-start { background: #8d6e63; color: #ffffff; }
.compile-error { background: #ff8a65; color: #212121; }
.no-program { background: #f5f5f5; color: #9e9e9e; }
p.legend span.test { padding: 0.1em 0.6em; margin: 0 0.4em 0.3em 0; }
)";

std::string Escaped(std::string_view text) {
  std::string out;
  // One pass over the input, so the ampersand of an entity just written is not escaped again. An
  // apostrophe passes unchanged: an attribute that holds this text needs double quotes around it.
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

std::string LinkSegment(std::string_view name) {
  std::string out;
  // Unsigned, because a negative char would be widened and printed as eight hex digits. The bytes
  // C3 A4 20 become %C3%A4%20, and a slash becomes %2F, so the name stays one segment.
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing null.
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    }
  }
  return out;
}

Outcome OutcomeOf(const contest::TestResult& test, int most) {
  // A word that yields no record skips both checks below, and the test is then told by its answer
  // and points alone.
  const std::optional<run_record::RunRecord> run = run_record::RecordOfRunWord(test.run);
  if (run && Crashed(run->status)) {
    return {std::string(kCrash), std::string(kCrash) + ": " + run_record::OutcomeText(*run)};
  }
  if (run && run->status != RunStatus::kOk) {
    return {std::string(run_record::StatusWord(run->status)), run_record::OutcomeText(*run)};
  }
  if (!test.answered) return {"no-answer", "no answer"};
  const int points = test.first + test.second;
  // Must come before the check for one point: where the most is 1, a single point is full marks.
  if (points >= most) {
    return {"both", most < 2 ? "full marks: no witness exists" : "both points"};
  }
  if (points == 1) return {"one", test.first == 1 ? "value point only" : "witness point only"};
  return {"none", "no point"};
}

std::string CpuSeconds(int cpu_ms) {
  // In whole hundredths, rounded half up, without the floating-point formatting that a page of
  // thousands of tests would pay for each.
  const long hundredths = (static_cast<long>(cpu_ms) + 5) / 10;
  // 48 ms gives (48 + 5) / 10 = 5 hundredths, which needs the extra zero to read "0.05 s"; 1996 ms
  // gives 200 and reads "2.00 s".
  const long fraction = hundredths % 100;
  return std::to_string(hundredths / 100) + (fraction < 10 ? ".0" : ".") +
         std::to_string(fraction) + " s";
}

std::string LegendHtml() {
  std::string html =
      "<p class=\"legend\">Each test shows its number over its value point and its witness "
      "point; hover over it for its outcome, reason and CPU time.<br>";
  for (const Outcome& outcome : EveryOutcome()) {
    html += "<span class=\"test " + outcome.css_class + "\">" + outcome.words + "</span>";
  }
  return html + "</p>\n";
}

}  // namespace published
