/*
 * Ranks contestants by their points and renders the ranked rows as a padded text table or as CSV.
 * RankContestants has to run first: it makes the totals, ranks and order, which the renderers
 * print as given without sorting or adding again. A row's results and the contest's tasks are
 * matched by index, so both must keep the same task order. The text table ends with the note that
 * FailedPairs and IncompleteNote build, while the CSV leaves a failed pair's cell empty.
 * WriteWhole stands apart and stores bytes that are already rendered.
 */
#include "contest/standings.h"

#include <algorithm>
#include <cstdio>

#include "cli/counted.h"
#include "contest/csv_field.h"
#include "textio/host.h"

namespace contest {
namespace {

// The order of the checks matters: absence comes first because the later ones dereference the
// result, and points are printed only when neither a failure nor a missing program explains the
// cell.
std::string TaskCell(const std::optional<PairResult>& result) {
  if (!result) return "-";
  if (result->Failed()) return "failed";
  if (!result->has_program) return result->why_no_program;
  return std::to_string(result->Total()) + " (" + std::to_string(result->First()) + "+" +
         std::to_string(result->Second()) + ")";
}

}  // namespace

std::vector<StandingsRow> RankContestants(
    const std::vector<std::string>& contestants,
    std::vector<std::vector<std::optional<PairResult>>> results) {
  std::vector<StandingsRow> rows;
  for (std::size_t c = 0; c < contestants.size(); ++c) {
    // `results` is taken by value and each index is visited once, so its rows can be moved out. It
    // needs an entry for each contestant.
    StandingsRow row{0, contestants[c], std::move(results[c]), 0};
    // A missing result adds 0, so a contestant with no results at all still gets a row.
    for (const auto& result : row.tasks) row.total += result ? result->Total() : 0;
    rows.push_back(std::move(row));
  }
  // std::sort is not stable, so the name decides between equal totals and the order does not
  // depend on the input's. Names compare by their bytes.
  std::sort(rows.begin(), rows.end(), [](const StandingsRow& a, const StandingsRow& b) {
    return a.total != b.total ? a.total > b.total : a.contestant < b.contestant;
  });
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Looking one row back is enough because the rows are sorted. Totals 6, 5, 5, 1 give ranks 1,
    // 2, 2, 4: the third row copies rank 2, and the fourth takes its index 3 plus 1.
    const bool tied = r > 0 && rows[r].total == rows[r - 1].total;
    rows[r].rank = tied ? rows[r - 1].rank : static_cast<int>(r) + 1;
  }
  return rows;
}

std::vector<std::string> FailedPairs(const Contest& contest,
                                     const std::vector<StandingsRow>& rows) {
  std::vector<std::string> failed;
  for (const StandingsRow& row : rows) {
    for (std::size_t t = 0; t < row.tasks.size(); ++t) {
      if (row.tasks[t] && row.tasks[t]->Failed()) {
        failed.push_back(row.contestant + " " + contest.tasks[t].name + ": " +
                         row.tasks[t]->failure);
      }
    }
  }
  return failed;
}

std::string IncompleteNote(const std::vector<std::string>& failed) {
  if (failed.empty()) return "";
  std::string text = "\nThe standings are incomplete: " +
                     cli::Counted(static_cast<std::int64_t>(failed.size()), "pair") +
                     " failed and earn nothing until they run again:\n";
  for (const std::string& line : failed) text += "  " + line + "\n";
  return text;
}

std::string StandingsTable(const Contest& contest, const std::vector<StandingsRow>& rows) {
  std::vector<std::vector<std::string>> cells{{"rank", "contestant"}};
  for (const TaskSpec& task : contest.tasks) cells[0].push_back(task.name);
  cells[0].push_back("total");
  for (const StandingsRow& row : rows) {
    std::vector<std::string> line{std::to_string(row.rank), row.contestant};
    for (const auto& result : row.tasks) line.push_back(TaskCell(result));
    line.push_back(std::to_string(row.total));
    cells.push_back(std::move(line));
  }
  // One width per header cell, so no row may hold more results than the contest has tasks.
  std::vector<std::size_t> widths(cells[0].size(), 0);
  for (const auto& line : cells) {
    for (std::size_t n = 0; n < line.size(); ++n) widths[n] = std::max(widths[n], line[n].size());
  }
  std::string text;
  for (const auto& line : cells) {
    std::string out;
    for (std::size_t n = 0; n < line.size(); ++n) {
      // Cannot wrap below zero: the width is the maximum over this column, this cell included.
      const std::size_t padding = widths[n] - line[n].size();
      // Numbers at the ends line up on the right, names and cells on the left.
      const bool right = n == 0 || n + 1 == line.size();
      if (n > 0) out.append(2, ' ');
      if (right) out.append(padding, ' ');
      out.append(line[n]);
      if (!right) out.append(padding, ' ');
    }
    while (out.ends_with(' ')) out.pop_back();
    text += out + "\n";
  }
  return text + IncompleteNote(FailedPairs(contest, rows));
}

std::string StandingsCsv(const Contest& contest, const std::vector<StandingsRow>& rows) {
  // Appended field by field: GCC's -Wrestrict misreads chains of "," + text at -O3.
  std::string text = "rank,contestant";
  for (const TaskSpec& task : contest.tasks) text.append(",").append(CsvField(task.name));
  text.append(",total\r\n");
  for (const StandingsRow& row : rows) {
    text.append(std::to_string(row.rank)).append(",").append(CsvField(row.contestant));
    for (const auto& result : row.tasks) {
      text.append(",");
      // Empty and 0 differ here: a pair not graded or failed writes nothing, while one without a
      // program writes its total.
      if (result && !result->Failed()) text.append(std::to_string(result->Total()));
    }
    text.append(",").append(std::to_string(row.total)).append("\r\n");
  }
  return text;
}

bool WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
  // Not synced: the pages are made again from the results at every run.
  const textio::IoCode code =
      textio::WriteFileWhole(path.string(), bytes, textio::WholeWrite::kAtomic);
  // The host's note of a failure is not wanted here: the caller names the file itself.
  static_cast<void>(textio::TakeHostFailure());
  // The code was taken before the host's note was cleared, so clearing it does not change the
  // answer.
  return code == textio::kNoError;
}

}  // namespace contest
