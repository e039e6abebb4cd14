// The layouts of a jury's files walked with a TextScan as the kit's readers read them: where a
// reader stops, and warnings of what they accept quietly but a jury almost never means (a vertex
// above N, a vertex in two groups or none, an edge listed twice, S or T outside 1..N; positions
// outside the stick, unsorted or repeated, more of them than the solver takes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "test_checker/text_scan.h"
#include "textio/error_codes.h"

namespace test_checker {

/// Where and why a reader of the kit makes a fatal stop on a file.
struct ReaderStop {
  textio::IoCode code = textio::kNoError;
  Place place;
  std::string reason;
};

/// A KELPA test input as route_grader's graph reader reads it.
std::optional<ReaderStop> ScanGraphTest(TextScan& scan);

struct StickLayout {
  std::optional<ReaderStop> stop;
  std::int32_t position_count = 0;
};

/// A RUX test input as cut_grader's stick reader reads it.
StickLayout ScanStickTest(TextScan& scan);

struct AnswerLayout {
  std::optional<ReaderStop> stop;  // of the grader's reading of the expected value
  Place value_place;               // where the expected value stands
  std::int32_t value = 0;          // the expected value as the grader reads it
  bool has_witness = false;        // something follows the value's line
};

/// A jury's KELPA answer: the count, then the path on the next line that is not empty.
AnswerLayout ScanRouteAnswer(TextScan& scan);

/// A jury's RUX answer: the cost, then `cut_count` cuts (when known) over any lines.
AnswerLayout ScanCutAnswer(TextScan& scan, std::optional<std::int32_t> cut_count);

}  // namespace test_checker
