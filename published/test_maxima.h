// The most points each test of a task can give: what the jury's own answer earns. Both points,
// but for a KELPA test whose jury answer is -1: no path exists, so no witness can be given and
// the value point is full marks.
#pragma once

#include <vector>

#include "contest/contest_file.h"

namespace published {

/// One entry per test 1..count. Read from the first token of each jury answer as the graders
/// read it; an answer that cannot be read counts as giving both points.
std::vector<int> MostPoints(const contest::TaskSpec& task);

}  // namespace published
