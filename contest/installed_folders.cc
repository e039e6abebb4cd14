#include "contest/installed_folders.h"

#include <system_error>

namespace contest {
namespace {

namespace fs = std::filesystem;

// The path made absolute and resolved through links as far as it exists; empty on a failure.
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return {};
  fs::path resolved = fs::weakly_canonical(absolute, error);
  return error ? fs::path() : resolved;
}

}  // namespace

std::optional<fs::path> InstalledDocuments(const fs::path& program) {
  const fs::path bin_dir = KIT_INSTALL_BINDIR;
  const fs::path folder = Resolved(program).parent_path();
  if (folder.empty() || bin_dir.is_absolute()) return std::nullopt;
  // The prefix is what is left of the program's folder once the installation's program folder
  // (bin) is taken off its end.
  fs::path prefix = folder;
  for (auto part = bin_dir.end(); part != bin_dir.begin();) {
    --part;
    if (part->empty()) continue;  // a trailing slash
    if (prefix.filename() != *part) return std::nullopt;
    prefix = prefix.parent_path();
  }
  std::error_code error;
  const fs::path documents = prefix / KIT_INSTALL_DOCDIR;
  if (!fs::is_directory(documents, error)) return std::nullopt;
  return Resolved(documents);
}

bool LiesWithin(const fs::path& path, const fs::path& folder) {
  const fs::path inner = Resolved(path);
  const fs::path outer = Resolved(folder);
  if (inner.empty() || outer.empty()) return false;
  auto part = inner.begin();
  for (const fs::path& outer_part : outer) {
    if (outer_part.empty()) continue;  // a trailing slash
    if (part == inner.end() || *part != outer_part) return false;
    ++part;
  }
  return true;
}

}  // namespace contest
