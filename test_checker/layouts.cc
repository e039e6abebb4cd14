/*
 * Walks the tokens of a test or an answer in the order the programs read them, and records what is
 * wrong on the way. Two kinds of trouble are kept apart: a warning goes into the scan's findings
 * and the walk goes on, while a value that stops the reader is thrown as Stopped and ends the
 * walk. The scan functions catch that exception and hand it back as a value, and the warnings made
 * before it stay in the findings. Order matters throughout, since the first stop met is the one
 * reported.
 */
#include "test_checker/layouts.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "route/graph_store.h"
#include "solver/cut_problem.h"
#include "solver/cut_solver.h"

namespace test_checker {
namespace {

using textio::kInvalidNumber;
using textio::kRangeCheck;

constexpr std::int32_t kMaxGraphNumber = 65535;  // every number of a KELPA test: 16 bits

std::string Text(std::int64_t value) { return std::to_string(value); }

// Thrown inside a walk at the token where the reader stops.
struct Stopped {
  ReaderStop stop;
};

[[noreturn]] void StopAt(textio::IoCode code, Place place, std::string reason) {
  throw Stopped{{code, place, std::move(reason)}};
}

// A token every reader takes as a number: one that spells none is a stop with 106.
ScannedToken NextNumber(TextScan& scan, const std::string& what) {
  // A token missing at the end of the file passes here and reads as 0; callers that must tell it
  // from a written 0 look at present.
  ScannedToken token = scan.Next();
  if (token.present && !token.value) StopAt(kInvalidNumber, token.place, what + " is no number");
  return token;
}

ScannedToken NextGraphNumber(TextScan& scan, const std::string& what) {
  ScannedToken token = NextNumber(scan, what);
  if (token.Read() < 0 || token.Read() > kMaxGraphNumber) {
    StopAt(kRangeCheck, token.place, what + " " + Text(token.Read()) + " is outside 0..65535");
  }
  return token;
}

class GraphWalk {
 public:
  explicit GraphWalk(TextScan& scan) : scan_(scan) {}

  void Walk() {
    // The whole token is kept, not just its value, because N's place is needed again after the
    // groups and at the very end.
    const ScannedToken n = NextGraphNumber(scan_, "N");
    vertex_count_ = n.Read();
    const std::int32_t group_count = NextGraphNumber(scan_, "G").Read();
    scan_.SkipLine("text after G");
    for (std::int32_t group = 1; group <= group_count; ++group) ReadGroup(group);
    const std::int32_t edge_count = NextGraphNumber(scan_, "M").Read();
    scan_.SkipLine("text after M");
    // The reader holds N against 1000 only here, when it clears the rows for the edges.
    if (vertex_count_ > route::MaxVertices) {
      StopAt(kRangeCheck, n.place, "N " + Text(vertex_count_) + " is above 1000");
    }
    for (std::int32_t edge = 1; edge <= edge_count; ++edge) ReadEdge(edge);
    // A bad S or T is a warning, unlike a bad edge end, which stops the walk.
    for (const char* end : {"S", "T"}) {
      const ScannedToken vertex = NextGraphNumber(scan_, end);
      if (vertex.Read() < 1 || vertex.Read() > vertex_count_) {
        Warn(vertex.place, std::string(end) + " " + Text(vertex.Read()) + " is outside 1..N");
      }
    }
    scan_.ExpectEnd("text after T");
    WarnOfVerticesInNoGroup(n.place);
  }

 private:
  void Warn(Place place, const std::string& message) { scan_.findings().Warning(place, message); }

