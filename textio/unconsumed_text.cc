/*
 * Drains a file into one string, consuming each block so that Refill can fetch the next.
 */
#include "textio/unconsumed_text.h"

namespace textio {

std::string Unconsumed(TextFile& file) {
  std::string rest;
  while (file.Refill()) {
    rest.append(reinterpret_cast<const char*>(file.next()),
                static_cast<std::size_t>(file.end() - file.next()));
    file.ConsumeTo(file.end());
  }
  // A failed read ends the loop too: the text is then partial and the I/O error pending.
  return rest;
}

}  // namespace textio
