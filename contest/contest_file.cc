#include "contest/contest_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "test_files/test_files.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

class FileReader {
 public:
  explicit FileReader(fs::path file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const toml::source_region& where, std::string_view key,
                         std::string_view message) const {
    std::string text = file_.string() + ":";
    if (where.begin.line != 0) text += std::to_string(where.begin.line) + ":";
    text += " ";
    if (!key.empty()) text += std::string(key) + ": ";
    throw ContestError(text + std::string(message));
  }

  void OnlyKeys(const toml::table& table, std::string_view prefix,
                std::initializer_list<std::string_view> known) const {
    for (const auto& [key, node] : table) {
      if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
        Fail(node.source(), Qualified(prefix, key.str()), "not a key of a contest file");
      }
    }
  }

  std::optional<std::string> Text(const toml::table& table, std::string_view prefix,
                                  std::string_view key) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    const auto* text = node->as_string();
    if (text == nullptr || text->get().empty()) {
      Fail(node->source(), Qualified(prefix, key), "must be a text that is not empty");
    }
    return text->get();
  }

  std::optional<int> Integer(const toml::table& table, std::string_view prefix,
                             std::string_view key, int low, int high) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    const auto* number = node->as_integer();
    if (number == nullptr || number->get() < low || number->get() > high) {
      Fail(node->source(), Qualified(prefix, key),
           "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(number->get());
  }

  std::string RequiredText(const toml::table& table, std::string_view prefix,
                           std::string_view key) const {
    std::optional<std::string> text = Text(table, prefix, key);
    if (!text) Fail(table.source(), Qualified(prefix, key), "missing");
    return *text;
  }

  int RequiredInteger(const toml::table& table, std::string_view prefix, std::string_view key,
                      int low, int high) const {
    std::optional<int> number = Integer(table, prefix, key, low, high);
    if (!number) Fail(table.source(), Qualified(prefix, key), "missing");
    return *number;
  }

  fs::path Path(const std::string& text) const {
    return (file_.parent_path() / text).lexically_normal();
  }

 private:
  static std::string Qualified(std::string_view prefix, std::string_view key) {
    return prefix.empty() ? std::string(key) : std::string(prefix) + "." + std::string(key);
  }

  fs::path file_;
};

bool IsTaskName(std::string_view name) {
  // The name starts every file of the task, and its lower case is the program's file names.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

TaskSpec ReadTask(const FileReader& reader, const toml::table& table) {
  reader.OnlyKeys(table, "task",
                  {"name", "grader", "tests", "count", "limit", "memory", "processes", "program"});
  TaskSpec task;
  task.name = reader.RequiredText(table, "task", "name");
  if (!IsTaskName(task.name)) {
    reader.Fail(table.get("name")->source(), "task.name", "must be letters and digits only");
  }
  task.grader = reader.RequiredText(table, "task", "grader");
  task.tests = reader.Path(reader.RequiredText(table, "task", "tests"));
  task.count = reader.RequiredInteger(table, "task", "count", 0, test_files::kMaxTests);
  task.limit = reader.RequiredInteger(table, "task", "limit", 0, 1'000'000);
  task.memory_mib = reader.Integer(table, "task", "memory", 1, run_record::kMaxMemoryMib)
                        .value_or(run_record::kDefaultMemoryMib);
  task.processes =
      static_cast<int>(reader.Integer(table, "task", "processes", 1, run_record::kMaxProcesses)
                           .value_or(run_record::kDefaultProcesses));
  task.lower_name = test_files::ContestantStem(task.name);
  task.program = reader.Text(table, "task", "program").value_or(task.lower_name);
  if (!IsPlainFileName(task.program)) {
    reader.Fail(table.get("program")->source(), "task.program", "must be a file name without '/'");
  }
  return task;
}

}  // namespace

Contest ReadContestFile(const fs::path& file) {
  Contest contest;
  contest.file = fs::absolute(file).lexically_normal();
  const FileReader reader(contest.file);
  std::error_code missing;
  if (!fs::is_regular_file(contest.file, missing)) {
    throw ContestError(contest.file.string() + ": no such contest file", exit_status::kNoInput);
  }
  toml::table root;
  try {
    root = toml::parse_file(contest.file.string());
  } catch (const toml::parse_error& error) {
    reader.Fail(error.source(), "", std::string(error.description()));
  }
  reader.OnlyKeys(root, "", {"name", "contestants", "results", "jobs", "task"});
  contest.name = reader.Text(root, "", "name").value_or("");
  contest.contestants = reader.Path(reader.Text(root, "", "contestants").value_or("contestants"));
  contest.results = reader.Path(reader.Text(root, "", "results").value_or("results"));
  contest.jobs = reader.Integer(root, "", "jobs", 1, run_record::kBoxCount);

  const toml::node* tasks = root.get("task");
  if (tasks == nullptr) reader.Fail(root.source(), "task", "a contest needs at least one [[task]]");
  const toml::array* list = tasks->as_array();
  if (list == nullptr || !list->is_array_of_tables() || list->empty()) {
    reader.Fail(tasks->source(), "task", "must be tables written as [[task]]");
  }
  // Names that differ in letter case only are one task: the graders' files of the two would be
  // one file on a disk that ignores case, and one to a person.
  std::map<std::string, std::string> names;  // lower case -> as written
  for (const toml::node& node : *list) {
    TaskSpec task = ReadTask(reader, *node.as_table());
    const auto [known, added] = names.emplace(task.lower_name, task.name);
    if (!added) {
      reader.Fail(node.as_table()->get("name")->source(), "task.name",
                  known->second == task.name
                      ? "the task " + task.name + " is named twice"
                      : "the task " + task.name + " is the task " + known->second +
                            " again: names that differ in letter case only are one task");
    }
    contest.tasks.push_back(std::move(task));
  }
  return contest;
}

}  // namespace contest
