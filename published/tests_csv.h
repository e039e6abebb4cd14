// A pair's results for programs to read: results/<contestant>/<task>/tests.csv, one RFC 4180 row
// per test (CR LF lines) under the header
// test,points,value_point,witness_point,status,cpu_ms,memory_kib,reason
#pragma once

#include <string>
#include <string_view>

#include "contest/pair_result.h"

namespace published {

inline constexpr const char* kTestsCsvName = "tests.csv";
inline constexpr std::string_view kTestsCsvHeader =
    "test,points,value_point,witness_point,status,cpu_ms,memory_kib,reason";

/// Whether the pair's tests ran and were graded: not a pair without a program, nor one that
/// failed or was stopped.
bool HasRuns(const contest::PairResult& result);

/// The status of a test in the results: the run's word, or the pair's own ("no-program",
/// "failed", "stopped") when the pair has no runs.
std::string TestStatus(const contest::PairResult& result, const contest::TestResult& test);

/// The reason of a test in the results: the test's own, or the pair's ("no program", "failed:
/// ...") when the pair has no runs.
std::string RowReason(const contest::PairResult& result, const contest::TestResult& test);

/// The whole file; a pair without a program has a row per test of `count`, with no points.
std::string TestsCsv(const contest::PairResult& result, int count);

}  // namespace published