  void ReadGroup(std::int32_t group) {
    for (;;) {
      const ScannedToken member = NextGraphNumber(scan_, "a member of group " + Text(group));
      const std::int32_t v = member.Read();
      // The 0 that a missing token reads as also ends the group, so a file cut short here does not
      // loop forever.
      if (v == 0) break;
      if (v > route::MaxVertices) {
        StopAt(kRangeCheck, member.place, "member " + Text(v) + " is above 1000");
      }
      // Tested after the 0, so a group numbered 1001 passes as long as it is empty.
      if (group > route::MaxVertices) {
        StopAt(kRangeCheck, member.place, "group " + Text(group) + " above 1000 has a member");
      }
      if (v > vertex_count_) Warn(member.place, "vertex " + Text(v) + " is above N");
      // emplace leaves an existing entry alone and returns it, which gives the message the earlier
      // group. With vertex 5 in groups 2 and 3, the warning names both and the entry then becomes
      // 3.
      const auto [listed, first] = group_of_.emplace(v, group);
      if (!first) {
        Warn(member.place, "vertex " + Text(v) + " is in group " + Text(listed->second) +
                               " and in group " + Text(group) + ": the later group counts");
        listed->second = group;
      }
    }
    scan_.SkipLine("text after the 0 of group " + Text(group));
  }

  void ReadEdge(std::int32_t edge) {
    std::int32_t ends[2];
    Place first_place;
    for (int i = 0; i < 2; ++i) {
      const ScannedToken end = NextGraphNumber(scan_, "an end of edge " + Text(edge));
      if (i == 0) first_place = end.place;
      ends[i] = end.Read();
      // A missing record reads as 0 0, which names no vertex.
      if (ends[i] < 1 || ends[i] > route::MaxVertices) {
        StopAt(kRangeCheck, end.place,
               end.present ? "edge end " + Text(ends[i]) + " is outside 1..1000"
                           : "the file ends before edge " + Text(edge));
      }
    }
    scan_.SkipLine("text after edge " + Text(edge));
    const std::string name = Text(ends[0]) + "-" + Text(ends[1]);
    if (ends[0] > vertex_count_ || ends[1] > vertex_count_) {
      Warn(first_place, "edge " + name + " has a vertex above N");
    }
    // Ordering the ends makes 7-3 and 3-7 the same key, (3, 7). The entry keeps the line of the
    // first listing, so a third listing also refers to the first.
    const auto key = std::minmax(ends[0], ends[1]);
    const auto [listed, first] = edge_lines_.emplace(key, first_place.line);
    if (!first) {
      Warn(first_place,
           "edge " + name + " is listed twice (first on line " + Text(listed->second) + ")");
    }
  }

  // Gives one warning at N's place however many vertices are missing: for 4, 9 and 12 it says
  // "vertex 4 is in no group (and 2 more)".
  void WarnOfVerticesInNoGroup(Place place) {
    std::vector<std::int32_t> missing;
    for (std::int32_t v = 1; v <= vertex_count_; ++v) {
      if (group_of_.count(v) == 0) missing.push_back(v);
    }
    if (missing.empty()) return;
    std::string message = "vertex " + Text(missing.front()) + " is in no group";
    if (missing.size() > 1) message += " (and " + Text(std::int64_t(missing.size()) - 1) + " more)";
    Warn(place, message);
  }

