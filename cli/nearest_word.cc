/*
 * Measures the edits from the word to each known one in a table and keeps the first candidate with
 * the fewest, if that is within a limit set by the word's length.
 */
#include "cli/nearest_word.h"

#include <algorithm>
#include <cctype>

namespace cli {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits between the two, a swap of neighbours counting one (optimal string alignment).
std::size_t Edits(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // d[i][j] is the cost of turning the first i letters of a into the first j of b.
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t change = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // The swap case: "memroy" reaches "memory" through d[3][3] + 1 = 1, where changing both
      // letters would cost 2.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

}  // namespace

std::optional<std::string> NearestWord(std::string_view word,
                                       const std::vector<std::string>& known) {
  constexpr std::size_t kShortWord = 4;
  // Dashes count as letters: "--job" has five and so may be two edits off.
  const std::size_t most = word.size() <= kShortWord ? 1 : 2;
  std::optional<std::string> nearest;
  std::size_t nearest_edits = most + 1;
  for (const std::string& candidate : known) {
    const std::size_t edits = Edits(word, candidate);
    if (edits < nearest_edits) {
      nearest = candidate;
      nearest_edits = edits;
    }
  }
  return nearest;
}

}  // namespace cli
