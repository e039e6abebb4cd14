// Which (contestant, task) pairs a run of the contest covers: the contestants are the folders in
// the contestants' folder, in byte order of their names; --only and --shard narrow them down.
// Every name a grader will build is checked here, before anything runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contest/contest_file.h"

namespace contest {

/// The graders cut every file name they open at this many characters.
inline constexpr std::size_t kMaxGraderName = 79;

struct Shard {
  int index = 0;  // K, 0 .. count - 1
  int count = 1;  // N
};

struct Pair {
  std::string contestant;
  int task = 0;                   // index into Contest::tasks
  std::filesystem::path folder;   // results/<contestant>/<task>
  std::string tests_from_folder;  // the task's test folder as a path relative to `folder`
};

/// The contestants' names, sorted; throws ContestError when the folder cannot be listed.
std::vector<std::string> ListContestants(const Contest& contest);

/// The shard that a contestant belongs to: fixed by the name alone, so that every machine of a
/// sharded contest agrees, whatever contestants the others see.
int ShardOf(const std::string& contestant, int shard_count);

/// Every pair of the given contestants and the contest's tasks, contestant by contestant. Throws
/// ContestError when a task's tests are missing or a name the graders build would be cut.
std::vector<Pair> PlanPairs(const Contest& contest, const std::vector<std::string>& contestants);

}  // namespace contest