  TextScan& scan_;
  std::int32_t vertex_count_ = 0;
  std::map<std::int32_t, std::int32_t> group_of_;
  std::map<std::pair<std::int32_t, std::int32_t>, int> edge_lines_;
};

}  // namespace

std::optional<ReaderStop> ScanGraphTest(TextScan& scan) {
  try {
    GraphWalk(scan).Walk();
  } catch (const Stopped& stopped) {
    return stopped.stop;
  }
  return std::nullopt;
}

StickLayout ScanStickTest(TextScan& scan) {
  StickLayout layout;
  try {
    const ScannedToken length = NextNumber(scan, "L");
    scan.SkipLine("text after L");
    const ScannedToken count = NextNumber(scan, "N");
    const std::int32_t n = count.Read();
    if (n < 0 || n > solver::kMaxGradedCuts) {
      StopAt(kRangeCheck, count.place, "N " + Text(n) + " is outside 0..199");
    }
    // Set once N is known to be in range; after an earlier stop it keeps its initial value.
    layout.position_count = n;
    scan.SkipLine("text after N");
    // L is judged after N although it is read first: it can only earn a warning, and a stop at N
    // comes before that warning is made.
    const std::int32_t l = length.Read();
    if (l < 1 || l > solver::kMaxLength) {
      scan.findings().Warning(length.place,
                              "L " + Text(l) + " is outside the 1..10000 that cut_solver takes");
    }
    if (n > solver::kMaxCuts) {
      scan.findings().Warning(count.place,
                              "N " + Text(n) + " is more than the 100 positions cut_solver takes");
    }
    std::set<std::int32_t> seen;
    std::int32_t previous = 0;
    bool unsorted_told = false;
    for (std::int32_t i = 1; i <= n; ++i) {
      const ScannedToken position = NextNumber(scan, "position " + Text(i));
      if (!position.present) {
        scan.findings().Warning(position.place, "the file ends after " + Text(i - 1) + " of " +
                                                    Text(n) + " positions: the rest read as 0");
        break;
      }
      const std::int32_t p = position.Read();
      // The branches exclude each other, so a position gets at most one warning. One outside the
      // stick is not added to seen, and when repeated it is reported as outside again, not as a
      // duplicate.
      if (p <= 0 || p >= l) {
        scan.findings().Warning(position.place,
                                "position " + Text(p) + " is outside (0, L): no cut can make it");
      } else if (!seen.insert(p).second) {
        scan.findings().Warning(position.place, "position " + Text(p) + " is listed twice");
      } else if (p < previous && !unsorted_told) {
        scan.findings().Warning(position.place, "the positions are not in increasing order");
        unsorted_told = true;
      }
      // Updated for rejected positions too. With L 10 and positions 2 12 4, 12 is outside, and 4
      // is then reported as out of order because it follows 12.
      previous = p;
    }
    scan.ExpectEnd("text after the last position");
  } catch (const Stopped& stopped) {
    layout.stop = stopped.stop;
  }
  return layout;
}

namespace {

// The first token, as the graders read the jury's answer, and the skip of the rest of its line.
AnswerLayout ScanExpectedValue(TextScan& scan, const std::string& what) {
  AnswerLayout layout;
  try {
    const ScannedToken value = NextNumber(scan, "the expected " + what);
    layout.value_place = value.place;
    layout.value = value.Read();
    scan.SkipLine("text after the expected " + what);
  } catch (const Stopped& stopped) {
    layout.stop = stopped.stop;
    // After a stop the value's place is the place of the stop, so a caller has a position to point
    // at either way.
    layout.value_place = stopped.stop.place;
  }
  // A witness here means that some token follows the first line; whether it is a sound path or
  // order of cuts is not judged.
  layout.has_witness = !layout.stop && scan.TokenLeft();
  return layout;
}

}  // namespace

AnswerLayout ScanRouteAnswer(TextScan& scan) {
  AnswerLayout layout = ScanExpectedValue(scan, "count");
  if (layout.stop || !layout.has_witness) return layout;
  if (layout.value == -1) {  // no path is read after -1
    // Whatever follows -1 is reported as surplus text and does not count as a witness.
    layout.has_witness = false;
    scan.ExpectEnd("text after -1");
    return layout;
  }
  // The first Next passes over empty lines to reach the path; the loop then takes the remaining
  // tokens of that line, however many there are.
  scan.Next();  // the path's line is the next one that is not empty
  while (!scan.LineEnds()) scan.Next();
  scan.ExpectEnd("text after the path's line");
  return layout;
}

AnswerLayout ScanCutAnswer(TextScan& scan, std::optional<std::int32_t> cut_count) {
  AnswerLayout layout = ScanExpectedValue(scan, "cost");
  // Without a cut count there is no telling where the cuts end, so surplus text is not looked for.
  if (layout.stop || !layout.has_witness || !cut_count) return layout;
  for (std::int32_t i = 0; i < *cut_count; ++i) scan.Next();
  scan.ExpectEnd("text after the last cut");
  return layout;
}

}  // namespace test_checker
