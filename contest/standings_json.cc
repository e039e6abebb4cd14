// The standings as JSON, format 1, for programs that read the results: a public interface, so
// its keys only ever grow.
#include <cstdio>
#include <string_view>

#include "contest/standings.h"
#include "contest/tests_csv.h"

namespace contest {
namespace {

// Written as the first member of the document, so a reader can check it before relying on the
// other keys.
constexpr int kFormat = 1;

// Text is appended piece by piece here: g++ 12 at -O3 misreads "text" + a string as an
// overlapping copy (-Wrestrict).

std::string Quoted(std::string_view text) {
  // The result carries its own surrounding quotes, so callers must not add more.
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for control
    // characters in the comparison with 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;  // UTF-8 passes as it is
    }
  }
  return out + "\"";
}

// Only the key is quoted here. `value` must already be JSON: a number, true or false, a list, or
// text passed through Quoted.
std::string Member(std::string_view key, const std::string& value) {
  return Quoted(key) + ": " + value;
}

// `number` is the test's number counted from 1. The pair is needed beside the test because status
// and reason may come from the pair as a whole, as when it has no program.
std::string TestObject(const PairResult& result, const TestResult& test, int number) {
  std::string text = "{";
  text.append(Member("test", std::to_string(number))).append(", ");
  text.append(Member("points", std::to_string(test.first + test.second))).append(", ");
  text.append(Member("value_point", std::to_string(test.first))).append(", ");
  text.append(Member("witness_point", std::to_string(test.second))).append(", ");
  text.append(Member("status", Quoted(TestStatus(result, test)))).append(", ");
  text.append(Member("cpu_ms", std::to_string(test.cpu_ms))).append(", ");
  text.append(Member("memory_kib", std::to_string(test.memory_kib))).append(", ");
  // A graded pair gives each test its own reason. Otherwise the tests have none of their own, and
  // all of them repeat the pair's: "no program", or the summary of its run.
  const std::string reason = result.Graded()                       ? test.reason
                             : result.kind == PairKind::kNoProgram ? "no program"
                                                                   : RunSummary(result);
  text.append(Member("reason", Quoted(reason)));
  return text.append("}");
}

std::string PairObject(const TaskSpec& task, const std::optional<PairResult>& result) {
  // The quotes are part of the string, because Member puts its value in unquoted.
  std::string status = "\"not-graded\"";
  if (result) status.assign(1, '"').append(KindWord(result->kind)).append(1, '"');
  std::string json = "{";
  json.append(Member("task", Quoted(task.name))).append(", ").append(Member("status", status));
  json.append(", ").append(Member("points", std::to_string(result ? result->Total() : 0)));
  json.append(", \"tests\": [");
  if (result) {
    // Goes by the task's count and not by the results at hand, so a reader finds each test of the
    // task: with a count of 10 and no test results, ten objects are written, filled from a default
    // TestResult. A pair without any result keeps an empty list instead.
    for (int n = 0; n < task.count; ++n) {
      const auto index = static_cast<std::size_t>(n);
      const TestResult test = index < result->tests.size() ? result->tests[index] : TestResult{};
      json.append(n > 0 ? ",\n        " : "\n        ").append(TestObject(*result, test, n + 1));
    }
  }
  return json + "]}";
}

// An empty vector gives "[]", which stays valid JSON.
std::string NumberList(const std::vector<int>& numbers) {
  std::string json = "[";
  for (std::size_t n = 0; n < numbers.size(); ++n) {
    json.append(n > 0 ? ", " : "").append(std::to_string(numbers[n]));
  }
  return json + "]";
}

}  // namespace

// Writes contest, state, tasks and then contestants in the order of `rows`, with tasks in the
// contest's order inside each. Every separator goes before an element and is skipped for the
// first, since JSON allows no comma after the last one.
std::string StandingsJson(const Contest& contest, const std::vector<StandingsRow>& rows,
                          const StandingsState& state) {
  std::string json = "{\n  " + Member("format", std::to_string(kFormat)) + ",\n  " +
                     Member("name", Quoted(contest.name)) + ",\n  " +
                     Member("written", Quoted(state.written)) + ",\n  " +
                     Member("complete", state.complete ? "true" : "false") + ",\n  \"tasks\": [";
  for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
    const TaskSpec& task = contest.tasks[t];
    // `most_points` may cover fewer tasks than the contest; a task beyond its end gets an empty
    // list rather than a read out of range.
    const std::vector<int> most =
        t < state.most_points.size() ? state.most_points[t] : std::vector<int>{};
    json += std::string(t > 0 ? "," : "") + "\n    {" + Member("name", Quoted(task.name)) + ", " +
            Member("tests", std::to_string(task.count)) + ", " +
            Member("most_points", NumberList(most)) + "}";
  }
  json += "\n  ],\n  \"contestants\": [";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const StandingsRow& row = rows[r];
    json += std::string(r > 0 ? "," : "") + "\n    {" + Member("name", Quoted(row.contestant)) +
            ", " + Member("rank", std::to_string(row.rank)) + ", " +
            Member("total", std::to_string(row.total)) + ", \"tasks\": [";
    // Runs over the contest's tasks, so that every contestant lists the same tasks in the same
    // order. Each row must hold an entry for each of them, empty where nothing was graded.
    for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
      json +=
          std::string(t > 0 ? "," : "") + "\n      " + PairObject(contest.tasks[t], row.tasks[t]);
    }
    json += "]}";
  }
  return json + "\n  ]\n}\n";
}

}  // namespace contest
