/*
 * Ranks the contestants and writes the ranking as a console table and as CSV. RankContestants
 * takes over the results, sums and sorts them, and both writers print the rows in the order they
 * are given. The table is made in two passes, because the width of a column is known only once all
 * its cells exist, and DisplayWidth measures those cells in terminal columns instead of bytes.
 * Below the table come the note on the asterisk and the failed and stopped pairs; the CSV leaves
 * the field of an unfinished pair empty.
 */
#include "published/standings.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "cli/counted.h"
#include "published/csv_field.h"

namespace published {
namespace {

// The order of the checks matters: a pair that is missing, unfinished, without a program or not
// graded gets words, and only what is left has points to show, such as "19 (10+9)".
std::string TaskCell(const std::optional<contest::PairResult>& result) {
  if (!result) return "-";
  if (result->Unfinished()) return std::string(contest::StatusWord(*result));
  if (result->kind == contest::PairKind::kNoProgram) return result->why_no_program;
  if (!result->Graded()) {
    const std::string summary =
        contest::RunSummary(*result);  // the candidates' names stay off the table
    // Cuts at the first colon; a summary without one is kept whole, since substr accepts npos as a
    // length.
    return summary.substr(0, summary.find(':'));
  }
  return std::to_string(result->Total()) + " (" + std::to_string(result->First()) + "+" +
         std::to_string(result->Second()) + ")" + (CountedWithoutGroup(result) ? " *" : "");
}

std::string WithoutGroupNote(const std::vector<StandingsRow>& rows) {
  for (const StandingsRow& row : rows) {
    for (const auto& result : row.tasks) {
      // The first marked pair is enough: the meaning is told once however many pairs carry the
      // asterisk.
      if (CountedWithoutGroup(result)) return std::string("\n* ") + kWithoutGroupMeaning + ".\n";
    }
  }
  return "";
}

// The code points a terminal shows two columns wide: East Asian wide and full-width letters and
// the emoji blocks.
bool IsWide(char32_t c) {
  // U+303F lies inside the East Asian range but is a half-width space. The full-width range stops
  // at U+FF60 because half-width forms follow it.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Combining marks take the column of the letter before them.
bool IsCombining(char32_t c) {
  // The zero-width space and the zero-width joiner are no marks, but they take no column either.
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B || c == 0x200D;
}

// The pairs whose `why` (their failure, or why they were stopped) is not empty, as
// "anna KELPA: why", in the rows' order.
std::vector<std::string> PairsThat(const contest::Contest& contest,
                                   const std::vector<StandingsRow>& rows,
                                   std::string contest::PairResult::*why) {
  std::vector<std::string> pairs;
  for (const StandingsRow& row : rows) {
    for (std::size_t t = 0; t < row.tasks.size(); ++t) {
      // The inner parentheses are needed: a call binds tighter than the member pointer operator.
      // The index t serves both lists, so a row's results must be in the order of the contest's
      // tasks.
      if (row.tasks[t] && !((*row.tasks[t]).*why).empty()) {
        pairs.push_back(row.contestant + " " + contest.tasks[t].name + ": " + (*row.tasks[t]).*why);
      }
    }
  }
  return pairs;
}

}  // namespace

std::string UnfinishedSentence(std::size_t count, UnfinishedWords what) {
  return cli::Counted(static_cast<std::int64_t>(count), "pair") +
         (what == UnfinishedWords::kFailed ? " failed" : " stopped on request") +
         " and earn nothing until they run again";
}

bool CountedWithoutGroup(const std::optional<contest::PairResult>& result) {
  // A missing or unfinished pair is never marked, whatever its accounting says.
  return result && !result->Unfinished() && result->CountedOutsideTheKernel();
}

std::string OutsideTheKernelLabel(const contest::PairResult& result) {
  std::string label;
  if (result.accounting == run_record::Accounting::kProcesses) label = "accounting: processes";
  if (result.memory_accounting == run_record::MemoryAccounting::kEstimate) {
    // The comma is added only after a first part, so both together read "accounting: processes,
    // memory-accounting: estimate".
    label.append(label.empty() ? "" : ", ").append("memory-accounting: estimate");
  }
  return label;
}

// Decodes one sequence per round and steps over at least one byte each time, so malformed text
// also comes to an end.
std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // A lead byte tells the length; a stray continuation byte counts as one column of its own.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9 the lead gives 3, and the next byte makes it 3 * 64 + 0x29 = 0xE9,
    // one column wide.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    std::size_t n = 1;
    for (; n < length && at + n < text.size(); ++n) {
      const auto next = static_cast<unsigned char>(text[at + n]);
      // The byte that breaks the sequence is not consumed; the next round reads it as a lead byte
      // of its own.
      if ((next & 0xC0) != 0x80) break;
      c = (c << 6) | (next & 0x3F);
    }
    at += n;
    if (n < length) {
      ++width;  // a sequence cut short
    } else if (!IsCombining(c)) {
      width += IsWide(c) ? 2 : 1;
    }
  }
  return width;
}

