#include "contest/language.h"

namespace contest {

std::vector<Language> DefaultLanguages() {
  // Static programs: a run's box holds no libraries of the compiler's that the program could
  // miss. fpc writes its messages to standard output and needs its configuration, which tells it
  // where its units are.
  return {
      {"c",
       {".c"},
       {"gcc", "-std=gnu17", "-O2", "-pipe", "-static", "-o", "{program}", "{source}", "-lm"},
       {"{program}"},
       {},
       {},
       {}},
      {"cpp",
       {".cpp", ".cc", ".cxx"},
       {"g++", "-std=gnu++20", "-O2", "-pipe", "-static", "-o", "{program}", "{source}"},
       {"{program}"},
       {},
       {},
       {}},
      {"pascal",
       {".pas", ".pp"},
       {"fpc", "-O2", "-XS", "-Xt", "-o{program}", "{source}"},
       {"{program}"},
       {"/etc/fpc.cfg"},
       {"fpc", "-iW"},
       {}},
      {"python",
       {".py"},
       {"python3", "-m", "py_compile", "{source}"},
       {"python3", "{program}"},
       {},
       {},
       {}},
  };
}

std::vector<std::string> VersionCommand(const Language& language) {
  if (!language.version.empty()) return language.version;
  return {language.compile.front(), "--version"};
}

const Language* LanguageOfFile(const std::vector<Language>& languages, const std::string& name) {
  for (const Language& language : languages) {
    for (const std::string& extension : language.extensions) {
      if (name.size() > extension.size() && name.ends_with(extension)) return &language;
    }
  }
  return nullptr;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace contest
