// The two ends of a long message stream, as a jury needs them: a compiler that writes a flood of
// errors says what matters first (the first error) and last (why it stopped). The start is kept
// beside the tail that the runs keep, and the two are joined with a line that says where, and
// how much, was left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace runner {

/// Keeps the first `keep` bytes of everything it is given, in order.
void KeepHead(std::string& head, std::string_view more, std::size_t keep);

/// The messages as a jury reads them: the whole text when `head` and `tail` between them hold
/// all `total` bytes; otherwise the head up to its last line end, a line saying how many bytes
/// were left out there, and the tail from its first whole line.
std::string JoinedEnds(const std::string& head, const std::string& tail, std::int64_t total);

}  // namespace runner
