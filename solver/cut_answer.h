// The solver's answer "rux.ki": the least cost and CR LF, then the position of every cut in the
// order in which the cuts are made, each followed by one space, and CR LF. The file is opened
// only once the solving has finished, so a stop before that neither creates nor changes it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "solver/cut_problem.h"
#include "solver/cut_solver.h"

namespace solver {

inline constexpr std::string_view kAnswerName = "rux.ki";

/// Writes "rux.ki" in the current directory, every step in checked mode: a file that cannot be
/// created stops the run with the opening's code, a full disk with 101.
void WriteCutAnswer(const CutProblem& problem, const CutSolution& solution);

/// The same layout for the least cost and the positions in cutting order, to `file_name`.
void WriteCutAnswerFile(std::string_view file_name, std::int32_t least_cost,
                        std::span<const std::int32_t> cuts_in_order);

}  // namespace solver
