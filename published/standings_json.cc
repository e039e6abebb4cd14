// The standings as JSON, format 1, for programs that read the results: a public interface, so
// its keys only ever grow. Written by nlohmann's JSON library with the keys in a fixed order;
// every text is made valid UTF-8 first, so that whatever bytes a name or a reason holds, the file
// is JSON that any parser takes.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "published/standings.h"
#include "published/tests_csv.h"

namespace published {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kFormat = 1;
constexpr int kIndent = 2;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence that `bytes` starts with, as Unicode's table of
// well-formed byte sequences has it (no overlong form, no surrogate, nothing past U+10FFFF); 0
// when it starts with none.
std::size_t SequenceLength(std::string_view bytes) {
  const auto at = [&](std::size_t n) { return static_cast<unsigned char>(bytes[n]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t n = 2; n < length; ++n) {
    if ((at(n) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The text as valid UTF-8: each byte that is no part of a well-formed sequence becomes U+FFFD.
std::string ValidText(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) {
    const std::size_t length = SequenceLength(bytes);
    if (length == 0) {
      text.append(kReplacement);
      bytes.remove_prefix(1);
    } else {
      text.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return text;
}

bool IsValidText(std::string_view bytes) { return ValidText(bytes) == bytes; }

std::string Hexadecimal(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
    hex.append(digits);
  }
  return hex;
}

Json TestJson(const contest::PairResult& result, const contest::TestResult& test, int number) {
  return Json{{"test", number},
              {"points", test.first + test.second},
              {"value_point", test.first},
              {"witness_point", test.second},
              {"status", ValidText(TestStatus(result, test))},
              {"cpu_ms", test.cpu_ms},
              {"memory_kib", test.memory_kib},
              {"reason", ValidText(RowReason(result, test))}};
}

// Why the pair has no points beyond its tests' own: its failure, why it was stopped, why it has
// no program or no run; empty for a graded pair and one not graded.
std::string PairReason(const contest::PairResult& result) {
  if (result.Failed()) return result.failure;
  if (result.Stopped()) return result.stopped;
  if (result.kind == contest::PairKind::kNoProgram) return result.why_no_program;
  return result.Graded() ? "" : contest::RunSummary(result);
}

Json PairJson(const contest::TaskSpec& task, const std::optional<contest::PairResult>& result) {
  Json pair{{"task", ValidText(task.name)},
            {"status", result ? std::string(contest::StatusWord(*result)) : "not-graded"},
            {"reason", result ? ValidText(PairReason(*result)) : ""},
            {"points", result ? result->Total() : 0},
            {"accounting", nullptr},
            {"memory_accounting", nullptr},
            {"kernel_counted", nullptr},
            {"tests", Json::array()}};
  if (!result) return pair;
  if (result->accounting) pair["accounting"] = run_record::AccountingWord(*result->accounting);
  if (result->memory_accounting) {
    pair["memory_accounting"] = run_record::MemoryAccountingWord(*result->memory_accounting);
  }
  if (result->accounting || result->memory_accounting) {
    pair["kernel_counted"] = !result->CountedOutsideTheKernel();
  }
  const contest::TestResult none;
  for (int n = 0; n < task.count; ++n) {
    const auto index = static_cast<std::size_t>(n);
    pair["tests"].push_back(
        TestJson(*result, index < result->tests.size() ? result->tests[index] : none, n + 1));
  }
  return pair;
}

// A name that is not UTF-8 (a folder named in an older code page) keeps its bytes beside it.
Json ContestantJson(const contest::Contest& contest, const StandingsRow& row) {
  Json contestant{{"name", ValidText(row.contestant)}};
  if (!IsValidText(row.contestant)) contestant["name_hex"] = Hexadecimal(row.contestant);
  contestant["rank"] = row.rank;
  contestant["total"] = row.total;
  contestant["tasks"] = Json::array();
  for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
    contestant["tasks"].push_back(PairJson(contest.tasks[t], row.tasks[t]));
  }
  return contestant;
}

}  // namespace

std::string StandingsJson(const contest::Contest& contest, const std::vector<StandingsRow>& rows,
                          const StandingsState& state) {
  Json json{{"format", kFormat},
            {"name", ValidText(contest.name)},
            {"written", state.written},
            {"complete", state.complete},
            {"live", state.live},
            {"fresh_seconds", nullptr},
            {"tasks", Json::array()},
            {"contestants", Json::array()}};
  // A program, like the page, can tell a run that goes on from one that ended without finishing.
  if (state.live) json["fresh_seconds"] = state.fresh_seconds;
  for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
    const contest::TaskSpec& task = contest.tasks[t];
    json["tasks"].push_back({{"name", ValidText(task.name)},
                             {"tests", task.count},
                             {"most_points", t < state.most_points.size() ? state.most_points[t]
                                                                          : std::vector<int>{}}});
  }
  for (const StandingsRow& row : rows) json["contestants"].push_back(ContestantJson(contest, row));
  // Strict: every text was made valid above, so a fault here is the kit's own.
  return json.dump(kIndent, ' ', false, Json::error_handler_t::strict) + "\n";
}

}  // namespace published
