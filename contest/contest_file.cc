/*
 * Turns the TOML text of a contest into a checked Contest, or stops at the first fault with a
 * ContestError. ReadContestFile makes the path absolute, checks and parses the file, then reads
 * the root keys, the tasks and last the languages. The helpers share one FileReader, which words
 * the messages and resolves relative paths. An absent optional key leaves its default in place,
 * while a key that is present with a wrong value is refused, so a bad value does not quietly
 * become the default.
 */
#include "contest/contest_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "cli/nearest_word.h"
#include "test_files/test_files.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// What a number of the contest file counts, for the words of its message.
enum class Unit { kNone, kTenths, kMib };

// Holds nothing but the file's path, which serves as the start of each message and as the base of
// relative paths. Text and Integer return nothing for an absent key and throw for a wrong value,
// so a caller may add value_or without hiding a mistake.
class FileReader {
 public:
  explicit FileReader(fs::path file) : file_(std::move(file)) {}

  // Builds "file:line: key: message", such as "/c/contest.toml:7: task.count: missing". A line of
  // 0 means the position is unknown and is left out, as is an empty key. Callers rely on this not
  // returning: they dereference pointers and optionals right after the check that leads here.
  [[noreturn]] void Fail(const toml::source_region& where, std::string_view key,
                         std::string_view message) const {
    std::string text = file_.string() + ":";
    if (where.begin.line != 0) text += std::to_string(where.begin.line) + ":";
    text += " ";
    if (!key.empty()) text += std::string(key) + ": ";
    throw ContestError(text + std::string(message));
  }

  // Without this check a misspelt optional key would be ignored and its default used unnoticed.
  // Each reading function passes its own list, so a key newly read there must be added to that
  // list too, or files that use it are refused.
  void OnlyKeys(const toml::table& table, std::string_view prefix,
                std::initializer_list<std::string_view> known) const {
    for (const auto& [key, node] : table) {
      if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
      const std::vector<std::string> keys(known.begin(), known.end());
      const std::optional<std::string> meant = cli::NearestWord(key.str(), keys);
      std::string listed;
      for (const std::string& name : keys) listed += (listed.empty() ? "" : ", ") + name;
      Fail(node.source(), Qualified(prefix, key.str()),
           "not a key of a contest file: " +
               (meant ? "did you mean " + *meant + "?" : "the keys here are " + listed));
    }
  }

  std::optional<std::string> Text(const toml::table& table, std::string_view prefix,
                                  std::string_view key) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    const auto* text = node->as_string();
    // An empty text is refused like a wrong type, so a text that is returned has at least one
    // character.
    if (text == nullptr || text->get().empty()) {
      Fail(node->source(), Qualified(prefix, key), "must be a text that is not empty");
    }
    return text->get();
  }

  /// `unit` says what the number counts ("tenths of a second"); a time in seconds given for
  /// tenths is told what it would be.
  std::optional<int> Integer(const toml::table& table, std::string_view prefix,
                             std::string_view key, int low, int high,
                             Unit unit = Unit::kNone) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    const auto* number = node->as_integer();
    // The range is compared on TOML's 64-bit number, before the cast to int below, so a huge value
    // is refused instead of wrapping. Both ends are allowed.
    if (number == nullptr || number->get() < low || number->get() > high) {
      std::string message = "must be a whole number";
      if (unit == Unit::kTenths) message += " of tenths of a second";
      if (unit == Unit::kMib) message += " of MiB";
      message += " from " + std::to_string(low) + " to " + std::to_string(high);
      const auto* seconds = node->as_floating_point();
      // For example, limit = 1.5 is no integer, and the message ends with ": limit = 15 for 1.5
      // s". The key is printed with its length because a string_view need not end in a null
      // character.
      if (unit == Unit::kTenths && seconds != nullptr) {
        char hint[96];
        std::snprintf(hint, sizeof hint, ": %.*s = %.0f for %g s",
                      static_cast<int>(key.size()), key.data(), seconds->get() * 10,
                      seconds->get());
        message += hint;
      }
      Fail(node->source(), Qualified(prefix, key), message);
    }
    return static_cast<int>(number->get());
  }

  std::string RequiredText(const toml::table& table, std::string_view prefix,
                           std::string_view key) const {
    std::optional<std::string> text = Text(table, prefix, key);
    // A missing key has no position of its own, so the message points at the table that should
    // hold it.
    if (!text) Fail(table.source(), Qualified(prefix, key), "missing");
    return *text;
  }

  int RequiredInteger(const toml::table& table, std::string_view prefix, std::string_view key,
                      int low, int high, Unit unit = Unit::kNone) const {
    std::optional<int> number = Integer(table, prefix, key, low, high, unit);
    if (!number) Fail(table.source(), Qualified(prefix, key), "missing");
    return *number;
  }

  // Joining with an absolute text replaces the folder, so absolute paths are kept as given.
  // Normalising works on the text alone: with the file /c/x.toml, "../t" becomes "/t", and links
  // are not followed. The result is absolute because the reader is made with an absolute path.
  fs::path Path(const std::string& text) const {
    return (file_.parent_path() / text).lexically_normal();
  }

 private:
  static std::string Qualified(std::string_view prefix, std::string_view key) {
    return prefix.empty() ? std::string(key) : std::string(prefix) + "." + std::string(key);
  }

  fs::path file_;
};

