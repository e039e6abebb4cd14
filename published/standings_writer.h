// The standings kept in memory while a contest runs and written out whole each time a pair
// ends: standings.csv, standings.json and standings.html in the results folder, each replaced
// at once (written beside, then renamed), so that a reader never sees half a file. No pair's
// folder is read again; the pair that ended hands its result over.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contest/contest_file.h"
#include "contest/job_plan.h"
#include "contest/pair_result.h"
#include "published/standings.h"

namespace published {

class StandingsWriter {
 public:
  /// `pairs` are every pair of the contest, of the sorted `contestants`, in any order;
  /// `whole` is false for a run that sees only part of the contest (--shard), whose standings are
  /// never final.
  StandingsWriter(const contest::Contest& contest, std::vector<std::string> contestants,
                  const std::vector<contest::Pair>& pairs, bool whole);

  /// Reads every pair's result that is there and that `counts` takes (one made from what there
  /// is now); returns how many it did not take.
  std::size_t ReadResults(
      const std::function<bool(const contest::Pair&, const contest::PairResult&)>& counts);
  /// The pair `pair` (an index into `pairs`) has its result, a failed one included.
  void PairEnded(std::size_t pair, const contest::PairResult& result);

  /// Writes the three files: `live` while the run goes on (the page reloads itself), with
  /// `notes` as banners beside the one the writer makes for missing pairs. False when
  /// one of them could not be written.
  bool Write(bool live, const std::vector<std::string>& notes = {});

  /// While the run goes on: writes the live standings now, or, when the last writing began less
  /// than a second ago or was so recent that writing again would take more than a hundredth of
  /// the time since, at the next call after that (WriteIfDue, at the latest). The rewrites then
  /// take at most a hundredth of the run however fast the pairs end.
  void WriteLive();
  /// Writes live standings held back by WriteLive, once their time has come, and the live
  /// standings again when they were last written half a minute ago: a page that is not rewritten
  /// for much longer was left by a run that ended without finishing. Called at least once a
  /// second while the run goes on.
  void WriteIfDue();

  std::vector<StandingsRow> Rows() const;
  /// The most points each test of task `task` can give.
  const std::vector<int>& MostPointsOf(int task) const {
    return most_points_.at(static_cast<std::size_t>(task));
  }
  std::size_t Missing() const;
  /// The pairs whose result says they failed.
  std::size_t Failed() const;
  /// The pairs whose result says they were stopped on request while they ran.
  std::size_t Stopped() const;
  std::size_t PairCount() const { return results_.size(); }

 private:
  /// How long after its writing a live page is still fresh: the run writes it again by then.
  int FreshSeconds() const;

  const contest::Contest& contest_;
  std::vector<std::string> contestants_;
  const std::vector<contest::Pair>& pairs_;
  bool whole_;
  std::vector<std::optional<contest::PairResult>> results_;  // by pair
  std::vector<std::vector<int>> most_points_;  // by task, by test
  bool held_back_ = false;                     // live standings wait for their time
  std::chrono::steady_clock::time_point next_live_{};
  std::chrono::steady_clock::time_point last_live_{};
  std::chrono::steady_clock::duration last_duration_{};
};

}  // namespace published
