// The two ends of a stream of messages: whole when they hold it all, else cut at line ends
// with the part left out said.
#include "runner/message_ends.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

std::string Kept(const std::string& text, std::size_t head_bytes, std::size_t tail_bytes) {
  std::string head;
  std::string tail;
  // In pieces, as a pipe hands it over.
  for (std::size_t at = 0; at < text.size(); at += 3) {
    const std::string piece = text.substr(at, 3);
    KeepHead(head, piece, head_bytes);
    tail += piece;
    if (tail.size() > tail_bytes) tail.erase(0, tail.size() - tail_bytes);
  }
  return JoinedEnds(head, tail, static_cast<std::int64_t>(text.size()));
}

TEST(MessageEnds, WholeWhenTheEndsHoldItAllElseCutAtLineEndsAndSaid) {
  const std::string lines = "first error\nsecond\nthird\nfourth\nstopped\n";  // 40 bytes
  EXPECT_EQ(Kept(lines, 100, 100), lines) << "the tail alone holds it";
  EXPECT_EQ(Kept(lines, 20, 30), lines) << "the ends overlap";
  EXPECT_EQ(Kept(lines, 20, 20), lines) << "the ends meet";
  EXPECT_EQ(Kept(lines, 15, 12),
            "first error\n[... 20 bytes of the messages left out here: the first and the last "
            "are kept ...]\nstopped\n");
  EXPECT_EQ(Kept("", 10, 10), "");
  // No line end to cut at: the ends as they are.
  EXPECT_EQ(Kept(std::string(30, 'x'), 5, 5),
            "xxxxx[... 20 bytes of the messages left out here: the first and the last are kept "
            "...]\nxxxxx");
}

}  // namespace
}  // namespace runner
