// What the standings page and the pairs' pages share: escaping, links, the outcome of a test
// with its colour, and the style that colours it. Every page is self-contained: no script, no
// font or picture fetched, nothing that needs a network.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contest/pair_result.h"

namespace published {

std::string Escaped(std::string_view text);

/// A name as one segment of a relative link: everything but the unreserved characters encoded.
std::string LinkSegment(std::string_view name);

struct Outcome {
  std::string css_class;  // one of EveryOutcome's classes
  std::string words;      // "time limit", "both points", "full marks: no witness exists"
};

/// A run that the runner stopped, or that crashed, says more than its points (which are none);
/// otherwise the points against `most`, the most the test can give. A run's outcome is its
/// status in the run record's words; an exit or a signal is a crash.
Outcome OutcomeOf(const contest::TestResult& test, int most);

/// Every outcome a test or a pair can have, in the legend's order: the points of an answer, every
/// status of the run record, then a pair's own words for having no run.
const std::vector<Outcome>& EveryOutcome();

/// The style of the chips and of the legend, for a page's <style>.
extern const std::string_view kOutcomeStyle;

/// "0.35 s".
std::string CpuSeconds(int cpu_ms);

/// The legend: a chip per outcome.
std::string LegendHtml();

}  // namespace published
