// The standings: points per task (first, second, total) and in all, ranked by the total. Ties
// share a rank (1, 2, 2, 4) and are listed by name. A pair without a result counts nothing and
// shows as not graded. Written as a table for the console, a CSV file and a web page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contest/contest_file.h"
#include "contest/pair_result.h"

namespace contest {

struct StandingsRow {
  int rank = 0;
  std::string contestant;
  std::vector<std::optional<PairResult>> tasks;  // one per task of the contest
  int total = 0;
};

/// Ranks the contestants; results[c][t] is contestant c's result for task t.
std::vector<StandingsRow> RankContestants(
    const std::vector<std::string>& contestants,
    std::vector<std::vector<std::optional<PairResult>>> results);

/// The pairs that failed, "anna KELPA: route_grader stopped with exit status 2: ...", in the
/// rows' order: while there is one, the standings are incomplete.
std::vector<std::string> FailedPairs(const Contest& contest, const std::vector<StandingsRow>& rows);

/// The table for the console, LF lines: a task's cell is "19 (10+9)", why the contestant has no
/// program ("no file named rux or rux.py"), "failed" or "-"; below it, when pairs failed, that
/// the standings are incomplete and why each failed.
std::string StandingsTable(const Contest& contest, const std::vector<StandingsRow>& rows);

/// RFC 4180 (CR LF lines): the header `rank,contestant,<TASK>...,total`, then a row per
/// contestant with the task totals (empty when not graded) and the total.
std::string StandingsCsv(const Contest& contest, const std::vector<StandingsRow>& rows);

/// One page, self-contained (inline CSS, no script): the ranked table and per test of every pair
/// a cell coloured by its outcome, telling the outcome and CPU time on hover; links to the pairs'
/// folders relative to the results folder.
std::string StandingsHtml(const Contest& contest, const std::vector<StandingsRow>& rows);

/// Writes `bytes` to `path` whole or not at all: a reader never sees half a page.
bool WriteWhole(const std::filesystem::path& path, const std::string& bytes);

}  // namespace contest
