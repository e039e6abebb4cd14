#include "runner/message_ends.h"

namespace runner {

void KeepHead(std::string& head, std::string_view more, std::size_t keep) {
  if (head.size() >= keep) return;
  head.append(more.substr(0, keep - head.size()));
}

std::string JoinedEnds(const std::string& head, const std::string& tail, std::int64_t total) {
  const auto kept = static_cast<std::int64_t>(head.size() + tail.size());
  if (total <= static_cast<std::int64_t>(tail.size())) return tail;
  if (total <= kept) {
    // The two ends overlap: the tail's bytes past the head's end complete the text.
    return head + tail.substr(static_cast<std::size_t>(kept - total));
  }
  // Cut at line ends, so that no line is shown in part.
  const std::size_t head_end = head.rfind('\n');
  const std::size_t tail_start = tail.find('\n');
  const std::string shown_head = head_end == std::string::npos ? head : head.substr(0, head_end + 1);
  const std::string shown_tail =
      tail_start == std::string::npos ? tail : tail.substr(tail_start + 1);
  const std::int64_t left_out =
      total - static_cast<std::int64_t>(shown_head.size() + shown_tail.size());
  return shown_head + "[... " + std::to_string(left_out) +
         " bytes of the messages left out here: the first and the last are kept ...]\n" +
         shown_tail;
}

}  // namespace runner
