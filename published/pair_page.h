// A page per contestant and task, results/<contestant>/<task>/index.html, reached from the score
// on the standings page: every test's number, outcome, points, reason, CPU time and memory, the
// tail of its standard error, the run's accounting where the runner records one, and links to the
// contestant's answer and run files in the same folder. Nothing links into the jury's test
// folder, so that a results folder may be published; the page is self-contained and has no
// script.
#pragma once

#include <string>
#include <vector>

#include "contest/contest_file.h"
#include "contest/job_plan.h"
#include "contest/pair_result.h"

namespace published {

inline constexpr const char* kPairPageName = "index.html";

/// The page of `pair`, reading the standard-error tails and run records in its folder;
/// `most` holds the most points each test can give.
std::string PairPageHtml(const contest::Contest& contest, const contest::Pair& pair,
                         const contest::PairResult& result, const std::vector<int>& most);

}  // namespace published
