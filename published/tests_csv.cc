/*
 * Builds the CSV text of one pair, a row at a time. TestStatus and RowReason both choose through
 * HasRuns, so a row's status and reason come from the same source: the test itself, or the pair as
 * a whole.
 */
#include "published/tests_csv.h"

#include "published/csv_field.h"
#include "run_record/run_record.h"

namespace published {

bool HasRuns(const contest::PairResult& result) { return result.Graded() && !result.Unfinished(); }

std::string TestStatus(const contest::PairResult& result, const contest::TestResult& test) {
  if (!HasRuns(result)) return std::string(contest::StatusWord(result));
  return test.run;
}

std::string RowReason(const contest::PairResult& result, const contest::TestResult& test) {
  if (HasRuns(result)) return test.reason;
  // An unfinished pair gets its summary even when its kind is kNoProgram.
  return result.kind == contest::PairKind::kNoProgram && !result.Unfinished()
             ? "no program"
             : contest::RunSummary(result);
}

std::string TestsCsv(const contest::PairResult& result, int count) {
  std::string text(kTestsCsvHeader);
  text.append("\r\n");
  // `count` alone sets the number of rows; results beyond it are left out.
  for (int n = 0; n < count; ++n) {
    const auto index = static_cast<std::size_t>(n);
    // A pair that never ran has no entry here, so the default result supplies its zeros.
    const contest::TestResult test =
        index < result.tests.size() ? result.tests[index] : contest::TestResult{};
    const std::string reason = RowReason(result, test);
    // Appended field by field: GCC's -Wrestrict misreads chains of "," + text at -O3.
    text.append(std::to_string(n + 1)).append(",");
    // Points are the sum of the next two columns: 1 and 0 give "1,1,0".
    text.append(std::to_string(test.first + test.second)).append(",");
    text.append(std::to_string(test.first)).append(",");
    text.append(std::to_string(test.second)).append(",");
    text.append(CsvField(TestStatus(result, test))).append(",");
    text.append(std::to_string(test.cpu_ms)).append(",");
    text.append(std::to_string(test.memory_kib)).append(",");
    text.append(CsvField(reason)).append("\r\n");
  }
  return text;
}

}  // namespace published
