/*
 * Walks the text line by line and cuts the time out of progress lines, copying the rest unchanged.
 */
#include "testing/progress_lines.h"

namespace kit_testing {

std::string OutcomesOf(std::string_view progress) {
  std::string outcomes;
  while (!progress.empty()) {
    const std::size_t end = progress.find('\n');
    // The line keeps its line feed, so an unended last line gains none.
    std::string_view line = progress.substr(0, end == std::string_view::npos ? end : end + 1);
    progress.remove_prefix(line.size());
    const std::size_t colon = line.find(':');
    const std::size_t seconds = line.find(" s  ");
    if (line.starts_with("test ") && colon != std::string_view::npos &&
        seconds != std::string_view::npos && colon < seconds) {
      // In "test  1:   0.0 s  ok" colon is 7 and seconds 14, so the outcome starts at 18.
      outcomes.append(line.substr(0, colon + 1)).append(" ").append(line.substr(seconds + 4));
      continue;
    }
    outcomes.append(line);
  }
  return outcomes;
}

}  // namespace kit_testing
