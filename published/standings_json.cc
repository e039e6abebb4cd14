// The standings as JSON, format 1, for programs that read the results: a public interface, so
// its keys only ever grow.
#include <cstdio>
#include <string_view>

#include "published/standings.h"
#include "published/tests_csv.h"

namespace published {
namespace {

constexpr int kFormat = 1;

// Text is appended piece by piece here: g++ 12 at -O3 misreads "text" + a string as an
// overlapping copy (-Wrestrict).

std::string Quoted(std::string_view text) {
  std::string out = "\"";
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
  return out + "\"";
}

std::string Member(std::string_view key, const std::string& value) {
  return Quoted(key) + ": " + value;
}

// Appended into one text rather than made of temporaries: the standings are written again each
// time a pair ends.
void AppendNumber(std::string& out, std::string_view key, long long value) {
  out.append(Quoted(key)).append(": ").append(std::to_string(value));
}

void AppendText(std::string& out, std::string_view key, std::string_view value) {
  out.append(Quoted(key)).append(": ").append(Quoted(value));
}

void AppendTest(std::string& out, const contest::PairResult& result,
                const contest::TestResult& test, int number, std::string_view reason) {
  out.append("{");
  AppendNumber(out, "test", number);
  out.append(", ");
  AppendNumber(out, "points", test.first + test.second);
  out.append(", ");
  AppendNumber(out, "value_point", test.first);
  out.append(", ");
  AppendNumber(out, "witness_point", test.second);
  out.append(", ");
  AppendText(out, "status", TestStatus(result, test));
  out.append(", ");
  AppendNumber(out, "cpu_ms", test.cpu_ms);
  out.append(", ");
  AppendNumber(out, "memory_kib", test.memory_kib);
  out.append(", ");
  AppendText(out, "reason", reason);
  out.append("}");
}

void AppendPair(std::string& out, const contest::TaskSpec& task,
                const std::optional<contest::PairResult>& result) {
  out.append("{");
  AppendText(out, "task", task.name);
  out.append(", ");
  AppendText(out, "status", result ? contest::KindWord(result->kind) : "not-graded");
  out.append(", ");
  AppendNumber(out, "points", result ? result->Total() : 0);
  out.append(", ");
  if (result && result->accounting) {
    AppendText(out, "accounting", run_record::AccountingWord(*result->accounting));
  } else {
    out.append(Quoted("accounting")).append(": null");
  }
  out.append(", ");
  if (result && result->memory_accounting) {
    AppendText(out, "memory_accounting",
               run_record::MemoryAccountingWord(*result->memory_accounting));
  } else {
    out.append(Quoted("memory_accounting")).append(": null");
  }
  out.append(", ").append(Quoted("kernel_counted")).append(": ");
  if (result && (result->accounting || result->memory_accounting)) {
    out.append(result->CountedOutsideTheKernel() ? "false" : "true");
  } else {
    out.append("null");
  }
  out.append(", \"tests\": [");
  if (result) {
    // A pair without runs gives every test the pair's own reason.
    const std::string pair_reason = result->Graded() ? ""
                                    : result->kind == contest::PairKind::kNoProgram
                                        ? "no program"
                                        : contest::RunSummary(*result);
    const contest::TestResult none;
    for (int n = 0; n < task.count; ++n) {
      const auto index = static_cast<std::size_t>(n);
      const contest::TestResult& test = index < result->tests.size() ? result->tests[index] : none;
      out.append(n > 0 ? ",\n        " : "\n        ");
      AppendTest(out, *result, test, n + 1, result->Graded() ? test.reason : pair_reason);
    }
  }
  out.append("]}");
}

std::string NumberList(const std::vector<int>& numbers) {
  std::string json = "[";
  for (std::size_t n = 0; n < numbers.size(); ++n) {
    json.append(n > 0 ? ", " : "").append(std::to_string(numbers[n]));
  }
  return json + "]";
}

}  // namespace

std::string StandingsJson(const contest::Contest& contest, const std::vector<StandingsRow>& rows,
                          const StandingsState& state) {
  std::string json = "{\n  " + Member("format", std::to_string(kFormat)) + ",\n  " +
                     Member("name", Quoted(contest.name)) + ",\n  " +
                     Member("written", Quoted(state.written)) + ",\n  " +
                     Member("complete", state.complete ? "true" : "false") + ",\n  \"tasks\": [";
  for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
    const contest::TaskSpec& task = contest.tasks[t];
    const std::vector<int> most =
        t < state.most_points.size() ? state.most_points[t] : std::vector<int>{};
    json += std::string(t > 0 ? "," : "") + "\n    {" + Member("name", Quoted(task.name)) + ", " +
            Member("tests", std::to_string(task.count)) + ", " +
            Member("most_points", NumberList(most)) + "}";
  }
  json += "\n  ],\n  \"contestants\": [";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const StandingsRow& row = rows[r];
    json.append(r > 0 ? ",\n    {" : "\n    {");
    AppendText(json, "name", row.contestant);
    json.append(", ");
    AppendNumber(json, "rank", row.rank);
    json.append(", ");
    AppendNumber(json, "total", row.total);
    json.append(", \"tasks\": [");
    for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
      json.append(t > 0 ? ",\n      " : "\n      ");
      AppendPair(json, contest.tasks[t], row.tasks[t]);
    }
    json.append("]}");
  }
  return json + "\n  ]\n}\n";
}

}  // namespace published
