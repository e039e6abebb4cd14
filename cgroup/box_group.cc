/*
 * Builds, limits, measures and tears down the cgroup v2 folders of one box through plain file
 * reads and writes. Make clears leftovers, makes the folders, then hands out an object whose
 * destructor kills and removes them again. Limits and counts concern the program leaf, while
 * Populated and EndAll look at the box's folder and so cover both leaves. The controllers that
 * could be enabled in Make decide later which settings Limit writes and which memory counts are
 * read. Failures travel as errno values from the process helpers and become text in `why`.
 */
#include "cgroup/box_group.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "process/control_files.h"
#include "process/process.h"
#include "process/stop_cleanup.h"

namespace cgroup {
namespace {

using std::chrono::milliseconds;

// A runner killed while it left a box behind: how long its processes may take to die.
constexpr milliseconds kLeftoverPatience{5000};
// How often the folder is made again when another runner removes the kit's folder meanwhile.
constexpr int kMakeAttempts = 3;
// The pause between two looks in both retry loops below; WaitForReadable is given no handles
// there, so it serves as a plain sleep.
constexpr milliseconds kEmptyPollInterval{1};

std::string Failure(std::string_view what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Matches whole words only, so that a controller whose name merely contains "pids" does not count.
// A newline also ends a word: "pids" is found in "cpu pids\n".
bool Contains(std::string_view words, std::string_view word) {
  std::size_t at = 0;
  while ((at = words.find(word, at)) != std::string_view::npos) {
    const bool starts = at == 0 || words[at - 1] == ' ';
    const std::size_t end = at + word.size();
    const bool ends = end == words.size() || words[end] == ' ' || words[end] == '\n';
    if (starts && ends) return true;
    at = end;
  }
  return false;
}

// Reads the leading number and ignores what follows: "5242880\n" gives 5242880. A missing file, a
// text that is no number and one too large for 64 bits all give 0.
std::int64_t Number(const std::optional<std::string>& text) {
  if (!text) return 0;
  std::int64_t value = 0;
  std::from_chars(text->data(), text->data() + text->size(), value);
  return value;
}

// The controllers the kit's folder may hand on, enabled below it and below the box's group.
Controllers EnableControllers(const std::string& kit, const std::string& box) {
  const std::string offered = process::ReadControlFile(kit + "/cgroup.controllers").value_or("");
  Controllers controllers{Contains(offered, "memory"), Contains(offered, "pids")};
  std::string enable;
  if (controllers.memory) enable += "+memory ";
  if (controllers.pids) enable += "+pids ";
  if (enable.empty()) return controllers;
  // Drops the trailing blank: "+memory +pids " becomes "+memory +pids".
  enable.pop_back();
  // The order matters: a group can enable only what its parent already hands down, so the kit's
  // folder comes before the box. If either write fails, both controllers are reported as off, and
  // no limit is written that might not exist.
  for (const std::string& folder : {kit, box}) {
    if (process::WriteControlFile(folder + "/cgroup.subtree_control", enable) != 0) return {};
  }
  return controllers;
}

// The kernel's "populated" covers the groups below too, so asking the box's folder answers for
// both leaves. A folder without a readable cgroup.events counts as empty.
bool PopulatedFolder(const std::string& folder) {
  const std::optional<std::string> events = process::ReadControlFile(folder + "/cgroup.events");
  return events && KeyedValue(*events, "populated").value_or(0) != 0;
}

// The result rests on the polling alone, not on whether the kill could be written. The folder is
// looked at before the clock, so an already empty one gives true even with no patience left.
bool EndAndEmpty(const std::string& folder, milliseconds patience) {
  process::WriteControlFile(folder + "/cgroup.kill", "1");
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (PopulatedFolder(folder)) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    process::WaitForReadable({}, kEmptyPollInterval);
  }
  return true;
}

// The kernel may say a group holds no process a moment before it lets the group go: a removal
// found busy is tried again for this long.
constexpr milliseconds kBusyPatience{100};

// Returns 0 or an errno. Only EBUSY is retried; a folder that is already gone counts as removed.
int RemoveEmptiedFolder(const std::string& folder) {
  const auto give_up = std::chrono::steady_clock::now() + kBusyPatience;
  int error = process::RemoveFolder(folder);
  while (error == EBUSY && std::chrono::steady_clock::now() < give_up) {
    process::WaitForReadable({}, kEmptyPollInterval);
    error = process::RemoveFolder(folder);
  }
  return error == ENOENT ? 0 : error;
}

// Removes a box's folder, whose processes have ended, with its leaves; a missing one is no
// failure.
int RemoveBox(const std::string& box) {
  // Leaves go first, because a group that still has groups below it cannot be removed.
  for (const char* leaf : {"/program", "/keeper"}) {
    const int error = RemoveEmptiedFolder(box + leaf);
    if (error != 0) return error;
  }
  return RemoveEmptiedFolder(box);
}

std::string BoxFolder(const std::string& parent, int box_number) {
  return parent + "/" + std::string(kKitFolder) + "/box-" + std::to_string(box_number);
}

// Ends and removes what a killed runner left in the box's folder.
bool ClearLeftover(const std::string& box, std::string& why) {
  if (!process::ReadControlFile(box + "/cgroup.procs")) return true;
  if (!EndAndEmpty(box, kLeftoverPatience)) {
    why = "the processes left in " + box + " do not end";
    return false;
  }
  const int error = RemoveBox(box);
  if (error == 0) return true;
  why = Failure("cannot remove the group left in", box, error);
  return false;
}

}  // namespace

// The first line with the key decides: a malformed value there ends the search with nothing.
std::optional<std::int64_t> KeyedValue(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The line is consumed before it is judged, so that `continue` moves on; a last line without a
    // newline empties the text and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The length test guards the index after it. The blank required after the key keeps "oom" from
    // matching "oom_kill 2".
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') {
      continue;
    }
    const std::string_view digits = line.substr(key.size() + 1);
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || stop != digits.data() + digits.size()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::vector<int> PopulatedBoxNumbers(const std::string& parent) {
  std::vector<int> numbers;
  constexpr std::string_view kPrefix = "box-";
  for (const std::string& name :
       process::FolderNames(parent + "/" + std::string(kKitFolder))) {
    if (!name.starts_with(kPrefix)) continue;
    int number = -1;
    const char* const end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data() + kPrefix.size(), end, number);
    // The whole rest of the name must be a number: "box-7" passes, "box-7a" and "box-" do not.
    if (error == std::errc() && stop == end && number >= 0 &&
        PopulatedFolder(BoxFolder(parent, number))) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

bool ClearLeftBox(const std::string& parent, int box_number, std::string& why) {
  return ClearLeftover(BoxFolder(parent, box_number), why);
}

// The leaves' paths are built from the member box_, since the parameter has been moved from by
// then. The stop list names the leaves before the box, the order in which they can be removed.
BoxGroup::BoxGroup(std::string kit, std::string box, Controllers controllers)
    : kit_(std::move(kit)),
      box_(std::move(box)),
      program_(box_ + "/program"),
      keeper_(box_ + "/keeper"),
      controllers_(controllers),
      // A runner stopped by Ctrl-C or SIGTERM leaves no empty group behind for the next one.
      stop_hold_(process::RemoveOnStop(box_, {program_, keeper_, box_}, kit_)) {}

std::unique_ptr<BoxGroup> BoxGroup::Make(const std::string& parent, int box_number,
                                         std::string& why) {
  const std::string kit = parent + "/" + std::string(kKitFolder);
  const std::string box = BoxFolder(parent, box_number);
  if (!ClearLeftover(box, why)) return nullptr;
  for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
    // EEXIST is normal here, as runners share the kit's folder. For the box's own folder below it
    // is a failure, because leftovers were cleared above.
    const int kit_error = process::MakeFolder(kit);
    if (kit_error != 0 && kit_error != EEXIST) {
      why = Failure("cannot make the control group", kit, kit_error);
      return nullptr;
    }
    const int box_error = process::MakeFolder(box);
    // Another runner removed the kit's folder, empty, between the two: make it again.
    if (box_error == ENOENT) continue;
    if (box_error != 0) {
      why = Failure("cannot make the control group", box, box_error);
      return nullptr;
    }
    // The object exists before its leaves do, so that a failed leaf returns through the
    // destructor, which removes what was already made.
    std::unique_ptr<BoxGroup> group(new BoxGroup(kit, box, EnableControllers(kit, box)));
    for (const std::string* leaf : {&group->program_, &group->keeper_}) {
      const int error = process::MakeFolder(*leaf);
      if (error != 0) {
        why = Failure("cannot make the control group", *leaf, error);
        return nullptr;
      }
    }
    return group;
  }
  why = "the control group " + kit + " keeps disappearing";
  return nullptr;
}

// The stop hold is released last, so that a stop signal arriving during the removal still finds
// the folders registered.
BoxGroup::~BoxGroup() {
  EndAll(kLeftoverPatience);
  RemoveBox(box_);
  // Other runners may still have boxes in the kit's folder; then it stays.
  process::RemoveFolder(kit_);
  process::ReleaseOnStop(stop_hold_);
}

// The new leaf has none of the old one's limits, so Limit must be called again, and a handle from
// OpenProgramEntry opened earlier still refers to the removed leaf.
bool BoxGroup::RenewProgram(std::string& why) {
  int error = RemoveEmptiedFolder(program_);
  if (error == 0) error = process::MakeFolder(program_);
  if (error == 0) return true;
  why = Failure("cannot make the control group", program_, error);
  return false;
}

// A limit of 0 or less is left unset, and with nothing to set the call succeeds. Settings are
// written in order and stop at the first failure, leaving the earlier ones in force.
bool BoxGroup::Limit(std::int64_t memory_bytes, std::int64_t tasks, std::string& why) {
  std::vector<std::pair<std::string, std::string>> settings;
  if (controllers_.memory && memory_bytes > 0) {
    settings.emplace_back("memory.max", std::to_string(memory_bytes));
    // No swap: memory the program pushed out would no longer count against its limit.
    settings.emplace_back("memory.swap.max", "0");
    settings.emplace_back("memory.oom.group", "1");
  }
  if (controllers_.pids && tasks > 0) settings.emplace_back("pids.max", std::to_string(tasks));
  for (const auto& [file, value] : settings) {
    const std::string path = program_ + "/" + file;
    const int error = process::WriteControlFile(path, value);
    // A kernel built without swap has no memory.swap.max: nothing to turn off.
    if (error == 0 ||
        (file == "memory.swap.max" && (error == ENOENT || error == EACCES || error == EPERM))) {
      continue;
    }
    why = Failure("cannot set", path, error);
    return false;
  }
  return true;
}

bool BoxGroup::EndProgram(milliseconds patience) { return EndAndEmpty(program_, patience); }

// Needs no controller, since the kernel keeps usage_usec for every group. Nothing, rather than 0,
// means that the count could not be read.
std::optional<std::int64_t> BoxGroup::ProgramCpuMicroseconds() const {
  const std::optional<std::string> stat = process::ReadControlFile(program_ + "/cpu.stat");
  if (!stat) return std::nullopt;
  return KeyedValue(*stat, "usage_usec");
}

// Also 0 where the kernel offers no memory.peak, so 0 does not prove that no memory was used.
std::int64_t BoxGroup::ProgramPeakBytes() const {
  if (!controllers_.memory) return 0;
  return Number(process::ReadControlFile(program_ + "/memory.peak"));
}

std::int64_t BoxGroup::ProgramOutOfMemoryKills() const {
  if (!controllers_.memory) return 0;
  const std::optional<std::string> events = process::ReadControlFile(program_ + "/memory.events");
  return events ? KeyedValue(*events, "oom_kill").value_or(0) : 0;
}

std::vector<pid_t> BoxGroup::ProgramProcesses() const {
  return process::ParseProcessIds(
      process::ReadControlFile(program_ + "/cgroup.procs").value_or(""));
}

// The object keeps no copy of the handle: closing it is up to the caller.
int BoxGroup::OpenProgramEntry() const {
  return process::OpenControlFile(program_ + "/cgroup.procs");
}

int BoxGroup::OpenKeeperEntry() const {
  return process::OpenControlFile(keeper_ + "/cgroup.procs");
}

bool BoxGroup::Populated() const { return PopulatedFolder(box_); }

// Unlike EndProgram, this also ends the keeper's processes; the folders stay until the destructor
// removes them.
bool BoxGroup::EndAll(milliseconds patience) { return EndAndEmpty(box_, patience); }

}  // namespace cgroup
