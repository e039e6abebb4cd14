/*
 * Turns the state of a run into one printed line per finished pair, or into a single live line
 * redrawn in place. In live mode PairFinished and Running only update counters and names, which
 * the next due Tick has Draw print. A Tick that comes too soon sets stale_ instead, and Close
 * draws that pending state. drawn_ records whether the live line is on the screen, so that other
 * lines wipe it first and Close ends it.
 */
#include "contest/progress.h"

namespace contest {
namespace {

// The running pairs the line names; more would not fit a terminal's line.
constexpr std::size_t kNamedPairs = 3;

}  // namespace

std::string Elapsed(std::chrono::seconds time) {
  const long seconds = static_cast<long>(time.count());
  char text[32];
  if (seconds >= 3600) {
    // 3723 s gives 1, 62 % 60 = 2 and 3, printed as 1:02:03.
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return text;
}

Progress::Progress(std::FILE* out, bool live, std::size_t total, std::size_t done,
                   Clock::time_point start)
    : out_(out), live_(live), total_(total), done_(done), start_(start) {}

void Progress::PairFinished(const std::string& text, int tests, bool ran) {
  ++done_;
  tests_ += tests;
  if (ran) ++ran_;
  if (live_) return;
  std::fprintf(out_, "[%zu/%zu] %s\n", done_, total_, text.c_str());
  std::fflush(out_);
}

void Progress::PairFailed(const std::string& text) { OwnLine("FAILED", text); }

void Progress::PairStopped(const std::string& text) { OwnLine("STOPPED", text); }

void Progress::OwnLine(const char* word, const std::string& text) {
  ClearLine();
  std::fprintf(out_, "%s %s\n", word, text.c_str());
  std::fflush(out_);
}

void Progress::Running(std::vector<std::string> pairs, int tests) {
  running_ = std::move(pairs);
  running_tests_ = tests;
}

void Progress::Tick(Clock::time_point now) {
  if (!live_) return;
  last_tick_ = now;
  if (RedrawDue(now)) {
    Draw(now);
  } else {
    stale_ = true;
  }
}

bool Progress::RedrawDue(Clock::time_point now) const {
  // Before the first drawing there is no time to compare, so it is due at once. ClearLine keeps
  // drawn_at_, so a failure line does not hasten the next redraw.
  return live_ && (!drawn_at_ || now - *drawn_at_ >= kRedrawInterval);
}

void Progress::Close() {
  if (stale_) {
    // Finished pairs have their tests in tests_ already; keeping the last running count would add
    // them twice.
    running_.clear();
    running_tests_ = 0;
    Draw(last_tick_);
  }
  if (drawn_) std::fputc('\n', out_);
  drawn_ = false;
  std::fflush(out_);
}

void Progress::Draw(Clock::time_point now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_);
  std::string left = "";
  // ran_ guards the division, and done_ < total_ keeps the unsigned subtraction from wrapping.
  if (ran_ > 0 && done_ < total_) {
    // Elapsed time over pairs run here, so running side by side shortens it. One pair in 4 s with
    // three left gives 12 s.
    const auto per_pair = (now - start_) / ran_;
    // Rounded up: while a pair remains, some time does too, and "0:00 left" would say none.
    left = ", about " +
           Elapsed(std::chrono::ceil<std::chrono::seconds>(per_pair * (total_ - done_))) + " left";
  }
  std::string running;
  for (std::size_t n = 0; n < running_.size() && n < kNamedPairs; ++n) {
    running += (n == 0 ? "; running " : ", ") + running_[n];
  }
  if (running_.size() > kNamedPairs) {
    running += " and " + std::to_string(running_.size() - kNamedPairs) + " more";
  }
  // Carriage return and erase to the end of the line: the line is redrawn in place.
  std::fprintf(out_, "\r%zu of %zu pairs, %d tests run, %s elapsed%s%s\033[K", done_, total_,
               tests_ + running_tests_, Elapsed(elapsed).c_str(), left.c_str(), running.c_str());
  std::fflush(out_);
  drawn_ = true;
  drawn_at_ = now;
  stale_ = false;
}

void Progress::ClearLine() {
  if (drawn_) std::fputs("\r\033[K", out_);
  drawn_ = false;
}

}  // namespace contest
