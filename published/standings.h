// The standings: points per task (first, second, total) and in all, ranked by the total. Ties
// share a rank (1, 2, 2, 4) and are listed by name. A pair without a result counts nothing and
// shows as not graded. Written as a table for the console, a CSV file and a web page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_file.h"
#include "contest/pair_result.h"

namespace published {

struct StandingsRow {
  int rank = 0;
  std::string contestant;
  std::vector<std::optional<contest::PairResult>> tasks;  // one per task of the contest
  int total = 0;
};

/// Ranks the contestants; results[c][t] is contestant c's result for task t.
std::vector<StandingsRow> RankContestants(
    const std::vector<std::string>& contestants,
    std::vector<std::vector<std::optional<contest::PairResult>>> results);

/// The pairs that failed, "anna KELPA: route_grader stopped with exit status 2: ...", in the
/// rows' order: while there is one, the standings are incomplete.
std::vector<std::string> FailedPairs(const contest::Contest& contest,
                                     const std::vector<StandingsRow>& rows);
/// The pairs stopped on request while they ran, "anna KELPA: cut_grader was stopped by signal
/// 2": they too leave the standings incomplete, through no fault of the jury's.
std::vector<std::string> StoppedPairs(const contest::Contest& contest,
                                      const std::vector<StandingsRow>& rows);

enum class UnfinishedWords { kFailed, kStopped };
/// "2 pairs failed and earn nothing until they run again", or "... stopped on request ...".
std::string UnfinishedSentence(std::size_t count, UnfinishedWords what);

/// The table for the console, LF lines: a task's cell is "19 (10+9)", why the contestant has no
/// program ("no file named rux or rux.py"), "failed", "stopped" or "-"; a pair counted without a
/// control group is marked "*", with a line below the table that says what that means; below
/// it, when pairs failed or were stopped, that the standings are incomplete and why for each.
std::string StandingsTable(const contest::Contest& contest, const std::vector<StandingsRow>& rows);

/// RFC 4180 (CR LF lines): the header `rank,contestant,<TASK>...,total`, then a row per
/// contestant with the task totals (empty when not graded) and the total.
std::string StandingsCsv(const contest::Contest& contest, const std::vector<StandingsRow>& rows);

/// What the standings say beside the ranking: when they were written, whether they are final,
/// what is missing, and the most points each test can give.
struct StandingsState {
  std::string written;    // "2026-12-26T00:10:00Z"
  bool complete = false;  // every pair of the contest has its result, and no run goes on
  bool live = false;      // a run goes on: the page reloads itself
  /// Live standings only: the run rewrites them within this many seconds of `written` while it
  /// goes on, so that a page older than that was left by a run that ended without finishing.
  int fresh_seconds = 0;
  std::vector<std::string> notes;             // banners: "stopped: 5 of 12 pairs", the failed pairs
  std::vector<std::vector<int>> most_points;  // per task, per test
};

/// The time now as StandingsState::written has it.
std::string TimeWritten();

/// One page, self-contained (inline CSS, nothing fetched): the contest's name, when it was
/// written, a banner per note, the ranked table with the most points of each task, and per test
/// of every pair a chip under its number, coloured by its outcome, telling the outcome, the
/// reason and the CPU time on hover; the score links to the pair's page. A live page reloads
/// itself while it is fresh: its one script, the only script of any page, compares its age
/// against StandingsState::fresh_seconds, and a page older than that says that the run that
/// wrote it ended without finishing, and reloads no more. A browser without scripts reloads it.
std::string StandingsHtml(const contest::Contest& contest, const std::vector<StandingsRow>& rows,
                          const StandingsState& state);

/// The whole standings for programs (format 1), written by nlohmann's JSON library from texts
/// made valid UTF-8: format, name, written, complete, live and fresh_seconds (null when not
/// live), the tasks (name, tests, most_points per test) and the contestants in rank order (name,
/// name_hex only for a name that is not UTF-8, rank, total, per task its status (the pair's word,
/// "not-graded" without a result), reason, points, accounting ("control-group", "processes" or
/// null when the runner recorded none), memory_accounting ("memory-controller", "estimate" or
/// null), kernel_counted (false for a pair the table marks, null when the runner recorded
/// neither) and its tests as in tests.csv).
std::string StandingsJson(const contest::Contest& contest, const std::vector<StandingsRow>& rows,
                          const StandingsState& state);

/// True when any of the pair's CPU time or memory was counted by the runner, not by the kernel.
bool CountedWithoutGroup(const std::optional<contest::PairResult>& result);

/// What the runner's counting may miss, in one sentence for a jury.
inline constexpr const char* kWithoutGroupMeaning =
    "counted without the kernel's accounts: CPU time of child processes that nobody waits for is "
    "not counted (accounting: processes), or the memory is the runner's estimate from the "
    "process table (memory-accounting: estimate)";

/// How the pair was counted where the kernel did not count it, in the records' words:
/// "accounting: processes", "memory-accounting: estimate" or both; empty when it did.
std::string OutsideTheKernelLabel(const contest::PairResult& result);

/// Columns of a terminal that `text` (UTF-8) takes: wide characters two, combining marks none.
std::size_t DisplayWidth(std::string_view text);

}  // namespace published
