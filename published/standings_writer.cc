#include "published/standings_writer.h"

#include <algorithm>

#include "published/test_maxima.h"

namespace published {

StandingsWriter::StandingsWriter(const contest::Contest& contest,
                                 std::vector<std::string> contestants,
                                 const std::vector<contest::Pair>& pairs, bool whole)
    : contest_(contest),
      contestants_(std::move(contestants)),
      pairs_(pairs),
      whole_(whole),
      results_(pairs.size()) {
  for (const contest::TaskSpec& task : contest.tasks) most_points_.push_back(MostPoints(task));
}

std::size_t StandingsWriter::ReadResults(
    const std::function<bool(const contest::Pair&, const contest::PairResult&)>& counts) {
  std::size_t left_out = 0;
  for (std::size_t p = 0; p < pairs_.size(); ++p) {
    results_[p] = contest::ReadResultFile(pairs_[p].folder);
    if (results_[p] && !counts(pairs_[p], *results_[p])) {
      results_[p].reset();
      ++left_out;
    }
  }
  return left_out;
}

void StandingsWriter::PairEnded(std::size_t pair, const contest::PairResult& result) {
  results_.at(pair) = result;
}

// Each result goes to its pair's contestant and task, whatever the order of the pairs.
std::vector<StandingsRow> StandingsWriter::Rows() const {
  std::vector<std::vector<std::optional<contest::PairResult>>> by_contestant(
      contestants_.size(), std::vector<std::optional<contest::PairResult>>(contest_.tasks.size()));
  for (std::size_t p = 0; p < results_.size(); ++p) {
    const contest::Pair& pair = pairs_[p];
    const auto row = std::lower_bound(contestants_.begin(), contestants_.end(), pair.contestant);
    by_contestant.at(static_cast<std::size_t>(row - contestants_.begin()))
        .at(static_cast<std::size_t>(pair.task)) = results_[p];
  }
  return RankContestants(contestants_, std::move(by_contestant));
}

std::size_t StandingsWriter::Failed() const {
  std::size_t failed = 0;
  for (const auto& result : results_) failed += result && result->Failed() ? 1 : 0;
  return failed;
}

std::size_t StandingsWriter::Stopped() const {
  std::size_t stopped = 0;
  for (const auto& result : results_) stopped += result && result->Stopped() ? 1 : 0;
  return stopped;
}

std::size_t StandingsWriter::Missing() const {
  std::size_t missing = 0;
  for (const auto& result : results_) missing += result ? 0 : 1;
  return missing;
}

namespace {

using Clock = std::chrono::steady_clock;

// The page reloads itself every few seconds: a rewrite a second is as fresh as a reader sees, and
// 99 parts waiting for each part writing keep a large contest's rewrites to a hundredth of the
// run, where the run's own figure for the driver is a twentieth.
constexpr int kWaitPerWrite = 99;
constexpr std::chrono::seconds kFewestBetween{1};
// While the run goes on the standings are written at least this often, pairs ending or not, so
// that a page older than a few of these tells a run that ended without finishing.
constexpr std::chrono::seconds kHeartbeat{30};

}  // namespace

void StandingsWriter::WriteLive() {
  const Clock::time_point start = Clock::now();
  if (start < next_live_) {
    held_back_ = true;
    return;
  }
  held_back_ = false;
  last_live_ = start;
  // A page that cannot be written now is written again when the next pair ends.
  static_cast<void>(Write(true));
  const Clock::time_point end = Clock::now();
  last_duration_ = end - start;
  next_live_ = std::max(end + kWaitPerWrite * (end - start), start + kFewestBetween);
}

void StandingsWriter::WriteIfDue() {
  if (held_back_ || Clock::now() - last_live_ >= kHeartbeat) WriteLive();
}

int StandingsWriter::FreshSeconds() const {
  // The next heartbeat, held back by as long as the last writing makes it wait, and as long
  // again for a tick that comes late or clocks a little apart.
  const auto wait = std::max<Clock::duration>(kHeartbeat, kWaitPerWrite * last_duration_);
  return 2 * static_cast<int>(std::chrono::ceil<std::chrono::seconds>(wait).count());
}

bool StandingsWriter::Write(bool live, const std::vector<std::string>& notes) {
  StandingsState state;
  state.written = TimeWritten();
  state.live = live;
  state.fresh_seconds = live ? FreshSeconds() : 0;
  state.most_points = most_points_;
  const std::size_t missing = Missing();
  state.complete = whole_ && !live && missing == 0 && Failed() == 0 && Stopped() == 0;
  state.notes = notes;
  if (!live && missing > 0) {
    state.notes.push_back(std::to_string(missing) + " of " + std::to_string(results_.size()) +
                          " pairs have no result");
  }
  if (!whole_) state.notes.push_back("this run covers part of the contest (--shard)");
  const std::vector<StandingsRow> rows = Rows();
  return contest::WriteWhole(contest_.results / "standings.csv", StandingsCsv(contest_, rows)) &&
         contest::WriteWhole(contest_.results / "standings.json",
                             StandingsJson(contest_, rows, state)) &&
         contest::WriteWhole(contest_.results / "standings.html",
                             StandingsHtml(contest_, rows, state));
}

}  // namespace published
