/*
 * Creates a unique directory and enters it, and on destruction goes back before deleting it.
 */
#include "testing/scratch_directory.h"

#include <unistd.h>

#include <stdexcept>

namespace kit_testing {

ScratchDirectory::ScratchDirectory() {
  // mkdtemp overwrites the six X's in place, so the string afterwards holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "kit-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overloads keep file system failures from throwing out of the destructor.
  std::filesystem::current_path(previous_, ignored);
  // Read-only planted files must not stop the clean-up.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kit_testing
