// The languages a contestant's source may be written in: how a source is known (its extension),
// how it is compiled and run, what of the host its compiler needs beyond /usr and the limits of
// its compile. C, C++, Pascal and Python 3 are known without a word in the contest file; the
// contest file's [language.NAME] tables add languages or change them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace contest {

/// A compile's limits; one that is not set is the runner's default (30 s of CPU time, 60 s of
/// wall time, 1024 MiB, 64 MiB of output, 64 processes).
struct CompileLimits {
  std::optional<int> cpu_tenths;
  std::optional<int> wall_tenths;
  std::optional<int> memory_mib;
  std::optional<int> output_mib;
  std::optional<int> processes;

  bool operator==(const CompileLimits&) const = default;
};

struct Language {
  std::string name;                     // the table's name: "c", "cpp", "pascal", "python"
  std::vector<std::string> extensions;  // ".cpp", ".cc"
  /// Words; {source} and {program} stand for the files in the compile's box. A compile that
  /// names no {program} only checks the source, which is then the program.
  std::vector<std::string> compile;
  /// Words; {program} stands for the compiled program in the run's box.
  std::vector<std::string> run;
  std::vector<std::string> binds;  // absolute paths, read-only in the compile's box
  /// Words that print the compiler's version on their first line; empty: compile[0] --version.
  std::vector<std::string> version;
  CompileLimits limits;

  bool operator==(const Language&) const = default;
};

/// The languages known without a contest file's word.
std::vector<Language> DefaultLanguages();

/// The version command of the language: its own, or its compiler with --version.
std::vector<std::string> VersionCommand(const Language& language);

/// The language whose extension the file name ends with, or none.
const Language* LanguageOfFile(const std::vector<Language>& languages, const std::string& name);

/// The words, split at blanks: a command given as one text in the contest file.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace contest
