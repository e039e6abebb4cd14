/*
 * Turns a contest into the ordered list of pairs to run and spreads contestants over shards by a
 * hash of their names. PlanPairs resolves the test folders of all tasks before it builds the first
 * pair, so `tests` runs parallel to contest.tasks and shares its index. A missing test folder or a
 * path the graders cannot hold throws and gives up the whole plan rather than leaving out one
 * pair.
 */
#include "contest/job_plan.h"

#include <algorithm>
#include <system_error>

namespace contest {
namespace {

namespace fs = std::filesystem;

// The longest name a grader builds from its test folder: "\" + task + test digit + ".BE".
std::size_t LongestTestName(const std::string& tests, const TaskSpec& task) {
  // For task kelpa and tests at "../../../tests/kelpa" this is 20 + 1 + 5 + 1 + 3 = 30. A
  // five-letter task thus leaves 69 characters for the folder within the limit of 79.
  return tests.size() + 1 + task.name.size() + 1 + 3;
}

}  // namespace

std::vector<std::string> ListContestants(const Contest& contest) {
  std::error_code error;
  fs::directory_iterator entries(contest.contestants, error);
  if (error) {
    throw ContestError(contest.contestants.string() +
                       ": cannot list the contestants' folder: " + error.message());
  }
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Hidden folders are a version control's or an editor's, not contestants.
    if (name.starts_with('.') || !entry.is_directory(error)) continue;
    // Links to folders count as well, since is_directory follows them; an entry whose status
    // cannot be read is passed over.
    names.push_back(name);
  }
  // A directory iterator gives entries in no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

int ShardOf(const std::string& contestant, int shard_count) {
  // FNV-1a: the same on every machine and compiler, unlike std::hash.
  std::uint64_t hash = 14695981039346656037ull;
  // As plain char, a byte above 0x7F would be negative on some machines and would change the upper
  // bits of the hash there.
  for (unsigned char c : contestant) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // The result lies in 0 .. shard_count - 1; shard_count must be positive, as zero would divide by
  // zero.
  return static_cast<int>(hash % static_cast<std::uint64_t>(shard_count));
}

std::vector<Pair> PlanPairs(const Contest& contest, const std::vector<std::string>& contestants) {
  std::vector<fs::path> tests;
  for (const TaskSpec& task : contest.tasks) {
    std::error_code error;
    const fs::path folder = fs::canonical(task.tests, error);
    if (error || !fs::is_directory(folder)) {
      throw ContestError(contest.file.string() + ": task " + task.name + ": no test folder " +
                         task.tests.string());
    }
    tests.push_back(folder);
  }
  // The results folder may not exist yet, which canonical would refuse. Links have to be resolved
  // on both sides, because lexically_relative works on the text alone and a ".." taken through a
  // link would lead elsewhere.
  const fs::path results = fs::weakly_canonical(contest.results);
  std::vector<Pair> pairs;
  for (const std::string& contestant : contestants) {
    for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
      const TaskSpec& task = contest.tasks[t];
      Pair pair{contestant, static_cast<int>(t), results / contestant / task.name, ""};
      // From /c/results/ann/kelpa to /c/tests/kelpa this gives "../../../tests/kelpa".
      pair.tests_from_folder = tests[t].lexically_relative(pair.folder).string();
      // A grader reads "\" as "/", so a backslash in the path would name another folder.
      if (pair.tests_from_folder.find('\\') != std::string::npos ||
          LongestTestName(pair.tests_from_folder, task) > kMaxGraderName) {
        throw ContestError(contest.file.string() + ": task " + task.name +
                           ": the graders cannot open its tests from " + pair.folder.string() +
                           " (" + pair.tests_from_folder + "): the graders' names, " +
                           std::to_string(kMaxGraderName) +
                           " characters at most, would not hold it; a path without '\\' and " +
                           "closer to the results is needed");
      }
      pairs.push_back(std::move(pair));
    }
  }
  return pairs;
}

}  // namespace contest