// The ranges are spelled out so that the answer does not depend on the locale; bytes outside ASCII
// are refused.
bool IsTaskName(std::string_view name) {
  // The name starts every file of the task, and its lower case is the program's file names.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// "." and ".." have no slash but name folders, so they need their own tests.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

TaskSpec ReadTask(const FileReader& reader, const toml::table& table) {
  reader.OnlyKeys(table, "task",
                  {"name", "grader", "tests", "count", "limit", "memory", "processes", "program"});
  TaskSpec task;
  task.name = reader.RequiredText(table, "task", "name");
  // Checked before the lower-case name and the default program name are derived from it.
  if (!IsTaskName(task.name)) {
    reader.Fail(table.get("name")->source(), "task.name", "must be letters and digits only");
  }
  task.grader = reader.RequiredText(table, "task", "grader");
  task.tests = reader.Path(reader.RequiredText(table, "task", "tests"));
  task.count = reader.RequiredInteger(table, "task", "count", 0, test_files::kMaxTests);
  task.limit = reader.RequiredInteger(table, "task", "limit", 0, 1'000'000, Unit::kTenths);
  task.memory_mib =
      reader.Integer(table, "task", "memory", 1, run_record::kMaxMemoryMib, Unit::kMib)
          .value_or(run_record::kDefaultMemoryMib);
  task.processes =
      static_cast<int>(reader.Integer(table, "task", "processes", 1, run_record::kMaxProcesses)
                           .value_or(run_record::kDefaultProcesses));
  task.lower_name = test_files::ContestantStem(task.name);
  // The default is the task's lower-case name, made of letters and digits, so it passes the check
  // below. That check can fail only for a program given in the file, whose node is then there for
  // the message.
  task.program = reader.Text(table, "task", "program").value_or(task.lower_name);
  if (!IsPlainFileName(task.program)) {
    reader.Fail(table.get("program")->source(), "task.program", "must be a file name without '/'");
  }
  return task;
}

// A command: one text split at blanks, or an array of texts, one word each.
std::optional<std::vector<std::string>> Command(const FileReader& reader, const toml::table& table,
                                                const std::string& prefix, std::string_view key) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return std::nullopt;
  std::vector<std::string> words;
  // A text is split into words, while an array keeps each word whole, which is the way to write a
  // word containing a blank. A node of any other type fills nothing and is caught by the check for
  // empty words.
  if (const auto* text = node->as_string()) words = SplitWords(text->get());
  if (const auto* list = node->as_array()) {
    for (const toml::node& word : *list) {
      if (!word.is_string())
        reader.Fail(node->source(), prefix + "." + std::string(key), "must be texts");
      words.push_back(*word.value<std::string>());
    }
  }
  // Only the first word must have characters; later words of an array may be empty, since an empty
  // argument is legal.
  if (words.empty() || words[0].empty()) {
    reader.Fail(node->source(), prefix + "." + std::string(key),
                "must be a command: a text, or an array of texts");
  }
  return words;
}

