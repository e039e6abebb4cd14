#include "published/page_parts.h"

#include <cstdio>

#include "run_record/run_record.h"

namespace published {

const std::vector<OutcomeKind> kOutcomes = {
    {"both", "full marks"},
    {"one", "one point"},
    {"none", "no point"},
    {"no-answer", "no answer"},
    {"time-limit", "time limit"},
    {"wall-limit", "wall-clock limit"},
    {"memory-limit", "memory limit"},
    {"output-limit", "output limit"},
    {"crash", "crash"},
    {"cannot-start", "cannot start"},
    {"compile-error", "compile error"},
    {"no-program", "no program"},
};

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
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    }
  }
  return out;
}

Outcome OutcomeOf(const contest::TestResult& test, int most) {
  using run_record::RunStatus;
  const std::optional<run_record::RunRecord> run = run_record::RecordOfRunWord(test.run);
  switch (run ? run->status : RunStatus::kOk) {
    case RunStatus::kTimeLimit:
      return {"time-limit", "time limit"};
    case RunStatus::kWallLimit:
      return {"wall-limit", "wall-clock limit"};
    case RunStatus::kMemoryLimit:
      return {"memory-limit", "memory limit"};
    case RunStatus::kOutputLimit:
      return {"output-limit", "output limit"};
    case RunStatus::kCannotStart:
      return {"cannot-start", "cannot start"};
    case RunStatus::kSignal:
    case RunStatus::kExit:
      return {"crash", "crash: " + run_record::OutcomeText(*run)};
    case RunStatus::kOk:
      break;
  }
  if (!test.answered) return {"no-answer", "no answer"};
  const int points = test.first + test.second;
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
  const long fraction = hundredths % 100;
  return std::to_string(hundredths / 100) + (fraction < 10 ? ".0" : ".") +
         std::to_string(fraction) + " s";
}

std::string LegendHtml() {
  std::string html =
      "<p class=\"legend\">Each test shows its number over its value point and its witness "
      "point; hover over it for its outcome, reason and CPU time.<br>";
  for (const OutcomeKind& kind : kOutcomes) {
    html += "<span class=\"test " + std::string(kind.css_class) + "\">" + kind.words + "</span>";
  }
  return html + "</p>\n";
}

}  // namespace published
