// The driver's progress on standard error. On a terminal one live line (pairs done of all, tests
// run, time elapsed, an estimate of the time left, and the pairs running with their tests done),
// redrawn in place; otherwise one line per finished pair. A failed pair, and one stopped on
// request while it ran, is always a line of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace contest {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRedrawInterval{100};

  /// `total` pairs of which `done` are finished already; `live` redraws one line.
  Progress(std::FILE* out, bool live, std::size_t total, std::size_t done, Clock::time_point start);

  /// A pair has finished: `text` is its line ("anna KELPA: 19 points, 10 tests: 10 ok").
  void PairFinished(const std::string& text, int tests, bool ran);
  /// A pair failed: its line is shown whatever the mode.
  void PairFailed(const std::string& text);
  /// A pair was stopped on request while it ran: its line is shown whatever the mode, and does
  /// not say failed, which is the jury's to mend.
  void PairStopped(const std::string& text);
  /// Redraws the live line when it is due: at most every kRedrawInterval, so that a contest of
  /// fast pairs spends its time on the pairs rather than on the line.
  void Tick(Clock::time_point now);
  /// Whether the next Tick at `now` draws: only then is the count of running tests worth taking.
  bool RedrawDue(Clock::time_point now) const;
  /// The pairs running now ("anna KELPA 4/10"), and the tests they have run between them.
  void Running(std::vector<std::string> pairs, int tests);
  /// Ends the live line, drawn last as the run ended, so that what follows starts on a line of
  /// its own.
  void Close();

  std::size_t done() const { return done_; }

 private:
  void Draw(Clock::time_point now);
  void OwnLine(const char* word, const std::string& text);
  void ClearLine();

  std::FILE* out_;
  bool live_;
  std::size_t total_;
  std::size_t done_;
  std::size_t ran_ = 0;  // pairs run by this process, for the estimate
  int tests_ = 0;
  std::vector<std::string> running_;
  int running_tests_ = 0;
  Clock::time_point start_;
  bool drawn_ = false;
  std::optional<Clock::time_point> drawn_at_;
  Clock::time_point last_tick_;
  bool stale_ = false;  // something changed since the line was drawn
};

/// "0:07", "12:30", "1:02:03".
std::string Elapsed(std::chrono::seconds time);

}  // namespace contest