// An empty array is valid here and gives an empty list, unlike an absent key, which gives nothing.
// So binds = [] clears a default language's binds, while leaving binds out keeps them.
std::optional<std::vector<std::string>> Texts(const FileReader& reader, const toml::table& table,
                                              const std::string& prefix, std::string_view key) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return std::nullopt;
  const auto* list = node->as_array();
  std::vector<std::string> texts;
  if (list != nullptr) {
    for (const toml::node& text : *list) {
      if (!text.is_string() || text.value<std::string>()->empty()) {
        // Clearing the pointer marks a bad element, so that it ends in the same message as a value
        // that is no array.
        list = nullptr;
        break;
      }
      texts.push_back(*text.value<std::string>());
    }
  }
  if (list == nullptr) {
    reader.Fail(node->source(), prefix + "." + std::string(key), "must be an array of texts");
  }
  return texts;
}

// Overwrites only what the table names, so a default language keeps its other settings: cpu = 200
// sets the processor time to 20 seconds and leaves the wall time alone. Lists are replaced whole,
// not added to.
void ReadLanguageKeys(const FileReader& reader, const toml::table& table, const std::string& prefix,
                      Language& language) {
  reader.OnlyKeys(table, prefix,
                  {"extensions", "compile", "run", "binds", "version", "cpu", "wall", "memory",
                   "output", "processes"});
  if (auto extensions = Texts(reader, table, prefix, "extensions")) {
    for (const std::string& extension : *extensions) {
      // Needs the dot and at least one character after it: "cpp" and "." are refused, ".cpp"
      // passes.
      if (extension.size() < 2 || extension[0] != '.' || extension.find('/') != std::string::npos) {
        reader.Fail(table.get("extensions")->source(), prefix + ".extensions",
                    "'" + extension + "' is not an extension such as \".cpp\"");
      }
    }
    language.extensions = *extensions;
  }
  if (auto words = Command(reader, table, prefix, "compile")) language.compile = *words;
  if (auto words = Command(reader, table, prefix, "run")) language.run = *words;
  if (auto words = Command(reader, table, prefix, "version")) language.version = *words;
  if (auto binds = Texts(reader, table, prefix, "binds")) {
    for (const std::string& bind : *binds) {
      // Reading the first character is valid because Texts has refused empty texts.
      if (bind[0] != '/') {
        reader.Fail(table.get("binds")->source(), prefix + ".binds",
                    "'" + bind + "' is not an absolute path");
      }
    }
    language.binds = *binds;
  }
  CompileLimits& limits = language.limits;
  // 100,000 tenths are 10,000 seconds, a little under 2 hours 47 minutes.
  constexpr int kMostTenths = 100'000;  // a compile of hours is a mistake
  if (auto cpu = reader.Integer(table, prefix, "cpu", 1, kMostTenths, Unit::kTenths)) {
    limits.cpu_tenths = cpu;
  }
  if (auto wall = reader.Integer(table, prefix, "wall", 1, kMostTenths, Unit::kTenths)) {
    limits.wall_tenths = wall;
  }
  if (auto memory =
          reader.Integer(table, prefix, "memory", 1, static_cast<int>(run_record::kMaxMemoryMib))) {
    limits.memory_mib = memory;
  }
  if (auto output =
          reader.Integer(table, prefix, "output", 1, static_cast<int>(run_record::kMaxOutputMib))) {
    limits.output_mib = output;
  }
  if (auto processes = reader.Integer(table, prefix, "processes", 1,
                                      static_cast<int>(run_record::kMaxProcesses))) {
    limits.processes = processes;
  }
}

