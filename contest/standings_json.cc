// The standings as JSON, format 1, for programs that read the results: a public interface, so
// its keys only ever grow.
#include <cstdio>
#include <string_view>

#include "contest/standings.h"
#include "contest/tests_csv.h"

namespace contest {
namespace {

constexpr int kFormat = 1;

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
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
  out += '"';
}

std::string Quoted(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

// Appended piece by piece into one text: the standings are written again each time a pair ends,
// and a text made of thousands of temporaries costs more than the pair's own bookkeeping.
void AppendNumber(std::string& out, std::string_view key, long long value) {
  out.append("\"").append(key).append("\": ").append(std::to_string(value));
}

void AppendText(std::string& out, std::string_view key, std::string_view value) {
  out.append("\"").append(key).append("\": ");
  AppendQuoted(out, value);
}

void AppendTest(std::string& out, const PairResult& result, const TestResult& test, int number) {
  out += '{';
  AppendNumber(out, "test", number);
  out += ", ";
  AppendNumber(out, "points", test.first + test.second);
  out += ", ";
  AppendNumber(out, "value_point", test.first);
  out += ", ";
  AppendNumber(out, "witness_point", test.second);
  out += ", ";
  AppendText(out, "status", TestStatus(result, test));
  out += ", ";
  AppendNumber(out, "cpu_ms", test.cpu_ms);
  out += ", ";
  AppendNumber(out, "memory_kib", test.memory_kib);
  out += ", ";
  AppendText(out, "reason", result.has_program ? std::string_view(test.reason) : "no program");
  out += '}';
}

void AppendPair(std::string& out, const TaskSpec& task, const std::optional<PairResult>& result) {
  std::string_view status = "not-graded";
  if (result) status = result->has_program ? "graded" : "no-program";
  out += '{';
  AppendText(out, "task", task.name);
  out += ", ";
  AppendText(out, "status", status);
  out += ", ";
  AppendNumber(out, "points", result ? result->Total() : 0);
  out += ", \"tests\": [";
  if (result) {
    for (int n = 0; n < task.count; ++n) {
      const auto index = static_cast<std::size_t>(n);
      out += n > 0 ? ",\n        " : "\n        ";
      if (index < result->tests.size()) {
        AppendTest(out, *result, result->tests[index], n + 1);
      } else {
        AppendTest(out, *result, TestResult{}, n + 1);
      }
    }
  }
  out += "]}";
}

std::string Member(std::string_view key, const std::string& value) {
  return Quoted(key) + ": " + value;
}

std::string NumberList(const std::vector<int>& numbers) {
  std::string json = "[";
  for (std::size_t n = 0; n < numbers.size(); ++n) {
    json += (n > 0 ? ", " : "") + std::to_string(numbers[n]);
  }
  return json + "]";
}

}  // namespace

std::string StandingsJson(const Contest& contest, const std::vector<StandingsRow>& rows,
                          const StandingsState& state) {
  std::string json = "{\n  " + Member("format", std::to_string(kFormat)) + ",\n  " +
                     Member("name", Quoted(contest.name)) + ",\n  " +
                     Member("written", Quoted(state.written)) + ",\n  " +
                     Member("complete", state.complete ? "true" : "false") + ",\n  \"tasks\": [";
  for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
    const TaskSpec& task = contest.tasks[t];
    const std::vector<int> most =
        t < state.most_points.size() ? state.most_points[t] : std::vector<int>{};
    json += std::string(t > 0 ? "," : "") + "\n    {" + Member("name", Quoted(task.name)) + ", " +
            Member("tests", std::to_string(task.count)) + ", " +
            Member("most_points", NumberList(most)) + "}";
  }
  json += "\n  ],\n  \"contestants\": [";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const StandingsRow& row = rows[r];
    json += r > 0 ? ",\n    {" : "\n    {";
    AppendText(json, "name", row.contestant);
    json += ", ";
    AppendNumber(json, "rank", row.rank);
    json += ", ";
    AppendNumber(json, "total", row.total);
    json += ", \"tasks\": [";
    for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
      json += t > 0 ? ",\n      " : "\n      ";
      AppendPair(json, contest.tasks[t], row.tasks[t]);
    }
    json += "]}";
  }
  return json + "\n  ]\n}\n";
}

}  // namespace contest
