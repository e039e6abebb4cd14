// The word a person most likely meant when they wrote one that is not known: the next step of a
// message about a mistyped option or key ("did you mean --jobs?").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// The known word nearest to `word` in edits (a letter added, taken away, changed, or two
/// neighbours swapped), letter case aside; nothing when none is near enough to be a slip: at
/// most one edit for a word of up to four letters, two for a longer one. Of two as near, the
/// first.
std::optional<std::string> NearestWord(std::string_view word,
                                       const std::vector<std::string>& known);

}  // namespace cli