// The extensions a language of the contest file names are taken from the default languages; two
// languages of the file that name one extension are a mistake.
std::vector<Language> ReadLanguages(const FileReader& reader, const toml::table& root) {
  std::vector<Language> languages = DefaultLanguages();
  const toml::node* node = root.get("language");
  if (node == nullptr) return languages;
  const toml::table* tables = node->as_table();
  if (tables == nullptr) reader.Fail(node->source(), "language", "must be [language.NAME] tables");
  std::set<std::string> claimed;
  for (const auto& [key, value] : *tables) {
    const std::string name(key.str());
    const std::string prefix = "language." + name;
    const toml::table* table = value.as_table();
    if (table == nullptr) reader.Fail(value.source(), prefix, "must be a [" + prefix + "] table");
    auto known = std::find_if(languages.begin(), languages.end(),
                              [&](const Language& language) { return language.name == name; });
    // Works on a copy: a known language starts from its present settings, a new one from nothing
    // but its name. The iterator stays valid until it is used below, since the vector does not
    // change in between.
    Language language = known == languages.end() ? Language{name, {}, {}, {}, {}, {}, {}} : *known;
    ReadLanguageKeys(reader, *table, prefix, language);
    // Also reached by a default language whose extensions were set to an empty array.
    if (language.extensions.empty() || language.compile.empty() || language.run.empty()) {
      reader.Fail(table->source(), prefix, "a new language needs extensions, compile and run");
    }
    for (const std::string& extension : language.extensions) {
      // Extensions a default language keeps count as claimed once the file has a table for it,
      // even if that table changes only a limit. Another language of the file may then take one of
      // them only if the first table gives up that extension.
      if (!claimed.insert(extension).second) {
        reader.Fail(table->source(), prefix + ".extensions",
                    "another language of the file has " + extension + " too");
      }
    }
    if (known == languages.end()) {
      languages.push_back(std::move(language));
    } else {
      *known = std::move(language);
    }
  }
  // Runs after the loop above because the claimed set is complete only then. A default language
  // may lose its last extension here and still stays in the list.
  for (Language& language : languages) {
    const bool from_file = tables->get(language.name) != nullptr;
    if (from_file) continue;
    std::erase_if(language.extensions,
                  [&](const std::string& extension) { return claimed.contains(extension); });
  }
  return languages;
}

}  // namespace

Contest ReadContestFile(const fs::path& file) {
  Contest contest;
  // Must come before the reader is made: a bare "contest.toml" has an empty parent path, and the
  // relative paths in it would then not become absolute.
  contest.file = fs::absolute(file).lexically_normal();
  const FileReader reader(contest.file);
  std::error_code missing;
  // The overloads with an error code return false instead of throwing, so a path that cannot be
  // examined ends as "no such contest file" with the no-input status.
  if (fs::is_directory(contest.file, missing)) {
    // A path typed with a trailing slash has no file name after normalising; its parent path is
    // the same folder without the slash.
    const fs::path folder = contest.file.has_filename() ? contest.file : contest.file.parent_path();
    throw ContestError(folder.string() +
                           ": a folder, not a contest file: name the contest file in it "
                           "(contest_runner " +
                           (fs::path(file) / "contest.toml").lexically_normal().string() + ")",
                       exit_status::kNoInput);
  }
  if (!fs::is_regular_file(contest.file, missing)) {
    throw ContestError(contest.file.string() + ": no such contest file", exit_status::kNoInput);
  }
  toml::table root;
  try {
    root = toml::parse_file(contest.file.string());
  } catch (const toml::parse_error& error) {
    reader.Fail(error.source(), "", std::string(error.description()));
  }
  reader.OnlyKeys(root, "", {"name", "contestants", "results", "jobs", "task", "language"});
  // The name may be left out, which gives an empty one, but name = "" is refused by Text.
  contest.name = reader.Text(root, "", "name").value_or("");
  contest.contestants = reader.Path(reader.Text(root, "", "contestants").value_or("contestants"));
  contest.results = reader.Path(reader.Text(root, "", "results").value_or("results"));
  contest.jobs = reader.Integer(root, "", "jobs", 1, run_record::kBoxCount);

  const toml::node* tasks = root.get("task");
  if (tasks == nullptr) reader.Fail(root.source(), "task", "a contest needs at least one [[task]]");
  const toml::array* list = tasks->as_array();
  // A single [task] table is not an array and is refused here. Once this passes, each element is a
  // table, which the loop below relies on when it dereferences as_table().
  if (list == nullptr || !list->is_array_of_tables() || list->empty()) {
    reader.Fail(tasks->source(), "task", "must be tables written as [[task]]");
  }
  // Names that differ in letter case only are one task: the graders' files of the two would be
  // one file on a disk that ignores case, and one to a person.
  std::map<std::string, std::string> names;  // lower case -> as written
  for (const toml::node& node : *list) {
    TaskSpec task = ReadTask(reader, *node.as_table());
    // emplace leaves an existing entry untouched and returns it, so the message can quote the
    // first spelling. With KELPA read first, a later Kelpa is reported as the task KELPA again,
    // and a second KELPA as named twice.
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
  contest.languages = ReadLanguages(reader, root);
  return contest;
}

}  // namespace contest
