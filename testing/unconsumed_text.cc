/*
 * Drains a file's buffer block by block into one string.
 */
#include "testing/unconsumed_text.h"

namespace kit_testing {

std::string Unconsumed(textio::TextFile& file) {
  std::string rest;
  while (file.Refill()) {
    rest.append(reinterpret_cast<const char*>(file.next()),
                static_cast<std::size_t>(file.end() - file.next()));
    // Without this, the same bytes would be appended again.
    file.ConsumeTo(file.end());
  }
  return rest;
}

}  // namespace kit_testing