std::string TimeWritten() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // The text takes 20 characters and a closing null, so it fits.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::vector<StandingsRow> RankContestants(
    const std::vector<std::string>& contestants,
    std::vector<std::vector<std::optional<contest::PairResult>>> results) {
  std::vector<StandingsRow> rows;
  for (std::size_t c = 0; c < contestants.size(); ++c) {
    // The results are moved out, so each contestant needs an entry of its own in the outer vector,
    // at the same index.
    StandingsRow row{0, contestants[c], std::move(results[c]), 0};
    for (const auto& result : row.tasks) row.total += result ? result->Total() : 0;
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(), [](const StandingsRow& a, const StandingsRow& b) {
    // Higher totals first. Names settle ties, which also keeps the order the same from one run to
    // the next.
    return a.total != b.total ? a.total > b.total : a.contestant < b.contestant;
  });
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const bool tied = r > 0 && rows[r].total == rows[r - 1].total;
    // A tie copies the rank above it, and the next distinct total takes its position: totals 30,
    // 20, 20, 10 give ranks 1, 2, 2, 4.
    rows[r].rank = tied ? rows[r - 1].rank : static_cast<int>(r) + 1;
  }
  return rows;
}

std::vector<std::string> FailedPairs(const contest::Contest& contest,
                                     const std::vector<StandingsRow>& rows) {
  return PairsThat(contest, rows, &contest::PairResult::failure);
}

std::vector<std::string> StoppedPairs(const contest::Contest& contest,
                                      const std::vector<StandingsRow>& rows) {
  return PairsThat(contest, rows, &contest::PairResult::stopped);
}

std::string IncompleteNote(const std::vector<std::string>& failed,
                           const std::vector<std::string>& stopped) {
  std::string text;
  // Failed pairs come before stopped ones, each group under its own heading; pointers spare a copy
  // of the lists. With both lists empty the note is empty too.
  for (const auto& [pairs, what] : {std::pair{&failed, UnfinishedWords::kFailed},
                                    std::pair{&stopped, UnfinishedWords::kStopped}}) {
    if (pairs->empty()) continue;
    text += "\nThe standings are incomplete: " + UnfinishedSentence(pairs->size(), what) + ":\n";
    for (const std::string& line : *pairs) text += "  " + line + "\n";
  }
  return text;
}

std::string StandingsTable(const contest::Contest& contest, const std::vector<StandingsRow>& rows) {
  std::vector<std::vector<std::string>> cells{{"rank", "contestant"}};
  for (const contest::TaskSpec& task : contest.tasks) cells[0].push_back(task.name);
  cells[0].push_back("total");
  for (const StandingsRow& row : rows) {
    std::vector<std::string> line{std::to_string(row.rank), row.contestant};
    for (const auto& result : row.tasks) line.push_back(TaskCell(result));
    line.push_back(std::to_string(row.total));
    cells.push_back(std::move(line));
  }
  // Sized by the header, so a row must hold exactly one result per task: a longer one would index
  // past the widths.
  std::vector<std::size_t> widths(cells[0].size(), 0);
  for (const auto& line : cells) {
    for (std::size_t n = 0; n < line.size(); ++n) {
      widths[n] = std::max(widths[n], DisplayWidth(line[n]));
    }
  }
  std::string text;
  for (const auto& line : cells) {
    std::string out;
    for (std::size_t n = 0; n < line.size(); ++n) {
      // Cannot go below zero, since the width is the largest of this same column. A name of two
      // wide letters counts as four columns here, though it has six bytes in UTF-8.
      const std::size_t padding = widths[n] - DisplayWidth(line[n]);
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
  return text + WithoutGroupNote(rows) +
         IncompleteNote(FailedPairs(contest, rows), StoppedPairs(contest, rows));
}

std::string StandingsCsv(const contest::Contest& contest, const std::vector<StandingsRow>& rows) {
  // Appended field by field: GCC's -Wrestrict misreads chains of "," + text at -O3.
  std::string text = "rank,contestant";
  for (const contest::TaskSpec& task : contest.tasks) text.append(",").append(CsvField(task.name));
  text.append(",total\r\n");
  for (const StandingsRow& row : rows) {
    text.append(std::to_string(row.rank)).append(",").append(CsvField(row.contestant));
    for (const auto& result : row.tasks) {
      text.append(",");
      // The comma is already written, so a pair without a number leaves an empty field and later
      // columns stay in place. A finished pair that earned nothing shows its 0.
      if (result && !result->Unfinished()) text.append(std::to_string(result->Total()));
    }
    text.append(",").append(std::to_string(row.total)).append("\r\n");
  }
  return text;
}

}  // namespace published
